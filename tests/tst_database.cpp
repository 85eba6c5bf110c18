/*
 * Exercises the element database layer on fixture files. Fixture::write builds a SQLite file from
 * the record text of each table, Database::open opens it under a connection name, and Queries
 * return Recordsets whose columns are read by position. Before each test, init writes four small
 * tables to the same temporary path; afterwards, cleanup closes the connection and gives the owner
 * read and write permission. Several tests close that connection, write their own data, and reopen
 * the file. Others open a second plain SQLite connection and hold an exclusive transaction on it
 * to make the file busy.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "data/database.h"
#include "data/namelist.h"
#include "data/queries.h"
#include "data/recordfile.h"
#include "data/schema.h"
#include "support/fixture.h"

// The element database: the source format, opening, every query and writing.
class tst_database : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sourceFormat();
    void sourceFormatErrors_data();
    void sourceFormatErrors();
    void columnOrder();
    void elementQueries();
    void experimentQueries();
    void substanceQueries();
    void compoundQueries();
    void appendWritesNullForUnsetColumns();
    void updateChangesExactlyOneRow();
    void failedWriteStoresNothing();
    void openRefusesBadFiles_data();
    void openRefusesBadFiles();
    void openGivesUpOnALockedFile();
    void damageFurtherInIsReportedByTheQuery();
    void nameListReadsOnAsNeeded();
    void firstNameBeginning_data();
    void firstNameBeginning();
    void firstNameBeginningAmongMany();

  private:
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;
};

// Lets DataError::Kind serve as a QTest data column type.
Q_DECLARE_METATYPE(DataError::Kind)

namespace {

// Records are separated by blank lines and hold "column: value" lines. Hg has no weight and Rf has
// no name, and both show up later as Null.
const QString elements = R"(atomic_number: 8
element_symbol: O
element_name: 氧
atomic_weight: 16.00

atomic_number: 80
element_symbol: Hg
element_name: 汞

atomic_number: 104
element_symbol: Rf
)";

// The second record has no title, and the third shares the first record's title but belongs to
// another element.
const QString experiments = R"(experiment: 焰色反应
experiment_file: flame.html
experiment_type: 1
element_number: 11

experiment_file: untitled.html
element_number: 11

experiment: 焰色反应
experiment_file: flame-k.html
experiment_type: 1
element_number: 19
)";

// C₆₀ has no name, so lists of substance names end in a Null.
const QString substances = R"(atomic_number: 8
element_name: 氧气
chemical_formula: O₂

atomic_number: 8
element_name: 臭氧
chemical_formula: O₃
picture_file: O3.png

atomic_number: 6
chemical_formula: C₆₀
)";

// The first and third records share a name but differ in formula, for the duplicate-name queries.
const QString compounds = R"(element_class: 11
compound_name: 氯化钠
chemical_formula: NaCl

element_class: 11
compound_name: 碳酸钠
common_name: 纯碱

element_class: 11
compound_name: 氯化钠
chemical_formula: NaCl（第二条）

element_class: 17
compound_name: 氯化氢
)";

// Walks the rows from first to eof and reads one column, writing "<Null>" for Null so that it
// differs from empty text.
QStringList column(Recordset rs, int position)
{
    QStringList values;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        values << (rs.isNull(position) ? "<Null>" : rs.value(position));
    return values;
}

}

void tst_database::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath("element.mdb");
    QVERIFY(Fixture::write(m_path, {{"element_table_list", elements}, {"lab_table", experiments},
                                    {"danzhi", substances}, {"compound", compounds}}));
    // open returns an empty string on success and the error message otherwise.
    QCOMPARE(Database::open(m_db, m_path, "test"), QString());
}

void tst_database::cleanup()
{
    Database::close(m_db);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

void tst_database::sourceFormat()
{
    // Lines starting with # are comments. Only the first space after the colon is dropped, so "  2
    // 8 14  2" keeps its spacing. An indented line joins the previous value after a newline, with
    // its indent removed. A bare "valence:" gives an empty string rather than no value. Blank
    // lines end a record, and CRLF line ends are accepted.
    const SourceFile file = parseSourceText("# comment\n"
                                            "atomic_number: 26\n"
                                            "shell_electrons:   2  8 14  2\n"
                                            "name_origin: 第一行\n"
                                            "  第二行\n"
                                            "valence:\n"
                                            "\n\n"
                                            "atomic_number: 27\r\n",
                                            "t.txt");
    QCOMPARE(file.error, QString());
    QCOMPARE(file.records.size(), 2);
    const SourceRecord &fe = file.records[0];
    QCOMPARE(*fe.value("shell_electrons"), QString("  2  8 14  2"));
    QCOMPARE(*fe.value("name_origin"), QString("第一行\n第二行"));
    QCOMPARE(*fe.value("valence"), QString(""));
    QVERIFY(!fe.value("english_name"));
    QCOMPARE(*file.records[1].value("atomic_number"), QString("27"));
    QCOMPARE(file.records[1].line, 9);
}

void tst_database::sourceFormatErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Each error names the file and the 1-based line. Any error leaves no records at all.
    QTest::newRow("continuation first") << "  x\n" << "t.txt:1: continuation line outside a record";
    QTest::newRow("no colon") << "atomic_number 1\n" << "t.txt:1: expected \"column: value\"";
    QTest::newRow("twice") << "a: 1\nb: 2\na: 3\n" << "t.txt:3: column \"a\" written twice in one record";
}

void tst_database::sourceFormatErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    const SourceFile file = parseSourceText(text, "t.txt");
    QCOMPARE(file.error, error);
    QVERIFY(file.records.isEmpty());
}

void tst_database::columnOrder()
{
    // Windows read columns by position: the order is part of the file format.
    const QStringList element = Schema::elementTable().columns;
    QCOMPARE(element.size(), 18);
    QCOMPARE(element.indexOf("atomic_weight"), 4);
    QCOMPARE(element.indexOf("name_origin"), 11);
    QCOMPARE(element.indexOf("atomic_radius"), 15);
    QCOMPARE(element.indexOf("orbital"), 17);
    QCOMPARE(Schema::danzhiTable().columns.size(), 16);
    QCOMPARE(Schema::danzhiTable().columns.indexOf("remarks"), 15);
    QCOMPARE(Schema::compoundTable().columns.size(), 19);
    QCOMPARE(Schema::compoundTable().columns.indexOf("remarks"), 18);
    QCOMPARE(Schema::labTable().columns.indexOf("experiment_type"), 3);

    QSqlQuery q(m_db);
    QVERIFY(q.exec("SELECT count(*) FROM sqlite_master WHERE type = 'index'"));
    QVERIFY(q.next());
    // The fixture file must hold exactly 8 indexes.
    QCOMPARE(q.value(0).toInt(), 8);
}

void tst_database::elementQueries()
{
    Recordset o = Queries::elementByNumber(m_db, 8);
    QVERIFY(o.isOpen());
    QCOMPARE(o.recordCount(), 1);
    QCOMPARE(o.value(0), QString("8")); // found by the text "8", not by 80 or "08"
    QCOMPARE(o.value(4), QString("16.00"));
    // An unset column reads as an empty QString, just like empty text, so only isNull tells the
    // two apart.
    QVERIFY(o.isNull(3));
    QCOMPARE(o.value(3), QString());

    // A number that is not in the table gives an open, empty recordset.
    QCOMPARE(Queries::elementByNumber(m_db, 26).recordCount(), 0);
    QCOMPARE(column(Queries::elementList(m_db), 1), QStringList({"氧", "汞", "<Null>"}));
    QCOMPARE(column(Queries::elementByName(m_db, "汞"), 0), QStringList{"80"});
}

void tst_database::experimentQueries()
{
    // Both experiments for element 11 come back in insertion order, and the untitled one comes
    // back as Null.
    QCOMPARE(column(Queries::experimentsOfElement(m_db, 11), 1), QStringList({"焰色反应", "<Null>"}));
    // The title alone decides: the first row inserted wins, whatever its element.
    Recordset flame = Queries::experimentByTitle(m_db, "焰色反应");
    QCOMPARE(flame.recordCount(), 2);
    QCOMPARE(flame.value(2), QString("flame.html"));
}

void tst_database::substanceQueries()
{
    // Substance names are in column 3, and the rows come in insertion order.
    QCOMPARE(column(Queries::substancesOfElement(m_db, 8), 3), QStringList({"氧气", "臭氧"}));
    QCOMPARE(column(Queries::substanceNames(m_db), 0), QStringList({"氧气", "臭氧", "<Null>"}));
    Recordset ozone = Queries::substanceByName(m_db, "臭氧");
    QCOMPARE(ozone.value(5), QString("O3.png"));
    QCOMPARE(ozone.value(2), QString("O₃"));
    // allSubstances has no rows here although the table holds three. failedWriteStoresNothing uses
    // it as the target for addNew.
    QCOMPARE(Queries::allSubstances(m_db).recordCount(), 0);
}

void tst_database::compoundQueries()
{
    // compoundsOfElement counts the duplicate name too. anyCompoundOfElement gives at most one
    // row, and none for element 8, which has no compounds.
    QCOMPARE(Queries::compoundsOfElement(m_db, 11).recordCount(), 3);
    QCOMPARE(column(Queries::anyCompoundOfElement(m_db, 11), 0), QStringList{"11"});
    QCOMPARE(Queries::anyCompoundOfElement(m_db, 8).recordCount(), 0);
    // compoundNamesOfElement gives each name once, whereas compoundNames below keeps duplicates in
    // insertion order.
    QCOMPARE(column(Queries::compoundNamesOfElement(m_db, 11), 0), QStringList({"氯化钠", "碳酸钠"}));
    QCOMPARE(column(Queries::compoundOfElementByName(m_db, 11, "氯化钠"), 4),
             QStringList({"NaCl", "NaCl（第二条）"}));
    QCOMPARE(Queries::compoundOfElementByName(m_db, 17, "氯化钠").recordCount(), 0);
    QCOMPARE(column(Queries::compoundNames(m_db), 0), QStringList({"氯化钠", "碳酸钠", "氯化钠", "氯化氢"}));
    // The common name is in column 10.
    QCOMPARE(Queries::compoundByName(m_db, "碳酸钠").value(10), QString("纯碱"));
}

void tst_database::appendWritesNullForUnsetColumns()
{
    Recordset target = Queries::allCompounds(m_db);
    target.addNew();
    target.setValue(0, "8");
    // A name containing a quote and SQL must be stored as plain data. It comes back unchanged, and
    // the table still lists five names afterwards.
    target.setValue(1, "水'; DROP TABLE compound; --");
    QVERIFY2(target.update(), qPrintable(target.lastError()));

    Recordset stored = Queries::compoundByName(m_db, "水'; DROP TABLE compound; --");
    QCOMPARE(stored.recordCount(), 1);
    QCOMPARE(stored.value(0), QString("8"));
    // Columns 2 to 18 were never set and must be Null, not empty text.
    for (int i = 2; i < 19; ++i)
        QVERIFY(stored.isNull(i));
    QCOMPARE(Queries::compoundNames(m_db).recordCount(), 5);
}

void tst_database::updateChangesExactlyOneRow()
{
    // Two rows are named 氯化钠. Only the first, which is the one found, gets its name and class
    // changed; the second keeps its name and formula.
    Recordset first = Queries::compoundByName(m_db, "氯化钠", Queries::Lock::Optimistic);
    first.setValue(1, "食盐");
    first.setValue(0, "17");
    QVERIFY2(first.update(), qPrintable(first.lastError()));

    QCOMPARE(column(Queries::compoundNames(m_db), 0), QStringList({"食盐", "碳酸钠", "氯化钠", "氯化氢"}));
    QCOMPARE(Queries::compoundByName(m_db, "食盐").value(0), QString("17"));
    QCOMPARE(Queries::compoundByName(m_db, "氯化钠").value(4), QString("NaCl（第二条）"));
}

void tst_database::failedWriteStoresNothing()
{
    // Another program holds the file: the save waits its bounded time, then fails whole.
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(m_path);
    QVERIFY(holder.open());
    // The holder connection's exclusive transaction blocks every other connection from writing.
    QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));

    Recordset target = Queries::allSubstances(m_db);
    target.addNew();
    target.setValue(3, "金刚石");
    QVERIFY(!target.update());
    QVERIFY2(target.lastError().contains("locked"), qPrintable(target.lastError()));

    QSqlQuery(holder).exec("ROLLBACK");
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    // Nothing from the failed attempt may be stored. The same pending row then goes in exactly
    // once when retried.
    QCOMPARE(Queries::substanceByName(m_db, "金刚石").recordCount(), 0);
    QVERIFY2(target.update(), qPrintable(target.lastError())); // the same row, once free
    QCOMPARE(Queries::substanceByName(m_db, "金刚石").recordCount(), 1);
}

void tst_database::openRefusesBadFiles_data()
{
    // content: empty for no file at all, "-" for a database changed by `change`, or a
    // kind of file. The message says what is wrong in words; the engine's text may follow.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("change");
    QTest::addColumn<DataError::Kind>("kind");
    QTest::addColumn<QString>("detail");
    QTest::newRow("missing") << QByteArray() << "" << DataError::Kind::Missing << "";
    QTest::newRow("zero bytes") << QByteArray("empty") << "" << DataError::Kind::Empty << "";
    QTest::newRow("a folder") << QByteArray("folder") << "" << DataError::Kind::Folder << "";
    QTest::newRow("text file") << QByteArray("这不是数据库\n").repeated(200) << ""
                               << DataError::Kind::NotADatabase << "file is not a database";
    QTest::newRow("no element table") << QByteArray("-") << "DROP TABLE element_table_list"
                                      << DataError::Kind::Incomplete << "缺少数据表 element_table_list";
    QTest::newRow("a column missing") << QByteArray("-") << "ALTER TABLE compound DROP COLUMN remarks"
                                      << DataError::Kind::Incomplete << "数据表 compound 的列与程序所需不符";
    QTest::newRow("damaged") << QByteArray("damaged") << "" << DataError::Kind::Damaged << "";
}

void tst_database::openRefusesBadFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, change);
    QFETCH(DataError::Kind, kind);
    QFETCH(QString, detail);
    Database::close(m_db);
    const QString path = m_dir.filePath("bad.mdb");
    QFile::remove(path);
    // For "-", an empty fixture is written and its schema is changed through a separate plain
    // connection. That connection is removed before Database::open sees the file.
    if (content == "-") {
        QVERIFY(Fixture::write(path, {}));
        QSqlDatabase plain = QSqlDatabase::addDatabase("QSQLITE", "plain");
        plain.setDatabaseName(path);
        QVERIFY(plain.open());
        QVERIFY(QSqlQuery(plain).exec(change));
        plain.close();
        plain = QSqlDatabase();
        QSqlDatabase::removeDatabase("plain");
    } else if (content == "damaged") {
        // A real database with its table pages overwritten.
        QVERIFY(Fixture::write(path, Fixture::standard()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file must be longer than two 4096-byte pages, so that overwriting bytes 4096 to 8191
        // with 0x5a stays inside it.
        QVERIFY(f.size() > 8192);
        f.seek(4096);
        f.write(QByteArray(4096, '\x5a'));
    } else if (content == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (content == "empty") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QFile before(path);
    // The bytes are saved before the call, so the test can show that a refused open leaves the
    // file unchanged.
    const QByteArray bytes = before.open(QIODevice::ReadOnly) ? before.readAll() : QByteArray();
    before.close();

    const QString error = Database::open(m_db, path, "test");
    const QString expected = QString("无法打开数据库文件“%1”。\n%2").arg(path, DataError::message(kind));
    QVERIFY2(error.startsWith(expected) && error.contains(detail), qPrintable(error));
    QVERIFY(!m_db.isOpen());
    // A missing path must still be missing afterwards, because open never creates the file.
    QCOMPARE(QFile::exists(path), !content.isEmpty()); // never created, never changed
    QFile after(path);
    if (after.open(QIODevice::ReadOnly))
        QCOMPARE(after.readAll(), bytes);
    // QFile::remove at the top does not delete folders, so the folder has to be removed here.
    if (content == "folder")
        QVERIFY(QDir(path).removeRecursively());
}

void tst_database::openGivesUpOnALockedFile()
{
    Database::close(m_db);
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(m_path);
    QVERIFY(holder.open());
    QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
    // The uncommitted insert keeps the holder's lock for as long as the transaction lasts.
    QSqlQuery(holder).exec("INSERT INTO compound (element_class, compound_name) VALUES ('1', 'x')");

    QElapsedTimer clock;
    clock.start();
    const QString error = Database::open(m_db, m_path, "test");
    QVERIFY2(error.contains(DataError::message(DataError::Kind::Busy)) && error.contains("locked"),
             qPrintable(error));
    // open must wait at least half the busy timeout before it reports the file as busy.
    QVERIFY(clock.elapsed() >= Database::busyTimeoutMs / 2);

    QSqlQuery(holder).exec("ROLLBACK");
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
}

namespace {

// `count` compounds named "名称1", "名称2"..., every tenth without a name.
QString manyCompounds(int count)
{
    // When n is a multiple of 10, no name line is written, so 名称10, 名称20 and so on are Null. Each
    // record carries 120 characters of remarks.
    QString records;
    for (int n = 1; n <= count; ++n) {
        records += "element_class: 11\n";
        if (n % 10 != 0)
            records += QString("compound_name: 名称%1\n").arg(n);
        records += "remarks: " + QString("长备注").repeated(40) + "\n\n";
    }
    return records;
}

} // namespace

// Opening reads what is cheap at any size; damage further in is reported by the query
// that meets it, not passed off as fewer rows.
void tst_database::damageFurtherInIsReportedByTheQuery()
{
    Database::close(m_db);
    QHash<QString, QString> tables = Fixture::standard();
    tables["compound"] += "\n" + manyCompounds(2000);
    QVERIFY(Fixture::write(m_path, tables));
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Damage the middle of the file, where compound rows lie: opening reads only the
    // schema and each table's first rows, which lie before it.
    const qint64 half = file.size() / 2 / 4096 * 4096;
    const qint64 threeQuarters = file.size() * 3 / 4 / 4096 * 4096;
    file.seek(half);
    file.write(QByteArray(threeQuarters - half, '\x5a'));
    file.close();

    // Opening still succeeds, but the query that reaches the damaged pages fails with SQLite's
    // "malformed" text. It does not return fewer rows.
    QCOMPARE(Database::open(m_db, m_path, "test"), QString());
    const Recordset names = Queries::compoundNames(m_db);
    QVERIFY(!names.isOpen());
    QCOMPARE(names.recordCount(), 0);
    QVERIFY2(names.lastError().contains("malformed"), qPrintable(names.lastError()));
}

void tst_database::nameListReadsOnAsNeeded()
{
    Database::close(m_db);
    QVERIFY(Fixture::write(m_path, {{"compound", manyCompounds(2500)}}));
    QCOMPARE(Database::open(m_db, m_path, "test"), QString());
    QStringList all = column(Queries::compoundNames(m_db), 0);
    all.removeAll("<Null>");

    NameList list(Schema::compoundTable(), "compound_name");
    QCOMPARE(list.fill(m_db), QString());
    // fill reads only a first batch, which is fewer than all 2250 names (2500 minus 250 Null).
    QVERIFY(list.rowCount() < all.size());
    QVERIFY(list.canFetchMore({}));
    while (list.canFetchMore({}))
        list.fetchMore({});
    QStringList held;
    for (int row = 0; row < list.rowCount(); ++row)
        held << list.data(list.index(row)).toString();
    QCOMPARE(held, all); // insertion order, duplicates kept, Null names left out

    // A typed search reads on to a name not yet held, and wraps to the names held.
    QCOMPARE(list.fill(m_db), QString());
    const Qt::MatchFlags typed = Qt::MatchStartsWith | Qt::MatchWrap;
    // Matching from row 5 must keep fetching until 名称2345 is loaded, which puts it at its row in
    // the full list.
    QModelIndexList found = list.match(list.index(5), Qt::DisplayRole, "名称2345", 1, typed);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].data().toString(), QString("名称2345"));
    QCOMPARE(found[0].row(), all.indexOf("名称2345"));
    // From row 2000, no later name begins with 名称3, so the search wraps around to 名称3 near the
    // top.
    found = list.match(list.index(2000), Qt::DisplayRole, "名称3", 1, typed);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].data().toString(), QString("名称3"));
    // When nothing matches, even after every name has been read, the result is empty.
    QVERIFY(list.match(list.index(0), Qt::DisplayRole, "没有", 1, typed).isEmpty());

    // The list is the table as it was filled: a row appended later is not read.
    QCOMPARE(list.fill(m_db), QString());
    QVERIFY(
        QSqlQuery(m_db).exec("INSERT INTO compound (element_class, compound_name) VALUES ('11', '新名')"));
    while (list.canFetchMore({}))
        list.fetchMore({});
    QCOMPARE(list.rowCount(), all.size());
    QCOMPARE(list.data(list.index(list.rowCount() - 1)).toString(), all.last());
}

void tst_database::firstNameBeginning_data()
{
    QTest::addColumn<qint64>("after");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("found"); // the empty text: none
    // Rows are numbered from 1 in insertion order. The search starts after row `after` and stops
    // at row `last`, where 0 means no limit. For example, after 5 and last 8 only rows 6 to 8 are
    // searched, so Ironman on row 9 is not found. Row 4 has a Null name.
    const struct
    {
        const char *tag;
        qint64 after, last;
        const char *prefix, *found;
    } cases[] = {
        {"first, any case", 0, 0, "iron", "Iron oxide"},
        {"after a row", 1, 0, "IRON", "iron(III)"},
        {"past a Null name", 3, 0, "iRoN", "IRONY"},
        {"not past the last row", 5, 8, "iron", ""},
        {"cased beyond four letters", 0, 0, "IRONW", "IrOnWoRkS"},
        {"Chinese", 2, 0, "硫", "硫化钠"},
        {"a whole name", 0, 0, "硫酸铜", "硫酸铜"},
        {"beyond the basic plane", 0, 0, "𠀀", "𠀀字"},
        {"only A to Z fold, as lower() does", 0, 0, "äø", ""},
        {"other letters as typed", 0, 0, "ÄØ", "ÄØ"},
        {"no name", 0, 0, "x", ""},
        {"any name", 3, 0, "", "IRONY"},
    };
    for (const auto &c : cases)
        QTest::newRow(c.tag) << c.after << c.last << QString(c.prefix) << QString(c.found);
}

// The first name in a range of rows that begins with a typed text, from the name index.
void tst_database::firstNameBeginning()
{
    QFETCH(qint64, after);
    QFETCH(qint64, last);
    QFETCH(QString, prefix);
    QFETCH(QString, found);
    QString records;
    for (const QString name : {"Iron oxide", "硫酸铜", "iron(III)", "", "IRONY", "硫化钠", "b", "𠀀字",
                               "Ironman", "ÄØ", "IrOnWoRkS"})
        records += "element_class: 26\n" + (name.isEmpty() ? "" : "compound_name: " + name + "\n") + "\n";
    Database::close(m_db);
    QVERIFY(Fixture::write(m_path, {{"compound", records}}));
    QCOMPARE(Database::open(m_db, m_path, "test"), QString());

    const Recordset first =
        Queries::firstNameBeginning(m_db, Schema::compoundTable(), "compound_name", {after, last}, prefix);
    QVERIFY(first.isOpen());
    // When no row is found, the result counts as empty text.
    QCOMPARE(first.recordCount() > 0 ? first.value(0) : QString(), found);
}

// Where thousands of names begin with the text, the first after the row is found all the same.
void tst_database::firstNameBeginningAmongMany()
{
    Database::close(m_db);
    QVERIFY(Fixture::write(m_path, {{"compound", manyCompounds(2500)}}));
    QCOMPARE(Database::open(m_db, m_path, "test"), QString());
    const auto first = [&](qint64 after, const QString &prefix) {
        const Recordset rs =
            Queries::firstNameBeginning(m_db, Schema::compoundTable(), "compound_name", {after, 0}, prefix);
        return rs.recordCount() > 0 ? rs.value(0) : QString();
    };
    // Row n holds 名称n here, so the first match after row 1000 is 名称1001.
    QCOMPARE(first(1000, "名称"), "名称1001");
    QCOMPARE(first(1009, "名称"), "名称1011"); // 名称1010 has no name
    QCOMPARE(first(0, "名称2345"), "名称2345");
    // After row 2499 only row 2500 remains, and it has no name.
    QCOMPARE(first(2499, "名称"), QString());
}

QTEST_GUILESS_MAIN(tst_database)
#include "tst_database.moc"
