#include "webmodule.h"

#include <QLabel>
#include <QLibrary>

#include "shell/Module1.h"

namespace {

// Stands in for a control when the module cannot be loaded: it says why and does nothing.
class Unavailable final : public QLabel, public FlashControl, public BrowserControl
{
public:
    Unavailable(const QString &why, QWidget *parent)
        : QLabel("无法载入网页组件：" + why, parent)
    {
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
    }
    QWidget *widget() override { return this; }
    void setMovie(const QString &) override {}
    void Play() override {}
    void setPlaying(bool) override {}
    void Navigate(const QString &) override {}
};

// Made by the module's function `name`, or a stand-in that says why it could not be. The
// module, once loaded, stays for the rest of the program.
template <class Control> Control *create(const char *name, QWidget *parent, const QString &folder)
{
    QLibrary module(Module1::program_folder() + "kelvora_web");
    using Factory = Control *(*)(QWidget *, const QString &);
    if (const auto factory = reinterpret_cast<Factory>(module.resolve(name)))
        return factory(parent, folder);
    return new Unavailable(module.errorString(), parent);
}

}

namespace WebModule {

FlashControl *createFlashPlayer(QWidget *parent)
{
    return create<FlashControl>("createFlashPlayer", parent, Module1::program_folder() + "player/");
}

BrowserControl *createWebBrowser(QWidget *parent, const QString &folder)
{
    return create<BrowserControl>("createWebBrowser", parent, folder);
}

}
