/*
 * Runs a private X display for desktop tests and drives programs inside it. start launches Xvfb on
 * a free display number that the server reports back, then openbox, and waits until openbox has
 * claimed the root window. A program started by launch gets the same environment, so it opens its
 * windows on that display. Windows are found and read by running xprop, xwininfo and xmodmap as
 * short child processes, and input is sent with xdotool. Screenshots are read from the frame
 * buffer file Xvfb writes into a temporary folder.
 */
#include "xsession.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

namespace {

// xprop prints the bytes of a UTF-8 name as \ooo escapes where the locale is not UTF-8.
QString unescapeOctal(const QString &quoted)
{
    // The escapes are undone on bytes and decoded only at the end, so a multibyte character split
    // over several escapes joins up again: "\303\251" gives bytes 0xC3 0xA9 and then "é". A
    // backslash before anything else keeps the next byte as it is, so \" gives ".
    QByteArray bytes;
    const QByteArray in = quoted.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && QByteArray("01234567").contains(in[i + 1])) {
            bytes.append(char(in.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        } else if (in[i] == '\\' && i + 1 < in.size()) {
            bytes.append(in[++i]);
        } else {
            bytes.append(in[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

XSession::Window windowId(const QString &text)
{
    bool ok = false;
    // Base 0 accepts both the "0x400007" form that xprop prints and plain decimal. Text that does
    // not parse gives 0, which callers take as no window.
    const XSession::Window id = text.trimmed().toULongLong(&ok, 0);
    return ok ? id : 0;
}

// xdotool's words for a move of the pointer. Moves and clicks go in one call: the server
// takes the events in order. (No --sync: xdotool would wait forever for a move to where
// the pointer already is.)
QStringList pointerTo(QPoint screen)
{
    return {"mousemove", QString::number(screen.x()), QString::number(screen.y())};
}

}

XSession::XSession(QSize screen)
    : m_screen(screen)
{
}

XSession::~XSession()
{
    // The program goes first, then openbox, then Xvfb, so no client outlives the display it is
    // using.
    stopProgram();
    end(m_windowManager);
    end(m_xvfb);
}

void XSession::end(QProcess &process)
{
    // Each process gets a polite terminate and three seconds to exit, then a kill and three more
    // seconds.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

bool XSession::start()
{
    // Without this folder Xvfb would have nowhere to write its screen, and grab would have nothing
    // to read.
    if (!m_frameBufferDir.isValid()) {
        m_error = "no temporary folder for the frame buffer";
        return false;
    }
    // -displayfd 1: Xvfb picks a free display and writes its number to its output.
    m_xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                          QString("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()), "-nolisten",
                          "tcp", "-noreset", "-fbdir", m_frameBufferDir.path()});
    if (!m_xvfb.waitForStarted(5000)) {
        m_error = "Xvfb does not start: " + m_xvfb.errorString();
        return false;
    }
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // The loop reads until a full line arrives, 15 seconds pass or Xvfb exits. A reply of "99\n"
    // becomes the display ":99".
    while (!number.contains('\n') && clock.elapsed() < 15000 && m_xvfb.state() == QProcess::Running) {
        m_xvfb.waitForReadyRead(200);
        number += m_xvfb.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_error = "Xvfb names no display: " + QString::fromLocal8Bit(m_xvfb.readAllStandardError());
        return false;
    }
    m_display = ":" + QString::fromLatin1(number.trimmed());

    // openbox connects to the new display through DISPLAY. Its standard output is thrown away and
    // its errors go to ours.
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.start("openbox", {"--sm-disable"});
    if (!m_windowManager.waitForStarted(5000)) {
        m_error = "openbox does not start: " + m_windowManager.errorString();
        return false;
    }
    // openbox manages windows once it names itself on the root window.
    if (!waitFor([this] { return !property(0, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }, 15000)) {
        m_error = "openbox does not take the display " + m_display;
        return false;
    }
    return true;
}

QProcessEnvironment XSession::environment() const
{
    // XAUTHORITY is removed because this Xvfb runs without authorisation, and WAYLAND_DISPLAY is
    // removed so that Qt programs use xcb on this display. When running as root, QtWebEngine's
    // sandbox is turned off through its environment variable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", m_display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    env.remove("XAUTHORITY");
    if (geteuid() == 0)
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return env;
}

bool XSession::launch(const QString &program, const QStringList &arguments)
{
    // Only one program runs at a time, so any earlier one is ended first. The working folder is
    // the program's own folder, and its two output channels are merged so that programOutput
    // returns both.
    stopProgram();
    m_program.setProcessEnvironment(environment());
    m_program.setWorkingDirectory(QFileInfo(program).absolutePath());
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.start(program, arguments);
    if (!m_program.waitForStarted(10000)) {
        m_error = program + " does not start: " + m_program.errorString();
        return false;
    }
    return true;
}

bool XSession::isRunning() const
{
    return m_program.state() != QProcess::NotRunning;
}

int XSession::waitForExit(int timeoutMs)
{
    // Returns -1 when the program is still running after the timeout or ended by a crash, and its
    // exit code otherwise.
    if (isRunning() && !m_program.waitForFinished(timeoutMs))
        return -1;
    return m_program.exitStatus() == QProcess::NormalExit ? m_program.exitCode() : -1;
}

void XSession::stopProgram()
{
    end(m_program);
}

QString XSession::programOutput()
{
    // Returns only the output that has arrived since the last call.
    return QString::fromLocal8Bit(m_program.readAll());
}

QString XSession::copyProgramFolder(const QString &from, const QString &to)
{
    // Each entry in from replaces any entry of the same name in to. Plain files other than .so
    // libraries are copied, while libraries, symbolic links and folders are linked. The result is
    // the absolute path of to.
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        QFile::remove(target);
        // The program finds its folder through its own real path, so it is copied.
        if (entry.isFile() && !entry.isSymLink() && entry.suffix() != "so")
            QFile::copy(entry.absoluteFilePath(), target);
        else
            QFile::link(entry.absoluteFilePath(), target);
    }
    return QDir(to).absolutePath();
}

QString XSession::run(const QString &tool, const QStringList &arguments, bool *ok) const
{
    QProcess process;
    QProcessEnvironment env = environment();
    // The helpers run on the session's display with a UTF-8 locale. ok is true only when the tool
    // exits normally with code 0 within ten seconds, but whatever it printed is returned in every
    // case.
    env.insert("LC_ALL", "C.UTF-8");
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    const bool finished = process.waitForFinished(10000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList XSession::property(Window window, const QString &atom) const
{
    // xprop prints either "NAME(TYPE) = value" or "NAME(TYPE): value", and " = " wins when both
    // appear. "_NET_WM_NAME(UTF8_STRING) = \"Foo\"" gives {"Foo"}, and
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600003" gives {"0x400007",
    // "0x600003"}.
    const QStringList target = window ? QStringList{"-id", QString::number(window)} : QStringList{"-root"};
    bool ok = false;
    const QString out = run("xprop", target + QStringList{atom}, &ok).trimmed();
    const qsizetype equals = out.indexOf(" = ");
    const qsizetype colon = out.indexOf(": ");
    // A property that is absent or unknown, or a failed run, gives an empty list.
    if (!ok || (equals < 0 && colon < 0) || out.endsWith("not found.") || out.contains("no such atom"))
        return {};
    const QString values = out.mid(equals >= 0 ? equals + 3 : colon + 2);
    if (values.startsWith('"'))
        return {unescapeOctal(values.mid(1, values.size() - 2))};
    QStringList parts = values.split(", ");
    for (QString &part : parts)
        part = part.remove("window id # ").trimmed();
    return parts;
}

QString XSession::name(Window window) const
{
    const QStringList values = property(window, "_NET_WM_NAME");
    return values.isEmpty() ? QString() : values.first();
}

QList<XSession::Window> XSession::windows(const QString &namePattern) const
{
    // An empty pattern matches every name.
    const QRegularExpression pattern(namePattern);
    QList<Window> found;
    // The clients openbox manages, bottom to top.
    for (const QString &id : property(0, "_NET_CLIENT_LIST_STACKING")) {
        const Window window = windowId(id);
        // The list is read bottom to top and each match is prepended, so the topmost matching
        // window comes first.
        if (window && pattern.match(name(window)).hasMatch())
            found.prepend(window);
    }
    return found;
}

XSession::Window XSession::waitForWindow(const QString &namePattern, int timeoutMs) const
{
    Window window = 0;
    // The lambda stores what it finds in window, so this returns the topmost match, or 0 on
    // timeout.
    waitFor([&] { return (window = windows(namePattern).value(0)) != 0; }, timeoutMs);
    return window;
}

bool XSession::waitForNoWindow(const QString &namePattern, int timeoutMs) const
{
    return waitFor([&] { return windows(namePattern).isEmpty(); }, timeoutMs);
}

void XSession::killClient(Window window) const
{
    run("xdotool", {"windowkill", QString::number(window)});
}

QRect XSession::geometry(Window window) const
{
    // The coordinates are absolute, relative to the root window. A field that cannot be read
    // becomes 0.
    const QString out = run("xwininfo", {"-id", QString::number(window)});
    const auto field = [&out](const char *label) {
        const QRegularExpression re(QString("%1:\\s*(-?\\d+)").arg(label));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

XSession::Window XSession::activeWindow() const
{
    return windowId(property(0, "_NET_ACTIVE_WINDOW").value(0));
}

XSession::Window XSession::focusWindow() const
{
    // xdotool prints the id in decimal. Output that cannot be read gives 0.
    return run("xdotool", {"getwindowfocus"}).trimmed().toULongLong();
}

QStringList XSession::netWmState(Window window) const
{
    return property(window, "_NET_WM_STATE");
}

bool XSession::isMinimised(Window window) const
{
    return netWmState(window).contains("_NET_WM_STATE_HIDDEN");
}

XSession::Window XSession::windowAt(QPoint screen) const
{
    const QStringList stacking = property(0, "_NET_CLIENT_LIST_STACKING");
    // The search runs top to bottom and skips hidden windows, so the first window whose rectangle
    // holds the point is the one on top. If none holds it, the result is 0.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const Window window = windowId(*it);
        if (window && !isMinimised(window) && geometry(window).contains(screen))
            return window;
    }
    return 0;
}

void XSession::moveTo(QPoint screen) const
{
    run("xdotool", pointerTo(screen));
}

void XSession::click(QPoint screen, int button) const
{
    run("xdotool", pointerTo(screen) + QStringList{"click", QString::number(button)});
}

void XSession::doubleClick(QPoint screen) const
{
    // Button 1 is clicked twice, 80 ms apart.
    run("xdotool", pointerTo(screen) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
}

void XSession::drag(QPoint from, QPoint to) const
{
    // The button is held down while the pointer moves in ten steps, 30 ms apart. From (0,0) to
    // (100,50), step 3 lands at (300,150)/10 = (30,15), and step 10 lands exactly on to.
    QStringList arguments = pointerTo(from) + QStringList{"mousedown", "1"};
    for (int step = 1; step <= 10; ++step)
        arguments << "sleep"
                  << "0.03" << pointerTo(from + (to - from) * step / 10);
    arguments << "mouseup"
              << "1";
    run("xdotool", arguments);
}

void XSession::scroll(QPoint screen, int steps) const
{
    // Button 5 scrolls for positive steps and button 4 for negative ones, with the count taken
    // from the size of steps.
    run("xdotool", pointerTo(screen) + QStringList{"click", "--repeat", QString::number(std::abs(steps)),
                                                   "--delay", "30", steps > 0 ? "5" : "4"});
}

void XSession::key(const QStringList &chords) const
{
    // Each chord uses xdotool's key syntax, such as "ctrl+s", and chords are sent 40 ms apart.
    run("xdotool", QStringList{"key", "--delay", "40"} + chords);
}

void XSession::type(const QString &text)
{
    // xdotool types a character missing from the keyboard map by binding it to a spare
    // key and unbinding it again at once, which races with the program reading the map:
    // characters get lost. So each one is bound here first, to a key of its own, for good.
    if (m_spareKeys.isEmpty()) {
        // xmodmap -pke lists every keycode. A keycode with nothing after "=" has no keysym, so it
        // is free. The scan runs only until some free key is found, and the result is kept for
        // later calls.
        static const QRegularExpression unbound("^keycode\\s+(\\d+) =\\s*$");
        for (const QString &line : run("xmodmap", {"-pke"}).split('\n')) {
            if (const QRegularExpressionMatch m = unbound.match(line); m.hasMatch())
                m_spareKeys << m.captured(1).toInt();
        }
    }
    QStringList bindings;
    for (const char32_t c : text.toUcs4()) {
        // ASCII characters, characters already bound, and every character when no key is free are
        // all left to xdotool.
        if (c < 0x80 || m_boundKeys.contains(c) || m_spareKeys.isEmpty())
            continue;
        // Each new character takes the next free key in turn, wrapping round when they run out.
        const int key = m_spareKeys[m_boundKeys.size() % m_spareKeys.size()];
        m_boundKeys.insert(c, key);
        // With key 200, é (0xE9) gives "keycode 200 = U00e9 U00e9", the same keysym with and
        // without shift.
        bindings << "-e" << QString("keycode %1 = U%2 U%2").arg(key).arg(quint32(c), 4, 16, QChar('0'));
    }
    if (!bindings.isEmpty()) {
        run("xmodmap", bindings);
        QThread::msleep(300); // for the program to take the new map before the keys come
    }
    run("xdotool", {"type", "--delay", "40", text});
}

QString XSession::clipboard() const
{
    return run("xclip", {"-o", "-selection", "clipboard"});
}

QImage XSession::grab() const
{
    // Xvfb keeps its screen as an XWD file: a big-endian header, a colour map, the pixels.
    QFile file(QDir(m_frameBufferDir.path()).filePath("Xvfb_screen0"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (data.size() < 100)
        return {};
    // The header is made of 32-bit big-endian words: word 0 is the header size, 4 and 5 are width
    // and height, 11 is bits per pixel, 12 is bytes per line and 19 is the number of colour map
    // entries. Each colour map entry takes 12 bytes.
    const auto field = [&data](int index) { return qFromBigEndian<quint32>(data.constData() + 4 * index); };
    const quint32 headerSize = field(0), width = field(4), height = field(5), bitsPerPixel = field(11),
                  bytesPerLine = field(12), colours = field(19);
    const qsizetype offset = qsizetype(headerSize) + qsizetype(colours) * 12;
    // Only 32-bit pixels are read, and the whole pixel block must lie inside the file. With a
    // 100-byte header, no colours and 1024x768 at 4096 bytes per line, that needs 100 + 4096*768
    // bytes.
    if (bitsPerPixel != 32 || offset + qsizetype(bytesPerLine) * height > data.size())
        return {};
    // The image is copied because it points into data, which is freed when the method returns.
    return QImage(reinterpret_cast<const uchar *>(data.constData() + offset), int(width), int(height),
                  int(bytesPerLine), QImage::Format_RGB32)
        .copy();
}

bool XSession::screenshot(const QString &path) const
{
    // Missing parent folders are made first. The result is false when grab returns no image or the
    // save fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return grab().save(path);
}

bool XSession::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is checked before any wait, so one that already holds returns at once. Between
    // checks, queued Qt events are handled so that signals in the test process still arrive.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    return true;
}
