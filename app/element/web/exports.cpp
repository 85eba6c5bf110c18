// The entry points of the web module, which the program loads when the first experiment
// window opens (element/webmodule.h), after it has made the graphics context that the
// engine's views share.
#include <utility>

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "element/web/FlashPlayer.h"
#include "element/web/WebBrowser.h"

namespace {

// Whether OpenGL here is drawn by the processor (no graphics driver, a virtual or remote
// desktop), judged by the graphics context the engine's views share.
bool softwareOpenGL()
{
    QOpenGLContext *const shared = QOpenGLContext::globalShareContext();
    QOffscreenSurface surface;
    surface.create();
    if (!shared || !shared->makeCurrent(&surface))
        return true;
    const QByteArray renderer(reinterpret_cast<const char *>(shared->functions()->glGetString(GL_RENDERER)));
    shared->doneCurrent();
    return renderer.contains("llvmpipe") || renderer.contains("softpipe") ||
           renderer.contains("Software Rasterizer");
}

// Under software OpenGL every frame of a page would be drawn three times over the whole
// window (the engine's compositor, the view's scene, the window); in software the engine
// composites once and its views paint as plain widgets.
void startEngine()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    QQuickWindow::setGraphicsApi(softwareOpenGL() ? QSGRendererInterface::Software
                                                  : QSGRendererInterface::OpenGL);
    qAddPostRoutine(&FlashPlayer::dropPrepared); // a page goes before the engine's profile
}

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
    startEngine();
    return counted<FlashControl>(new FlashPlayer(folder, parent));
}

extern "C" Q_DECL_EXPORT void prepareFlashPlayer(const QString &folder)
{
    startEngine();
    FlashPlayer::prepare(folder);
}

extern "C" Q_DECL_EXPORT void dropPreparedFlashPlayer()
{
    FlashPlayer::dropPrepared();
    trimSoon();
}

extern "C" Q_DECL_EXPORT BrowserControl *createWebBrowser(QWidget *parent, const QString &folder)
{
    startEngine();
    return counted<BrowserControl>(new WebBrowser(folder, parent));
}
