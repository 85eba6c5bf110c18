// The entry points of the web module, which the program loads when the first experiment
// window opens (element/webmodule.h), after it has made the graphics context that the
// engine's views share.
#include <utility>

#include <QQuickWindow>

#include "element/web/FlashPlayer.h"
#include "element/web/WebBrowser.h"

namespace {

void startEngine()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

}

extern "C" Q_DECL_EXPORT FlashControl *createFlashPlayer(QWidget *parent, const QString &folder)
{
    startEngine();
    return new FlashPlayer(folder, parent);
}

extern "C" Q_DECL_EXPORT BrowserControl *createWebBrowser(QWidget *parent, const QString &folder)
{
    startEngine();
    return new WebBrowser(folder, parent);
}
