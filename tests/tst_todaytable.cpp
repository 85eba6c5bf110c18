/*
 * Drives the main window through its ME_TODAY action and checks what the periodic-table buttons,
 * status panels and element window show before and after the switch. initTestCase puts a copy of
 * the shipped element.mdb into the program folder once. init clears the stored settings and opens
 * a fresh main window, and cleanup closes it, so every test starts on the classic table unless it
 * triggers the action itself. Cells are found by the object name Command1_<number> and the action
 * by its name, so renaming either in the form breaks these tests.
 */
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "common/twips.h"
#include "data/database.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"

// Today's periodic table beside the classic one: the menu item that switches, the
// 118 cells with the names of 2017, the pinyin it shows, and a classic table that
// switching leaves exactly as it was.
class tst_todaytable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void classicTableIsTheFirstChoice();
    void todayCells_data();
    void todayCells();
    void everyNameHasItsGlyph();
    void switchingBackLeavesTheClassicTableAsItWas();
    void choiceIsRemembered();
    void hoverReadsTheNameAloud_data();
    void hoverReadsTheNameAloud();
    void clickOpensTodaysData();

private:
    QPushButton *cell(int number) const;
    QAction *todayItem() const;
    void newMainWindow();

    std::unique_ptr<mainform> m_main;
};

void tst_todaytable::initTestCase()
{
    configureApplication(*qApp);
    // The shipped database: today's rows and every pinyin come from data/.
    QFile::remove(Module1::program_folder() + "element.mdb");
    // The remove above comes first because QFile::copy does not overwrite an existing file, so
    // without it a database left by an earlier run would stay in place.
    QVERIFY(QFile::copy(KELVORA_PROGRAM_DIR "/element.mdb", Module1::program_folder() + "element.mdb"));
}

void tst_todaytable::init()
{
    // Clearing the settings before the window is built keeps a today choice saved by an earlier
    // test, as in choiceIsRemembered, from carrying into this one.
    QSettings("Kelvora", "Kelvora").clear();
    newMainWindow();
}

void tst_todaytable::newMainWindow()
{
    // Any window still open is closed first, so choiceIsRemembered can call this mid-test to get a
    // window that reads the settings the previous one saved.
    Fixture::closeMainWindow(m_main);
    QVERIFY((m_main = Fixture::showMainWindow()));
}

void tst_todaytable::cleanup()
{
    Fixture::closeMainWindow(m_main);
}

QPushButton *tst_todaytable::cell(int number) const
{
    // The lookup is by object name on every call, so after a switch it returns whichever button
    // carries that name then, or null if none does.
    return m_main->findChild<QPushButton *>(QString("Command1_%1").arg(number));
}

QAction *tst_todaytable::todayItem() const
{
    return m_main->findChild<QAction *>("ME_TODAY");
}

void tst_todaytable::classicTableIsTheFirstChoice()
{
    QVERIFY(todayItem()->isCheckable());
    QVERIFY(!todayItem()->isChecked());
    // In the classic table a cell's caption is a space, the number and the symbol, with no
    // character name.
    QCOMPARE(cell(104)->text(), QString(" 104 Rf"));
    // Cells 113 to 118 must already exist as widgets but stay hidden until today's table is
    // chosen.
    for (int n = 113; n <= 118; ++n)
        QVERIFY(!cell(n)->isVisible());
    QCOMPARE(m_main->findChild<QAction *>("ME_FIND")->shortcut(), QKeySequence("Ctrl+F"));
}

void tst_todaytable::todayCells_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("column");
    QTest::addColumn<QColor>("colour");
    // Fill colours by group: 104 to 112 share the transition colour, 113 to 116 the main-group
    // one, and 117 and 118 each have their own.
    const QColor transition(255, 255, 192), mainGroup(255, 192, 128), halogen(255, 192, 255),
        noble(224, 224, 224);
    const struct
    {
        const char *caption;
        QColor colour;
    } cells[] = {
        {"104𬬻Rf", transition}, {"105𬭊Db", transition}, {"106𬭳Sg", transition},
        {"107𬭛Bh", transition}, {"108𬭶Hs", transition}, {"109鿏Mt", transition},
        {"110𫟼Ds", transition},   {"111𬬭Rg", transition}, {"112鿔Cn", transition},
        {"113鿭Nh", mainGroup},   {"114𫓧Fl", mainGroup},    {"115镆Mc", mainGroup},
        {"116𫟷Lv", mainGroup},    {"117鿬Ts", halogen},     {"118鿫Og", noble},
    };
    // Row i is element 104 + i in column 4 + i, so i = 0 gives element 104 in column 4 and i = 14
    // gives element 118 in column 18. The bound 15 must match the length of cells.
    for (int i = 0; i < 15; ++i)
        QTest::addRow("%d", 104 + i) << 104 + i << QString::fromUtf8(cells[i].caption) << 4 + i
                                     << cells[i].colour;
}

void tst_todaytable::todayCells()
{
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(int, column);
    QFETCH(QColor, colour);
    // Each row starts from the classic table that init sets up, so one trigger switches to
    // today's.
    todayItem()->trigger();
    QPushButton *button = cell(number);
    // Unlike the classic " 104 Rf", these captions have no spaces between the number, the
    // character and the symbol.
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->palette().color(QPalette::Button), colour);
    // All fifteen cells share one vertical position, 960 + 600 × 6 = 4560. The horizontal position
    // steps 600 per column, so column 4 gives 2640 and column 18 gives 11040, and every cell is
    // 615 square.
    QCOMPARE(button->geometry(), twRect(840 + 600 * (column - 1), 960 + 600 * 6, 615, 615));
    // The button is what a click there reaches.
    QCOMPARE(m_main->centralWidget()->childAt(button->geometry().center()), button);
}

// The captions' face has every character of the names itself: none is left to a fallback
// that might be missing.
void tst_todaytable::everyNameHasItsGlyph()
{
    todayItem()->trigger();
    // The metrics of cell 104's font are used for all fifteen cells, so the check holds only while
    // every today cell shares that font.
    const QFontMetrics metrics(cell(104)->font());
    for (int n = 104; n <= 118; ++n) {
        // toUcs4 is needed because several of these characters lie outside the Basic Multilingual
        // Plane, and iterating QChars would pass inFontUcs4 half of a surrogate pair.
        for (const char32_t c : cell(n)->text().toUcs4())
            QVERIFY2(metrics.inFontUcs4(c), qPrintable(cell(n)->text()));
    }
    // The snapshot is reached only when every glyph check passed, since QVERIFY2 returns from the
    // test on failure.
    Fixture::snap(m_main.get(), "todaytable");
}

void tst_todaytable::switchingBackLeavesTheClassicTableAsItWas()
{
    QWidget *client = m_main->centralWidget();
    // Only the central widget is grabbed, so the menu's check mark plays no part in the
    // comparison.
    const QImage classic = client->grab().toImage();
    todayItem()->trigger();
    const QImage today = client->grab().toImage();
    // The two images must differ, or the equality checks that follow would prove nothing.
    QVERIFY(today != classic);
    todayItem()->trigger();
    // This is pixel-for-pixel equality, so a leftover caption, colour or visible 113 to 118 cell
    // fails it.
    QCOMPARE(client->grab().toImage(), classic);
    // A second switch must reproduce the first today image exactly.
    todayItem()->trigger();
    QCOMPARE(client->grab().toImage(), today);
}

void tst_todaytable::choiceIsRemembered()
{
    // The choice is stored when the action toggles, and the new window must read it back.
    todayItem()->trigger();
    newMainWindow();
    QVERIFY(todayItem()->isChecked());
    QVERIFY(cell(118)->isVisible());
    // Switching back must be stored as well, or the next window would still open on today's table.
    todayItem()->trigger();
    newMainWindow();
    QVERIFY(!todayItem()->isChecked());
    QVERIFY(!cell(118)->isVisible());
}

void tst_todaytable::hoverReadsTheNameAloud_data()
{
    QTest::addColumn<bool>("today");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mass");
    // Classic rows show the bare name and the classic 110 keeps Uun. Today rows add the pinyin
    // after a space, and 110 gets its character.
    QTest::newRow("classic iron") << false << 26 << "名称:铁"
                                  << "相对原子质量(近似值):55.85";
    QTest::newRow("classic 110") << false << 110 << "名称:Uun"
                                 << "相对原子质量(近似值):[281]";
    QTest::newRow("today iron") << true << 26 << "名称:铁 tiě"
                                << "相对原子质量(近似值):55.85";
    QTest::newRow("today beryllium") << true << 4 << "名称:铍 pí"
                                     << "相对原子质量(近似值):9.012";
    QTest::newRow("today curium") << true << 96 << "名称:锔 jú"
                                  << "相对原子质量(近似值):[247]";
    QTest::newRow("today 110") << true << 110 << "名称:𫟼 dá"
                               << "相对原子质量(近似值):[281]";
    QTest::newRow("today 116") << true << 116 << "名称:𫟷 lì"
                               << "相对原子质量(近似值):[293]";
    QTest::newRow("today 118") << true << 118 << "名称:鿫 ào"
                               << "相对原子质量(近似值):[294]";
}

void tst_todaytable::hoverReadsTheNameAloud()
{
    QFETCH(bool, today);
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, mass);
    if (today)
        todayItem()->trigger();
    // Only a hover, no click: the panels are read right after the move, so they must be filled by
    // the move event itself.
    QTest::mouseMove(cell(number), cell(number)->rect().center());
    // Panel 1 holds the number, panel 2 the name and panel 3 the mass. Panel 4 is not checked.
    QCOMPARE(m_main->panelText(1), QString("序号:%1").arg(number));
    QCOMPARE(m_main->panelText(2), name);
    QCOMPARE(m_main->panelText(3), mass);
    // Only the today rows 116 and 118 reach this branch.
    if (number > 112) { // artificial and radioactive, as every element after 94 and 83
        QCOMPARE(m_main->panelText(5), QString("人造元素"));
        QCOMPARE(m_main->panelText(6), QString("放射性元素"));
    }
}

void tst_todaytable::clickOpensTodaysData()
{
    todayItem()->trigger();
    Mouse::click(cell(117));
    formelement *window = nullptr;
    // The element window is not looked up under the main window but among the top-level widgets.
    // If several are visible, the last one in the list is used.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<formelement *>(w); found && found->isVisible())
            window = found;
    }
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("鿬元素"));
    // Boxes are named Text2_<i>, and boxes 4, 6, 7 and 9 are not checked here.
    const auto box = [&](int i) { return window->findChild<QWidget *>(QString("Text2_%1").arg(i)); };
    QCOMPARE(qobject_cast<QLineEdit *>(box(1))->text(), QString("Ts"));
    // The name box carries the pinyin, as the hover panel does.
    QCOMPARE(qobject_cast<QLineEdit *>(box(2))->text(), QString("鿬 tián"));
    QCOMPARE(qobject_cast<QLineEdit *>(box(3))->text(), QString("Tennessine"));
    QCOMPARE(qobject_cast<QLineEdit *>(box(5))->text(), QString("7s²7p⁵"));
    QCOMPARE(qobject_cast<QLineEdit *>(box(8))->text(), QString("[294]"));
    QCOMPARE(qobject_cast<QLineEdit *>(box(11))->text(), QString("俄罗斯杜布纳"));
    const QString origin = qobject_cast<QPlainTextEdit *>(box(10))->toPlainText();
    // The origin text must mention the place name and end with the note about predicted electron
    // configurations.
    QVERIFY2(origin.contains("田纳西") && origin.endsWith("备注：电子排布为理论预测值，尚无实验测定。"),
             qPrintable(origin));
    Fixture::snap(window, "todayelement");
}

QTEST_MAIN(tst_todaytable)
#include "tst_todaytable.moc"
