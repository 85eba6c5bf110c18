/*
 * Checks the search both through Search::find on the application's database connection and through
 * the find window of a main window shown afresh, and reads the index tables search_key,
 * search_record and search_pending directly. init copies the shipped database over the one in the
 * program folder and clears settings before each test, so rows one test updates, deletes or
 * inserts never reach the next. Window tests open the find window by its action or Ctrl+F and type
 * through type(), which commits text into the box Text1; hits are read from the tree List1, whose
 * top-level items are group headings and whose children are hits. Label2 carries the window's
 * notes about the state of the index.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "data/search.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"

using Queries::Edition;
using Search::Group;

// The one search box, on the shipped database: what each way of writing a name finds
// first, what opening a hit shows, and that a record saved in an editor is found.
class tst_search : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstHit_data();
    void firstHit();
    void nothingOfTodayInTheClassicTable();
    void rankingAndAbsences_data();
    void rankingAndAbsences();
    void readingsArePinyinTheCommonOneFirst();
    void foldedForms_data();
    void foldedForms();
    void openingAHit_data();
    void openingAHit();
    void recordSavedInTheEditorIsFound();
    void changedAndDeletedRowsLeaveTheirOldKeys();
    void indexRebuiltAfreshEqualsTheOneKeptRowByRow();
    void longQueueIsIndexedWhileTheWindowAnswers();
    void queueThatCannotBeIndexed();
    void readOnlyCopyIsSearchedWithoutWriting();
    void windowKeepsItsSize_data();
    void windowKeepsItsSize();
    void arrowsPassOverTheHeadings();
    void hitOpensAfterTheTableIsSwitched();

  private:
    // Looks the find window up among the main window's children by object name; null when no child
    // has that name.
    QWidget *findWindow() const;
    void type(const QString &text);

    // Created by init and closed by cleanup, so each test starts with one main window on a fresh
    // database.
    std::unique_ptr<mainform> m_main;
};

// Lets QTest hold Group and Edition values in data columns and QFETCH them.
Q_DECLARE_METATYPE(Group)
Q_DECLARE_METATYPE(Edition)

void tst_search::initTestCase()
{
    configureApplication(*qApp);
}

void tst_search::init()
{
    // Clears stored settings so nothing kept by an earlier test or run changes what this one sees.
    QSettings("Kelvora", "Kelvora").clear();
    const QString database = Module1::program_folder() + "element.mdb";
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(database);
    QVERIFY(QFile::copy(KELVORA_PROGRAM_DIR "/element.mdb", database));
    // Made writable for the owner, since tests update, delete and insert rows and the index is
    // written back to the same file.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY((m_main = Fixture::showMainWindow()));
}

void tst_search::cleanup()
{
    Fixture::closeMainWindow(m_main);
}

QWidget *tst_search::findWindow() const
{
    return m_main->findChild<QWidget *>("frmFind");
}

// Types as an input method commits it, which is how Chinese and tone marks arrive.
void tst_search::type(const QString &text)
{
    auto *box = findWindow()->findChild<QLineEdit *>("Text1");
    box->setFocus();
    // Cleared first, so the commit becomes the box's whole text rather than being added to what is
    // there.
    box->clear();
    QInputMethodEvent commit;
    // A commit string is inserted as typed text, which reaches the box the way Chinese and
    // tone-marked text from an input method does.
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

void tst_search::firstHit_data()
{
    QTest::addColumn<Edition>("edition");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Group>("group");
    QTest::addColumn<QString>("name");
    const Edition classic = Edition::Classic, today = Edition::Today;
    const Group element = Group::Element, substance = Group::Substance, compound = Group::Compound;
    // Each row gives the table edition, the typed text, the group of the expected hit and its
    // name; only the first hit of that group is compared.
    QTest::newRow("Chinese name") << classic << "铁" << element << "铁";
    QTest::newRow("pinyin") << classic << "tie" << element << "铁";
    QTest::newRow("pinyin with its tone") << classic << "tiě" << element << "铁";
    QTest::newRow("pinyin in capitals") << classic << "TIE" << element << "铁";
    QTest::newRow("pinyin 铍 pí, not Unihan's pī") << classic << "pi" << element << "铍";
    QTest::newRow("symbol") << classic << "Fe" << element << "铁";
    QTest::newRow("symbol in small letters") << classic << "fe" << element << "铁";
    QTest::newRow("English name") << classic << "iron" << element << "铁";
    QTest::newRow("atomic number") << classic << "26" << element << "铁";
    QTest::newRow("classic 110 by its old symbol") << classic << "Uun" << element << "Uun";
    QTest::newRow("today 110 by its symbol") << today << "Ds" << element << "𫟼";
    QTest::newRow("today 118 by its name") << today << "鿫" << element << "鿫";
    QTest::newRow("today 118 by pinyin") << today << "ào" << element << "鿫";
    QTest::newRow("today 118 by English name") << today << "oganesson" << element << "鿫";
    QTest::newRow("compound, whole pinyin") << classic << "liusuantong" << compound << "硫酸铜";
    QTest::newRow("compound, pinyin begun") << classic << "liusuant" << compound << "硫酸铁";
    QTest::newRow("compound, initials") << classic << "lsn" << compound << "硫酸钠";
    QTest::newRow("compound, part of the name") << classic << "水合硫酸铜" << compound << "五水合硫酸铜";
    QTest::newRow("formula") << classic << "H2SO4" << compound << "硫酸";
    QTest::newRow("formula with subscripts") << classic << "H₂SO₄" << compound << "硫酸";
    QTest::newRow("hydrate with its dot") << classic << "CuSO4·5H2O" << compound << "五水合硫酸铜";
    QTest::newRow("hydrate with a full stop") << classic << "CuSO4.5H2O" << compound << "五水合硫酸铜";
    QTest::newRow("common name") << classic << "胆矾" << compound << "五水合硫酸铜";
    QTest::newRow("second common name") << classic << "火碱" << compound << "氢氧化钠";
    QTest::newRow("common name 烧碱") << classic << "烧碱" << compound << "氢氧化钠";
    QTest::newRow("重 read zhòng") << classic << "zhonggesuanjia" << compound << "重铬酸钾";
    QTest::newRow("重 read chóng") << classic << "chonggesuanjia" << compound << "重铬酸钾";
    QTest::newRow("English name of a compound") << classic << "copper(II) sulfate" << compound << "硫酸铜";
    QTest::newRow("substance") << classic << "金刚石" << substance << "金刚石";
    QTest::newRow("substance by pinyin") << classic << "jingangshi" << substance << "金刚石";
}

void tst_search::firstHit()
{
    QFETCH(Edition, edition);
    QFETCH(QString, text);
    QFETCH(Group, group);
    QFETCH(QString, name);
    const Search::Found found = Search::find(Module1::db_connection, edition, text, 30);
    QCOMPARE(found.error, QString());
    // Hits of other groups may stand before the wanted one, so the first hit of that group is
    // looked for.
    const auto first = std::find_if(found.hits.begin(), found.hits.end(),
                                    [&](const Search::Hit &hit) { return hit.group == group; });
    QVERIFY2(first != found.hits.end(), qPrintable(text));
    QCOMPARE(first->name, name);
    if (group == Group::Element) // the elements stand first, and the best of them leads
        QCOMPARE(found.hits.first().name, name);
}

void tst_search::nothingOfTodayInTheClassicTable()
{
    // Element 118 and today's 110 by name, symbol, English name and number: no hit from the
    // classic table may have a number above 112.
    for (const QString &text : {"鿫", "Og", "oganesson", "118", "𫟼", "Ds"}) {
        for (const Search::Hit &hit : Search::find(Module1::db_connection, Edition::Classic, text, 30).hits)
            QVERIFY2(hit.atomicNumber <= 112, qPrintable(text + " " + hit.text));
    }
}

// Names listed in this order (others may stand between them), and names not listed.
void tst_search::rankingAndAbsences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("a syllable at the end of names")
        << "tong" << QStringList{"铜", "硫酸铜", "氯化铜"} << QStringList{"重水", "重铬酸钾"};
    QTest::newRow("the name before a longer one")
        << "liusuantong" << QStringList{"硫酸铜", "五水合硫酸铜"} << QStringList{"硫酸"};
    QTest::newRow("an initial, then whole syllables")
        << "lsuantong" << QStringList{"硫酸铜", "五水合硫酸铜"} << QStringList{"硫酸钠"};
    QTest::newRow("whole syllables, then initials")
        << "liusuanyt" << QStringList{"硫酸亚铁"} << QStringList{"硫酸铁"};
    QTest::newRow("a run inside, by initials") << "shlst" << QStringList{"五水合硫酸铜"} << QStringList{};
    QTest::newRow("symbol before a syllable begun")
        << "Fe" << QStringList{"铁", "硫酸亚铁"} << QStringList{"镄", "硫酸铵"};
    QTest::newRow("common name by its pinyin") << "feitianfen" << QStringList{"硫酸铵"} << QStringList{};
    QTest::newRow("common name by initials") << "ftf" << QStringList{"硫酸铵"} << QStringList{};
    QTest::newRow("common name first, then names with it inside")
        << "烧碱" << QStringList{"氢氧化钠"} << QStringList{};
    QTest::newRow("exact formula before longer ones")
        << "H2O" << QStringList{"水", "过氧化氢"} << QStringList{};
    QTest::newRow("the common reading before a rare one (石 dàn)")
        << "dan" << QStringList{"氮", "氮气", "石墨"} << QStringList{};
    QTest::newRow("Chinese inside a name")
        << "硫酸" << QStringList{"硫酸", "硫酸铜", "五水合硫酸铜"} << QStringList{};
    QTest::newRow("no syllable of a letter that begins none") << "ii" << QStringList{} << QStringList{"铱"};
}

void tst_search::rankingAndAbsences()
{
    QFETCH(QString, text);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);
    const Search::Found found = Search::find(Module1::db_connection, Edition::Classic, text, 30);
    QCOMPARE(found.error, QString());
    QStringList names;
    for (const Search::Hit &hit : found.hits)
        names << hit.name;
    // at starts at -1 so the first name is searched from index 0; each later name must be found
    // after the one before it. For hits 铜 铁 硫酸铜 and the order 铜 硫酸铜: 铜 is at 0, then 硫酸铜 is looked
    // for from 1 and found at 2.
    qsizetype at = -1;
    for (const QString &name : std::as_const(inOrder)) {
        const qsizetype next = names.indexOf(name, at + 1);
        // indexOf returns -1 when the name is not found after the previous one, which is never
        // greater than at, so a missing name and a name out of order both fail here.
        QVERIFY2(next > at, qPrintable(name + " after the one before it in " + names.join(' ')));
        at = next;
    }
    for (const QString &name : std::as_const(absent))
        QVERIFY2(!names.contains(name), qPrintable(name + " in " + names.join(' ')));
}

// Every reading the search uses is a syllable (no dictionary location such as 133.160),
// the common reading first, and no reading of classical texts only (重 tóng).
void tst_search::readingsArePinyinTheCommonOneFirst()
{
    QSqlQuery q(Module1::db_connection);
    // Each row holds one character and its readings separated by spaces.
    QVERIFY(q.exec("SELECT hanzi, readings FROM hanzi_pinyin"));
    int characters = 0;
    QStringList notPinyin;
    QHash<QString, QString> readings;
    while (q.next()) {
        ++characters;
        readings.insert(q.value(0).toString(), q.value(1).toString());
        for (const QString &reading : q.value(1).toString().split(' ')) {
            if (!Search::isSyllable(reading))
                notPinyin << q.value(0).toString() + ":" + reading;
        }
    }
    // More than 20,000 characters keeps an empty or truncated table from passing the checks below
    // with nothing to check.
    QVERIFY(characters > 20000);
    QVERIFY2(notPinyin.isEmpty(), qPrintable(notPinyin.mid(0, 40).join(' ')));
    // Both readings of 重, the common one first; the order is what the ranking relies on.
    QCOMPARE(readings["重"], QString("zhòng chóng"));
    QCOMPARE(readings["行"].section(' ', 0, 0), QString("xíng"));
    QCOMPARE(readings["铍"], QString("pí")); // an element's character is read as the element
}

void tst_search::foldedForms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    // Folding drops spaces and tone marks, writes ü as v, lowers case, turns sub- and superscripts
    // and full-width letters into plain ASCII and both hydrate dots into a full stop; Han
    // characters pass through unchanged.
    QTest::newRow("tone marks") << "tiě lǜ Lǘ lü"
                                << "tielvlvlv";
    QTest::newRow("subscripts") << "H₂SO₄"
                                << "h2so4";
    QTest::newRow("charges") << "SO₄²⁻"
                             << "so42-";
    QTest::newRow("hydrate dots") << "CuSO₄·5H₂O CuSO4•5H2O"
                                  << "cuso4.5h2ocuso4.5h2o";
    QTest::newRow("full-width") << "ＮａＣｌ"
                                << "nacl";
    QTest::newRow("Chinese stays") << "𫟼 鿫"
                                   << "𫟼鿫";
}

void tst_search::foldedForms()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(Search::folded(text), folded);
}

void tst_search::openingAHit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("element by Enter") << "tie" << false << "formelement"
                                      << "铁元素";
    QTest::newRow("compound by Enter") << "liusuantong" << false << "frmCompound"
                                       << "铜元素的化合物      硫酸铜";
    QTest::newRow("compound by a double click") << "胆矾" << true << "frmCompound"
                                                << "铜元素的化合物      五水合硫酸铜";
    QTest::newRow("substance by Enter") << "金刚石" << false << "frmDanZhi"
                                        << "碳元素的单质";
}

void tst_search::openingAHit()
{
    QFETCH(QString, text);
    QFETCH(bool, doubleClick);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    // The windows of another element are open: the hit still lands on its own.
    Mouse::click(m_main->findChild<QPushButton *>("Command1_8"));
    // Ctrl+F on the main window must open the find window.
    QTest::keyClick(m_main.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(findWindow() && findWindow()->isVisible());
    type(text);
    auto *list = findWindow()->findChild<QTreeWidget *>("List1");
    // Typing alone makes the best hit current, so Return or a double click acts on it.
    QVERIFY(list->currentItem());
    if (doubleClick) {
        QWidget *viewport = list->viewport();
        const QPoint at = list->visualItemRect(list->currentItem()).center();
        // Clicked once and then double-clicked at the centre of the current hit's row, as a mouse
        // would.
        Mouse::click(viewport, at);
        Mouse::doubleClick(viewport, at);
    } else {
        QTest::keyClick(findWindow()->findChild<QLineEdit *>("Text1"), Qt::Key_Return);
    }
    QWidget *opened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == window)
            opened = w;
    }
    QVERIFY(opened);
    // The caption tells the hit's window apart from the element 8 windows opened above.
    QCOMPARE(opened->windowTitle(), caption);
    if (window == "frmDanZhi") {
        QCOMPARE(opened->findChild<QLineEdit *>("Text4_1")->text(), text); // the pick showed it
    }
    // Spaces in the data tag become dashes so the tag can serve as part of a file name.
    Fixture::snap(findWindow(), "find-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    if (window != "formelement")
        Fixture::snap(opened, "found-" + QString(QTest::currentDataTag()).replace(' ', '-'));
}

void tst_search::recordSavedInTheEditorIsFound()
{
    // Before the editor saves it, no hit may be named 磷酸铜, so finding it afterwards proves the
    // save reached the index.
    for (const Search::Hit &hit :
         Search::find(Module1::db_connection, Edition::Classic, "linsuantong", 30).hits)
        QVERIFY(hit.name != "磷酸铜");
    // Armed before the action is triggered, because the editor is modal and the trigger does not
    // return until it is closed.
    Fixture::whenModal([](QWidget *editor) {
        auto *name = editor->findChild<QWidget *>("Text1_0");
        name->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString("磷酸铜");
        QApplication::sendEvent(name, &commit);
        auto *elements = editor->findChild<QComboBox *>("Combo1");
        elements->showPopup();
        elements->view()->setCurrentIndex(elements->model()->index(elements->findText("铜"), 0));
        QTest::keyClick(elements->view(), Qt::Key_Return);
        // Armed before the button clicks, since the question it answers is modal and would
        // otherwise block the click.
        Fixture::whenModal(
            [](QWidget *ask) { static_cast<QMessageBox *>(ask)->button(QMessageBox::Yes)->click(); });
        Mouse::click(editor->findChild<QPushButton *>("Command1"));
        Mouse::click(editor->findChild<QPushButton *>("Command2"));
    });
    // Opens the compound editor; the handler above fills it in, saves and closes it inside the
    // trigger.
    m_main->findChild<QAction *>("Compound_do")->trigger();

    m_main->findChild<QAction *>("ME_FIND")->trigger();
    type("linsuantong");
    auto *list = findWindow()->findChild<QTreeWidget *>("List1");
    QVERIFY(list->currentItem());
    // A compound hit reads as its name followed by its element in full-width brackets.
    QCOMPARE(list->currentItem()->text(0), QString("磷酸铜（铜）"));
}

void tst_search::changedAndDeletedRowsLeaveTheirOldKeys()
{
    QSqlQuery q(Module1::db_connection);
    QVERIFY(q.exec("UPDATE compound SET compound_name = '蓝矾晶体' WHERE compound_name = '五水合硫酸铜'"));
    // value(0) gives an empty hit when there are none, so an empty result fails the comparison
    // instead of reading out of range.
    QCOMPARE(Search::find(Module1::db_connection, Edition::Classic, "lanfanjingti", 30).hits.value(0).name,
             QString("蓝矾晶体"));
    // The old name's keys must be gone, so no hit for the old name remains under its pinyin.
    for (const Search::Hit &hit : Search::find(Module1::db_connection, Edition::Classic, "wushui", 30).hits)
        QVERIFY(hit.name != "五水合硫酸铜");
    QVERIFY(q.exec("DELETE FROM compound WHERE compound_name = '硫酸钠'"));
    for (const Search::Hit &hit : Search::find(Module1::db_connection, Edition::Classic, "lsn", 30).hits)
        QVERIFY(hit.name != "硫酸钠");
    // Searching indexed every queued change, so the queue is empty afterwards.
    QVERIFY(q.exec("SELECT count(*) FROM search_pending") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

// Every key of the index, and every record's list of keys, in order.
static QStringList indexDump()
{
    QStringList rows;
    QSqlQuery q(Module1::db_connection);
    // Both tables are sorted on every column shown, so two dumps are equal only when their rows
    // are, whatever order they were written in.
    for (const char *sql : {"SELECT kind, search_key, record FROM search_key ORDER BY 1, 2, 3",
                            "SELECT kind, record, search_keys FROM search_record ORDER BY 1, 2"}) {
        q.exec(sql);
        while (q.next())
            rows << q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString();
    }
    return rows;
}

void tst_search::indexRebuiltAfreshEqualsTheOneKeptRowByRow()
{
    QSqlQuery q(Module1::db_connection);
    QVERIFY(q.exec("UPDATE compound SET compound_name = '蓝矾晶体' WHERE compound_name = '五水合硫酸铜'"));
    QVERIFY(q.exec("DELETE FROM compound WHERE compound_name = '硫酸钠'"));
    QVERIFY(q.exec("DELETE FROM danzhi WHERE element_name = '金刚石'"));
    // The edits above are indexed row by row from the queue first; an empty string means no error.
    QCOMPARE(Search::catchUp(Module1::db_connection), QString());
    const QStringList byRow = indexDump();
    // More than 5,000 rows shows the index was not empty when dumped, so the comparison below
    // means something.
    QVERIFY(byRow.size() > 5000);

    // The queue holds every row, and rows that are gone: all indexed afresh, as a database
    // grown by another program would be.
    QVERIFY(q.exec("INSERT INTO search_pending (kind, record) SELECT 'c', rowid FROM compound"));
    // Record 99999 of each kind stands for a row that is gone; catching up must drop its keys
    // rather than fail.
    QVERIFY(q.exec("INSERT INTO search_pending (kind, record) VALUES ('c', '99999'), ('d', '99999')"));
    QVERIFY(q.exec("INSERT INTO search_pending (kind, record) SELECT 'd', rowid FROM danzhi"));
    QCOMPARE(Search::catchUp(Module1::db_connection, std::atomic_bool{}, 1), QString());
    // Indexed afresh, the dump must match the one kept row by row exactly.
    QCOMPARE(indexDump(), byRow);
    QVERIFY(q.exec("SELECT count(*) FROM search_pending") && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(Search::find(Module1::db_connection, Edition::Classic, "lanfanjingti", 30).hits.value(0).name,
             QString("蓝矾晶体"));
}

// Rows written by another program beyond what a keystroke may index: the window answers
// at once from what is indexed, says that more is coming, and shows the rest when done.
void tst_search::longQueueIsIndexedWhileTheWindowAnswers()
{
    QSqlQuery q(Module1::db_connection);
    QVERIFY(q.exec("BEGIN"));
    // The loop runs from 0 to the limit inclusive, one row more than a keystroke may index: with a
    // limit of 100, 101 rows; one transaction keeps the inserts to a single commit.
    for (int n = 0; n <= Search::queueIndexedByFind; ++n)
        QVERIFY(q.exec(
            QString("INSERT INTO compound (element_class, compound_name) VALUES ('29', '磷酸铜%1')").arg(n)));
    QVERIFY(q.exec("COMMIT"));
    m_main->findChild<QAction *>("ME_FIND")->trigger();
    type("linsuantong");
    auto *list = findWindow()->findChild<QTreeWidget *>("List1");
    auto *note = findWindow()->findChild<QLabel *>("Label2");
    // None of the new rows is indexed yet, so the list starts empty while the note says indexing
    // continues.
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(note->text(), QString("正在为查找整理记录，有些记录稍后才能找到。"));
    QTRY_VERIFY_WITH_TIMEOUT(list->currentItem(), 30000);
    // Once indexing is done, the first new row leads the hits and the note is cleared.
    QCOMPARE(list->currentItem()->text(0), QString("磷酸铜0（铜）"));
    QCOMPARE(note->text(), QString());
}

static int queued()
{
    QSqlQuery q(Module1::db_connection);
    // A failed query gives -1, which neither passes a check for a positive count nor equals a real
    // one.
    return q.exec("SELECT count(*) FROM search_pending") && q.next() ? q.value(0).toInt() : -1;
}

// The index cannot be written (a failing trigger stands for a full disk): what is indexed
// is still found, and the window says in Chinese why new records may be missing.
void tst_search::queueThatCannotBeIndexed()
{
    QSqlQuery q(Module1::db_connection);
    // The trigger aborts every insert into search_key, so no queued row can be indexed.
    QVERIFY(q.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON search_key BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    QVERIFY(q.exec("INSERT INTO compound (element_class, compound_name) VALUES ('11', '磷酸钠新')"));
    m_main->findChild<QAction *>("ME_FIND")->trigger();
    type("钠");
    auto *list = findWindow()->findChild<QTreeWidget *>("List1");
    QVERIFY(list->currentItem());
    // The element is still found from keys indexed before the trigger was made.
    QCOMPARE(list->currentItem()->text(0), QString("11 钠 Na nà"));
    const QString note = findWindow()->findChild<QLabel *>("Label2")->text();
    QVERIFY2(note.startsWith("最近添加或修改的记录还没有整理进查找，可能找不到"), qPrintable(note));
    // The row that could not be indexed stays queued rather than being dropped.
    QVERIFY(queued() > 0);
}

// A file opened read-only with rows queued: found from what is indexed, nothing written.
void tst_search::readOnlyCopyIsSearchedWithoutWriting()
{
    QSqlQuery q(Module1::db_connection);
    QVERIFY(q.exec("INSERT INTO compound (element_class, compound_name) VALUES ('29', '磷酸铜')"));
    const int before = queued();
    QVERIFY(before > 0);
    {
        // A second connection to the same file under its own name, opened read-only through the
        // QSQLITE option.
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "read-only");
        copy.setDatabaseName(Module1::db_connection.databaseName());
        copy.setConnectOptions("QSQLITE_OPEN_READONLY");
        QVERIFY(copy.open());
        const Search::Found found = Search::find(copy, Edition::Classic, "liusuantong", 30);
        QCOMPARE(found.error, QString());
        // Rows are queued but not reported as a queue too long; the note instead says the file can
        // only be read.
        QVERIFY(!found.queueTooLong);
        QVERIFY2(found.note.startsWith("数据库文件只能读取"), qPrintable(found.note));
        QVERIFY(!found.hits.isEmpty());
        QCOMPARE(found.hits.first().name, QString("硫酸铜"));
        // Closed inside the block, and the QSqlDatabase copy destroyed with it, before
        // removeDatabase, which warns if a handle to the connection is still held.
        copy.close();
    }
    QSqlDatabase::removeDatabase("read-only");
    // Searching a read-only copy left the queue as it was.
    QCOMPARE(queued(), before);
}

void tst_search::windowKeepsItsSize_data()
{
    QTest::addColumn<QString>("text");
    // A long Latin run, a long run of wide Chinese characters, and a million letters for scale.
    QTest::newRow("300 Latin letters") << QString(300, u'x');
    QTest::newRow("5,000 Chinese characters") << QString(5000, u'氯');
    QTest::newRow("a million letters") << QString(1000000, u'x');
}

// Pasted text never widens the window, and the "not found" line repeats it cut short.
void tst_search::windowKeepsItsSize()
{
    QFETCH(QString, text);
    m_main->findChild<QAction *>("ME_FIND")->trigger();
    QWidget *window = findWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QSize size = window->size();
    auto *box = window->findChild<QLineEdit *>("Text1");
    box->setFocus();
    // setText stands for a paste: the whole text arrives at once, not as a commit.
    box->setText(text);
    // Lets the window lay out and show the result before its size is compared.
    QCoreApplication::processEvents();
    QCOMPARE(window->size(), size);
    auto *label = window->findChild<QLabel *>("Label2");
    // The not-found line quotes the text cut short, under 40 characters in all.
    QVERIFY2(label->text().startsWith("没有找到“") && label->text().size() < 40,
             qPrintable(label->text().left(60)));
    QVERIFY(label->geometry().bottom() < window->height());
    // The list keeps more than half the window's height however long the text.
    QVERIFY(window->findChild<QTreeWidget *>("List1")->height() > window->height() / 2);
    Fixture::snap(window, "find-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    box->clear();
    QCoreApplication::processEvents();
    // Clearing the box must not change the size either.
    QCOMPARE(window->size(), size);
}

// Up and Down go from hit to hit across the groups; the highlight never rests on a heading.
void tst_search::arrowsPassOverTheHeadings()
{
    m_main->findChild<QAction *>("ME_FIND")->trigger();
    type("tie");
    auto *list = findWindow()->findChild<QTreeWidget *>("List1");
    auto *box = findWindow()->findChild<QLineEdit *>("Text1");
    QVERIFY(list->topLevelItemCount() >= 2); // 元素, 单质 and 化合物
    QStringList down;
    // Forty presses reach the last hit, as the check after the loop requires; each stop must be a
    // hit.
    for (int i = 0; i < 40; ++i) {
        QVERIFY(list->currentItem() && list->currentItem()->parent()); // a hit, not a heading
        down << list->currentItem()->text(0);
        QTest::keyClick(box, Qt::Key_Down);
    }
    const QTreeWidgetItem *last = list->topLevelItem(list->topLevelItemCount() - 1);
    QCOMPARE(list->currentItem(), last->child(last->childCount() - 1)); // stays on the last hit
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(box, Qt::Key_Up);
        QVERIFY(list->currentItem() && list->currentItem()->parent());
    }
    // Going back up the same number of steps returns to the first hit.
    QCOMPARE(list->currentItem()->text(0), down.first());
    QTest::keyClick(box, Qt::Key_PageDown);
    // Page Down also lands on a hit rather than a heading.
    QVERIFY(list->currentItem() && list->currentItem()->parent());
}

// Hits shown, the other table chosen, then Enter: the hit as the table now shown has it.
void tst_search::hitOpensAfterTheTableIsSwitched()
{
    m_main->findChild<QAction *>("ME_FIND")->trigger();
    // 110 is a different element in the two tables; the hits are shown while the classic table is
    // on.
    type("110");
    auto *today = m_main->findChild<QAction *>("ME_TODAY");
    QVERIFY(!today->isChecked());
    // Switches to today's table while the hits are still shown.
    today->trigger();
    // The find window is made active again before Return is pressed in its box.
    findWindow()->activateWindow();
    QTest::keyClick(findWindow()->findChild<QLineEdit *>("Text1"), Qt::Key_Return);
    QWidget *opened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->objectName() == "formelement")
            opened = w;
    }
    QVERIFY(opened);
    // The title is today's 110, not the classic table's, so the hit was opened as the table now
    // shown has it.
    QCOMPARE(opened->windowTitle(), QString("𫟼元素"));
    today->trigger();
}

QTEST_MAIN(tst_search)
#include "tst_search.moc"
