#pragma once

#include <functional>

#include <QHash>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A desktop of its own for tests and benchmarks that drive a program as a user does:
// an Xvfb server on a free display with the openbox window manager, real X input through
// xdotool, windows found by name and their properties read back (xdotool, xprop), and
// screenshots straight from the server's frame buffer. Needs the Debian packages xvfb,
// openbox, xdotool, x11-utils, x11-xserver-utils and xclip. Nothing here links the program:
// only what a user sees and does.
//
//     XSession desktop;
//     QVERIFY2(desktop.start(), qPrintable(desktop.error()));
//     QVERIFY(desktop.launch(XSession::copyProgramFolder(built, tempDir) + "/kelvora"));
//     const XSession::Window main = desktop.waitForWindow("^Kelvora v2.01");
//     desktop.click(desktop.geometry(main).topLeft() + QPoint(40, 60));
//     QCOMPARE(desktop.activeWindow(), main);
//
// Every call waits for the tool it runs; input calls return once xdotool has sent the
// events, not when the program has handled them: follow them with waitFor().
class XSession final
{
public:
    using Window = quint64; // an X window id; 0 is none

    explicit XSession(QSize screen = {1280, 1024});
    ~XSession(); // ends the program, openbox and Xvfb, in that order
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts Xvfb on a free display and openbox on it, and waits until openbox manages
    // windows. On failure error() says why.
    bool start();
    QString error() const { return m_error; }
    QString display() const { return m_display; } // ":N"
    QSize screenSize() const { return m_screen; }

    // The environment of a program on this desktop: DISPLAY, Qt's X11 platform, and as
    // root the web engine without its sandbox.
    QProcessEnvironment environment() const;

    // Starts `program` in its own folder with `arguments`; one program at a time.
    bool launch(const QString &program, const QStringList &arguments = {});
    bool isRunning() const;
    qint64 programId() const { return m_program.processId(); } // 0 when not running
    // Waits until the program ends; returns its exit code, or -1 when it is still running
    // (or crashed) after `timeoutMs`.
    int waitForExit(int timeoutMs = 10000);
    // Ends the program if it is still running (SIGTERM, then SIGKILL).
    void stopProgram();
    // What the program wrote to its standard output and error so far.
    QString programOutput();

    // A copy of the program folder `from` in `to` that a test may change: the program and
    // its database copied, the media folders and other files linked.
    static QString copyProgramFolder(const QString &from, const QString &to);

    // The windows on the desktop (minimised ones included) whose name matches the regular
    // expression `namePattern`, the topmost first.
    QList<Window> windows(const QString &namePattern) const;
    // The first window matching `namePattern`, once there is one; 0 after `timeoutMs`.
    Window waitForWindow(const QString &namePattern, int timeoutMs = 15000) const;
    // True once no window matches `namePattern`.
    bool waitForNoWindow(const QString &namePattern, int timeoutMs = 15000) const;
    // Ends the connection of the program that owns `window`, as a window manager's "kill".
    void killClient(Window window) const;

    QString name(Window window) const;           // _NET_WM_NAME (UTF-8)
    QRect geometry(Window window) const;         // the client area on the screen
    Window activeWindow() const;                 // _NET_ACTIVE_WINDOW of the root window
    Window focusWindow() const;                  // the window with the X input focus
    QStringList netWmState(Window window) const; // e.g. "_NET_WM_STATE_MAXIMIZED_VERT"
    bool isMinimised(Window window) const;
    // The values of one property as xprop prints them, split at commas; empty when unset.
    QStringList property(Window window, const QString &atom) const;
    // The top-level window under the screen point (the client, not the frame), or 0.
    Window windowAt(QPoint screen) const;

    // Real input: the pointer moves, buttons are pressed and released, keys typed.
    void moveTo(QPoint screen) const;
    void click(QPoint screen, int button = 1) const;
    void doubleClick(QPoint screen) const;
    // The left button pressed at `from`, the pointer moved to `to` in small steps and the
    // button released there, as a hand drags a slider.
    void drag(QPoint from, QPoint to) const;
    void scroll(QPoint screen, int steps) const; // wheel: positive steps down
    // Key names as xdotool knows them, one chord per entry: "Return", "alt+F4", "ctrl+q".
    void key(const QStringList &chords) const;
    void key(const QString &chord) const { key(QStringList{chord}); }
    // Types `text` as key presses (any Unicode text, Chinese included; up to as many
    // different characters outside the keyboard map as it has spare keys, about 19).
    void type(const QString &text);

    // The text the program put on the clipboard (CLIPBOARD, as Ctrl+V would paste it).
    QString clipboard() const;

    // The whole screen as it is now.
    QImage grab() const;
    bool screenshot(const QString &path) const;

    // Polls `condition` every 50 ms, handling events, until it is true; false after
    // `timeoutMs`.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);

private:
    QString run(const QString &tool, const QStringList &arguments, bool *ok = nullptr) const;
    static void end(QProcess &process);

    QSize m_screen;
    QString m_error;
    QString m_display;
    QTemporaryDir m_frameBufferDir;
    QProcess m_xvfb;
    QProcess m_windowManager;
    QProcess m_program;
    QList<int> m_spareKeys;           // keycodes the keyboard map leaves empty
    QHash<char32_t, int> m_boundKeys; // characters bound to one of them
};
