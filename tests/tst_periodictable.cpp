/*
 * Tests the periodic table on the main window: the cells' captions, colours, places and enabled
 * states; the status panels and tooltips that hovering fills in; and the element window that a
 * click opens. Before each test, init installs the standard fixture tables with two changes and
 * shows a fresh main window. cleanup closes that window after the test. Tests find buttons by
 * object name: "Command1_<atomic number>" for elements and "Command6_<period - 1>" for periods.
 * They drive the buttons with the Mouse helpers, then check the panel texts, the tooltips,
 * Module1's shared state and the visible top-level element window. Some tests close Module1's
 * shared connection so that queries fail. lockedDatabase holds the database file through a second
 * connection.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "common/twips.h"
#include "data/database.h"
#include "data/engine.h"
#include "data/queries.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"

// The periodic table on the main window: its cells, the hover texts and the selection
// of an element.
class tst_periodictable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void elementButtons_data();
    void elementButtons();
    void everyElementHasOneCell();
    void disabledCells_data();
    void disabledCells();
    void periodButtonsLegendAndTitle();

    void elementHover_data();
    void elementHover();
    void hoverQueriesOnEveryMove();
    void periodHoverKeepsTheRadioactiveFlag();
    void disabledCellsGetNoHover();
    void failingHoverQueryIsShown();
    void lockedDatabase();

    void clickOpensTheElementWindow_data();
    void clickOpensTheElementWindow();
    void elementWithoutRowOpensNothing();
    void failingQueryIsShownAndOpensNothing();
    void secondElementOnlyBringsTheWindowForward();
    void closingTheMainWindowClosesTheElementWindow();

private:
    QPushButton *button(const QString &name) const;
    void hover(QWidget *widget);
    static QString clickShowingMessage(QWidget *widget);
    static formelement *elementWindow();

    std::unique_ptr<mainform> m_main;
};

void tst_periodictable::initTestCase()
{
    // Sets up the application once, before any test runs. lockedDatabase calls this again to put
    // back the program's own waiting notice after it has replaced it.
    configureApplication(*qApp);
}

void tst_periodictable::init()
{
    // The appended compound has element_class 26, so iron has a compound. Element 43's record is
    // replaced so that hovering shows the name 锝 and the mass [98].
    QHash<QString, QString> tables = Fixture::standard();
    tables["compound"] += "\nelement_class: 26\ncompound_name: 氧化铁\n";
    tables["element_table_list"] = Fixture::replaceRecord(
        tables["element_table_list"], "atomic_number: 43",
        "atomic_number: 43\nelement_symbol: Tc\nelement_name: 锝\natomic_weight: [98]");
    // The tables must be in place before the window is shown. A null window from showMainWindow
    // fails the test here.
    QVERIFY(Fixture::install(tables));
    QVERIFY((m_main = Fixture::showMainWindow()));
}

void tst_periodictable::cleanup()
{
    // Runs even after a test fails, so every test starts with a new window and a new database.
    Fixture::closeMainWindow(m_main);
}

QPushButton *tst_periodictable::button(const QString &name) const
{
    auto *found = m_main->findChild<QPushButton *>(name);
    // qFatal aborts the whole run instead of failing one test, because every caller uses the
    // pointer without checking it.
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

void tst_periodictable::hover(QWidget *widget)
{
    // A single move onto the widget. hoverQueriesOnEveryMove makes a second, offset move to get a
    // second query.
    Mouse::move(widget);
}

// Clicks `widget` and returns the text of the message box the click showed, if any.
QString tst_periodictable::clickShowingMessage(QWidget *widget)
{
    // The callback records the text of a message box and closes any modal widget, so that the
    // click's modal loop returns and Mouse::click comes back.
    QString shown;
    const QPointer<QObject> watch = Fixture::whenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown = box->text();
        modal->close();
    });
    Mouse::click(widget);
    // Removes the watcher so it does not catch a later modal. If the watcher is already destroyed,
    // the QPointer is null and the delete does nothing.
    delete watch.data(); // no message came
    return shown;
}

formelement *tst_periodictable::elementWindow()
{
    // Only a visible formelement counts, so a window that is closed but not yet deleted is
    // ignored.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<formelement *>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

void tst_periodictable::elementButtons_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QRect>("place");

    // The category colours, compared with each cell's Button palette role.
    const QColor alkali(128, 128, 255), earth(192, 192, 255), mainGroup(255, 192, 128),
        nonMetal(0, 255, 0), halogen(255, 192, 255), noble(224, 224, 224),
        transition(255, 255, 192), lanthanide(255, 224, 192), actinide(192, 255, 255);
    // Maps a group column and a period to twips on a 600-twip grid, with 615-twip square cells.
    // For example, iron in column 8, period 4 gets twRect(5040, 2760, 615, 615).
    auto body = [](int column, int period) {
        return twRect(840 + 600 * (column - 1), 960 + 600 * (period - 1), 615, 615);
    };
    QTest::newRow("1") << 1 << " 1 氢H" << nonMetal << body(1, 1);
    QTest::newRow("2") << 2 << " 2 氦He" << noble << body(18, 1);
    QTest::newRow("9") << 9 << " 9 氟F" << halogen << body(17, 2);
    QTest::newRow("10") << 10 << "10 氖Ne" << noble << body(18, 2);
    QTest::newRow("11") << 11 << "11 钠Na" << alkali << body(1, 3);
    QTest::newRow("12") << 12 << "12 镁Mg" << earth << body(2, 3);
    QTest::newRow("13") << 13 << "13 铝Al" << mainGroup << body(13, 3);
    QTest::newRow("26") << 26 << "26 铁Fe" << transition << body(8, 4);
    QTest::newRow("52") << 52 << "52 碲Te" << nonMetal << body(16, 5);
    // Iodine keeps its grid place, body(17, 5) = (10440, 3360), but is 735 twips tall instead of
    // 615.
    QTest::newRow("53 taller") << 53 << "53 碘I" << halogen << twRect(10440, 3360, 615, 735);
    // Lanthanides sit in their own row at y 5400, stepping 600 twips from x 1200. Lutetium, 14
    // places on, is at 1200 + 14 × 600 = 9600.
    QTest::newRow("57") << 57 << "57 镧La" << lanthanide << twRect(1200, 5400, 615, 615);
    QTest::newRow("71") << 71 << "71 镥Lu" << lanthanide << twRect(9600, 5400, 615, 615);
    QTest::newRow("72") << 72 << "72 铪Hf" << transition << body(4, 6);
    QTest::newRow("84") << 84 << "84 钋Po" << mainGroup << body(16, 6);
    QTest::newRow("85") << 85 << "85 砹At" << halogen << body(17, 6);
    QTest::newRow("88") << 88 << "88 镭Ra" << earth << body(2, 7);
    // Actinides follow the same steps at y 6000. For example, 99 is 10 places after 89: 1200 + 10
    // × 600 = 7200.
    QTest::newRow("89") << 89 << "89 锕Ac" << actinide << twRect(1200, 6000, 615, 615);
    QTest::newRow("99") << 99 << "99 锿Es" << actinide << twRect(7200, 6000, 615, 615);
    // Three-digit numbers take up the leading space, so "100镄Fm" has none. Elements 104 and 112
    // show no Chinese name.
    QTest::newRow("100") << 100 << "100镄Fm" << actinide << twRect(7800, 6000, 615, 615);
    QTest::newRow("103") << 103 << "103铹Lr" << actinide << twRect(9600, 6000, 615, 615);
    QTest::newRow("104") << 104 << " 104 Rf" << transition << body(4, 7);
    QTest::newRow("112") << 112 << " 112 Uub" << transition << body(12, 7);
}

void tst_periodictable::elementButtons()
{
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(QColor, colour);
    QFETCH(QRect, place);
    QPushButton *cell = button(QString("Command1_%1").arg(number));
    QCOMPARE(cell->text(), caption);
    QCOMPARE(cell->palette().color(QPalette::Button), colour);
    QCOMPARE(cell->geometry(), place);
    QVERIFY(cell->isEnabled());
    // A cell has no tooltip until the pointer first moves over it.
    QVERIFY(cell->toolTip().isEmpty()); // until the pointer first moves over it
}

void tst_periodictable::everyElementHasOneCell()
{
    QSet<QPoint> places;
    // button() aborts if a cell is missing, so all 112 element cells must exist. Each must have
    // its own top-left corner and be 41 pixels wide, the width that 615 twips gives in every
    // geometry compared above.
    for (int n = 1; n <= 112; ++n) {
        QPushButton *cell = button(QString("Command1_%1").arg(n));
        QVERIFY2(!places.contains(cell->pos()), qPrintable(cell->objectName()));
        places << cell->pos();
        QCOMPARE(cell->width(), 41);
    }
    // Iodine's button lies over the top of astatine's.
    QWidget *client = m_main->centralWidget();
    // Iodine's bottom is at 3360 + 735 = 4095 twips, 135 twips below astatine's top at 3960. A
    // point 4 pixels into astatine therefore lies under iodine, and childAt returns the topmost
    // widget, which is iodine.
    const QPoint overlap = button("Command1_85")->geometry().topLeft() + QPoint(20, 4);
    QCOMPARE(client->childAt(overlap), button("Command1_53"));
}

void tst_periodictable::disabledCells_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QColor>("colour");

    const QColor white(255, 255, 255);
    // The top-left corner cell, Command1_0, has no caption.
    QTest::newRow("corner") << "Command1_0" << "" << twRect(360, 480, 495, 495) << white;
    // Each group heading is 615 × 495 twips. IA and 0 sit above period 1 at y 480, IIA and
    // IIIA–VIIA at 1080, and the B groups at 2280.
    const struct { const char *name, *caption; int x, y; } headings[] = {
        {"Command4", " IA", 840, 480},     {"Command15", "II A", 1440, 1080},
        {"Command14", "III B", 2040, 2280}, {"Command13", "IV B", 2640, 2280},
        {"Command18", "V B", 3240, 2280},   {"Command17", "VI B", 3840, 2280},
        {"Command16", "VII B", 4440, 2280}, {"Command22", "I B", 6840, 2280},
        {"Command21", "II B", 7440, 2280},  {"Command20", "III A", 8040, 1080},
        {"Command23", "IV A", 8640, 1080},  {"Command24", "V A", 9240, 1080},
        {"Command27", "VI A", 9840, 1080},  {"Command25", "VII A", 10440, 1080},
        {"Command26", "0", 11040, 480},
    };
    for (const auto &h : headings)
        QTest::newRow(h.name) << h.name << h.caption << twRect(h.x, h.y, 615, 495) << white;
    // The VIII heading spans three columns: 615 + 2 × 600 = 1815 twips.
    QTest::newRow("Command19") << "Command19" << "VIII" << twRect(5040, 2280, 1815, 495) << white;
    // These placeholders fill column 3 of periods 6 and 7: body(3, 6) is (2040, 3960) and body(3,
    // 7) is (2040, 4560).
    QTest::newRow("Command2") << "Command2" << "57 -71 镧系" << twRect(2040, 3960, 615, 615)
                              << QColor(255, 255, 192);
    QTest::newRow("Command3") << "Command3" << "89 -103 锕系" << twRect(2040, 4560, 615, 615)
                              << QColor(255, 255, 192);
    // Labels for the separate lanthanide and actinide rows, one column left of their first cell at
    // x 1200.
    QTest::newRow("Command28") << "Command28" << "镧 系" << twRect(600, 5400, 615, 615)
                               << QColor(255, 224, 192);
    QTest::newRow("Command29") << "Command29" << "锕 系" << twRect(600, 6000, 615, 615)
                               << QColor(192, 255, 255);
}

void tst_periodictable::disabledCells()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(QColor, colour);
    QPushButton *cell = button(name);
    QCOMPARE(cell->text(), caption);
    QCOMPARE(cell->geometry(), place);
    QCOMPARE(cell->palette().color(QPalette::Button), colour);
    // None of these cells may be clicked.
    QVERIFY(!cell->isEnabled());
}

void tst_periodictable::periodButtonsLegendAndTitle()
{
    for (int p = 1; p <= 7; ++p) {
        // Period p is named Command6_<p - 1>. Unlike the headings, period buttons are enabled.
        QPushButton *period = button(QString("Command6_%1").arg(p - 1));
        QCOMPARE(period->text(), QString::number(p));
        // Each period button lines up with its period's row of element cells, at y = 960 + 600 ×
        // (p - 1).
        QCOMPARE(period->geometry(), twRect(360, 960 + 600 * (p - 1), 495, 615));
        QVERIFY(period->isEnabled());
        QCOMPARE(period->palette().color(QPalette::Button), QColor(Qt::white));
    }

    auto *legend = m_main->findChild<QLabel *>("Picture1");
    QVERIFY(legend);
    QCOMPARE(legend->geometry(), twRect(3240, 240, 3705, 795));
    // The legend picture is read as three equal bands. At x 6, the middle of each band must show
    // the alkali, alkaline-earth and main-group colours of the element cells.
    const QImage picture = legend->pixmap().toImage();
    // The first swatch of each row: alkali metals, alkaline-earth metals, main-group metals.
    const int rowHeight = picture.height() / 3;
    QCOMPARE(picture.pixelColor(6, rowHeight / 2), QColor(128, 128, 255));
    QCOMPARE(picture.pixelColor(6, rowHeight + rowHeight / 2), QColor(192, 192, 255));
    QCOMPARE(picture.pixelColor(6, 2 * rowHeight + rowHeight / 2), QColor(255, 192, 128));

    auto *title = m_main->findChild<QLabel *>("Label1");
    QVERIFY(title);
    QCOMPARE(title->text(), QString("Kelvora"));
    QCOMPARE(title->pos(), QPoint(tw(3840), tw(1320)));
    QCOMPARE(title->font().pointSize(), 36);
    QVERIFY(title->font().bold());
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(255, 192, 255));
    QVERIFY(!title->autoFillBackground());

    // Saves a screenshot under this name.
    Fixture::snap(m_main.get(), "mainform-table");
}

void tst_periodictable::elementHover_data()
{
    QTest::addColumn<int>("number");
    // Panel 4 is left out because it always holds the same hint, which elementHover checks
    // separately.
    QTest::addColumn<QStringList>("panels"); // 1, 2, 3, 5, 6
    QTest::addColumn<QString>("tooltip");

    // The tooltip is the mass panel, six spaces, the artificial-element text (empty or 人造元素), then
    // six spaces. The radioactive flag of panel 6 is never part of it. Row 95 gives massLabel +
    // spaces + "人造元素" + spaces.
    const QString spaces(6, ' ');
    const QString massLabel = "相对原子质量(近似值):";
    QTest::newRow("26 with its mass") << 26 << QStringList{"序号:26", "名称:铁", massLabel + "55.85", "", ""}
                                      << massLabel + "55.85" + spaces + spaces;
    // Element 42 has no weight in the fixture, so only the label shows.
    QTest::newRow("42") << 42 << QStringList{"序号:42", "名称:钼", massLabel, "", ""} << massLabel + spaces + spaces;
    QTest::newRow("43 radioactive, not in tooltip")
        << 43 << QStringList{"序号:43", "名称:锝", massLabel + "[98]", "", "放射性元素"}
        << massLabel + "[98]" + spaces + spaces;
    QTest::newRow("61") << 61 << QStringList{"序号:61", "名称:钷", massLabel, "", "放射性元素"}
                        << massLabel + spaces + spaces;
    QTest::newRow("83") << 83 << QStringList{"序号:83", "名称:铋", massLabel, "", ""} << massLabel + spaces + spaces;
    QTest::newRow("84") << 84 << QStringList{"序号:84", "名称:钋", massLabel, "", "放射性元素"}
                        << massLabel + spaces + spaces;
    QTest::newRow("94") << 94 << QStringList{"序号:94", "名称:钚", massLabel, "", "放射性元素"}
                        << massLabel + spaces + spaces;
    QTest::newRow("95") << 95 << QStringList{"序号:95", "名称:镅", massLabel, "人造元素", "放射性元素"}
                        << massLabel + spaces + "人造元素" + spaces;
    // Element 112's name panel shows its symbol, Uub.
    QTest::newRow("112 Null name") << 112 << QStringList{"序号:112", "名称:Uub", massLabel, "人造元素", "放射性元素"}
                                   << massLabel + spaces + "人造元素" + spaces;
}

void tst_periodictable::elementHover()
{
    QFETCH(int, number);
    QFETCH(QStringList, panels);
    QFETCH(QString, tooltip);
    QPushButton *cell = button(QString("Command1_%1").arg(number));
    hover(cell);
    const QStringList shown{m_main->panelText(1), m_main->panelText(2), m_main->panelText(3),
                            m_main->panelText(5), m_main->panelText(6)};
    QCOMPARE(shown, panels);
    QCOMPARE(cell->toolTip(), tooltip);
    // Panel 4 always shows the hint to click for details, whatever the element.
    QCOMPARE(m_main->panelText(4), QString("单击按钮参看元素详细资料"));
}

void tst_periodictable::hoverQueriesOnEveryMove()
{
    QPushButton *iron = button("Command1_26");
    hover(iron);
    QCOMPARE(m_main->panelText(3), QString("相对原子质量(近似值):55.85"));
    // Changes the weight through Module1's own connection. The next move must show the new value,
    // which proves the hover queries again instead of reusing the first result.
    QSqlQuery change(Module1::db_connection);
    QVERIFY(change.exec("UPDATE element_table_list SET atomic_weight = '55.845' WHERE atomic_number = '26'"));
    // The one-pixel offset makes a real move event inside the same button.
    Mouse::move(iron, iron->rect().center() + QPoint(1, 1));
    QCOMPARE(m_main->panelText(3), QString("相对原子质量(近似值):55.845"));
}

void tst_periodictable::periodHoverKeepsTheRadioactiveFlag()
{
    // Radon sets the radioactive flag first. Hovering a period then clears panels 1, 2, 4 and 5
    // and puts the period text in panel 3, but leaves panel 6 as it was.
    hover(button("Command1_86"));
    QCOMPARE(m_main->panelText(6), QString("放射性元素"));
    hover(button("Command6_1"));
    QCOMPARE(m_main->panelText(3), QString("第 2 周期"));
    for (int panel : {1, 2, 4, 5})
        QCOMPARE(m_main->panelText(panel), QString());
    QCOMPARE(m_main->panelText(6), QString("放射性元素"));
}

void tst_periodictable::disabledCellsGetNoHover()
{
    // Americium fills all six panels, so any change a disabled cell made would show.
    hover(button("Command1_95"));
    QStringList before;
    for (int panel = 1; panel <= 6; ++panel)
        before << m_main->panelText(panel);
    for (const char *name : {"Command1_0", "Command4", "Command19", "Command26", "Command2",
                             "Command3", "Command28", "Command29"}) {
        hover(button(name));
        QStringList after;
        for (int panel = 1; panel <= 6; ++panel)
            after << m_main->panelText(panel);
        QCOMPARE(after, before);
    }
}

void tst_periodictable::failingHoverQueryIsShown()
{
    // Closing the connection makes every query fail. The expected error comes from the same query
    // function, so the test does not depend on its wording.
    Database::close(Module1::db_connection);
    const QString error = Queries::elementByNumber(Module1::db_connection, 26).lastError();
    QVERIFY(!error.isEmpty());
    QPushButton *iron = button("Command1_26");
    hover(iron);
    QCOMPARE(m_main->panelText(3), error);
    QVERIFY(iron->toolTip().startsWith(error));
}

void tst_periodictable::lockedDatabase()
{
    // The captureless lambda can reach a static local, and resetting it here makes each run count
    // from zero.
    static int waits = 0;
    waits = 0;
    Engine::setWaitingNotice([] { ++waits; });
    // Another program holds the database while it saves.
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(Module1::database_path);
    QVERIFY(holder.open());
    QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
    QVERIFY(QSqlQuery(holder).exec("UPDATE danzhi SET uses = 'x'"));

    // Hovers give up at once and say that the database is busy.
    const QString busy = DataError::message(DataError::Kind::Busy);
    QElapsedTimer clock;
    clock.start();
    // Each of the eight hovers must fail at once, showing the busy message in both panel 3 and the
    // tooltip, without calling the waiting notice.
    for (int number : {1, 8, 26, 43, 53, 80, 92, 112}) {
        QPushButton *cell = button(QString("Command1_%1").arg(number));
        hover(cell);
        QVERIFY2(m_main->panelText(3).startsWith(busy), qPrintable(m_main->panelText(3)));
        QVERIFY(cell->toolTip().startsWith(busy));
    }
    QCOMPARE(waits, 0);
    // All eight hovers together take less than one busy timeout, so not one of them waited.
    QVERIFY(clock.elapsed() < Database::busyTimeoutMs); // not one timeout for eight hovers

    // A click waits for the database, then says why it opened nothing.
    const QString shown = clickShowingMessage(button("Command1_26"));
    QCOMPARE(waits, 1);
    QVERIFY2(shown.startsWith(busy) && shown.contains("locked"), qPrintable(shown));
    QVERIFY(!elementWindow());

    // Rolls back to release the lock. The handle is emptied before removeDatabase so that no copy
    // of the connection is still in use. Oxygen's mass then reads normally again.
    QSqlQuery(holder).exec("ROLLBACK");
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    configureApplication(*qApp); // the program's own notice again
    hover(button("Command1_8"));
    QCOMPARE(m_main->panelText(3), "相对原子质量(近似值):16.00");
}

void tst_periodictable::clickOpensTheElementWindow_data()
{
    QTest::addColumn<int>("number");
    // Key 0 means a mouse click. Any other key is sent to the focused cell with the given
    // modifiers; keypad Enter needs KeypadModifier.
    QTest::addColumn<int>("key"); // 0: a mouse click
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("caption");
    QTest::newRow("iron, with compounds") << 26 << 0 << Qt::KeyboardModifiers() << "铁元素";
    QTest::newRow("oxygen, without compounds") << 8 << 0 << Qt::KeyboardModifiers() << "氧元素";
    QTest::newRow("Space") << 8 << int(Qt::Key_Space) << Qt::KeyboardModifiers() << "氧元素";
    QTest::newRow("Return") << 8 << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "氧元素";
    QTest::newRow("keypad Enter") << 8 << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << "氧元素";
}

void tst_periodictable::clickOpensTheElementWindow()
{
    QFETCH(int, number);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, caption);
    QPushButton *cell = button(QString("Command1_%1").arg(number));
    if (key) {
        cell->setFocus();
        QTest::keyClick(cell, Qt::Key(key), modifiers);
    } else {
        Mouse::click(cell);
    }
    // The click or key records the element number in Module1's shared state before the window
    // opens.
    QCOMPARE(Module1::current_atomic_number, qint16(number));
    formelement *window = elementWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    // The element window is a top-level window with no parent, and it must become the active
    // window. QTRY polls because activation is asynchronous.
    QVERIFY(!window->parentWidget());
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

void tst_periodictable::elementWithoutRowOpensNothing()
{
    // The window is dropped before the connection closes. The tables are then installed without
    // element 50's record, and a window is built and loaded by hand; load returns an empty string
    // on success.
    m_main.reset();
    Database::close(Module1::db_connection);
    QHash<QString, QString> tables = Fixture::standard();
    tables["element_table_list"] =
        Fixture::replaceRecord(tables["element_table_list"], "atomic_number: 50", {});
    QVERIFY(Fixture::install(tables));
    m_main = std::make_unique<mainform>();
    QCOMPARE(m_main->load(), QString());
    m_main->show();

    // Starting from 1 shows that the click still records 50 even though no window opens.
    Module1::current_atomic_number = 1;
    Mouse::click(button("Command1_50"));
    QCOMPARE(Module1::current_atomic_number, qint16(50));
    QVERIFY(!elementWindow());
}

void tst_periodictable::failingQueryIsShownAndOpensNothing()
{
    // With the connection closed, the click shows a non-empty message, still records 26, and opens
    // nothing.
    Database::close(Module1::db_connection);
    const QString shown = clickShowingMessage(button("Command1_26"));
    QVERIFY(!shown.isEmpty());
    QCOMPARE(Module1::current_atomic_number, qint16(26));
    QVERIFY(!elementWindow());
}

void tst_periodictable::secondElementOnlyBringsTheWindowForward()
{
    // With iron's window open and the main window active again, clicking oxygen records 8 but
    // keeps the same window, still titled for iron, and brings it forward.
    Mouse::click(button("Command1_26"));
    QPointer<formelement> first = elementWindow();
    QVERIFY(first);
    m_main->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_main.get());

    Mouse::click(button("Command1_8"));
    QCOMPARE(Module1::current_atomic_number, qint16(8));
    QCOMPARE(elementWindow(), first.data());
    QCOMPARE(first->windowTitle(), QString("铁元素"));
    QTRY_COMPARE(QApplication::activeWindow(), first.data());

    // The QPointer becomes null only once the window is destroyed, so QTRY waits for the close to
    // delete it. A new click then opens a window for oxygen.
    first->close();
    QTRY_VERIFY(!first);
    Mouse::click(button("Command1_8"));
    QVERIFY(elementWindow());
    QCOMPARE(elementWindow()->windowTitle(), QString("氧元素"));
}

void tst_periodictable::closingTheMainWindowClosesTheElementWindow()
{
    Mouse::click(button("Command1_26"));
    QPointer<formelement> window = elementWindow();
    QVERIFY(window);
    // Closing the main window must succeed, destroy the element window and close the database
    // connection.
    QVERIFY(m_main->close());
    QTRY_VERIFY(!window);
    QVERIFY(!Module1::db_connection.isOpen());
}

QTEST_MAIN(tst_periodictable)
#include "tst_periodictable.moc"
