/*
 * Exercises the substance viewer (frmDanZhi) and the compound viewer (frmCompound) with QTest,
 * first on their own through showViewer and then as the main window's element buttons open them.
 * Each test builds its tables from Fixture::standard() plus appended "key: value" records
 * separated by blank lines. It installs them through open(), which creates and loads the mainform,
 * and reads results back by widget object name through helpers such as entries, boxText,
 * substanceDisplay, compoundDisplay and shownColour. init rewrites the picture files under the
 * program folder before each test. cleanup deletes the element windows, viewers and main window
 * and closes Module1::db_connection, so no test inherits another's windows.
 * Module1::current_atomic_number is global state that showViewer sets before a viewer loads.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "common/twips.h"
#include "data/database.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"
#include "viewers/frmCompound.h"
#include "viewers/frmDanZhi.h"

// The substance and compound viewers, on their own and opened from the periodic table.
class tst_viewers : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs every test function once for each global data row added here, and init calls
    // Fixture::fetchEngine at the start of each run.
    void initTestCase_data() { Fixture::engines(); }
    void initTestCase();
    void init();
    void cleanup();

    void substanceListAndCaption_data();
    void substanceListAndCaption();
    void substanceColumnsGoToTheirBoxes();
    void secondPickLeavesNothingBehind();
    void longValuesShowTheirBeginning();
    void pictures_data();
    void pictures();
    void missingDefaultPictureLeavesTheBoxEmpty();
    void compoundListAndCaption_data();
    void compoundListAndCaption();
    void compoundColumnsGoToTheirBoxes();
    void compoundPicksShowTheFirstRowAndReplaceTheCaption();
    void longCompoundListReadsOnWhenLookedAt_data();
    void longCompoundListReadsOnWhenLookedAt();
    void firstDownPicksTheFirstEntry_data();
    void firstDownPicksTheFirstEntry();
    void failingQueriesAreShown_data();
    void failingQueriesAreShown();

    // The tests below start the whole program through openProgram and open viewers by clicking
    // periodic-table buttons rather than through showViewer.
    void clickOpensTheWindowsInOrder_data();
    void clickOpensTheWindowsInOrder();
    void clickShowsTheWindowsBuiltBeforehand();
    void closingTheElementWindowClosesItsViewers();
    void closingAViewerLeavesTheOthers();
    void closingTheMainWindowClosesEverything();
    void openViewersKeepTheirElement();
    void failingCompoundCountIsShown();

private:
    // Every test calls this before showing any window, so the viewers find the installed tables.
    void open(const QHash<QString, QString> &tables);
    void openProgram();
    void clickElement(int atomicNumber);

    // Owned by the test: cleanup deletes it after the viewers and resets it to null, so a test
    // without open() never sees the previous test's main window.
    mainform *m_main = nullptr;
};

namespace {

// Flat colours, told apart after a JPEG round trip.
const QColor defaultColour(0, 160, 0);
// Every pair of these colours differs by 200 in at least one channel, far beyond the tolerance of
// 40 in near, so JPEG drift cannot make one read as another.
const QColor ironColour(200, 0, 0);
const QColor sulfurColour(0, 0, 200);
const QColor carbonColour(200, 200, 0);
// Written only outside pic/danzhi, so seeing this colour in a viewer means a picture_file path
// reached out of that folder.
const QColor outsideColour(200, 0, 200);

QString programFolder()
{
    return Module1::program_folder();
}

// A viewer loaded for `element`, as element selection leaves it, and shown.
template <class Viewer> Viewer *showViewer(int element)
{
    // load takes no argument, so the element must already be in this global before the viewer is
    // built and loaded.
    Module1::current_atomic_number = qint16(element);
    // Created without a parent; cleanup finds it among the top-level widgets and deletes it.
    auto *window = new Viewer;
    window->load();
    window->show();
    return window;
}

// Writes a 24×12 flat image in the given format at programFolder() + relative, creating missing
// folders first. A failing QVERIFY2 returns only from this helper: the test is marked failed, but
// init goes on writing the other files.
void writePicture(const QString &relative, const QColor &colour, const char *format)
{
    const QString path = programFolder() + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(24, 12, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY2(image.save(path, format), qPrintable(path));
}

// The colour in the middle of the shown picture; invalid when the box is empty.
QColor shownColour(QWidget *window)
{
    // Assumes the window has a QLabel named Image1; pixmap() is the label's stored picture, not
    // its scaled drawing.
    const QPixmap picture = window->findChild<QLabel *>("Image1")->pixmap();
    if (picture.isNull())
        return {};
    // The sample is taken at half the stored picture's own size, e.g. pixel (12, 6) for a 24×12
    // file, whatever size the label draws it at.
    return picture.toImage().pixelColor(picture.width() / 2, picture.height() / 2);
}

// Two invalid colours match, and an invalid colour never matches a valid one. Valid colours match
// when every channel differs by less than 40, e.g. (190, 25, 10) is near ironColour (200, 0, 0),
// but (150, 0, 0) is not.
bool near(const QColor &a, const QColor &b)
{
    return a.isValid() == b.isValid()
           && (!a.isValid()
               || (qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40
                   && qAbs(a.blue() - b.blue()) < 40));
}

QStringList entries(QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QListWidget *list(QWidget *window, const char *name)
{
    return window->findChild<QListWidget *>(name);
}

// A click on the entry at `row`, as the user makes it.
void pick(QWidget *window, const char *listName, int row)
{
    QListWidget *l = list(window, listName);
    QListWidgetItem *item = l->item(row);
    l->scrollToItem(item);
    Mouse::click(l->viewport(), l->visualItemRect(item).center());
}

// A missing box, or one of another kind, yields a marker string naming it, so a comparison fails
// with that name instead of dereferencing null.
QString boxText(QWidget *window, const QString &name)
{
    auto *box = window->findChild<QWidget *>(name);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *multi = qobject_cast<QPlainTextEdit *>(box))
        return multi->toPlainText();
    return "<no box " + name + ">";
}

// Order matters: substanceDisplay returns these eight texts first, and the expected lists in the
// tests follow this order.
const char *const substanceBoxes[] = {"Text4_0", "Text4_1", "Text4_2", "Text4_3", "Text4_4",
                                      "Text1",   "Text2",   "Text3"};

// Eight box texts followed by List2's entries: 8 strings while List2 is empty, and 14 once it
// holds its six rows.
QStringList substanceDisplay(QWidget *window)
{
    QStringList shown;
    for (const char *box : substanceBoxes)
        shown << boxText(window, box);
    return shown + entries(list(window, "List2"));
}

// Thirteen texts, Text1_0 to Text1_12, so an empty display equals QStringList(13).
QStringList compoundDisplay(QWidget *window)
{
    QStringList shown;
    for (int i = 0; i <= 12; ++i)
        shown << boxText(window, QString("Text1_%1").arg(i));
    return shown;
}

// Iron with every substance column filled, and a second substance that has its name only.
const QString ironSubstances = R"(
atomic_number: 26
chemical_formula: Fe
element_name: 铁
english_name: Iron
picture_file: fe.jpg
density: 7.86
melting_point: 1535
boiling_point: 2750
solubility_hot_water: 不溶
solubility_cold_water: 难溶
solubility_other_solvents: 溶于稀酸
source: 赤铁矿、磁铁矿
physical_state: 固体
uses: 炼钢
remarks: 常见金属

atomic_number: 26
element_name: 铁粉
)";

}

void tst_viewers::initTestCase()
{
    configureApplication(*qApp);
}

void tst_viewers::init()
{
    // Done first, before the picture files are written and before open installs any tables.
    Fixture::fetchEngine();
    // Deleting the whole pic folder gives every test the same files, including default.jpg, which
    // missingDefaultPictureLeavesTheBoxEmpty removes.
    QDir(programFolder() + "pic").removeRecursively();
    writePicture("pic/def/default.jpg", defaultColour, "JPG");
    writePicture("pic/danzhi/fe.jpg", ironColour, "JPG");
    writePicture("pic/danzhi/s.png", sulfurColour, "PNG");
    writePicture("pic/danzhi/c.bmp", carbonColour, "BMP");
    // Two copies outside pic/danzhi: from that folder, ../outside.png reaches pic/outside.png and
    // ../../outside.png reaches the program folder's copy, so the escaping rows in pictures_data
    // point at real files.
    writePicture("outside.png", outsideColour, "PNG");
    writePicture("pic/outside.png", outsideColour, "PNG");
    // link.png sits inside pic/danzhi but points at the program folder's outside.png; this is the
    // file for the "link leading out" row.
    QFile::link(programFolder() + "outside.png", programFolder() + "pic/danzhi/link.png");
    // A .jpg holding plain text, so the file exists but cannot be read as a picture. QFile flushes
    // and closes it when broken goes out of scope at the end of init.
    QFile broken(programFolder() + "pic/danzhi/broken.jpg");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
}

void tst_viewers::cleanup()
{
    // Only element windows and the two viewer classes are deleted, and deleted rather than closed.
    // They go at once, so the next test's openWindow and topLevelWidgets scans see none of them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<frmDanZhi *>(w) || qobject_cast<frmCompound *>(w)
            || qobject_cast<formelement *>(w))
            delete w;
    // The main window goes after the windows it may have opened.
    delete m_main;
    m_main = nullptr;
    // Closed only when still open: failingQueriesAreShown and closingTheMainWindowClosesEverything
    // may already have closed it.
    if (Module1::db_connection.isOpen())
        Database::close(Module1::db_connection);
}

void tst_viewers::open(const QHash<QString, QString> &tables)
{
    QVERIFY(Fixture::install(tables));
    m_main = new mainform;
    // load returns an error text that is empty on success, so QString() is the expected value.
    QCOMPARE(m_main->load(), QString());
}

void tst_viewers::substanceListAndCaption_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("substances");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("listed");

    // Nothing is appended for iron here, and the empty expected list shows that the standard
    // tables give it no substance.
    QTest::newRow("no substances") << 26 << QString() << "铁元素的单质" << QStringList();
    // Element 110 has a Null element name, so the caption falls back to Uun, while the substance
    // is still listed by its own element_name.
    QTest::newRow("Null element name") << 110 << "atomic_number: 110\nelement_name: 𫟼\n"
                                       << "Uun元素的单质" << QStringList{"𫟼"};
    // Listed in the order stored, a nameless one by its formula; one with neither
    // name nor formula has nothing to be listed by.
    QTest::newRow("name or formula") << 8
                                     << "atomic_number: 8\nelement_name: 氧气\nchemical_formula: O2\n\n"
                                        "atomic_number: 8\nchemical_formula: O3\n\n"
                                        "atomic_number: 8\nenglish_name: nameless\n\n"
                                        "atomic_number: 26\nelement_name: 铁\n\n"
                                        "atomic_number: 8\nelement_name: 氧原子\n"
                                     << "氧元素的单质" << QStringList{"氧气", "O3", "氧原子"};
}

void tst_viewers::substanceListAndCaption()
{
    QFETCH(int, element);
    QFETCH(QString, substances);
    QFETCH(QString, caption);
    QFETCH(QStringList, listed);

    // Appended text adds records after the standard ones in the danzhi table.
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += substances;
    open(tables);
    auto *window = showViewer<frmDanZhi>(element);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(entries(list(window, "lstDanZhi")), listed);
    // Nothing is selected after load, so the display boxes start empty.
    QVERIFY(list(window, "lstDanZhi")->selectedItems().isEmpty());
    // List1 is a fixed column of labels; List2's values sit beside it, row for row.
    QCOMPARE(entries(list(window, "List1")),
             QStringList({"熔点：", "沸点：", "溶解度", "  冷水：", "  热水：", "其他溶剂："}));
    // QStringList(n) is n empty strings: eight empty boxes and no List2 rows before any pick.
    QCOMPARE(substanceDisplay(window), QStringList(std::size(substanceBoxes)));
    QVERIFY(!shownColour(window).isValid());

    // A formula entry finds no substance of that name: the display stays empty.
    if (listed.contains("O3")) {
        // Row 1 is O3, listed by its formula. The 14 expected empty strings mean List2 gains its
        // six rows but every one of them stays empty.
        pick(window, "lstDanZhi", 1);
        QCOMPARE(substanceDisplay(window), QStringList(std::size(substanceBoxes) + 6));
        QVERIFY(!shownColour(window).isValid());
    }
}

void tst_viewers::substanceColumnsGoToTheirBoxes()
{
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += ironSubstances;
    open(tables);
    auto *window = showViewer<frmDanZhi>(26);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    pick(window, "lstDanZhi", 0);
    // The third List2 row is empty because the third List1 row is the 溶解度 heading. Cold water
    // comes before hot to match List1, although the record gives hot water first.
    QCOMPARE(substanceDisplay(window),
             QStringList({"Fe", "铁", "Iron", "7.86", "固体", "赤铁矿、磁铁矿", "炼钢", "常见金属",
                          // List2, row for row beside List1
                          "1535", "2750", "", "难溶", "不溶", "溶于稀酸"}));
    QVERIFY(near(shownColour(window), ironColour));
    Fixture::snap(window, "frmDanZhi");
}

void tst_viewers::secondPickLeavesNothingBehind()
{
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += ironSubstances;
    // A third iron substance with a boiling point but no melting point.
    tables["danzhi"] += "\natomic_number: 26\nelement_name: 铁水\nboiling_point: 2750℃（常压下，液态铁开始沸腾）\n";
    open(tables);
    auto *window = showViewer<frmDanZhi>(26);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Picking the full record first and then 铁粉 checks that every box and List2 row is cleared
    // rather than left over. 铁粉 has no picture_file, so the default picture shows.
    pick(window, "lstDanZhi", 0);
    pick(window, "lstDanZhi", 1);
    QCOMPARE(substanceDisplay(window),
             QStringList({"", "铁粉", "", "", "", "", "", "", "", "", "", "", "", ""}));
    QVERIFY(near(shownColour(window), defaultColour));

    // A Null melting point leaves the first row empty; the boiling point stays beside "沸点：".
    pick(window, "lstDanZhi", 2);
    const QString boiling = "2750℃（常压下，液态铁开始沸腾）";
    QCOMPARE(entries(list(window, "List2")), QStringList({"", boiling, "", "", "", ""}));
    QCOMPARE(list(window, "List1")->item(1)->text(), QString("沸点："));
    QCOMPARE(list(window, "List2")->item(1)->toolTip(), boiling); // the narrow row shows its beginning
    // Equal row heights keep each List2 value level with its List1 label, even when the value is
    // long.
    QCOMPARE(list(window, "List2")->visualItemRect(list(window, "List2")->item(1)).height(),
             list(window, "List1")->visualItemRect(list(window, "List1")->item(1)).height());
}

void tst_viewers::longValuesShowTheirBeginning()
{
    // Every column 100,000 characters long, of kinds that lay out differently.
    const QStringList values{QString("铁在潮湿空气中生锈。").repeated(10000), QString("x").repeated(100000),
                             QString("第一行\n").repeated(25000).chopped(1) + "。"};
    QHash<QString, QString> tables = Fixture::standard();
    for (int i = 0; i < values.size(); ++i) {
        tables["danzhi"] += QString("\natomic_number: 26\nelement_name: 样品%1\n").arg(i);
        // melting_point is included so that List2's first row carries the long value too.
        for (const char *column : {"chemical_formula", "english_name", "density", "physical_state", "source",
                                   "uses", "remarks", "melting_point"})
            tables["danzhi"] += QString(column) + ": " + QString(values[i]).replace("\n", "\n  ") + "\n";
    }
    open(tables);
    auto *window = showViewer<frmDanZhi>(26);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    for (int i = 0; i < values.size(); ++i) {
        pick(window, "lstDanZhi", i);
        // A box shows the value's beginning, far more than fits, and says how long it is.
        for (const char *box : substanceBoxes) {
            const QString shown = boxText(window, box);
            // Text4_1 holds element_name, here only 样品 plus the index.
            if (QString(box) == "Text4_1")
                continue; // the short name
            // Text4 boxes show 100 characters and Text1 to Text3 show 1000, each followed by a
            // note giving the full length of 100000 and the count shown.
            const qsizetype part = QString(box).startsWith("Text4") ? 100 : 1000;
            QCOMPARE(shown, values[i].left(part) + QString("……（共 100000 字，只显示前 %1 字）").arg(part));
            // A cut line shows what it holds as its tooltip.
            if (auto *line = window->findChild<QLineEdit *>(box))
                QCOMPARE(Mouse::tip(line), shown);
        }
        QCOMPARE(Mouse::tip(window->findChild<QLineEdit *>("Text4_1")), QString()); // the short name fits
        QListWidgetItem *melting = list(window, "List2")->item(0);
        QCOMPARE(melting->text(), values[i]); // the row keeps the whole value
        // Only the start of the row's tooltip is checked: the first 100 characters and the
        // ellipsis.
        QVERIFY(melting->toolTip().startsWith(values[i].left(100) + "……"));
    }
    Fixture::snap(window, "frmDanZhi-long");
}

void tst_viewers::pictures_data()
{
    QTest::addColumn<QString>("pictureFile"); // the Null text: no picture_file
    QTest::addColumn<QColor>("shown");

    QTest::newRow("Null") << QString() << defaultColour;
    QTest::newRow("jpeg") << "fe.jpg" << ironColour;
    QTest::newRow("png") << "s.png" << sulfurColour;
    QTest::newRow("bitmap") << "c.bmp" << carbonColour;
    QTest::newRow("no extension added") << "fe" << defaultColour;
    QTest::newRow("missing file") << "gone.jpg" << defaultColour;
    QTest::newRow("unreadable file") << "broken.jpg" << defaultColour;
    QTest::newRow("empty text") << "" << defaultColour;
    QTest::newRow("folder only") << "." << defaultColour;
    // From this row on, each path leaves pic/danzhi or names a file outside it. init put a real
    // file at every target, yet each row must show the default picture and never outsideColour.
    QTest::newRow("parent folder") << "../outside.png" << defaultColour;
    QTest::newRow("program folder") << "../../outside.png" << defaultColour;
    QTest::newRow("backslashes") << "..\\..\\outside.png" << defaultColour;
    QTest::newRow("in and out") << "sub/../../outside.png" << defaultColour;
    QTest::newRow("absolute path") << programFolder() + "outside.png" << defaultColour;
    QTest::newRow("link leading out") << "link.png" << defaultColour;
}

void tst_viewers::pictures()
{
    QFETCH(QString, pictureFile);
    QFETCH(QColor, shown);

    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += "atomic_number: 16\nelement_name: 硫\n";
    // A null pictureFile leaves the column out, so its value is Null, while the "empty text" row
    // writes the key with nothing after it.
    if (!pictureFile.isNull())
        tables["danzhi"] += "picture_file: " + pictureFile + "\n";
    open(tables);
    auto *window = showViewer<frmDanZhi>(16);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    pick(window, "lstDanZhi", 0);
    QVERIFY2(near(shownColour(window), shown), qPrintable(shownColour(window).name()));
    // Image1 scales its contents to fill the box; shownColour reads the stored pixmap either way.
    QCOMPARE(window->findChild<QLabel *>("Image1")->hasScaledContents(), true);
}

void tst_viewers::missingDefaultPictureLeavesTheBoxEmpty()
{
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += "atomic_number: 16\nelement_name: 硫\n\n"
                        "atomic_number: 16\nelement_name: 斜方硫\npicture_file: gone.jpg\n\n"
                        "atomic_number: 16\nelement_name: 单斜硫\npicture_file: s.png\n";
    open(tables);
    // With default.jpg gone, neither row 0 (no picture_file) nor row 1 (a missing file) has a
    // picture to fall back on.
    QVERIFY(QFile::remove(programFolder() + "pic/def/default.jpg"));
    auto *window = showViewer<frmDanZhi>(16);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Row 2 is picked first so the box holds a picture; the later picks of rows 0 and 1 must clear
    // it rather than keep sulfur.
    pick(window, "lstDanZhi", 2);
    QVERIFY(near(shownColour(window), sulfurColour));
    for (int row : {0, 1}) {
        pick(window, "lstDanZhi", row);
        QVERIFY(!shownColour(window).isValid());
        // The name box still follows each pick, so the missing picture does not stop the rest of
        // the display.
        QCOMPARE(boxText(window, "Text4_1"), list(window, "lstDanZhi")->item(row)->text());
    }
    // No modal is left open, so a missing default picture is not put to the user as a dialog.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_viewers::compoundListAndCaption_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("listed");

    // 氧化铜 belongs to element 29 and is not listed for iron.
    QTest::newRow("named element") << 26 << "铁元素的化合物" << QStringList{"氧化铁", "氯化铁", "硫酸亚铁"};
    QTest::newRow("Null element name") << 110 << "Uun元素的化合物" << QStringList{"某化合物"};
    QTest::newRow("no compounds") << 8 << "氧元素的化合物" << QStringList();
}

void tst_viewers::compoundListAndCaption()
{
    QFETCH(int, element);
    QFETCH(QString, caption);
    QFETCH(QStringList, listed);

    QHash<QString, QString> tables = Fixture::standard();
    // A name stored twice is listed once; a server holds each name once anyway.
    const QString again = Fixture::onServer() ? "" : "element_class: 26\ncompound_name: 氧化铁\n\n";
    tables["compound"] += "element_class: 26\ncompound_name: 氧化铁\n\n"
                          "element_class: 26\ncompound_name: 氯化铁\n\n"
                          "element_class: 29\ncompound_name: 氧化铜\n\n"
                          + again +
                          "element_class: 26\ncompound_name: 硫酸亚铁\n\n"
                          "element_class: 110\ncompound_name: 某化合物\n";
    open(tables);
    auto *window = showViewer<frmCompound>(element);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(entries(list(window, "List1")), listed);
    QVERIFY(list(window, "List1")->selectedItems().isEmpty());
    // Thirteen empty boxes before any pick.
    QCOMPARE(compoundDisplay(window), QStringList(13));
}

void tst_viewers::compoundColumnsGoToTheirBoxes()
{
    QHash<QString, QString> tables = Fixture::standard();
    tables["compound"] += R"(element_class: 26
compound_name: 氧化铁
formula_weight: 159.69
english_name: Iron(III) oxide
chemical_formula: Fe2O3
solubility: 不溶于水
melting_point: 1565
boiling_point: 3414
density: 5.24
common_name: 铁红
physical_state: 红棕色粉末
compound_type: 碱性氧化物
source: 赤铁矿
uses: 颜料、炼铁
remarks: 铁锈的主要成分

element_class: 26
compound_name: 氯化铁
chemical_formula: FeCl3
)";
    open(tables);
    auto *window = showViewer<frmCompound>(26);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    pick(window, "List1", 0);
    // The box order differs from the record's: common_name goes to Text1_3 and density to Text1_9,
    // so this list pins each column to its box.
    QCOMPARE(compoundDisplay(window),
             QStringList({"Fe2O3", "159.69", "Iron(III) oxide", "铁红", "不溶于水", "碱性氧化物", "1565",
                          "3414", "红棕色粉末", "5.24", "赤铁矿", "颜料、炼铁", "铁锈的主要成分"}));
    Fixture::snap(window, "frmCompound");

    // Null columns of the second pick leave nothing of the first behind.
    pick(window, "List1", 1);
    QCOMPARE(compoundDisplay(window),
             QStringList({"FeCl3", "", "", "", "", "", "", "", "", "", "", "", ""}));
}

void tst_viewers::compoundPicksShowTheFirstRowAndReplaceTheCaption()
{
    if (Fixture::onServer())
        QSKIP("a server holds each name once");
    QHash<QString, QString> tables = Fixture::standard();
    // Copper's 氧化铁 comes first in the table but belongs to element 29. Iron's first 氧化铁 row has
    // Fe2O3 and its second FeO, so picking the name must show Fe2O3.
    tables["compound"] += "element_class: 29\ncompound_name: 氧化铁\nchemical_formula: CuO?\n\n"
                          "element_class: 26\ncompound_name: 氧化铁\nchemical_formula: Fe2O3\n\n"
                          "element_class: 26\ncompound_name: 氯化铁\nchemical_formula: FeCl3\n\n"
                          "element_class: 26\ncompound_name: 氧化铁\nchemical_formula: FeO\n";
    open(tables);
    auto *window = showViewer<frmCompound>(26);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // The two iron rows named 氧化铁 make a single entry.
    QCOMPARE(entries(list(window, "List1")), QStringList({"氧化铁", "氯化铁"}));
    pick(window, "List1", 0);
    QCOMPARE(boxText(window, "Text1_0"), QString("Fe2O3"));
    // The caption becomes the element caption, six spaces and the picked name; the next pick
    // replaces the name rather than adding to it.
    QCOMPARE(window->windowTitle(), QString("铁元素的化合物      氧化铁"));
    pick(window, "List1", 1);
    QCOMPARE(window->windowTitle(), QString("铁元素的化合物      氯化铁"));
    QCOMPARE(boxText(window, "Text1_0"), QString("FeCl3"));
}

void tst_viewers::longCompoundListReadsOnWhenLookedAt_data()
{
    QTest::addColumn<QString>("lookedAt");
    // With 64, the first 64 rows all differ; with 3, they cycle through 化合物0 to 化合物2.
    QTest::addColumn<int>("firstNames"); // distinct names among iron's first 64 rows
    QTest::newRow("scrolled to the end") << "scroll" << 64;
    QTest::newRow("picked by name") << "pick" << 64;
    QTest::newRow("searched by typing") << "type" << 64;
    // An empty lookedAt means the list is not looked at further, yet the whole list must be there
    // at once.
    QTest::newRow("first rows share a few names") << "" << 3;
}

// Iron's 150 compound rows: each name comes once, where its first row is, whether it
// is listed at once or when the list is looked at further. (A server holds each name
// once.)
void tst_viewers::longCompoundListReadsOnWhenLookedAt()
{
    QFETCH(QString, lookedAt);
    QFETCH(int, firstNames);
    if (Fixture::onServer() && firstNames < 64)
        QSKIP("a server holds each name once");
    QStringList rows;
    // Rows 0 to 63 take i % firstNames and later rows take i, e.g. with firstNames 3, row 5 is
    // 化合物2 and row 70 is 化合物70.
    for (int i = 0; i < 150; ++i)
        rows << (i < 64 ? QString("化合物%1").arg(i % firstNames) : QString("化合物%1").arg(i));
    // Z化合物 sits far down among rows that are not listed at first, so picking or typing must make
    // the list read on to find it.
    rows[140] = "Z化合物";
    if (!Fixture::onServer()) {
        rows[100] = "化合物1"; // listed already
        rows[145] = "化合物120"; // listed at row 120
    }
    QStringList expected;
    QHash<QString, QString> tables = Fixture::standard();
    // expected keeps only each name's first appearance, in row order.
    for (const QString &name : std::as_const(rows)) {
        tables["compound"] +=
            "element_class: 26\ncompound_name: " + name + "\nchemical_formula: F" + name + "\n\n";
        if (!expected.contains(name))
            expected << name;
    }
    // A copper row after iron's; it must never appear in iron's list.
    tables["compound"] += "element_class: 29\ncompound_name: 氧化铜\n";
    open(tables);
    auto *window = showViewer<frmCompound>(26);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QListWidget *names = list(window, "List1");

    if (!lookedAt.isEmpty()) {
        // Before any look, fewer names than all are listed, and those shown are the leading part
        // of expected.
        QVERIFY(names->count() < expected.size());
        QCOMPARE(entries(names), expected.mid(0, names->count()));
    }
    if (lookedAt == "scroll")
        names->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    if (lookedAt == "pick")
        window->pick("Z化合物");
    if (lookedAt == "type") {
        names->setFocus();
        // The list's keyboard search matches from the start of a name and ignores case, and Z化合物
        // is the only name starting with Z.
        QTest::keyClicks(names, "z");
    }
    QCOMPARE(entries(names), expected);
    if (lookedAt == "scroll")
        QVERIFY(names->selectedItems().isEmpty());
    else if (!lookedAt.isEmpty())
        QCOMPARE(names->currentItem()->text(), QString("Z化合物"));
    if (lookedAt == "pick") {
        QCOMPARE(window->windowTitle(), QString("铁元素的化合物      Z化合物"));
        // Text1_0 shows chemical_formula, which each row sets to F followed by its name.
        QCOMPARE(boxText(window, "Text1_0"), QString("FZ化合物"));
    }
}

void tst_viewers::firstDownPicksTheFirstEntry_data()
{
    QTest::addColumn<bool>("compounds");
    QTest::newRow("substances") << false;
    QTest::newRow("compounds") << true;
}

// The list gets the focus from the keyboard, with nothing picked yet.
void tst_viewers::firstDownPicksTheFirstEntry()
{
    QFETCH(bool, compounds);
    QHash<QString, QString> tables = Fixture::standard();
    // Two compounds and two substances, so Down can move twice in either viewer.
    tables["compound"] +=
        "element_class: 26\ncompound_name: 氧化铁\n\nelement_class: 26\ncompound_name: 氯化铁\n";
    tables["danzhi"] += "atomic_number: 26\nelement_name: 铁粉\n\natomic_number: 26\nelement_name: 铁丝\n";
    open(tables);
    QWidget *window =
        compounds ? static_cast<QWidget *>(showViewer<frmCompound>(26)) : showViewer<frmDanZhi>(26);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QListWidget *picks = list(window, compounds ? "List1" : "lstDanZhi");
    QVERIFY(picks->count() >= 2);

    // With no current entry, the first Down must select row 0 rather than skip to row 1.
    picks->setFocus(Qt::TabFocusReason);
    QVERIFY(picks->selectedItems().isEmpty());
    QTest::keyClick(picks, Qt::Key_Down);
    QCOMPARE(picks->selectedItems(), QList<QListWidgetItem *>{picks->item(0)});
    QTest::keyClick(picks, Qt::Key_Down);
    QCOMPARE(picks->selectedItems(), QList<QListWidgetItem *>{picks->item(1)});
}

// The program as the user starts it, with iron's, oxygen's and copper's substances and
// compounds: oxygen has no compounds, copper no substances.
void tst_viewers::openProgram()
{
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += ironSubstances;
    tables["danzhi"] += "\natomic_number: 8\nelement_name: 氧气\nchemical_formula: O2\n";
    tables["compound"] += "element_class: 26\ncompound_name: 氧化铁\nchemical_formula: Fe2O3\n\n"
                          "element_class: 26\ncompound_name: 氯化铁\nchemical_formula: FeCl3\n\n"
                          "element_class: 29\ncompound_name: 氧化铜\nchemical_formula: CuO\n";
    open(tables);
    // Shown and exposed first, so the element buttons can take clicks.
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void tst_viewers::clickElement(int atomicNumber)
{
    // Periodic-table buttons are named Command1_ plus the atomic number.
    auto *button = m_main->findChild<QPushButton *>(QString("Command1_%1").arg(atomicNumber));
    QVERIFY(button);
    Mouse::click(button);
}

namespace {

// The open window of class W, if any.
template <class W> W *openWindow()
{
    // Hidden windows are skipped because windows are built beforehand and kept hidden; the first
    // visible one in topLevelWidgets order is returned.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<W *>(window); w && w->isVisible())
            return w;
    return nullptr;
}

// Notes the windows in the order they are shown.
class ShowOrder final : public QObject
{
public:
    // Watches every event in the application for as long as it exists; the destructor removes the
    // filter.
    ShowOrder() { qApp->installEventFilter(this); }
    ~ShowOrder() override { qApp->removeEventFilter(this); }
    QStringList windows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only Show events of top-level windows are noted, by objectName, so the viewers' child
        // widgets add nothing. Returning false lets every event through.
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow())
            windows << watched->objectName();
        return false;
    }
};

// The screen as the user sees it: the windows drawn at their places.
void snapScreen(const QList<QWidget *> &windows, const QString &name)
{
    // The union of the window rects, e.g. windows at (0,0,100,50) and (120,60,80,40) give a
    // 200×100 picture. The picture starts at the screen origin, so gaps above and left stay dark
    // gray.
    QRect screen;
    for (QWidget *window : windows)
        screen |= window->geometry();
    QPixmap picture(screen.bottomRight().x() + 1, screen.bottomRight().y() + 1);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    for (QWidget *window : windows)
        painter.drawPixmap(window->geometry().topLeft(), window->grab());
    painter.end();
    // Fixture::snap takes a widget, so the picture goes into a label sized to fit it.
    QLabel shown;
    shown.setPixmap(picture);
    shown.resize(picture.size());
    Fixture::snap(&shown, name);
}

}

void tst_viewers::failingQueriesAreShown_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("lost"); // the table that goes; empty: the whole database
    QTest::addColumn<bool>("atPick");

    QTest::newRow("substances at load") << "frmDanZhi" << "danzhi" << false;
    QTest::newRow("substance pick") << "frmDanZhi" << "danzhi" << true;
    QTest::newRow("compounds at load") << "frmCompound" << "compound" << false;
    QTest::newRow("compound pick") << "frmCompound" << "compound" << true;
    // The only row that closes the whole database, and it does so before load.
    QTest::newRow("database at load") << "frmDanZhi" << "" << false;
}

// A query that fails shows its error once, and is not taken for one without rows.
void tst_viewers::failingQueriesAreShown()
{
    QFETCH(QString, window);
    QFETCH(QString, lost);
    QFETCH(bool, atPick);
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += ironSubstances;
    tables["compound"] += "element_class: 26\ncompound_name: 氧化铁\nchemical_formula: Fe2O3\n";
    open(tables);
    Module1::current_atomic_number = 26;

    // An empty lost closes the whole connection; otherwise only the named table is dropped, so
    // only its queries fail.
    const auto loseData = [&] {
        if (lost.isEmpty())
            Database::close(Module1::db_connection);
        else
            QVERIFY(QSqlQuery(Module1::db_connection).exec("DROP TABLE " + lost));
    };
    QStringList shown;
    // Every modal handed to the callback is closed at once so the test does not block, and message
    // box texts are collected so they can be counted.
    Fixture::whenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown << box->text();
        modal->close();
    });
    const char *listName = window == "frmDanZhi" ? "lstDanZhi" : "List1";
    // Losing data before the viewer is built makes its list query fail at load. For the pick rows
    // the list loads first, and only the picked row's query fails.
    if (!atPick)
        loseData();
    QWidget *viewer = window == "frmDanZhi" ? static_cast<QWidget *>(showViewer<frmDanZhi>(26))
                                            : showViewer<frmCompound>(26);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    if (atPick) {
        loseData();
        pick(viewer, listName, 0);
    }
    // Exactly one message: the error is not repeated, and the failure is not silently taken as a
    // query with no rows.
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown[0].isEmpty());
    // After a failed pick the display stays empty: 8 boxes plus six List2 rows for substances, or
    // 13 compound boxes. After a failed load, the list has no entries.
    if (atPick)
        QCOMPARE(window == "frmDanZhi" ? substanceDisplay(viewer) : compoundDisplay(viewer),
                 QStringList(window == "frmDanZhi" ? 14 : 13));
    else
        QCOMPARE(list(viewer, listName)->count(), 0);
}

void tst_viewers::clickOpensTheWindowsInOrder_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<int>("substances");

    QTest::newRow("iron") << 26 << QStringList{"formelement", "frmCompound", "frmDanZhi"} << 2;
    // Oxygen, with no compounds, opens no compound viewer. Copper, with compounds but no
    // substances, still opens the substance viewer, empty.
    QTest::newRow("no compounds") << 8 << QStringList{"formelement", "frmDanZhi"} << 1;
    QTest::newRow("no substances") << 29 << QStringList{"formelement", "frmCompound", "frmDanZhi"} << 0;
}

void tst_viewers::clickOpensTheWindowsInOrder()
{
    QFETCH(int, element);
    QFETCH(QStringList, opened);
    QFETCH(int, substances);
    openProgram();

    // Built just before the click, so only the windows this click shows are noted.
    ShowOrder order;
    clickElement(element);
    QCOMPARE(order.windows, opened);
    auto *elementWindow = openWindow<formelement>();
    auto *substanceViewer = openWindow<frmDanZhi>();
    QVERIFY(elementWindow && substanceViewer);
    // QTRY, since activation may arrive later. The element window ends up active, although the
    // substance viewer is shown last.
    QTRY_COMPARE(QApplication::activeWindow(), elementWindow);
    QCOMPARE(list(substanceViewer, "lstDanZhi")->count(), substances);

    // The substance viewer stands right of the element window, the compound viewer below it.
    QCOMPARE(substanceViewer->geometry(), twRect(7275, 435, 4680, 4140));
    QVERIFY(substanceViewer->geometry().left() > elementWindow->geometry().right());
    // A non-modal top-level window without a parent, so the element window stays usable beside it.
    QVERIFY(!substanceViewer->isModal() && !substanceViewer->parentWidget());
    if (auto *compoundViewer = openWindow<frmCompound>()) {
        QCOMPARE(compoundViewer->geometry(), twRect(45, 4920, 11055, 3555));
        QVERIFY(compoundViewer->geometry().top() > elementWindow->geometry().bottom());
        QVERIFY(compoundViewer->geometry().top() > substanceViewer->geometry().bottom());
        // Equal minimum and maximum sizes fix the viewer's size.
        QCOMPARE(compoundViewer->minimumSize(), compoundViewer->maximumSize());
    }
    QCOMPARE(substanceViewer->minimumSize(), substanceViewer->maximumSize());

    // Only iron fills both viewers with a pick before the shot; activating the element window
    // again restores the state after the click.
    if (element == 26) {
        pick(openWindow<frmCompound>(), "List1", 0);
        pick(substanceViewer, "lstDanZhi", 0);
        elementWindow->activateWindow();
        snapScreen({m_main, elementWindow, openWindow<frmCompound>(), substanceViewer}, "iron_windows");
    }
}

// The windows of a click are built while the program waits for it, and again once the
// element window has closed; each click shows the element clicked in them.
void tst_viewers::clickShowsTheWindowsBuiltBeforehand()
{
    openProgram();
    // Hidden element windows and viewers; three of them means one of each is ready for the next
    // click.
    const auto builtBeforehand = [] {
        QList<QWidget *> windows;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() &&
                (qobject_cast<formelement *>(window) || qobject_cast<frmCompound *>(window) ||
                 qobject_cast<frmDanZhi *>(window)))
                windows << window;
        }
        return windows;
    };
    const struct
    {
        int element;
        QString title;
        int compounds;
    } clicks[] = {{26, "铁元素", 2}, {29, "铜元素", 1}};
    for (const auto &click : clicks) {
        // QTRY, since rebuilding after a close may finish later than the close itself.
        QTRY_COMPARE(builtBeforehand().size(), 3);
        const QList<QWidget *> built = builtBeforehand();
        clickElement(click.element);
        // A QPointer turns null once the window is deleted, which is how the loop sees that the
        // close destroyed it.
        QPointer<QWidget> elementWindow = openWindow<formelement>();
        const QList<QWidget *> shown{elementWindow, openWindow<frmCompound>(), openWindow<frmDanZhi>()};
        for (QWidget *window : shown)
            QVERIFY(built.contains(window));
        QCOMPARE(elementWindow->windowTitle(), click.title);
        // Text2_0 shows the clicked atomic number.
        QCOMPARE(elementWindow->findChild<QLineEdit *>("Text2_0")->text(), QString::number(click.element));
        QCOMPARE(list(openWindow<frmCompound>(), "List1")->count(), click.compounds);
        elementWindow->close();
        // Only after this does the next round wait for three fresh hidden windows.
        QTRY_VERIFY(!elementWindow);
    }
}

void tst_viewers::closingTheElementWindowClosesItsViewers()
{
    openProgram();
    clickElement(26);
    QPointer<QWidget> elementWindow = openWindow<formelement>();
    QPointer<QWidget> compoundViewer = openWindow<frmCompound>();
    QPointer<QWidget> substanceViewer = openWindow<frmDanZhi>();
    QVERIFY(elementWindow && compoundViewer && substanceViewer);

    // The element window's own button named close, clicked as the user would.
    Mouse::click(elementWindow->findChild<QPushButton *>("close"));
    // All three are deleted, not merely hidden, since their QPointers turn null.
    QTRY_VERIFY(!elementWindow && !compoundViewer && !substanceViewer);
    QVERIFY(m_main->isVisible());

    // The next click loads all three afresh, for the element chosen then.
    clickElement(8);
    QCOMPARE(openWindow<formelement>()->windowTitle(), QString("氧元素"));
    QCOMPARE(openWindow<frmDanZhi>()->windowTitle(), QString("氧元素的单质"));
    // Oxygen has no compounds, so no compound viewer opens.
    QVERIFY(!openWindow<frmCompound>());
}

void tst_viewers::closingAViewerLeavesTheOthers()
{
    openProgram();
    clickElement(26);
    QPointer<QWidget> elementWindow = openWindow<formelement>();
    QPointer<QWidget> compoundViewer = openWindow<frmCompound>();
    QPointer<QWidget> substanceViewer = openWindow<frmDanZhi>();

    // Closing a viewer destroys it, as its QPointer shows.
    substanceViewer->close();
    QTRY_VERIFY(!substanceViewer);
    QVERIFY(elementWindow && elementWindow->isVisible() && compoundViewer && compoundViewer->isVisible());
    compoundViewer->close();
    QTRY_VERIFY(!compoundViewer);
    QVERIFY(elementWindow && elementWindow->isVisible());

    // Choosing an element again reopens the viewers beside the element window still open.
    clickElement(26);
    // The same element window object is reused; no second one opens.
    QCOMPARE(openWindow<formelement>(), elementWindow.data());
    QVERIFY(openWindow<frmCompound>() && openWindow<frmDanZhi>());
    elementWindow->close();
    QTRY_VERIFY(!openWindow<frmCompound>() && !openWindow<frmDanZhi>());
}

void tst_viewers::closingTheMainWindowClosesEverything()
{
    openProgram();
    clickElement(26);
    QPointer<QWidget> elementWindow = openWindow<formelement>();
    QPointer<QWidget> compoundViewer = openWindow<frmCompound>();
    QPointer<QWidget> substanceViewer = openWindow<frmDanZhi>();
    QVERIFY(elementWindow && compoundViewer && substanceViewer);

    // close returns true when the main window accepts closing. The other windows are then
    // destroyed and the connection closed, so cleanup skips closing it.
    QVERIFY(m_main->close());
    QTRY_VERIFY(!elementWindow && !compoundViewer && !substanceViewer);
    QVERIFY(!Module1::db_connection.isOpen());
}

void tst_viewers::openViewersKeepTheirElement()
{
    openProgram();
    // Oxygen has no compounds: its element window and substance viewer stay on oxygen,
    // and iron's compound viewer, which oxygen did not open, loads for iron.
    clickElement(8);
    QVERIFY(!openWindow<frmCompound>());
    clickElement(26);
    // The global follows the last click, even though the open windows stay on oxygen.
    QCOMPARE(Module1::current_atomic_number, qint16(26));
    QCOMPARE(openWindow<formelement>()->windowTitle(), QString("氧元素"));
    QCOMPARE(openWindow<frmDanZhi>()->windowTitle(), QString("氧元素的单质"));
    QCOMPARE(openWindow<frmCompound>()->windowTitle(), QString("铁元素的化合物"));
    QTRY_COMPARE(QApplication::activeWindow(), openWindow<formelement>());

    // Copper's compounds do not replace iron's, whose picks still show iron's rows.
    clickElement(29);
    auto *compoundViewer = openWindow<frmCompound>();
    QCOMPARE(entries(list(compoundViewer, "List1")), QStringList({"氧化铁", "氯化铁"}));
    pick(compoundViewer, "List1", 1);
    QCOMPARE(boxText(compoundViewer, "Text1_0"), QString("FeCl3"));
    QCOMPARE(compoundViewer->windowTitle(), QString("铁元素的化合物      氯化铁"));

    // Without compounds, oxygen leaves the open compound viewer as it is.
    QPointer<QWidget> closed(compoundViewer);
    openWindow<formelement>()->close();
    QTRY_VERIFY(!closed);
    clickElement(26);
    clickElement(8);
    QCOMPARE(openWindow<frmCompound>()->windowTitle(), QString("铁元素的化合物"));
    auto *substanceViewer = openWindow<frmDanZhi>();
    QCOMPARE(substanceViewer->windowTitle(), QString("铁元素的单质"));
    // Its first pick still shows iron's substance.
    pick(substanceViewer, "lstDanZhi", 0);
    QCOMPARE(boxText(substanceViewer, "Text4_0"), QString("Fe"));
}

void tst_viewers::failingCompoundCountIsShown()
{
    openProgram();
    // Dropped after the program is up, so the compound count query at the click fails.
    QVERIFY(QSqlQuery(Module1::db_connection).exec("DROP TABLE compound"));
    QString shown;
    Fixture::whenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown = box->text();
        modal->close();
    });
    clickElement(26);
    // The failure is shown, the element window and substance viewer still open, and no compound
    // viewer appears.
    QVERIFY(!shown.isEmpty());
    QVERIFY(openWindow<formelement>() && openWindow<frmDanZhi>());
    QVERIFY(!openWindow<frmCompound>());
}

// Builds main, which creates the QApplication the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_viewers)
#include "tst_viewers.moc"
