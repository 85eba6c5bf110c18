#include "webmodule.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>

#include "common/Module1.h"
#include "element/hostedweb.h"

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// The web engine's views share one global graphics context, which must be there before the
// engine loads. Qt makes it with the application when asked to in main(), costing every
// start seconds under a software renderer; made here, only the first experiment pays.
void shareGraphicsContexts()
{
    if (qt_gl_global_share_context())
        return;
    auto *context = new QOpenGLContext;
    context->create();
    qt_gl_set_global_share_context(context);
    qAddPostRoutine([] {
        delete qt_gl_global_share_context();
        qt_gl_set_global_share_context(nullptr);
    });
}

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

// The module's function `name`, or null with the reason in `why`. The module, once loaded,
// stays for the rest of the program.
bool moduleLoaded = false;
template <class Function> Function entry(const char *name, QString *why = nullptr)
{
    shareGraphicsContexts();
    QLibrary module(Module1::program_folder() + "kelvora_web");
    const auto function = reinterpret_cast<Function>(module.resolve(name));
    moduleLoaded = moduleLoaded || function;
    if (!function && why)
        *why = module.errorString();
    return function;
}

// Made by the module's function `name`, or a stand-in that says why it could not be.
template <class Control> Control *create(const char *name, QWidget *parent, const QString &folder)
{
    QString why;
    if (const auto factory = entry<Control *(*)(QWidget *, const QString &)>(name, &why))
        return factory(parent, folder);
    return new Unavailable(why, parent);
}

QString playerFolder()
{
    return Module1::program_folder() + "player/";
}

}

namespace WebModule {

FlashControl *createFlashPlayer(QWidget *parent)
{
    if (HostedWeb::embeds())
        return HostedWeb::createFlashPlayer(parent, playerFolder());
    return create<FlashControl>("createFlashPlayer", parent, playerFolder());
}

void experimentsListed()
{
    if (HostedWeb::embeds())
        HostedWeb::keepReady();
}

void experimentsClosed()
{
    if (HostedWeb::embeds())
        HostedWeb::release();
}

void prepareFlashPlayer()
{
    if (HostedWeb::embeds())
        return HostedWeb::prepareFlashPlayer(playerFolder());
    if (const auto prepare = entry<void (*)(const QString &)>("prepareFlashPlayer"))
        prepare(playerFolder());
}

void dropPreparedFlashPlayer()
{
    if (HostedWeb::embeds())
        return HostedWeb::dropPreparedFlashPlayer();
    if (!moduleLoaded)
        return; // nothing was prepared
    if (const auto drop = entry<void (*)()>("dropPreparedFlashPlayer"))
        drop();
}

BrowserControl *createWebBrowser(QWidget *parent, const QString &folder)
{
    if (HostedWeb::embeds())
        return HostedWeb::createWebBrowser(parent, folder);
    return create<BrowserControl>("createWebBrowser", parent, folder);
}

}
