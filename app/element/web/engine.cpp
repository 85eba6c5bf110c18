#include "engine.h"

#include <utility>

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include "element/web/FlashPlayer.h"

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

} // namespace

// Under software OpenGL every frame of a page would be drawn three times over the whole
// window (the engine's compositor, the view's scene, the window); in software the engine
// composites once and its views paint as plain widgets.
void Engine::start()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    QQuickWindow::setGraphicsApi(softwareOpenGL() ? QSGRendererInterface::Software
                                                  : QSGRendererInterface::OpenGL);
    qAddPostRoutine(&FlashPlayer::dropPrepared); // a page goes before the engine's profile
}
