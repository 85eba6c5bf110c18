#include <algorithm>
#include <csignal>
#include <optional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMultiHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "common/twips.h"
#include "data/database.h"
#include "data/queries.h"
#include "xsession.h"

// The built program folder on a desktop with a window manager, driven by real mouse and
// keyboard input: each scenario follows a user and checks what the user would see.
// Places are the windows' designed places in twips, as the user finds the controls.
class tst_desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void splashClosedEarlyShowsTheMainWindowAtOnce();
    void elementWindowComesFirstWithTheFocus();
    void viewersPickByMouseAndKeys();
    void labPageOpensMaximised();
    void movieStartsStopsAndStaysStopped();
    void labPageTakesClicksAndKeys();
    void webHelpersEndWithTheElementWindow();
    void killedProgramLeavesNoHelper();
    void editorsAddAndModify_data();
    void editorsAddAndModify();
    void everyMenuItemOpensItsWindow();
    void keysAloneReachEverything();
    void calculatorsAnswerWhatIsTyped_data();
    void calculatorsAnswerWhatIsTyped();
    void periodicLawAndSolubilityCurves();

  private:
    using Window = XSession::Window;

    // Starts the program, closes the splash and returns the main window.
    Window startProgram();
    // A point of `window`'s client area given in twips: the centre of `place`.
    QPoint centreOf(Window window, const QRect &place) const;
    // The main window's client area, below its menu bar, from the bottom edge.
    QPoint onTable(Window main, const QRect &place) const;
    // Clicks iron on the periodic table and returns the element window.
    Window openIron(Window main);
    // Opens sodium's element window, which lists a lab page and movies.
    Window openSodium(Window main);
    // Closes the experiment window in front with Alt+F4; true once the element window is
    // active again.
    bool closeExperiment(Window element);
    // Windows on the desktop that are not the program's: a view of its web host shown on its own.
    QStringList strangeWindows() const;
    // The part of the screen a control covers.
    QImage shot(Window window, const QRect &place) const;
    QSqlDatabase &database();

    XSession m_desktop;
    QTemporaryDir m_folders;
    QString m_folder;
    QSqlDatabase m_db;
};

namespace {

const QString mainTitle = "^Kelvora v2\\.01 正式版$";

// Iron's button on the table, and the controls of the windows it opens.
const QRect ironButton = twRect(840 + 600 * 7, 960 + 600 * 3, 615, 615);
const QRect statusBarPanels = QRect(0, 7905 - 375, 11880, 375);
const QRect gotoLab(960, 3600, 1575, 375);
const QRect experimentList(360, 3000, 2535, 300);
const QRect sodiumButton = twRect(840, 960 + 600 * 2, 615, 615);
const QRect playerStage(120, 120, 7695, 5895);
const QRect startButton(120, 6240, 975, 375);
const QRect stopButton(1200, 6240, 975, 375);
const QRect compoundList(240, 720, 1815, 2400);
const QRect compoundLabel(240, 480, 1815, 255);
const QRect substanceList(120, 480, 1575, 780);
const QRect substanceNameBox(960, 1680, 1335, 270);
constexpr int listRow = 210; // twips

// The processes `pid` started and theirs (the web host and the engine's helpers).
QList<qint64> descendants(qint64 pid)
{
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), entry.toLongLong());
    }
    QList<qint64> found;
    for (QList<qint64> next{pid}; !next.isEmpty();) {
        const QList<qint64> these = children.values(next.takeFirst());
        found += these;
        next += these;
    }
    return found;
}

// Whether `pid` runs: not ended, nor ended and waiting for its parent (a zombie).
bool running(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

bool blank(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

}

void tst_desktop::initTestCase()
{
    QVERIFY2(m_desktop.start(), qPrintable(m_desktop.error()));
    QVERIFY(m_folders.isValid());
}

void tst_desktop::init()
{
    // Each scenario gets a fresh copy: the editors write to its database.
    m_folder = m_folders.filePath(QTest::currentTestFunction() + QString("_") + QTest::currentDataTag());
    XSession::copyProgramFolder(KELVORA_PROGRAM_DIR, m_folder);
}

void tst_desktop::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString dir = qEnvironmentVariable("KELVORA_SNAP_DIR", QDir::currentPath());
        const QString name = QString("%1_%2.png").arg(QTest::currentTestFunction(), QTest::currentDataTag());
        if (m_desktop.screenshot(QDir(dir).filePath(name)))
            qWarning("The screen at the failure: %s", qPrintable(QDir(dir).filePath(name)));
        qWarning("The program wrote: %s", qPrintable(m_desktop.programOutput()));
    }
    m_desktop.stopProgram();
    if (m_db.isOpen())
        Database::close(m_db);
}

QSqlDatabase &tst_desktop::database()
{
    if (!m_db.isOpen())
        Database::open(m_db, m_folder + "/element.mdb", "desktop");
    return m_db;
}

XSession::Window tst_desktop::startProgram()
{
    if (!m_desktop.launch(m_folder + "/kelvora"))
        return 0;
    const Window splash = m_desktop.waitForWindow("^Kelvora$", 20000);
    if (!splash)
        return 0;
    m_desktop.key("alt+F4"); // the splash's own scenario checks that it closes early
    return m_desktop.waitForWindow(mainTitle, 10000);
}

QPoint tst_desktop::centreOf(Window window, const QRect &place) const
{
    return m_desktop.geometry(window).topLeft() +
           twRect(place.x(), place.y(), place.width(), place.height()).center();
}

QPoint tst_desktop::onTable(Window main, const QRect &place) const
{
    const QRect frame = m_desktop.geometry(main);
    return frame.topLeft() + QPoint(0, frame.height() - tw(7905)) + place.center();
}

QImage tst_desktop::shot(Window window, const QRect &place) const
{
    return m_desktop.grab().copy(twRect(place.x(), place.y(), place.width(), place.height())
                                     .translated(m_desktop.geometry(window).topLeft()));
}

XSession::Window tst_desktop::openIron(Window main)
{
    m_desktop.click(onTable(main, ironButton));
    return m_desktop.waitForWindow("^铁元素$");
}

XSession::Window tst_desktop::openSodium(Window main)
{
    m_desktop.click(onTable(main, sodiumButton));
    return m_desktop.waitForWindow("^钠元素$");
}

bool tst_desktop::closeExperiment(Window element)
{
    m_desktop.key("alt+F4");
    return m_desktop.waitForNoWindow("^化学实验") &&
           XSession::waitFor([&] { return m_desktop.activeWindow() == element; });
}

QStringList tst_desktop::strangeWindows() const
{
    QStringList strange;
    for (const Window window : m_desktop.windows("")) {
        if (m_desktop.property(window, "_NET_WM_PID").value(0).toLongLong() != m_desktop.programId())
            strange << m_desktop.name(window);
    }
    return strange;
}

void tst_desktop::splashClosedEarlyShowsTheMainWindowAtOnce()
{
    QVERIFY(m_desktop.launch(m_folder + "/kelvora"));
    QElapsedTimer sinceSplash;
    const Window splash = m_desktop.waitForWindow("^Kelvora$", 20000);
    QVERIFY2(splash, "no splash");
    sinceSplash.start();
    QVERIFY(m_desktop.windows(mainTitle).isEmpty());
    // On a busy machine the splash is mapped before the window manager gives it the keyboard.
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == splash; }, 3000));

    // Alt+F4 closes the splash, through openbox's binding or, in the very moment openbox
    // focuses it, through the splash's own; it hands over long before its five seconds.
    m_desktop.key("alt+F4");
    const Window main = m_desktop.waitForWindow(mainTitle, 3500);
    QVERIFY2(main, "the main window waits for the splash's timer");
    QVERIFY(sinceSplash.elapsed() < 4000);
    QVERIFY(m_desktop.windows("^Kelvora$").isEmpty());
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
    QCOMPARE(m_desktop.geometry(main).size(), QSize(tw(11880), m_desktop.geometry(main).height()));

    // Closing the main window ends the program, without a question.
    m_desktop.key("alt+F4");
    QCOMPARE(m_desktop.waitForExit(), 0);
}

void tst_desktop::elementWindowComesFirstWithTheFocus()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");

    // Hovering iron writes the status bar.
    const QRect panels =
        twRect(statusBarPanels.x(), statusBarPanels.y(), statusBarPanels.width(), statusBarPanels.height());
    const auto statusBar = [&] {
        const QRect frame = m_desktop.geometry(main);
        return m_desktop.grab().copy(
            panels.translated(frame.topLeft() + QPoint(0, frame.height() - tw(7905))));
    };
    const QImage before = statusBar();
    m_desktop.moveTo(onTable(main, ironButton));
    QVERIFY(XSession::waitFor([&] { return statusBar() != before; }));

    // A click opens the element window and its two viewers, the element window in front
    // with the focus.
    const Window element = openIron(main);
    QVERIFY2(element, "no element window");
    const Window compounds = m_desktop.waitForWindow("^铁元素的化合物$");
    const Window substances = m_desktop.waitForWindow("^铁元素的单质$");
    QVERIFY(compounds && substances);
    const auto inFront = [&](Window element) {
        return XSession::waitFor([&] {
            return m_desktop.activeWindow() == element && m_desktop.windows(".").value(0) == element;
        });
    };
    QVERIFY2(inFront(element), "a viewer is in front of the element window");
    QTest::qWait(500); // and nothing takes the focus afterwards
    QVERIFY(inFront(element));

    // Keypad Enter presses the focused 关闭 (the last control), which closes the viewers too.
    m_desktop.key({"shift+Tab", "KP_Enter"});
    QVERIFY2(m_desktop.waitForNoWindow("^铁元素"), "keypad Enter does not press 关闭");

    // Return presses the element button that has kept the focus since the click.
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
    m_desktop.key("Return");
    const Window again = m_desktop.waitForWindow("^铁元素$");
    QVERIFY2(again, "Return does not press the element button");
    QVERIFY(inFront(again));

    // Closing the main window closes every window and ends the program.
    const QRect frame = m_desktop.geometry(main);
    m_desktop.click(frame.bottomRight() - QPoint(20, tw(375) / 2)); // its status bar, clear of the viewers
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
    m_desktop.key("alt+F4");
    QCOMPARE(m_desktop.waitForExit(), 0);
}

void tst_desktop::viewersPickByMouseAndKeys()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    QVERIFY(openIron(main));
    const Window compounds = m_desktop.waitForWindow("^铁元素的化合物$");
    const Window substances = m_desktop.waitForWindow("^铁元素的单质$");
    QVERIFY(compounds && substances);

    QStringList names;
    Recordset listed = Queries::compoundNamesOfElement(database(), 26);
    for (listed.moveFirst(); !listed.eof(); listed.moveNext())
        names << listed.value(0);
    QVERIFY(names.size() > 12);

    // The wheel scrolls the compound list three rows, and a click picks the top row.
    const QPoint topRow = m_desktop.geometry(compounds).topLeft() +
                          QPoint(tw(compoundList.x()) + 30, tw(compoundList.y() + listRow / 2) + 2);
    m_desktop.scroll(topRow, 1);
    m_desktop.click(topRow);
    const QString base = "^铁元素的化合物      ";
    QVERIFY2(m_desktop.waitForWindow(base + QRegularExpression::escape(names[3]) + "$", 5000),
             qPrintable("picked: " + m_desktop.name(compounds)));

    // A click on a substance fills its boxes.
    QVERIFY(blank(shot(substances, substanceNameBox).copy(2, 2, 60, 10)));
    m_desktop.click(m_desktop.geometry(substances).topLeft() +
                    QPoint(tw(substanceList.x()) + 30, tw(substanceList.y() + listRow / 2) + 2));
    QVERIFY(XSession::waitFor([&] { return !blank(shot(substances, substanceNameBox).copy(2, 2, 60, 10)); }));

    // From the keyboard, in a list where nothing is picked: the first Down picks the
    // first entry.
    m_desktop.stopProgram();
    QVERIFY(openIron(startProgram()));
    const Window fresh = m_desktop.waitForWindow("^铁元素的化合物$");
    m_desktop.click(centreOf(fresh, compoundLabel)); // the window takes the focus, the list has it
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == fresh; }));
    m_desktop.key("Down");
    QVERIFY2(m_desktop.waitForWindow(base + QRegularExpression::escape(names[0]) + "$", 5000),
             qPrintable("picked: " + m_desktop.name(fresh)));
}

void tst_desktop::labPageOpensMaximised()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    const Window element = openIron(main);
    QVERIFY(element);
    m_desktop.click(centreOf(element, gotoLab));
    const Window lab = m_desktop.waitForWindow("^化学实验：   ", 30000);
    QVERIFY2(lab, "no lab page");
    QVERIFY(XSession::waitFor([&] {
        const QStringList state = m_desktop.netWmState(lab);
        return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
               state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
    }));
    QVERIFY(m_desktop.geometry(lab).width() >= m_desktop.screenSize().width() - 10);
    QVERIFY(m_desktop.geometry(lab).height() >= m_desktop.screenSize().height() - 80);
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == lab; }));

    QVERIFY(closeExperiment(element));
}

// A movie: 开始实验 plays it, 停止实验 stops it, and a click on the stopped stage (where the
// player lays its own play button) leaves it stopped.
void tst_desktop::movieStartsStopsAndStaysStopped()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    const Window element = openSodium(main);
    QVERIFY2(element, "no element window");
    m_desktop.click(centreOf(element, experimentList));
    m_desktop.key({"Home", "Down", "Return"}); // the second experiment: the sodium atom's movie
    QTest::qWait(300);
    m_desktop.click(centreOf(element, gotoLab));
    const Window player = m_desktop.waitForWindow("^化学实验\\(FLASH演示\\)    钠原子核外电子", 30000);
    QVERIFY2(player, "no player window");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == player; }));
    const auto stage = [&] { return shot(player, playerStage); };
    // Changes on the stage within `ms`.
    const auto moves = [&](int ms) {
        const QImage before = stage();
        return XSession::waitFor([&] { return stage() != before; }, ms);
    };
    QTest::qWait(1000);
    QVERIFY2(!moves(1500), "the movie plays before 开始实验");

    m_desktop.click(centreOf(player, startButton));
    QVERIFY2(XSession::waitFor([&] { return !blank(stage()); }, 30000), "the movie does not show");
    QVERIFY2(moves(5000), "the movie does not play");

    m_desktop.click(centreOf(player, stopButton));
    QTest::qWait(1000);
    QVERIFY2(!moves(2000), "the movie plays on after 停止实验");
    m_desktop.click(centreOf(player, playerStage));
    QTest::qWait(500);
    QVERIFY2(!moves(2000), "a click on the stage started the movie again");

    m_desktop.click(centreOf(player, startButton));
    QVERIFY2(moves(10000), "开始实验 does not play the movie again");
    QCOMPARE(strangeWindows(), QStringList());
    QVERIFY(closeExperiment(element));
}

// Sodium's lab page has the keyboard when it opens, as the only control of its window; a
// click in the program's window takes the keyboard away and a click on the page's check box
// gives it back. Keys are typed with the pointer away from the page.
void tst_desktop::labPageTakesClicksAndKeys()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    const Window element = openSodium(main);
    QVERIFY2(element, "no element window");
    m_desktop.click(centreOf(element, gotoLab)); // the first experiment: sodium and water
    const Window lab = m_desktop.waitForWindow("^化学实验：   钠与水的反应", 30000);
    QVERIFY2(lab, "no lab page");
    QVERIFY(XSession::waitFor(
        [&] { return m_desktop.geometry(lab).width() >= m_desktop.screenSize().width() - 10; }));
    // Where the page lays out its check box "水中滴入酚酞" on this desktop's screen.
    const QRect checkBox =
        QRect(QPoint(252, 571) + m_desktop.geometry(lab).topLeft(), QSize(1, 1)).adjusted(-8, -8, 8, 8);
    // A ticked box is filled blue; the focus ring drawn around it once it has the keyboard is not.
    const auto ticked = [&] {
        const QImage box = m_desktop.grab().copy(checkBox);
        int blue = 0;
        for (int y = 0; y < box.height(); ++y) {
            for (int x = 0; x < box.width(); ++x)
                blue += qBlue(box.pixel(x, y)) > qRed(box.pixel(x, y)) + 60;
        }
        return blue > 20;
    };
    QVERIFY2(XSession::waitFor(ticked, 30000), "the page does not show its ticked box");
    const QPoint belowPage = m_desktop.geometry(lab).bottomRight() - QPoint(20, 20);

    m_desktop.moveTo(belowPage);
    m_desktop.key({"Tab", "Tab", "Tab", "space"}); // past the page's two buttons to the box
    QVERIFY2(XSession::waitFor([&] { return !ticked(); }), "the page opens without the keyboard");
    m_desktop.click(belowPage);
    m_desktop.click(checkBox.center());
    QVERIFY2(XSession::waitFor(ticked), "a click does not reach the page");
    m_desktop.moveTo(belowPage);
    m_desktop.key("space");
    QVERIFY2(XSession::waitFor([&] { return !ticked(); }), "a click does not give the page the keyboard");
    QCOMPARE(strangeWindows(), QStringList());

    QVERIFY(closeExperiment(element));
}

// The web host starts with an element window that lists experiments, the engine's helpers
// with the first experiment; all of them end a moment after the element window closes.
void tst_desktop::webHelpersEndWithTheElementWindow()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    QCOMPARE(descendants(m_desktop.programId()), QList<qint64>());
    const Window element = openSodium(main);
    QVERIFY2(element, "no element window");
    QVERIFY2(XSession::waitFor([&] { return descendants(m_desktop.programId()).size() == 1; }),
             "no web host with the element window");
    m_desktop.click(centreOf(element, gotoLab));
    QVERIFY(m_desktop.waitForWindow("^化学实验：", 30000));
    QVERIFY2(XSession::waitFor([&] { return descendants(m_desktop.programId()).size() >= 2; }),
             "no engine helpers with the lab page");
    QVERIFY(closeExperiment(element));
    m_desktop.key("alt+F4");
    QVERIFY(m_desktop.waitForNoWindow("^钠元素$"));
    QVERIFY2(XSession::waitFor([&] { return descendants(m_desktop.programId()).isEmpty(); }, 5000),
             "helper processes left after the element window closed");
    QVERIFY(m_desktop.isRunning());
}

// A program that is killed leaves no web host or engine helper behind.
void tst_desktop::killedProgramLeavesNoHelper()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    const Window element = openSodium(main);
    QVERIFY2(element, "no element window");
    m_desktop.click(centreOf(element, gotoLab));
    QVERIFY(m_desktop.waitForWindow("^化学实验：", 30000));
    QList<qint64> helpers;
    QVERIFY(XSession::waitFor([&] { return (helpers = descendants(m_desktop.programId())).size() >= 2; }));
    ::kill(pid_t(m_desktop.programId()), SIGKILL);
    QVERIFY2(XSession::waitFor([&] { return std::none_of(helpers.begin(), helpers.end(), running); }, 5000),
             "helper processes outlive the program");
}

// An editor's places (twips) and what a user types into it.
struct EditorPlaces
{
    const char *caption;
    const char *shortcut;
    QRect combo1, nameBox, modifyOption, combo2, addButton;
    const char *table, *nameColumn, *thirdColumn;
};
Q_DECLARE_METATYPE(EditorPlaces)

void tst_desktop::editorsAddAndModify_data()
{
    QTest::addColumn<EditorPlaces>("editor");
    QTest::newRow("compounds") << EditorPlaces{"后台化合物管理",        "ctrl+c",
                                               {1200, 1095, 1575, 300}, {1200, 1440, 1575, 345},
                                               {1440, 600, 1815, 375},  {4680, 360, 1815, 300},
                                               {2160, 5400, 975, 375},  "compound",
                                               "compound_name",         "chemical_formula"};
    QTest::newRow("substances") << EditorPlaces{"后台单质数据管理",      "ctrl+d",
                                                {1560, 1200, 1575, 300}, {1560, 1545, 1575, 345},
                                                {1200, 480, 1815, 375},  {5400, 480, 1815, 300},
                                                {1800, 5400, 975, 375},  "danzhi",
                                                "element_name",          "chemical_formula"};
}

void tst_desktop::editorsAddAndModify()
{
    QFETCH(EditorPlaces, editor);
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    m_desktop.key(editor.shortcut);
    const Window form = m_desktop.waitForWindow(QString("^%1$").arg(editor.caption));
    QVERIFY2(form, "no editor");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == form; }));

    // Add: the element from its drop-down list by mouse and keys, the name, then Tab
    // twice to the formula (the second box down the left column).
    m_desktop.click(centreOf(form, editor.combo1));
    QTest::qWait(300);
    m_desktop.type("铁");
    m_desktop.key("Return");
    m_desktop.click(centreOf(form, editor.nameBox));
    m_desktop.type("桌面测试物");
    m_desktop.key({"Tab", "Tab"});
    m_desktop.type("Fe9Q");
    m_desktop.click(centreOf(form, editor.addButton));
    const Window question = m_desktop.waitForWindow("^请注意$");
    QVERIFY2(question, "no question before adding");
    QVERIFY(m_desktop.geometry(question).width() >= 200);
    m_desktop.key("Return"); // 是(Y), the default
    QVERIFY(m_desktop.waitForNoWindow("^请注意$"));

    const auto stored = [&](const QString &name) {
        QSqlQuery query(database());
        query.prepare(QString("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(editor.thirdColumn, editor.table, editor.nameColumn));
        query.addBindValue(name);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    };
    // On failure: what the last row holds.
    const auto newest = [&] {
        QSqlQuery query(database());
        query.exec(QString("SELECT %1, %2 FROM %3").arg(editor.nameColumn, editor.thirdColumn, editor.table));
        query.last();
        return query.value(0).toString() + " " + query.value(1).toString();
    };
    QVERIFY2(XSession::waitFor([&] { return stored("桌面测试物") == "Fe9Q"; }), qPrintable(newest()));

    // Modify: the mode by mouse, the record from the name list by keys, a new formula.
    m_desktop.click(centreOf(form, editor.modifyOption));
    m_desktop.click(centreOf(form, editor.combo2));
    QTest::qWait(300);
    m_desktop.type("桌面测试物");
    m_desktop.key("Return");
    m_desktop.click(centreOf(form, editor.nameBox));
    m_desktop.key({"Tab", "Tab", "ctrl+a"});
    m_desktop.type("Fe8Q");
    m_desktop.click(centreOf(form, editor.addButton)); // 修改 stands where 添加 stood
    QVERIFY2(m_desktop.waitForWindow("^请注意$"), "no question before modifying");
    m_desktop.key("y"); // 是(Y)
    QVERIFY2(XSession::waitFor([&] { return stored("桌面测试物") == "Fe8Q"; }), qPrintable(newest()));

    m_desktop.key("alt+q"); // 关闭(&Q)
    QVERIFY(m_desktop.waitForNoWindow(QString("^%1$").arg(editor.caption)));
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
}

void tst_desktop::everyMenuItemOpensItsWindow()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");

    // Each item from its menu by the keyboard: the menu's access key, then Down to it.
    struct Item
    {
        const char *menu;
        int downs;
        QString window;
    };
    const Item items[] = {
        {"alt+s", 0, "^后台单质数据管理$"},
        {"alt+s", 1, "^后台化合物管理$"},
        {"alt+h", 0, "^特别声明"},
        {"alt+h", 1, mainTitle},
    };
    for (const Item &item : items) {
        const QList<Window> before = m_desktop.windows(item.window);
        m_desktop.key(item.menu);
        QTest::qWait(200);
        for (int i = 0; i < item.downs; ++i)
            m_desktop.key("Down");
        m_desktop.key("Return");
        Window opened = 0;
        QVERIFY2(XSession::waitFor([&] {
                     for (const Window w : m_desktop.windows(item.window))
                         opened = before.contains(w) ? opened : w;
                     return opened != 0;
                 }),
                 qPrintable(item.window));
        QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == opened; }));
        m_desktop.key("alt+F4");
        QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
    }

    // 插件安装 starts the installer beside the program (it runs on its own: ended here).
    m_desktop.key("alt+p");
    QTest::qWait(200);
    m_desktop.key("Return");
    const QString installerTitle = "^Vexmor 网络插件安装程序$";
    const Window installer = m_desktop.waitForWindow(installerTitle);
    QVERIFY2(installer, "no installer");
    // It starts minimised; Alt+Tab brings it up. What stops its install here (no Wine, no
    // plug-in file beside it) it says in a box titled as its window, with a Chinese button
    // (确定); Enter closes the box.
    m_desktop.key("alt+Tab");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == installer; }));
    QTest::qWait(500); // openbox places the window it restores after it has shown it
    m_desktop.click(m_desktop.geometry(installer).topLeft() + QPoint(143, 22)); // 安装 Vexmor 网络插件
    Window box = 0;
    QVERIFY2(XSession::waitFor([&] {
                 for (const Window w : m_desktop.windows(installerTitle))
                     box = w == installer ? box : w;
                 return box != 0 && m_desktop.activeWindow() == box;
             }),
             "no message box titled as the installer");
    if (qEnvironmentVariableIsSet("KELVORA_SNAP_DIR"))
        m_desktop.screenshot(
            QDir(qEnvironmentVariable("KELVORA_SNAP_DIR")).filePath("installer-message.png"));
    m_desktop.key("Return");
    QVERIFY(XSession::waitFor([&] { return m_desktop.windows(installerTitle) == QList<Window>{installer}; }));
    m_desktop.killClient(installer);
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));

    // 退出, the last item after 打印 and 导出为 PDF, ends the program at once.
    m_desktop.key("alt+p");
    QTest::qWait(200);
    m_desktop.key({"Up", "Return"});
    QCOMPARE(m_desktop.waitForExit(), 0);
}

// A user without a mouse: through the table by the arrow keys, Enter opens iron and Esc
// closes its windows; sodium's movie from the experiment list, started and stopped by
// Return, the player and the element window closed by Esc; F11 shows the table full screen.
void tst_desktop::keysAloneReachEverything()
{
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    // Hydrogen has the keyboard first: down to potassium, right to iron.
    m_desktop.key({"Down", "Down", "Down", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Return"});
    const Window iron = m_desktop.waitForWindow("^铁元素$");
    QVERIFY2(iron, "Enter does not open iron");
    QVERIFY(m_desktop.waitForWindow("^铁元素的单质$"));
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == iron; }));
    m_desktop.key("Escape");
    QVERIFY2(m_desktop.waitForNoWindow("^铁元素"), "Esc does not close the element window and its viewers");

    // Back from iron to sodium: left to potassium, up to sodium.
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
    m_desktop.key({"Left", "Left", "Left", "Left", "Left", "Left", "Left", "Up", "Return"});
    const Window element = m_desktop.waitForWindow("^钠元素$");
    QVERIFY2(element, "the arrow keys do not lead to sodium");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == element; }));
    // Backwards past 关闭 and 走进实验室 to the list; its second experiment is the atom's movie.
    m_desktop.key({"shift+Tab", "shift+Tab", "shift+Tab", "Home", "Down", "alt+e"});
    const Window player = m_desktop.waitForWindow("^化学实验\\(FLASH演示\\)    钠原子核外电子", 30000);
    QVERIFY2(player, "Alt+E does not open the movie");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == player; }));
    const auto stage = [&] { return shot(player, playerStage); };
    const auto moves = [&](int ms) {
        const QImage before = stage();
        return XSession::waitFor([&] { return stage() != before; }, ms);
    };
    QTest::qWait(500);
    m_desktop.key("Return"); // 开始实验 has the keyboard
    QVERIFY2(XSession::waitFor([&] { return !blank(stage()); }, 30000), "Return does not start the movie");
    QVERIFY2(moves(5000), "the movie does not play");
    m_desktop.key("Return"); // and now 停止实验
    QTest::qWait(1000);
    QVERIFY2(!moves(2000), "Return does not stop the movie");
    m_desktop.key("Escape");
    QVERIFY2(m_desktop.waitForNoWindow("^化学实验"), "Esc does not close the player");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == element; }));
    m_desktop.key("Escape");
    QVERIFY2(m_desktop.waitForNoWindow("^钠元素"), "Esc does not close sodium's window");

    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
    m_desktop.key("F11");
    const Window present = m_desktop.waitForWindow("^Kelvora 全屏演示$");
    QVERIFY2(present, "F11 does not show the table full screen");
    QVERIFY(XSession::waitFor([&] { return m_desktop.geometry(present).size() == m_desktop.grab().size(); }));
    m_desktop.key("Escape");
    QVERIFY2(m_desktop.waitForNoWindow("^Kelvora 全屏演示$"), "Esc does not end the full screen");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
}

// A click on a control of a calculator window, then the text typed over what it holds.
struct CalculatorStep
{
    QRect place; // twips
    QString text;
};
Q_DECLARE_METATYPE(QList<CalculatorStep>)

void tst_desktop::calculatorsAnswerWhatIsTyped_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("downs"); // where the item stands in 工具
    QTest::addColumn<QList<CalculatorStep>>("steps");
    QTest::addColumn<QRect>("copy"); // its 复制结果
    QTest::addColumn<QString>("copied");

    const QRect textbook(6720, 150, 2040, 300);
    QTest::newRow("相对分子质量") << "^相对分子质量$" << 0
                                  << QList<CalculatorStep>{{textbook, {}},
                                                           {{1320, 240, 5160, 420}, "CuSO4.5H2O"}}
                                  << QRect(5760, 5220, 1400, 420)
                                  << "CuSO₄·5H₂O 的相对分子质量 = 64 + 32 + 16 × 4 + 5 × (1 × 2 + 16) = 250\n"
                                     "元素质量比 Cu∶S∶O∶H = 64∶32∶144∶10 = 32∶16∶72∶5";
    QTest::newRow("配平化学方程式") << "^配平化学方程式$" << 1
                                    << QList<CalculatorStep>{{{1740, 240, 8520, 420},
                                                              "Cu + HNO3 = Cu(NO3)2 + NO + H2O"}}
                                    << QRect(7260, 5460, 1400, 420)
                                    << "3Cu + 8HNO₃(稀) ══ 3Cu(NO₃)₂ + 2NO↑ + 4H₂O\n配平结果";
    QTest::newRow("配平化学方程式, 检查")
        << "^配平化学方程式$" << 1
        << QList<CalculatorStep>{{{3060, 750, 2400, 300}, {}}, {{1740, 240, 8520, 420}, "4H2 + 2O2 = 4H2O"}}
        << QRect(7260, 5460, 1400, 420)
        << "4H₂ + 2O₂ ══ 4H₂O\n没有化简\n各系数有公约数 2，应化简为：2H₂ + O₂ ══ 2H₂O";
    QTest::newRow("物质的量")
        << "^物质的量$" << 2
        << QList<CalculatorStep>{{{7200, 150, 2040, 300}, {}},
                                 {{1320, 240, 3000, 420}, "NaCl"},
                                 {{2400, 4005, 1800, 420}, "100"},
                                 {{2400, 4485, 1800, 420}, "1.00"}}
        << QRect(7260, 6540, 1400, 420)
        << "NaCl\nn = c × V = 1.00 mol/L × 0.100 L = 0.100 mol\nm = n × M = 0.100 mol × 58.5 g/mol = 5.85 g";
}

// Each calculator from the 工具 menu by the keyboard, used with the mouse and keyboard, its
// answer read back from the clipboard as the student would paste it into homework.
void tst_desktop::calculatorsAnswerWhatIsTyped()
{
    QFETCH(QString, window);
    QFETCH(int, downs);
    QFETCH(QList<CalculatorStep>, steps);
    QFETCH(QRect, copy);
    QFETCH(QString, copied);
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    m_desktop.key("alt+t");
    QTest::qWait(200);
    for (int i = 0; i < downs; ++i)
        m_desktop.key("Down");
    m_desktop.key("Return");
    const Window calculator = m_desktop.waitForWindow(window);
    QVERIFY2(calculator, qPrintable(window));
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == calculator; }));
    for (const CalculatorStep &step : steps) {
        m_desktop.click(centreOf(calculator, step.place));
        if (!step.text.isEmpty()) {
            m_desktop.key("ctrl+a");
            m_desktop.type(step.text);
        }
    }
    m_desktop.click(centreOf(calculator, copy));
    QVERIFY2(XSession::waitFor([&] { return m_desktop.clipboard().startsWith(copied); }),
             qPrintable(m_desktop.clipboard()));
    m_desktop.screenshot(QDir(qEnvironmentVariable("KELVORA_SNAP_DIR", QDir::currentPath()))
                             .filePath(QString("calculator_%1.png").arg(QTest::currentDataTag())));
    // its own window: closing it leaves the main window
    m_desktop.key("alt+F4");
    QVERIFY(m_desktop.waitForNoWindow(window));
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));
}

namespace {

// The centre of the pixels of `image` within a few steps of `colour`, how many there are
// and the rightmost's column: a coloured cell of the periodic law, a curve of a chart.
struct ColourPlace
{
    QPointF centre;
    int count;
    int right;
};

ColourPlace colourCentre(const QImage &image, QColor colour)
{
    QPointF sum;
    int count = 0, right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                    qAbs(c.blue() - colour.blue()) <=
                12) {
                sum += QPointF(x, y);
                ++count;
                right = std::max(right, x);
            }
        }
    }
    return {count ? sum / count : QPointF(), count, right};
}

// Viridis at its top, the colour of a property's highest value and of a gas; and the
// first two colours of the solubility curves.
const QColor highest(0xfd, 0xe7, 0x25);
const QColor firstCurve(0x00, 0x72, 0xb2), secondCurve(0xe6, 0x9f, 0x00);

// The part of the groove on the left of a horizontal slider's handle in the top 60 rows of
// `image`: Fusion fills it with the highlight colour. Its right end, or none.
std::optional<QPoint> sliderFillEnd(const QImage &image)
{
    for (int y = 0; y < std::min(60, image.height()); ++y) {
        int end = -1, run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool filled = c.blue() > 150 && c.red() < 110 && c.blue() - c.red() > 80;
            run = filled ? run + 1 : 0;
            if (filled && run >= 8)
                end = x;
        }
        if (end >= 0)
            return QPoint(end, y);
    }
    return std::nullopt;
}

} // namespace

// 周期律 shows the periodic law: the user picks 电负性 and sees fluorine at the top of
// the scale, drags the temperature through the elements' melting and boiling points and
// maximises the window; 溶解度 draws the curves of KNO₃ and NaCl picked from its list.
void tst_desktop::periodicLawAndSolubilityCurves()
{
    // Settings of its own, so that no window opens where an earlier run left it.
    const QByteArray userConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder + "/config"));
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", userConfig); });
    const Window main = startProgram();
    QVERIFY2(main, "no main window");
    m_desktop.key("alt+v");
    QTest::qWait(200);
    m_desktop.key("l");
    const Window law = m_desktop.waitForWindow("^周期律$");
    QVERIFY2(law, "no 周期律");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == law; }));
    const auto window = [&] { return m_desktop.grab().copy(m_desktop.geometry(law)); };
    const auto yellowAt = [&](double left, double right, double top, double bottom) {
        const QImage image = window();
        const ColourPlace found = colourCentre(image, highest);
        const QPointF centre = found.centre;
        const int count = found.count;
        return count > 300 && centre.x() > left * image.width() && centre.x() < right * image.width() &&
               centre.y() > top * image.height() && centre.y() < bottom * image.height();
    };
    // The atomic radius first: caesium's, the largest, stands at the left.
    QVERIFY(XSession::waitFor([&] { return yellowAt(0, 0.35, 0, 0.5); }));

    // The list 性质 at the window's top left: opened by a click, the next entry taken.
    const QPoint propertyList = m_desktop.geometry(law).topLeft() + QPoint(90, 18);
    m_desktop.click(propertyList);
    QTest::qWait(300);
    m_desktop.key({"Down", "Return"});
    // Fluorine, group VIIA of period 2, has the highest electronegativity.
    QVERIFY2(XSession::waitFor([&] { return yellowAt(0.7, 1, 0, 0.3); }), "fluorine is not at the top");

    // 状态（指定温度）, third from the end of the list, shows the temperature slider.
    m_desktop.click(propertyList);
    QTest::qWait(300);
    m_desktop.key({"End", "Up", "Up", "Return"});
    std::optional<QPoint> fillEnd;
    QVERIFY2(XSession::waitFor([&] { return bool(fillEnd = sliderFillEnd(window())); }), "no slider");
    const auto gases = [&] { return colourCentre(window(), highest).count; };
    const int gasesAt25 = gases();
    const QPoint handle = m_desktop.geometry(law).topLeft() + *fillEnd + QPoint(6, 0);
    m_desktop.drag(handle, handle + QPoint(200, 0));
    // Hotter, most elements have melted or boiled: far more cells are gases.
    QVERIFY2(XSession::waitFor([&] {
                 const std::optional<QPoint> moved = sliderFillEnd(window());
                 return moved && moved->x() > fillEnd->x() + 150 && gases() > 3 * gasesAt25;
             }),
             qPrintable(QString("%1 gas pixels at 25 ℃, %2 now").arg(gasesAt25).arg(gases())));

    // Maximised by a double click on its title bar, the grid fills the screen: the noble
    // gases' column reaches its right edge.
    const int cellPixels = gases();
    const QRect before = m_desktop.geometry(law);
    m_desktop.doubleClick(before.topLeft() + QPoint(200, -10));
    QVERIFY2(
        XSession::waitFor([&] { return m_desktop.netWmState(law).contains("_NET_WM_STATE_MAXIMIZED_VERT"); }),
        qPrintable(QString("at %1,%2: %3")
                       .arg(before.x())
                       .arg(before.y())
                       .arg(m_desktop.netWmState(law).join(" "))));
    QVERIFY(XSession::waitFor([&] {
        const QImage image = window();
        const ColourPlace gas = colourCentre(image, highest);
        return image.width() >= m_desktop.screenSize().width() - 10 && gas.right > image.width() * 0.97 &&
               gas.count > cellPixels;
    }));
    if (const QString dir = qEnvironmentVariable("KELVORA_SNAP_DIR"); !dir.isEmpty())
        m_desktop.screenshot(dir + "/desktop-periodiclaw.png");
    m_desktop.key("alt+F4");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == main; }));

    // 溶解度: KNO₃ and NaCl, the first two of its list, picked with the keyboard.
    m_desktop.key("alt+v");
    QTest::qWait(200);
    m_desktop.key("s");
    const Window solubility = m_desktop.waitForWindow("^溶解度$");
    QVERIFY2(solubility, "no 溶解度");
    QVERIFY(XSession::waitFor([&] { return m_desktop.activeWindow() == solubility; }));
    const auto curve = [&](const QColor &colour) {
        return colourCentre(m_desktop.grab().copy(m_desktop.geometry(solubility)), colour).count;
    };
    QCOMPARE(curve(firstCurve), 0);
    m_desktop.key({"Tab", "space", "Down", "space"}); // the list takes the focus at its first entry
    QVERIFY2(
        XSession::waitFor([&] { return curve(firstCurve) > 300 && curve(secondCurve) > 300; }),
        qPrintable(QString("%1 and %2 pixels of the curves").arg(curve(firstCurve)).arg(curve(secondCurve))));
    if (const QString dir = qEnvironmentVariable("KELVORA_SNAP_DIR"); !dir.isEmpty())
        m_desktop.screenshot(dir + "/desktop-solubility.png");
}

QTEST_GUILESS_MAIN(tst_desktop)
#include "tst_desktop.moc"
