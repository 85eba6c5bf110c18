// The entry points of the web module, which the program loads when the first experiment
// window opens (element/webmodule.h), after it has made the graphics context that the
// engine's views share.
#include <QObject>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "element/web/FlashPlayer.h"
#include "element/web/WebBrowser.h"
#include "element/web/engine.h"

namespace {

// Experiment windows open now, players and lab pages alike.
int open = 0;

// A moment after the last experiment window or the prepared player page has gone, the
// memory that its page and drawing freed goes back to the system: the C library would
// keep it in the program.
void trimSoon()
{
    QTimer::singleShot(2000, [] {
#ifdef __GLIBC__
        if (open == 0)
            malloc_trim(0);
#endif
    });
}

template <class Control> Control *counted(Control *control)
{
    ++open;
    QObject::connect(control->widget(), &QObject::destroyed, [] {
        if (--open == 0)
            trimSoon();
    });
    return control;
}
} // namespace

extern "C" Q_DECL_EXPORT FlashControl *createFlashPlayer(QWidget *parent, const QString &folder)
{
    Engine::start();
    return counted<FlashControl>(new FlashPlayer(folder, parent));
}

extern "C" Q_DECL_EXPORT void prepareFlashPlayer(const QString &folder)
{
    Engine::start();
    FlashPlayer::prepare(folder);
}

extern "C" Q_DECL_EXPORT void dropPreparedFlashPlayer()
{
    FlashPlayer::dropPrepared();
    trimSoon();
}

extern "C" Q_DECL_EXPORT BrowserControl *createWebBrowser(QWidget *parent, const QString &folder)
{
    Engine::start();
    return counted<BrowserControl>(new WebBrowser(folder, parent));
}
