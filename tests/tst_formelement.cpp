/*
 * Tests the element window by opening it the way the user does: a fixture's tables are installed
 * with a chosen element_table_list, the main window is shown, that element's button is clicked,
 * and the visible formelement is picked out of the top-level widgets. Each test works on the
 * window that open() returns, and cleanup() closes the main window after every run so the next
 * open() starts from a fresh main window. The checks cover the thirteen Text2 boxes, the caption,
 * geometry measured in twips, tool tips, read-only state, the seven-slot shell diagram, window
 * deletion on close, and the Text::leadingNumber parser the diagram relies on.
 */
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "common/twips.h"
#include "data/database.h"
#include "data/text.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"

// The element window: its boxes, caption and electron-shell diagram, opened the way
// the user opens it, by a click on the periodic table.
class tst_formelement : public QObject
{
    Q_OBJECT

private slots:
    // Only the application is set up once; the tables are installed per test by open(), since each
    // test needs its own element rows.
    void initTestCase();
    void cleanup();

    void leadingNumber_data();
    void leadingNumber();
    void fullRow();
    void nullColumnsKeepTheInitialTexts_data();
    void nullColumnsKeepTheInitialTexts();
    void longValuesShowTheirBeginning();
    void shellDiagram_data();
    void shellDiagram();
    void closeButtonUnloadsTheWindow();

private:
    // Installs `elementRows`, loads the main window and clicks element n.
    formelement *open(const QString &elementRows, int n);
    static QStringList boxTexts(QWidget *window);

    // Owns the main window that open() shows; cleanup() closes it, and each open() replaces it.
    std::unique_ptr<mainform> m_main;
};

void tst_formelement::initTestCase()
{
    configureApplication(*qApp);
}

// Runs after every test function and every data row, so no main window or element window carries
// over.
void tst_formelement::cleanup()
{
    Fixture::closeMainWindow(m_main);
}

// Each failure returns nullptr rather than asserting, so the caller's QVERIFY(window) reports it;
// a click that opens no element window also ends in nullptr.
formelement *tst_formelement::open(const QString &elementRows, int n)
{
    QHash<QString, QString> tables = Fixture::standard();
    tables["element_table_list"] = elementRows;
    if (!Fixture::install(tables))
        return nullptr;
    if (!(m_main = Fixture::showMainWindow()))
        return nullptr;
    // The periodic-table buttons are named by atomic number, e.g. Command1_26 opens iron.
    Mouse::click(m_main->findChild<QPushButton *>(QString("Command1_%1").arg(n)));
    // Only a visible formelement counts, so an element window that is merely hidden is passed
    // over.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<formelement *>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Reads Text2_0 to Text2_12 in order, each being either a line edit or a plain-text edit; a box of
// neither kind becomes "<missing>", so the list keeps its thirteen entries and a failed comparison
// shows which index is wrong.
QStringList tst_formelement::boxTexts(QWidget *window)
{
    QStringList texts;
    for (int i = 0; i < 13; ++i) {
        QWidget *box = window->findChild<QWidget *>(QString("Text2_%1").arg(i));
        if (auto *line = qobject_cast<QLineEdit *>(box))
            texts << line->text();
        else if (auto *multi = qobject_cast<QPlainTextEdit *>(box))
            texts << multi->toPlainText();
        else
            texts << "<missing>";
    }
    return texts;
}

// A number counts only at the start, after optional blanks, with sign and fraction kept and any
// trailing text ignored; "第3层" gives 0 because its digit does not lead.
void tst_formelement::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("digits") << "3" << 3.0;
    QTest::newRow("unit after") << "3层" << 3.0;
    QTest::newRow("blanks before") << "  7" << 7.0;
    QTest::newRow("fraction") << "2.6" << 2.6;
    QTest::newRow("negative") << "-1" << -1.0;
    QTest::newRow("no number") << "电子层数" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("number later") << "第3层" << 0.0;
}

void tst_formelement::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(Text::leadingNumber(text), number);
}

void tst_formelement::fullRow()
{
    // Seeded with a stale value so the isEmpty check below proves that opening the window clears
    // it.
    Module1::experiment_path = "old/path.swf";
    formelement *window = open(Fixture::standard()["element_table_list"], 26);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Fixture::snap(window, "formelement");

    QCOMPARE(window->windowTitle(), QString("铁元素"));
    QCOMPARE(boxTexts(window),
             QStringList({"26", "Fe", "铁", "Iron", "126 pm", "3d⁶4s²", "4", "+2、+3", "55.85",
                          "古代已知", "拉丁文 ferrum。", "古代已知", "古代已知"}));
    QVERIFY(Module1::experiment_path.isEmpty());

    // Sizes and positions are given in twips and converted by tw and twRect, e.g. a width of 7140
    // twips.
    QCOMPARE(window->size(), QSize(tw(7140), tw(4140)));
    QCOMPARE(window->geometry().topLeft(), QPoint(tw(45), tw(435)));
    auto *frame = window->findChild<QGroupBox *>("Frame1");
    QCOMPARE(frame->title(), QString("元素性质"));
    QCOMPARE(frame->geometry(), twRect(120, 120, 6885, 3375));
    auto placeOf = [window](const char *name) {
        QWidget *w = window->findChild<QWidget *>(name);
        return QRect(w->mapTo(window, QPoint()), w->size());
    };
    QCOMPARE(placeOf("Text2_0"), twRect(1320, 473, 1455, 285));
    QCOMPARE(placeOf("Text2_10"), twRect(4080, 1800, 2655, 855));
    QCOMPARE(placeOf("Text2_12"), twRect(4080, 2920, 1455, 270));
    QCOMPARE(placeOf("close"), twRect(4200, 3600, 1215, 375));
    QCOMPARE(placeOf("GotoLab"), twRect(960, 3600, 1575, 375));
    QCOMPARE(placeOf("Combo1"), twRect(360, 3000, 2535, 300));
    QCOMPARE(placeOf("Shape1_3"), twRect(1920, 1920, 255, 495));
    QCOMPARE(placeOf("Label22_3"), twRect(1920, 1920, 135, 495));
    QCOMPARE(placeOf("Text5_3"), twRect(2040, 2040, 255, 270));
    // Iron's window is expected to show none of the experiment controls.
    for (const char *name : {"GotoLab", "Combo1", "Label1"})
        QVERIFY2(window->findChild<QWidget *>(name)->isHidden(), name);

    // Only labels that carry a tip are gathered, as "text=tip"; exactly two are expected.
    QStringList tips;
    for (QLabel *label : frame->findChildren<QLabel *>()) {
        if (!label->toolTip().isEmpty())
            tips << label->text() + "=" + label->toolTip();
    }
    QCOMPARE(tips, QStringList({"原子序数：=原子序数", "元素符号：=元素符号"}));
    // Every box is read-only, whichever of the two widget kinds it is.
    for (int i = 0; i < 13; ++i) {
        QWidget *box = window->findChild<QWidget *>(QString("Text2_%1").arg(i));
        auto *line = qobject_cast<QLineEdit *>(box);
        QVERIFY(line ? line->isReadOnly() : qobject_cast<QPlainTextEdit *>(box)->isReadOnly());
    }
}

void tst_formelement::nullColumnsKeepTheInitialTexts_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("boxes");
    // A Null column leaves the box's initial text, such as "中文名称", while an empty value like
    // "atomic_radius:" clears it; the caption uses the name when present ("氧元素") and otherwise the
    // symbol ("O元素").
    QTest::newRow("only a symbol: Null name, radius, valence")
        << "atomic_number: 8\nelement_symbol: O" << "O元素"
        << QStringList({"8", "O", "中文名称", "", "原子半径", "", "电子层数", "", "原子量", "", "", "", ""});
    QTest::newRow("name and valence, empty text is not Null")
        << "atomic_number: 8\nelement_symbol: O\nelement_name: 氧\natomic_radius:\nvalence: -2" << "氧元素"
        << QStringList({"8", "O", "氧", "", "", "", "电子层数", "-2", "原子量", "", "", "", ""});
}

void tst_formelement::nullColumnsKeepTheInitialTexts()
{
    QFETCH(QString, record);
    QFETCH(QString, caption);
    QFETCH(QStringList, boxes);
    // The record beginning "atomic_number: 8" is swapped for the row's record, and element 8 is
    // the one clicked.
    formelement *window = open(Fixture::replaceRecord(Fixture::standard()["element_table_list"],
                                                      "atomic_number: 8", record),
                               8);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(boxTexts(window), boxes);
}

void tst_formelement::longValuesShowTheirBeginning()
{
    // Too long for its box, so the test can check that the start is shown and that the tip holds
    // the whole value.
    const QString discoverer = "彼得·安布鲁斯特（Peter Armbruster）、戈特弗里德·明岑贝格等";
    const QString record = "atomic_number: 8\nelement_symbol: O\ndiscoverer: " + discoverer;
    formelement *window = open(
        Fixture::replaceRecord(Fixture::standard()["element_table_list"], "atomic_number: 8", record), 8);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *box = window->findChild<QLineEdit *>("Text2_9");
    QCOMPARE(box->text(), discoverer);
    QCOMPARE(box->cursorPosition(), 0); // the box is scrolled to its start
    // The cut value shows whole where the mouse rests on it; a value that fits needs no tip.
    QCOMPARE(Mouse::tip(box), discoverer);
    QCOMPARE(Mouse::tip(window->findChild<QLineEdit *>("Text2_1")), QString());
    QCOMPARE(window->findChild<QLineEdit *>("Text2_1")->text(), "O");
}

void tst_formelement::shellDiagram_data()
{
    QTest::addColumn<QString>("shellLines"); // shell_count and shell_electrons, where not Null
    QTest::addColumn<QStringList>("counts");  // the visible boxes, innermost first

    // shell_electrons is read as three-character slots, counted in characters, so "  ２  ８" yields
    // two slots; shell_count is parsed by its leading number and rounded (2.6 gives 3), capped at
    // seven, and zero, negative or Null shows no boxes; missing or blank slots show empty boxes.
    const QString seven = "shell_electrons:   2  8 18 32 32 18  8";
    QTest::newRow("n = 0") << "shell_count: 0\nshell_electrons:   2  8" << QStringList();
    QTest::newRow("n = 1") << "shell_count: 1\nshell_electrons:   1" << QStringList({"1"});
    QTest::newRow("n = 3") << "shell_count: 3\nshell_electrons:   2  8  1" << QStringList({"2", "8", "1"});
    QTest::newRow("n = 2 of three slots") << "shell_count: 2\nshell_electrons:   2  8  1"
                                          << QStringList({"2", "8"});
    QTest::newRow("n = 7") << "shell_count: 7\n" + seven
                           << QStringList({"2", "8", "18", "32", "32", "18", "8"});
    QTest::newRow("more than seven") << "shell_count: 9\n" + seven
                                     << QStringList({"2", "8", "18", "32", "32", "18", "8"});
    QTest::newRow("negative") << "shell_count: -2\n" + seven << QStringList();
    QTest::newRow("unit after the number") << "shell_count: 3层\nshell_electrons:   2  8  1"
                                           << QStringList({"2", "8", "1"});
    QTest::newRow("fraction rounds") << "shell_count: 2.6\nshell_electrons:   2  8  1"
                                     << QStringList({"2", "8", "1"});
    QTest::newRow("short text") << "shell_count: 3\nshell_electrons:   2  8" << QStringList({"2", "8", ""});
    QTest::newRow("three-blank slot") << "shell_count: 3\nshell_electrons:   2     1"
                                      << QStringList({"2", "", "1"});
    QTest::newRow("slots count characters") << "shell_count: 2\nshell_electrons:   ２  ８"
                                            << QStringList({"２", "８"});
    QTest::newRow("Null electrons") << "shell_count: 2" << QStringList({"", ""});
    QTest::newRow("Null count") << "shell_electrons:   2  8" << QStringList();
}

void tst_formelement::shellDiagram()
{
    QFETCH(QString, shellLines);
    QFETCH(QStringList, counts);
    formelement *window = open(
        Fixture::replaceRecord(Fixture::standard()["element_table_list"], "atomic_number: 8",
                               "atomic_number: 8\nelement_symbol: O\nelement_name: 氧\n" + shellLines),
        8);
    QVERIFY(window);
    QStringList shown;
    // The shape, label and count of each of the seven slots must share visibility; only the
    // visible counts are collected, innermost first.
    for (int k = 0; k < 7; ++k) {
        const bool visible = !window->findChild<QWidget *>(QString("Shape1_%1").arg(k))->isHidden();
        QCOMPARE(!window->findChild<QWidget *>(QString("Label22_%1").arg(k))->isHidden(), visible);
        auto *count = window->findChild<QLabel *>(QString("Text5_%1").arg(k));
        QCOMPARE(!count->isHidden(), visible);
        if (visible)
            shown << count->text();
    }
    QCOMPARE(shown, counts);
}

void tst_formelement::closeButtonUnloadsTheWindow()
{
    // QPointer turns null once the window is deleted, which a window that is only hidden would not
    // do.
    QPointer<formelement> window = open(Fixture::standard()["element_table_list"], 8);
    QVERIFY(window);
    Mouse::click(window->findChild<QPushButton *>("close"));
    // Polls because the deletion may take effect only on a later pass of the event loop.
    QTRY_VERIFY(!window);
}

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(tst_formelement)
#include "tst_formelement.moc"
