// The entry points of the web module, which the program loads when the first experiment
// window opens (element/webmodule.h).
#include <utility>

#include <QQuickWindow>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "element/web/FlashPlayer.h"
#include "element/web/WebBrowser.h"

namespace {

// Linked into a program, the web engine makes the graphics context that its views share
// as the application starts. Loaded later, it is given that context before its first view.
void startEngine()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QtWebEngineQuick::initialize();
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
