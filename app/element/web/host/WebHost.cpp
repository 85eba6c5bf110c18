#include "WebHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QWebEngineView>
#include <QWindow>

#include <cstdio>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

#include "element/web/FlashPlayer.h"
#include "element/web/LocalWebPage.h"
#include "element/web/WebBrowser.h"
#include "element/web/engine.h"

WebHost::WebHost()
    : m_input(QThread::create([this] {
        QFile input;
        input.open(stdin, QIODevice::ReadOnly);
        for (QByteArray line; !(line = input.readLine()).isEmpty();) {
            const QJsonDocument command = QJsonDocument::fromJson(line);
            QMetaObject::invokeMethod(this, [this, command] { run(command.array()); });
        }
        QMetaObject::invokeMethod(this, [this] {
            FlashPlayer::dropPrepared(); // no page is made ready for a player to come
            for (auto &[id, view] : m_controls)
                close(std::move(view));
            m_controls.clear();
            QCoreApplication::exit(0);
        });
    }))
{
    m_input->start();
}

WebHost::~WebHost()
{
    m_input->wait();
}

void WebHost::run(const QJsonArray &command)
{
    const QString name = command[0].toString();
    const int id = command[1].toInt();
    const auto control = m_controls.find(id);
    QWidget *const view = control == m_controls.end() ? nullptr : control->second.get();
    auto *const flash = dynamic_cast<FlashControl *>(view);
    if (name == "ping") {
        std::fputs("[\"pong\"]\n", stdout);
        std::fflush(stdout);
    } else if (name == "player") {
        Engine::start();
        m_controls[id].reset(new FlashPlayer(command[2].toString(), nullptr));
    } else if (name == "browser") {
        Engine::start();
        m_controls[id].reset(new WebBrowser(command[2].toString(), nullptr));
    } else if (name == "prepare") {
        Engine::start();
        FlashPlayer::prepare(command[2].toString());
    } else if (name == "drop") {
        FlashPlayer::dropPrepared();
    } else if (!view) {
        return; // a control that failed or is closed already
    } else if (name == "embed") {
        view->resize(command[3].toInt(), command[4].toInt());
        embed(view, WId(command[2].toInteger()), command[5].toString(), WId(command[6].toInteger()));
    } else if (name == "keyboard") {
        takeKeyboard(view);
    } else if (name == "size") {
        view->resize(command[2].toInt(), command[3].toInt());
    } else if (name == "close") {
        close(std::move(control->second));
        m_controls.erase(control);
    } else if (name == "navigate") {
        dynamic_cast<BrowserControl &>(*view).Navigate(command[2].toString());
    } else if (name == "movie" && flash) {
        flash->setMovie(command[2].toString());
    } else if (name == "play" && flash) {
        flash->Play();
    } else if (name == "pause" && flash) {
        flash->setPlaying(false);
    }
}

// The view's window goes inside the program's placeholder window before it is ever shown:
// it never appears on the desktop on its own. The page's message boxes take the caption of
// the program's `window` and stay above it.
void WebHost::embed(QWidget *view, WId placeholder, const QString &caption, WId window)
{
    view->winId();
    QWindow *const outside = QWindow::fromWinId(placeholder);
    QWindow *const owner = QWindow::fromWinId(window);
    connect(view, &QObject::destroyed, outside, &QObject::deleteLater);
    connect(view, &QObject::destroyed, owner, &QObject::deleteLater);
    if (auto *page = qobject_cast<LocalWebPage *>(static_cast<QWebEngineView *>(view)->page()))
        page->setOwner(caption, owner);
    view->windowHandle()->setParent(outside);
    view->windowHandle()->installEventFilter(this);
    view->show();
}

// A view goes at once, unless its page shows a message box: then once the box has gone, its
// page must outlive it.
void WebHost::close(std::unique_ptr<QWidget> view)
{
    view->hide();
    auto *page = qobject_cast<LocalWebPage *>(static_cast<QWebEngineView *>(view.get())->page());
    if (!page)
        return;
    QWidget *const closing = view.release();
    page->closeDialog([closing] { delete closing; });
}

bool WebHost::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (const auto &[id, view] : m_controls) {
            if (view->windowHandle() == watched)
                takeKeyboard(view.get());
        }
    }
    return false;
}

// A click in a page gives it the keyboard, as a click in one of the program's own controls
// does: the window manager gives the keyboard to the program's window, never to a window
// inside it.
void WebHost::takeKeyboard(QWidget *view)
{
#if QT_CONFIG(xcb)
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(view->winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    }
#else
    Q_UNUSED(view);
#endif
}
