// xbench: times Kelvora as a user waits for it, beside the floor program, on a desktop
// of its own (Xvfb with openbox, see tests/desktop/xsession.h). Input goes in through
// XTest as from a real mouse and keyboard; a window counts as painted when the X server
// reports damage to it (the program has drawn into it) after it was mapped.
//
// xbench KELVORA_SHIPPED KELVORA_BIG FLOOR SHIPPED_DB BIG_DB
//   KELVORA_*: the program in its folder, beside the shipped or the big element.mdb.
//   FLOOR: the floor program, given the database's path.
// Each measure runs Kelvora and the floor in turn, several times, and prints medians
// and their ratio. Before each "not cached" start the big database leaves the page cache
// (the rest of the machine's cache stays). XBENCH_DISPLAY names an X display to run on
// instead, one with a window manager (":1").
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <poll.h>

#include <QCoreApplication>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "support.h"
#include "xsession.h"

// Xlib comes after Qt: its macros (None, Bool, Status) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

extern char **environ;

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A top-level window of a client (not the window manager's frames, not pop-ups).
struct Tracked
{
    double created = 0;
    double mapped = -1;
    double firstPaint = -1;   // first damage after mapping
    double lastBigPaint = -1; // last damage larger than a text cursor
    bool gone = false;
    long pid = 0; // of the client that owns it (_NET_WM_PID), read when it maps
    Damage damage = 0;
};

// Damage smaller than this (in pixels) is a blinking text cursor, not a repaint.
constexpr int bigDamage = 400;

class Display_
{
  public:
    explicit Display_(const char *name)
    {
        m_dpy = XOpenDisplay(name);
        if (!m_dpy) {
            std::fprintf(stderr, "xbench: no X display\n");
            std::exit(2);
        }
        int error = 0, major = 0, minor = 0, event = 0;
        if (!XDamageQueryExtension(m_dpy, &m_damageEvent, &error) ||
            !XTestQueryExtension(m_dpy, &event, &error, &major, &minor)) {
            std::fprintf(stderr, "xbench: the X server lacks DAMAGE or XTEST\n");
            std::exit(2);
        }
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }); // windows vanish under us
        m_root = DefaultRootWindow(m_dpy);
        XSelectInput(m_dpy, m_root, SubstructureNotifyMask);
        m_netCloseWindow = XInternAtom(m_dpy, "_NET_CLOSE_WINDOW", False);
        m_netWmPid = XInternAtom(m_dpy, "_NET_WM_PID", False);
        m_netWmName = XInternAtom(m_dpy, "_NET_WM_NAME", False);
        m_windowType = XInternAtom(m_dpy, "_NET_WM_WINDOW_TYPE", False);
        m_splashTypes = {long(XInternAtom(m_dpy, "_NET_WM_WINDOW_TYPE_SPLASH", False)),
                         long(XInternAtom(m_dpy, "_NET_WM_WINDOW_TYPE_UTILITY", False))};
        XSync(m_dpy, False);
    }

    bool screenshot(const char *path) const
    {
        XWindowAttributes a{};
        XGetWindowAttributes(m_dpy, m_root, &a);
        XImage *image = XGetImage(m_dpy, m_root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!image)
            return false;
        QImage picture(a.width, a.height, QImage::Format_RGB32);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x)
                picture.setPixel(x, y, QRgb(XGetPixel(image, x, y)));
        }
        XDestroyImage(image);
        return picture.save(path);
    }

    // Handles events until `done` holds or `timeoutMs` passes; false on timeout.
    bool pump(const std::function<bool()> &done, double timeoutMs)
    {
        const double end = nowMs() + timeoutMs;
        for (;;) {
            while (XPending(m_dpy)) {
                XEvent e;
                XNextEvent(m_dpy, &e);
                handle(e, nowMs());
            }
            if (done())
                return true;
            const double left = end - nowMs();
            if (left <= 0)
                return false;
            pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&fd, 1, int(std::min(left, 20.0)) + 1);
        }
    }

    void wait(double ms)
    {
        pump([] { return false; }, ms);
    }

    // Only the windows of this process count (not the window manager's frames).
    void follow(pid_t pid) { m_program = pid; }

    // Windows of the program created since `since`, in the order of their creation.
    std::vector<Window> createdSince(double since) const
    {
        std::vector<std::pair<double, Window>> list;
        for (const auto &[w, t] : m_windows) {
            if (t.created >= since && t.pid == m_program)
                list.push_back({t.created, w});
        }
        std::sort(list.begin(), list.end());
        std::vector<Window> windows;
        for (const auto &item : list)
            windows.push_back(item.second);
        return windows;
    }

    // The first `count` windows created since `since` that were mapped and painted.
    std::vector<Window> painted(double since, size_t count) const
    {
        std::vector<Window> windows;
        for (Window w : createdSince(since)) {
            const Tracked &t = m_windows.at(w);
            if (t.firstPaint >= 0 && !t.gone && windows.size() < count)
                windows.push_back(w);
        }
        return windows;
    }

    const Tracked &tracked(Window w) const { return m_windows.at(w); }

    long pidOf(Window w) const
    {
        const std::vector<long> pid = property(w, m_netWmPid, XA_CARDINAL);
        return pid.empty() ? 0 : pid[0];
    }

    // Kelvora's splash is a frameless tool window (so that Alt+F4 reaches it), which
    // X knows as a utility window.
    bool isSplash(Window w) const
    {
        const std::vector<long> types = property(w, m_windowType, XA_ATOM);
        return std::find_first_of(types.begin(), types.end(), m_splashTypes.begin(), m_splashTypes.end()) !=
               types.end();
    }

    bool gone(Window w) const { return m_windows.at(w).gone; }

    // Asks the window manager to close `w`, as its close box does.
    void close(Window w)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = m_netCloseWindow;
        e.xclient.format = 32;
        e.xclient.data.l[0] = CurrentTime;
        e.xclient.data.l[1] = 2; // from a pager: the user's own request
        XSendEvent(m_dpy, m_root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(m_dpy);
    }

    // The place of a window's top-left corner on the screen.
    std::pair<int, int> origin(Window w) const
    {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(m_dpy, w, m_root, 0, 0, &x, &y, &child);
        return {x, y};
    }

    int height(Window w) const
    {
        XWindowAttributes a{};
        XGetWindowAttributes(m_dpy, w, &a);
        return a.height;
    }

    void move(int x, int y)
    {
        XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
        XFlush(m_dpy);
    }

    // Presses the left button, holds it as a hand does, and returns the time of its
    // release, when a button acts.
    double click()
    {
        XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
        XFlush(m_dpy);
        wait(50);
        XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
        XFlush(m_dpy);
        return nowMs();
    }

    void ctrlKey(KeySym key) { chord(XK_Control_L, key); }
    void altKey(KeySym key) { chord(XK_Alt_L, key); }

    // `key` pressed while `modifier` is held.
    void chord(KeySym modifier, KeySym key)
    {
        const KeyCode held = XKeysymToKeycode(m_dpy, modifier);
        const KeyCode code = XKeysymToKeycode(m_dpy, key);
        XTestFakeKeyEvent(m_dpy, held, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        XTestFakeKeyEvent(m_dpy, held, False, CurrentTime);
        XFlush(m_dpy);
    }

    void key(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(m_dpy, key);
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        XFlush(m_dpy);
    }

    // The window's title (_NET_WM_NAME, UTF-8).
    std::string name(Window w) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::string text;
        if (XGetWindowProperty(m_dpy, w, m_netWmName, 0, 256, False, AnyPropertyType, &actual, &format,
                               &count, &after, &data) == Success &&
            data) {
            text.assign(reinterpret_cast<char *>(data), count);
            XFree(data);
        }
        return text;
    }

    // How many of the pixels on a grid over a rectangle of `w` are dark.
    double darkShare(Window w, int left, int top, int width, int height) const
    {
        XImage *image = XGetImage(m_dpy, w, left, top, width, height, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        int dark = 0, all = 0;
        for (int y = 0; y < height; y += 8) {
            for (int x = 0; x < width; x += 8, ++all) {
                const unsigned long p = XGetPixel(image, x, y);
                dark += ((p >> 16 & 0xff) + (p >> 8 & 0xff) + (p & 0xff)) < 3 * 80;
            }
        }
        XDestroyImage(image);
        return all ? double(dark) / all : 0;
    }

    // Types one character as a keyboard does (Shift for capitals).
    void type(char c)
    {
        const char name[] = {c, 0};
        const KeySym sym = c == '.' ? XK_period : XStringToKeysym(name);
        const KeyCode shift = XKeysymToKeycode(m_dpy, XK_Shift_L), code = XKeysymToKeycode(m_dpy, sym);
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital)
            XTestFakeKeyEvent(m_dpy, shift, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        if (capital)
            XTestFakeKeyEvent(m_dpy, shift, False, CurrentTime);
        XFlush(m_dpy);
    }

  private:
    std::vector<long> property(Window w, Atom name, Atom type) const
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(m_dpy, w, name, 0, 32, False, type, &actual, &format, &count, &after, &data) ==
                Success &&
            data) {
            if (format == 32)
                values.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + count);
            XFree(data);
        }
        return values;
    }

    void handle(const XEvent &e, double t)
    {
        if (e.type == CreateNotify && e.xcreatewindow.parent == m_root &&
            !e.xcreatewindow.override_redirect) {
            const Window w = e.xcreatewindow.window;
            Tracked &tracked = m_windows[w];
            tracked = Tracked{};
            tracked.created = t;
            XSelectInput(m_dpy, w, StructureNotifyMask);
            tracked.damage = XDamageCreate(m_dpy, w, XDamageReportRawRectangles);
            XWindowAttributes a{};
            if (XGetWindowAttributes(m_dpy, w, &a) && a.map_state == IsViewable) {
                tracked.mapped = t;
                tracked.pid = pidOf(w);
            }
        } else if (e.type == MapNotify) {
            if (auto it = m_windows.find(e.xmap.window); it != m_windows.end() && it->second.mapped < 0) {
                it->second.mapped = t;
                it->second.pid = pidOf(e.xmap.window);
            }
        } else if (e.type == UnmapNotify || e.type == DestroyNotify) {
            const Window w = e.type == UnmapNotify ? e.xunmap.window : e.xdestroywindow.window;
            if (auto it = m_windows.find(w); it != m_windows.end() && it->second.mapped >= 0)
                it->second.gone = true;
        } else if (e.type == m_damageEvent + XDamageNotify) {
            const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
            auto it = m_windows.find(d.drawable);
            if (it == m_windows.end() || it->second.mapped < 0 || it->second.gone)
                return;
            if (it->second.firstPaint < 0)
                it->second.firstPaint = t;
            if (d.area.width * d.area.height >= bigDamage)
                it->second.lastBigPaint = t;
        }
    }

    ::Display *m_dpy = nullptr;
    Window m_root = 0;
    int m_damageEvent = 0;
    Atom m_netCloseWindow = 0, m_netWmPid = 0, m_windowType = 0, m_netWmName = 0;
    std::vector<long> m_splashTypes;
    long m_program = 0;
    std::map<Window, Tracked> m_windows;
};

Display_ *x = nullptr;

// One program under test: how to start it, and where its controls are.
struct Program
{
    std::string name;
    std::vector<std::string> argv;
    int ironX, ironY; // iron's button, from the main window's client area (pixels)
};

pid_t start(const Program &p)
{
    x->follow(0);
    std::vector<char *> args;
    for (const std::string &a : p.argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "xbench: cannot start %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&files);
    x->follow(pid);
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    x->wait(200); // let the windows go
}

// Kilobytes of memory the process holds (resident), or of one kind of it ("RssAnon:" for
// what is not mapped from files such as its libraries), read from /proc/PID/status or, with
// `file` "smaps_rollup", from the sums of its mappings ("Private_Dirty:", "Pss:").
long residentKb(pid_t pid, const std::string &kind = "VmRSS:", const std::string &file = "status")
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == kind) {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

// Drops the file's pages from the page cache, written back first; nothing else leaves it.
bool evict(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDWR);
    if (fd < 0)
        return false;
    const bool evicted = fsync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    close(fd);
    return evicted;
}

// "1M" for a database of about a million compounds, "250k", "3M".
std::string sizeOf(const std::string &database)
{
    long compounds = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "size");
        db.setDatabaseName(QString::fromStdString(database));
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery query(db);
        if (db.open() && query.exec("SELECT max(rowid) FROM compound") && query.next())
            compounds = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase("size");
    char name[32];
    if (compounds >= 1000000)
        std::snprintf(name, sizeof name, "%gM", double(compounds / 100000) / 10);
    else if (compounds >= 1000)
        std::snprintf(name, sizeof name, "%ldk", compounds / 1000);
    else
        std::snprintf(name, sizeof name, "%ld", compounds);
    return name;
}

// Says what went wrong, with the program's windows since `since` and a picture of the
// screen in xbench-failed.png.
[[noreturn]] void fail(const std::string &what, double since = 0)
{
    for (Window w : x->createdSince(since)) {
        const Tracked &t = x->tracked(w);
        std::fprintf(stderr, "window %lx: created %.0f ms, mapped %.0f, painted %.0f, gone %d\n", w,
                     t.created - since, t.mapped - since, t.firstPaint - since, t.gone);
    }
    std::fprintf(stderr, "xbench: %s (the screen: xbench-failed.png)\n", what.c_str());
    x->screenshot("xbench-failed.png");
    std::exit(1);
}

// Starts `p` and waits until its first window is painted; the time it took.
double startUntilPainted(const Program &p, pid_t &pid)
{
    const double t0 = nowMs();
    pid = start(p);
    if (!x->pump([&] { return !x->painted(t0, 1).empty(); }, 300000))
        fail(p.name + ": no window painted within 300 s");
    return x->tracked(x->painted(t0, 1)[0]).firstPaint - t0;
}

// Starts `p` and returns its main window once painted.
Window startToMainWindow(const Program &p, pid_t &pid)
{
    const double t0 = nowMs();
    startUntilPainted(p, pid);
    const Window first = x->painted(t0, 1)[0];
    if (!x->isSplash(first)) // no splash, or its time was over before it could paint
        return first;
    x->close(first); // closing the splash early shows the main window at once
    auto mainWindow = [&] {
        const std::vector<Window> windows = x->painted(t0, 2);
        return windows.empty() || windows.back() == first ? Window(0) : windows.back();
    };
    if (!x->pump([&] { return mainWindow() != 0; }, 60000))
        fail(p.name + ": no main window", t0);
    return mainWindow();
}

// The main window's client area starts below its menu bar, where the client area of
// 7905 twips (527 pixels, status bar included) reaches the window's bottom.
std::pair<int, int> clientPoint(Window main, int px, int py)
{
    const auto [ox, oy] = x->origin(main);
    return {ox + px, oy + x->height(main) - 527 + py};
}

// Clicks iron and waits until three new windows are painted; the time it took.
double clickIron(const Program &p, Window main)
{
    const auto [cx, cy] = clientPoint(main, p.ironX, p.ironY);
    x->move(cx, cy);
    x->wait(600); // the hover has done its work
    const double t0 = x->click();
    if (!x->pump([&] { return x->painted(t0, 3).size() == 3; }, 60000))
        fail(p.name + ": the three windows were not all painted within 60 s", t0);
    double last = 0;
    for (Window w : x->painted(t0, 3))
        last = std::max(last, x->tracked(w).firstPaint - t0);
    // One by one: closing Kelvora's element window closes the viewers too.
    for (Window w : x->painted(t0, 3)) {
        if (x->gone(w))
            continue;
        x->close(w);
        if (!x->pump([&] { return x->gone(w); }, 30000))
            fail(p.name + ": a window opened by the click did not close");
    }
    x->wait(300);
    return last;
}

struct EditorFigures
{
    double open;
    double modify;
    long memoryKb;
};

// Opens the compound editor with Ctrl+C and enters modify mode; modify mode is usable
// when the dialog has drawn its last repaint (a quiet second follows).
EditorFigures editorModify(const Program &p, Window main, pid_t pid)
{
    const auto [bx, by] = clientPoint(main, 20, 500); // a blank place: the window takes the focus
    x->move(bx, by);
    x->click();
    x->wait(300);
    double t0 = nowMs();
    x->ctrlKey(XK_c);
    if (!x->pump([&] { return !x->painted(t0, 1).empty(); }, 30000))
        fail(p.name + ": no editor");
    const Window editor = x->painted(t0, 1)[0];
    EditorFigures figures{x->tracked(editor).firstPaint - t0, 0, 0};
    x->wait(500);
    const auto [ox, oy] = x->origin(editor);
    x->move(ox + 116, oy + 52); // the caption of Option2 "修改原有数据信息"
    x->wait(300);
    t0 = x->click();
    x->pump(
        [&] {
            const double last = x->tracked(editor).lastBigPaint;
            return last > t0 && nowMs() - last > 1500;
        },
        120000);
    figures.modify = x->tracked(editor).lastBigPaint - t0;
    figures.memoryKb = residentKb(pid);
    return figures;
}

struct SearchFigures
{
    std::vector<double> keystrokes;
    double memoryMb;
};

// Waits until `w` has repainted after `since` and then stayed quiet; the time of its last
// repaint.
double quietAfter(const Program &p, Window w, double since)
{
    if (!x->pump(
            [&] {
                const double last = x->tracked(w).lastBigPaint;
                return last > since && nowMs() - last > 120;
            },
            30000))
        fail(p.name + ": the window did not repaint within 30 s", since);
    return x->tracked(w).lastBigPaint;
}

// F11 on the main window, until the full-screen table has drawn its last paint; Esc then
// closes it.
double showFullScreen(const Program &p, Window main)
{
    const auto [bx, by] = clientPoint(main, 20, 500); // a blank place: the window takes the focus
    x->move(bx, by);
    x->click();
    x->wait(300);
    const double t0 = nowMs();
    x->key(XK_F11);
    if (!x->pump([&] { return !x->painted(t0, 1).empty(); }, 30000))
        fail(p.name + ": no full-screen window", t0);
    const Window shown = x->painted(t0, 1)[0];
    const double painted = quietAfter(p, shown, t0) - t0;
    x->key(XK_Escape);
    if (!x->pump([&] { return x->gone(shown); }, 30000))
        fail(p.name + ": Esc did not close the full-screen window");
    x->wait(300);
    return painted;
}

// Opens the search with Ctrl+F and types words into it key by key; each keystroke is
// timed until the window has painted its hits. Also the memory the search took.
SearchFigures typeInSearch(const Program &p, Window main, pid_t pid)
{
    static const char *const words[] = {"liusuantong",    "lsn",    "tie", "H2SO4",      "CuSO4.5H2O",
                                        "zhonggesuanjia", "copper", "26",  "jingangshi", "x"};
    const auto [bx, by] = clientPoint(main, 20, 500); // a blank place: the window takes the focus
    x->move(bx, by);
    x->click();
    x->wait(300);
    const long before = residentKb(pid);
    const double t0 = nowMs();
    x->ctrlKey(XK_f);
    if (!x->pump([&] { return !x->painted(t0, 1).empty(); }, 30000))
        fail(p.name + ": no search window", t0);
    const Window find = x->painted(t0, 1)[0];
    x->wait(500);
    SearchFigures figures{{}, 0};
    for (const char *word : words) {
        for (const char *c = word; *c; ++c) {
            const double pressed = nowMs();
            x->type(*c);
            figures.keystrokes.push_back(quietAfter(p, find, pressed) - pressed);
        }
        x->ctrlKey(XK_a);
        x->key(XK_BackSpace);
        quietAfter(p, find, nowMs());
    }
    figures.memoryMb = double(residentKb(pid) - before) / 1024;
    return figures;
}

// Opens 工具 → 相对分子质量 from the keyboard (Alt+T, Enter) and types formulas into it key
// by key; each keystroke is timed until the window has painted its result.
std::vector<double> typeInCalculator(const Program &p, Window main)
{
    static const char *const formulas[] = {"CuSO4.5H2O", "NaCl", "CaCO3", "C6H12O6", "KMnO4", "NH4NO3"};
    const auto [bx, by] = clientPoint(main, 20, 500); // a blank place: the window takes the focus
    x->move(bx, by);
    x->click();
    x->wait(300);
    const double t0 = nowMs();
    x->altKey(XK_t);
    x->wait(300);
    x->key(XK_Return);
    if (!x->pump([&] { return !x->painted(t0, 1).empty(); }, 30000))
        fail(p.name + ": no calculator window", t0);
    const Window calculator = x->painted(t0, 1)[0];
    x->wait(500);
    std::vector<double> keystrokes;
    for (const char *formula : formulas) {
        for (const char *c = formula; *c; ++c) {
            const double pressed = nowMs();
            x->type(*c);
            keystrokes.push_back(quietAfter(p, calculator, pressed) - pressed);
        }
        x->ctrlKey(XK_a);
        x->key(XK_BackSpace);
        quietAfter(p, calculator, nowMs());
    }
    return keystrokes;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void row(const std::string &measure, const std::vector<double> &k, const std::vector<double> &f,
         const std::string &unit, const std::string &goal)
{
    const double mk = median(k), mf = median(f);
    std::printf("%-52s %9.1f %9.1f %s %6.2f   %s\n", measure.c_str(), mk, mf, unit.c_str(),
                mf > 0 ? mk / mf : 0.0, goal.c_str());
    std::fflush(stdout);
}

// ---- The experiment windows: a Flash movie started at once, a lab page, and memory
// once the last of them has closed.

// Memory that `pid` alone holds: its resident pages no other process maps, its own data and
// the library pages only it has touched (a page that another program, such as a helper, maps
// as well counts as shared, so this varies a little with what else runs).
long privateKb(pid_t pid)
{
    return residentKb(pid, "Private_Clean:", "smaps_rollup") +
           residentKb(pid, "Private_Dirty:", "smaps_rollup");
}

// Resident kilobytes of `pid` and of all its descendants (the web engine's helpers), the
// same counting each shared page once (proportional set sizes), and how many descendants
// there are.
struct TreeMemory
{
    long rssKb = 0, pssKb = 0;
    long helpersPssKb = 0; // of the descendants alone: what they cost beyond the program
    int helpers = 0;
};
TreeMemory treeMemory(pid_t pid)
{
    std::map<long, long> parentOf;
    if (DIR *proc = opendir("/proc")) {
        while (dirent *entry = readdir(proc)) {
            const long child = std::atol(entry->d_name);
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            if (child > 0 && std::getline(stat, line) && line.rfind(')') != std::string::npos) {
                long parent = 0;
                char state = 0;
                std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %ld", &state, &parent);
                parentOf[child] = parent;
            }
        }
        closedir(proc);
    }
    TreeMemory tree{residentKb(pid), residentKb(pid, "Pss:", "smaps_rollup")};
    for (const auto &[child, parent] : parentOf) {
        for (long up = parent; up > 1; up = parentOf.count(up) ? parentOf[up] : 0) {
            if (up == pid) {
                tree.rssKb += residentKb(pid_t(child));
                tree.helpersPssKb += residentKb(pid_t(child), "Pss:", "smaps_rollup");
                ++tree.helpers;
                break;
            }
        }
    }
    tree.pssKb += tree.helpersPssKb;
    return tree;
}

// The element window's controls (pixels of its client area) and the player's.
constexpr int sodiumX = 76, sodiumY = 164; // on the table, as ironX/ironY
constexpr int comboX = 108, comboY = 210, gotoLabX = 116, gotoLabY = 252;
constexpr int startX = 40, startY = 428;                               // 开始实验
constexpr int stageLeft = 8, stageTop = 8, stageW = 513, stageH = 393; // Sf1

// The top-level window of the program whose title starts with `prefix`, mapped and painted
// since `since`.
Window paintedNamed(double since, const std::string &prefix)
{
    for (Window w : x->painted(since, 16)) {
        if (x->name(w).rfind(prefix, 0) == 0)
            return w;
    }
    return 0;
}

// Picks entry `index` of the element window's experiment list and presses 走进实验室;
// the time of the press.
double gotoLab(Window element, int index)
{
    const auto [ox, oy] = x->origin(element);
    x->move(ox + comboX, oy + comboY);
    x->click(); // the list opens
    x->wait(300);
    x->key(XK_Home);
    for (int i = 0; i < index; ++i)
        x->key(XK_Down);
    x->key(XK_Return);
    x->wait(300);
    x->move(ox + gotoLabX, oy + gotoLabY);
    x->wait(200);
    return x->click();
}

void closeWindow(Window w, const std::string &what)
{
    x->close(w);
    if (!x->pump([&] { return x->gone(w); }, 30000))
        fail(what + " did not close");
    x->wait(300);
}

// 走进实验室 on the movie, 开始实验 as soon as the player shows; the time from that press
// until the movie's first frame is on the screen (its dark stage).
double openMovie(Window element)
{
    const double t0 = gotoLab(element, 1);
    Window player = 0;
    if (!x->pump([&] { return (player = paintedNamed(t0, "化学实验(FLASH演示)")) != 0; }, 60000))
        fail("no Flash player window", t0);
    const auto [ox, oy] = x->origin(player);
    x->move(ox + startX, oy + startY);
    const double pressed = x->click();
    if (!x->pump([&] { return x->darkShare(player, stageLeft, stageTop, stageW, stageH) > 0.5; }, 60000))
        fail("the movie did not show within 60 s", t0);
    const double ms = nowMs() - pressed;
    closeWindow(player, "the player");
    return ms;
}

// 走进实验室 on the lab page; the time until the page window's last repaint before a quiet
// second.
double openLabPage(Window element)
{
    const double t0 = gotoLab(element, 0);
    Window lab = 0;
    if (!x->pump([&] { return (lab = paintedNamed(t0, "化学实验：")) != 0; }, 60000))
        fail("no lab page window", t0);
    x->pump([&] { return nowMs() - x->tracked(lab).lastBigPaint > 1000; }, 60000);
    const double ms = x->tracked(lab).lastBigPaint - t0;
    closeWindow(lab, "the lab page");
    return ms;
}

void experimentRows(const Program &p, int runs)
{
    // The program's cache of web files starts empty, in a folder of the benchmark's own.
    char cacheHome[] = "/tmp/xbench-cache-XXXXXX";
    if (!mkdtemp(cacheHome))
        fail("no temporary folder");
    setenv("XDG_CACHE_HOME", cacheHome, 1);
    std::vector<double> movieEmptyCache, movieFirst, movieLater, labFirst, labLater;
    std::vector<double> memBefore, privateBefore, memAfter, memAnonAfter, privateAfter, memAllAfter,
        pssAllAfter, helpersAfter, pssMovieChosen, helpersMovieChosen, privateClosed, anonClosed, pssClosed,
        helpersClosed, helperPssListed, helperPssMovieChosen, helperPssAfter;
    for (int run = 0; run < runs; ++run) {
        const double started = nowMs();
        const pid_t pid = start(p);
        Window splash = 0, main = 0;
        if (!x->pump(
                [&] {
                    return (splash = paintedNamed(started, "Kelvora")) != 0 && x->name(splash) == "Kelvora";
                },
                60000))
            fail("no splash", started);
        x->close(splash); // closing the splash early shows the main window at once
        if (!x->pump([&] { return (main = paintedNamed(started, "Kelvora v")) != 0; }, 60000))
            fail("no main window", started);
        x->wait(1000);
        memBefore.push_back(double(residentKb(pid)) / 1024);
        privateBefore.push_back(double(privateKb(pid)) / 1024);
        const auto [cx, cy] = clientPoint(main, sodiumX, sodiumY);
        x->move(cx, cy);
        x->wait(300);
        const double t0 = x->click();
        Window element = 0;
        if (!x->pump([&] { return (element = paintedNamed(t0, "钠元素")) != 0; }, 60000))
            fail("no element window for sodium", t0);
        x->wait(5000); // the experiments are listed, none is open yet
        helperPssListed.push_back(double(treeMemory(pid).helpersPssKb) / 1024);
        for (int opening = 0; opening < 3; ++opening)
            (opening ? movieLater : run ? movieFirst : movieEmptyCache).push_back(openMovie(element));
        // The movie is still chosen: the program keeps a player page ready for it.
        x->wait(5000);
        const TreeMemory movieChosen = treeMemory(pid);
        pssMovieChosen.push_back(double(movieChosen.pssKb) / 1024);
        helperPssMovieChosen.push_back(double(movieChosen.helpersPssKb) / 1024);
        helpersMovieChosen.push_back(movieChosen.helpers);
        for (int opening = 0; opening < 3; ++opening)
            (opening ? labLater : labFirst).push_back(openLabPage(element));
        x->wait(5000); // the pages let their helpers go; the web host stays with the element window
        const TreeMemory tree = treeMemory(pid);
        memAfter.push_back(double(residentKb(pid)) / 1024);
        memAnonAfter.push_back(double(residentKb(pid, "RssAnon:")) / 1024);
        privateAfter.push_back(double(privateKb(pid)) / 1024);
        memAllAfter.push_back(double(tree.rssKb) / 1024);
        pssAllAfter.push_back(double(tree.pssKb) / 1024);
        helperPssAfter.push_back(double(tree.helpersPssKb) / 1024);
        helpersAfter.push_back(tree.helpers);
        // The element window closes: its experiments are over.
        closeWindow(element, "the element window");
        x->wait(5000);
        const TreeMemory closed = treeMemory(pid);
        privateClosed.push_back(double(privateKb(pid)) / 1024);
        anonClosed.push_back(double(residentKb(pid, "RssAnon:")) / 1024);
        pssClosed.push_back(double(closed.pssKb) / 1024);
        helpersClosed.push_back(closed.helpers);
        stop(pid);
    }
    std::string clean = std::string("rm -rf ") + cacheHome;
    if (std::system(clean.c_str()) != 0)
        std::fprintf(stderr, "xbench: %s left behind\n", cacheHome);
    unsetenv("XDG_CACHE_HOME");
    // Goals of their own, without a floor: the median of the runs.
    const auto figure = [](const std::string &measure, const std::vector<double> &values, const char *unit,
                           const char *goal) {
        std::printf("%-52s %9.1f %9s %s %6s   %s\n", measure.c_str(), median(values), "-", unit, "-", goal);
        std::fflush(stdout);
    };
    figure("Flash: 开始实验 at once -> first frame, empty cache", movieEmptyCache, "ms", "< 1000 ms");
    figure("Flash: the same, first opening of a later run", movieFirst, "ms", "< 1000 ms");
    figure("Flash: the same, later openings", movieLater, "ms", "< 1000 ms");
    figure("Lab page: 走进实验室 -> painted, first opening", labFirst, "ms", "");
    figure("Lab page: the same, later openings", labLater, "ms", "< 500 ms");
    figure("Helpers (Pss) 5 s after the experiments are listed", helperPssListed, "MB", "<= 120 MB");
    figure("  the same, 5 s after a movie closed, still chosen", helperPssMovieChosen, "MB", "<= 120 MB");
    figure("  the same, 5 s after a lab page closed", helperPssAfter, "MB", "<= 120 MB");
    figure("Memory before the first experiment (Kelvora)", memBefore, "MB", "");
    figure("  of which private (Private_Clean+Private_Dirty)", privateBefore, "MB", "");
    figure("Memory 5 s after the last experiment closed, Kelvora", memAfter, "MB", "");
    figure("  of which not mapped from files (RssAnon)", memAnonAfter, "MB", "");
    figure("  of which private (Private_Clean+Private_Dirty)", privateAfter, "MB", "<= 150 MB");
    figure("  Kelvora and its helper processes", memAllAfter, "MB", "");
    figure("  the same, shared pages counted once (Pss)", pssAllAfter, "MB", "");
    figure("  helpers left: the host, kept for more experiments", helpersAfter, "  ", "");
    figure("Kelvora and helpers (Pss) 5 s after a movie, still chosen", pssMovieChosen, "MB", "");
    figure("  helper processes then", helpersMovieChosen, "  ", "");
    figure("Memory 5 s after the element window closed, private", privateClosed, "MB", "<= 150 MB");
    figure("  of which not mapped from files (RssAnon)", anonClosed, "MB", "");
    figure("  Kelvora and its helper processes (Pss)", pssClosed, "MB", "");
    figure("  helper processes left", helpersClosed, "  ", "0");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: xbench KELVORA_SHIPPED KELVORA_BIG FLOOR SHIPPED_DB BIG_DB\n");
        return 2;
    }
    static XSession session; // static: a failing measure's exit still ends the desktop
    if (qEnvironmentVariableIsEmpty("XBENCH_DISPLAY")) {
        if (!session.start()) {
            std::fprintf(stderr, "xbench: %s\n", qPrintable(session.error()));
            return 2;
        }
        // The programs started here run on that desktop.
        const QProcessEnvironment environment = session.environment();
        for (const QString &name : environment.keys())
            qputenv(qPrintable(name), environment.value(name).toLocal8Bit());
    } else {
        qputenv("DISPLAY", qgetenv("XBENCH_DISPLAY"));
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("WAYLAND_DISPLAY");
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    Display_ display(qgetenv("DISPLAY").constData());
    x = &display;
    const std::string bigDb = argv[5], bigName = sizeOf(bigDb);
    // Iron's button: Kelvora's periodic table and the floor's plain grid.
    const Program shipped{"Kelvora", {argv[1]}, 356, 204};
    const Program big{"Kelvora", {argv[2]}, 356, 204};
    const Program floorShipped{"floor", {argv[3], argv[4]}, 356, 124};
    const Program floorBig{"floor", {argv[3], argv[5]}, 356, 124};
    // XBENCH_RUNS: runs of each program per measure (start: three times as many);
    // XBENCH_ONLY: a list of the measures to run (start, click, search, present, editor,
    // experiments, tools), all by default.
    const int runs = std::getenv("XBENCH_RUNS") ? std::atoi(std::getenv("XBENCH_RUNS")) : 5;
    const std::string only = std::getenv("XBENCH_ONLY") ? std::getenv("XBENCH_ONLY")
                                                        : "start click search present editor experiments tools";
    auto wanted = [&](const char *measure) { return only.find(measure) != std::string::npos; };

    std::printf("%-52s %9s %9s %s %6s   %s\n", "Measure (median of runs, interleaved)", "Kelvora", "Floor",
                "  ", "Ratio", "Goal");

    auto startRow = [&](const std::string &measure, const Program &k, const Program &f, bool cold,
                        const std::string &goal) {
        std::vector<double> tk, tf;
        // A start takes a fraction of a second and varies by a third from run to run on a
        // shared machine: three times the runs give a steady median.
        for (int i = 0; i < 3 * runs; ++i) {
            for (const Program *p : {&k, &f}) {
                if (cold && !evict(bigDb)) {
                    std::printf("%-52s skipped: %s cannot leave the page cache\n", measure.c_str(),
                                bigDb.c_str());
                    return;
                }
                pid_t pid = 0;
                (p == &k ? tk : tf).push_back(startUntilPainted(*p, pid));
                stop(pid);
            }
        }
        row(measure, tk, tf, "ms", goal);
    };
    if (wanted("start")) {
        const std::string measure = "Start -> first window (splash) painted, ";
        startRow(measure + "shipped", shipped, floorShipped, false, "<= 1.2");
        startRow(measure + bigName + ", cached", big, floorBig, false, "<= 1.2");
        startRow(measure + bigName + ", not cached", big, floorBig, true, "<= 1.2");
    }

    auto clickRows = [&](const std::string &db, const Program &k, const Program &f) {
        std::vector<double> firstK, firstF, againK, againF;
        for (int i = 0; i < runs; ++i) {
            for (const Program *p : {&k, &f}) {
                pid_t pid = 0;
                const Window main = startToMainWindow(*p, pid);
                x->wait(1000);
                (p == &k ? firstK : firstF).push_back(clickIron(*p, main));
                for (int again = 0; again < 3; ++again)
                    (p == &k ? againK : againF).push_back(clickIron(*p, main));
                stop(pid);
            }
        }
        row("Click iron -> three windows painted, " + db + ", first", firstK, firstF, "ms", "<= 1.5");
        row("Click iron -> three windows painted, " + db + ", again", againK, againF, "ms", "<= 1.5");
    };
    if (wanted("click")) {
        clickRows("shipped", shipped, floorShipped);
        clickRows(bigName, big, floorBig);
    }
    auto searchRows = [&](const std::string &db, const Program &k, const Program &f) {
        std::vector<double> keysK, keysF, memK, memF;
        for (int i = 0; i < runs; ++i) {
            for (const Program *p : {&k, &f}) {
                pid_t pid = 0;
                const Window main = startToMainWindow(*p, pid);
                x->wait(1000);
                SearchFigures s = typeInSearch(*p, main, pid);
                auto &keys = p == &k ? keysK : keysF;
                keys.insert(keys.end(), s.keystrokes.begin(), s.keystrokes.end());
                (p == &k ? memK : memF).push_back(s.memoryMb);
                stop(pid);
            }
        }
        const auto percentileOf = [](const std::vector<double> &ms, double fraction) {
            return std::vector<double>{Bench::percentile(ms, fraction)};
        };
        row("Keystroke -> hits painted, " + db + ", median", percentileOf(keysK, 0.5),
            percentileOf(keysF, 0.5), "ms", "<= 1.5");
        row("Keystroke -> hits painted, " + db + ", p99", percentileOf(keysK, 0.99),
            percentileOf(keysF, 0.99), "ms", "< 30 ms");
        row("Search memory (RSS after typing - before), " + db, memK, memF, "MB",
            db == "1M" ? "<= 100 MB" : "");
    };
    if (wanted("search")) {
        searchRows("shipped", shipped, floorShipped);
        searchRows(bigName, big, floorBig);
    }
    if (wanted("tools")) {
        std::vector<double> keysK, keysF;
        for (int i = 0; i < runs; ++i) {
            for (const Program *p : {&shipped, &floorShipped}) {
                pid_t pid = 0;
                const Window main = startToMainWindow(*p, pid);
                x->wait(1000);
                const std::vector<double> keys = typeInCalculator(*p, main);
                auto &all = p == &shipped ? keysK : keysF;
                all.insert(all.end(), keys.begin(), keys.end());
                stop(pid);
            }
        }
        row("Keystroke -> 相对分子质量 painted, median", {Bench::percentile(keysK, 0.5)},
            {Bench::percentile(keysF, 0.5)}, "ms", "< 16 ms");
    }
    if (wanted("present")) {
        std::vector<double> tk, tf;
        for (int i = 0; i < runs; ++i) {
            for (const Program *p : {&shipped, &floorShipped}) {
                pid_t pid = 0;
                const Window main = startToMainWindow(*p, pid);
                x->wait(1000);
                for (int again = 0; again < 3; ++again)
                    (p == &shipped ? tk : tf).push_back(showFullScreen(*p, main));
                stop(pid);
            }
        }
        row("F11 -> full-screen table painted, shipped", tk, tf, "ms", "< 100 ms");
    }
    if (wanted("experiments"))
        experimentRows(shipped, std::max(runs, 2));
    if (!wanted("editor"))
        return 0;

    std::vector<double> openK, openF, modifyK, modifyF, memK, memF;
    for (int i = 0; i < runs; ++i) {
        for (const Program *p : {&big, &floorBig}) {
            pid_t pid = 0;
            const Window main = startToMainWindow(*p, pid);
            x->wait(1000);
            const EditorFigures e = editorModify(*p, main, pid);
            (p == &big ? openK : openF).push_back(e.open);
            (p == &big ? modifyK : modifyF).push_back(e.modify);
            (p == &big ? memK : memF).push_back(double(e.memoryKb) / 1024);
            stop(pid);
        }
    }
    row("Compound editor opened (Ctrl+C -> painted), " + bigName, openK, openF, "ms", "");
    row("Compound editor, modify mode usable, " + bigName, modifyK, modifyF, "ms", "< 300 ms");
    row("Memory after entering modify mode, " + bigName, memK, memF, "MB", "bounded");
    return 0;
}
