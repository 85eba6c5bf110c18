#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "data/database.h"
#include "data/schema.h"
#include "data/search.h"
#include "data/usercopy.h"
#include "support/fixture.h"

// The teacher's own copy of the database, for a program folder the user may not write:
// made once, then each new release's changes merged in around the teacher's, whatever
// happens to the folder it lies in.
class tst_usercopy : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void writableDatabaseIsUsedAsItIs();
    void copyIsMadeOnceAndKept();
    void releaseMerge_data();
    void releaseMerge();
    void secondReleaseMergesOntoTheFirst();
    void lostBaseKeepsEveryRowOfTheCopy();
    void everyReferenceTableArrives_data();
    void everyReferenceTableArrives();
    void tableOfANewerReleaseArrives();
    void searchFollowsTheReleasesReadings();
    void faults_data();
    void faults();
    void linksAreNotWrittenThrough_data();
    void linksAreNotWrittenThrough();
    void startsAtOnceTakeTurns();
    void folderTheUserMayNotWrite();

  private:
    // Writes a release's element.mdb with `compounds` as its compound table.
    void ship(const QString &compounds);
    QString copyPath() const { return m_dir.filePath("user/element.mdb"); }
    QString basePath() const { return m_dir.filePath("user/shipped.mdb"); }
    void teacher(const QStringList &statements);
    QStringList compounds(); // "name: uses" of the copy, in row order
    // Mounts over the user's folder until cleanup(); false (the test skipped) where this
    // user may not mount.
    bool mount(const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_shipped;
    QString m_user;
    bool m_mounted = false;
};

namespace {

const QString firstRelease = R"(compound_name: 水
element_class: 8
uses: 溶剂

compound_name: 过氧化氢
element_class: 8
uses: 消毒

compound_name: 氯化钠
element_class: 11
uses: 调味
)";

// `records` with the compound `name` written anew with `uses`, or left out when `uses`
// is null.
QString withCompound(const QString &records, const QString &name, const QString &uses)
{
    const QString record = QString("compound_name: %1\nelement_class: 8\nuses: %2").arg(name, uses);
    if (records.contains("compound_name: " + name + "\n"))
        return Fixture::replaceRecord(records, "compound_name: " + name, uses.isNull() ? QString() : record);
    return records + "\n" + record + "\n";
}

const QString teacherChangesWater = "UPDATE compound SET uses = '教师写的' WHERE compound_name = '水'";
const QString waterCorrected = withCompound(firstRelease, "水", "溶剂、饮用");

// The first column of what `select` finds in the database file at `path`.
QStringList values(const QString &path, const QString &select)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "values");
    db.setDatabaseName(path);
    db.setConnectOptions("QSQLITE_OPEN_READONLY");
    QStringList found;
    if (db.open()) {
        QSqlQuery query(select, db);
        while (query.next())
            found << (query.isNull(0) ? "NULL" : query.value(0).toString());
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("values");
    return found;
}

bool exec(const QString &path, const QStringList &statements)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "exec");
    db.setDatabaseName(path);
    bool ok = db.open();
    for (const QString &sql : statements) {
        QSqlQuery query(db);
        if (ok && !query.exec(sql)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
            ok = false;
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("exec");
    return ok;
}

int run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    process.waitForFinished();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

void tst_usercopy::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.filePath("program"));
    m_shipped = m_dir.filePath("program/element.mdb");
    m_user = m_dir.filePath("user");
}

void tst_usercopy::cleanup()
{
    if (std::exchange(m_mounted, false))
        QCOMPARE(run("umount", {m_user}), 0);
}

bool tst_usercopy::mount(const QStringList &arguments)
{
    QDir().mkpath(m_user);
    if (geteuid() != 0)
        return false;
    if (run("mount", arguments + QStringList{m_user}) != 0)
        return false;
    m_mounted = true;
    return true;
}

void tst_usercopy::ship(const QString &compounds)
{
    QFile::remove(m_shipped);
    QHash<QString, QString> tables = Fixture::standard();
    tables["compound"] = compounds;
    QVERIFY(Fixture::write(m_shipped, tables));
}

void tst_usercopy::teacher(const QStringList &statements)
{
    QSqlDatabase db;
    QCOMPARE(Database::open(db, copyPath(), "teacher"), QString());
    for (const QString &sql : statements) {
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
    }
    Database::close(db);
}

QStringList tst_usercopy::compounds()
{
    QSqlDatabase db;
    QStringList rows;
    if (const QString error = Database::open(db, copyPath(), "reader"); !error.isEmpty())
        return {error};
    {
        QSqlQuery query("SELECT compound_name, uses FROM compound ORDER BY rowid", db);
        while (query.next())
            rows << query.value(0).toString() + ": " + query.value(1).toString();
    }
    Database::close(db);
    return rows;
}

void tst_usercopy::writableDatabaseIsUsedAsItIs()
{
    ship(firstRelease);
    const UserCopy::Location location = UserCopy::databaseFor(m_shipped, m_user);
    QCOMPARE(location.note, QString());
    QCOMPARE(location.path, m_shipped);
    QVERIFY(!QFileInfo::exists(m_user));

    // Once the user has a copy it holds their records, even where the program folder was
    // made writable since.
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).path, copyPath());
    QCOMPARE(UserCopy::databaseFor(m_shipped, m_user).path, copyPath());
}

void tst_usercopy::copyIsMadeOnceAndKept()
{
    ship(firstRelease);
    QFile::setPermissions(m_shipped, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    UserCopy::Location location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.note, QString());
    QCOMPARE(location.path, copyPath());
    QVERIFY(QFileInfo(copyPath()).isWritable());
    QCOMPARE(compounds(), QStringList({"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味"}));

    // The same release again: the teacher's rows are not touched.
    teacher({"INSERT INTO compound (element_class, compound_name, uses) VALUES ('8', '臭氧', '杀菌')"});
    location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.note, QString());
    QCOMPARE(compounds(), QStringList({"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 杀菌"}));
}

void tst_usercopy::releaseMerge_data()
{
    QTest::addColumn<QStringList>("teacher");  // statements on the copy of the first release
    QTest::addColumn<QString>("release");      // the next release's compounds
    QTest::addColumn<QStringList>("expected"); // the copy's compounds after the next start

    const QString addOzone =
        "INSERT INTO compound (element_class, compound_name, uses) VALUES ('8', '臭氧', '杀菌')";
    const QString deleteWater = "DELETE FROM compound WHERE compound_name = '水'";
    const QString peroxideRemoved = withCompound(firstRelease, "过氧化氢", QString());
    const QString ozoneShipped = withCompound(firstRelease, "臭氧", "漂白");

    QTest::newRow("shipped row changed") << QStringList() << waterCorrected
                                         << QStringList({"水: 溶剂、饮用", "过氧化氢: 消毒", "氯化钠: 调味"});
    QTest::newRow("teacher row added, shipped row changed")
        << QStringList({addOzone}) << waterCorrected
        << QStringList({"水: 溶剂、饮用", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 杀菌"});
    QTest::newRow("teacher changed a shipped row, another one removed")
        << QStringList({teacherChangesWater}) << peroxideRemoved
        << QStringList({"水: 教师写的", "氯化钠: 调味"});
    QTest::newRow("both changed one row") << QStringList({teacherChangesWater}) << waterCorrected
                                          << QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味"});
    QTest::newRow("shipped row removed")
        << QStringList() << peroxideRemoved << QStringList({"水: 溶剂", "氯化钠: 调味"});
    QTest::newRow("shipped row removed that the teacher changed")
        << QStringList({"UPDATE compound SET uses = '教师写的' WHERE compound_name = '过氧化氢'"})
        << peroxideRemoved << QStringList({"水: 溶剂", "过氧化氢: 教师写的", "氯化钠: 调味"});
    QTest::newRow("new shipped row") << QStringList() << ozoneShipped
                                     << QStringList(
                                            {"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 漂白"});
    QTest::newRow("new shipped row the teacher had added")
        << QStringList({addOzone}) << ozoneShipped
        << QStringList({"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 杀菌"});
    QTest::newRow("teacher renamed a shipped row that the release changes")
        << QStringList({"UPDATE compound SET compound_name = '纯水' WHERE compound_name = '水'"})
        << waterCorrected << QStringList({"纯水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味"});
    QTest::newRow("teacher emptied a value the release leaves alone")
        << QStringList({"UPDATE compound SET uses = '' WHERE compound_name = '水'",
                        "UPDATE compound SET uses = NULL WHERE compound_name = '氯化钠'"})
        << peroxideRemoved << QStringList({"水: ", "氯化钠: "});
    QTest::newRow("teacher deleted a shipped row the release changes")
        << QStringList({deleteWater}) << waterCorrected << QStringList({"过氧化氢: 消毒", "氯化钠: 调味"});
    QTest::newRow("teacher deleted a shipped row the release keeps")
        << QStringList({deleteWater}) << ozoneShipped
        << QStringList({"过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 漂白"});
}

void tst_usercopy::releaseMerge()
{
    QFETCH(QStringList, teacher);
    QFETCH(QString, release);
    QFETCH(QStringList, expected);

    ship(firstRelease);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    this->teacher(teacher);
    ship(release);
    const UserCopy::Location location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.note, QString());
    QCOMPARE(location.path, copyPath());
    QCOMPARE(compounds(), expected);
    // Merged once: the next start changes nothing.
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    QCOMPARE(compounds(), expected);
}

// After a merge the copy's rows no longer lie where the release's do: the next
// release is still told apart from the teacher's rows, and a deleted row stays deleted.
void tst_usercopy::secondReleaseMergesOntoTheFirst()
{
    ship(firstRelease);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    teacher({"INSERT INTO compound (element_class, compound_name, uses) VALUES ('8', '臭氧', '杀菌')",
             "UPDATE compound SET uses = '教师写的' WHERE compound_name = '氯化钠'"});
    const QString second = "compound_name: 氢化锂\nelement_class: 1\nuses: 储氢\n\n" + firstRelease;
    ship(second);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    teacher({"DELETE FROM compound WHERE compound_name = '水'"});
    ship(withCompound(withCompound(second, "过氧化氢", "消毒、漂白"), "水", "第三版"));
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    QCOMPARE(compounds(),
             QStringList({"过氧化氢: 消毒、漂白", "氯化钠: 教师写的", "臭氧: 杀菌", "氢化锂: 储氢"}));
}

void tst_usercopy::lostBaseKeepsEveryRowOfTheCopy()
{
    ship(firstRelease);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    teacher({teacherChangesWater});
    QVERIFY(QFile::remove(basePath()));
    ship(withCompound(withCompound(firstRelease, "水", "溶剂、饮用"), "臭氧", "漂白"));
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    QCOMPARE(compounds(), QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 漂白"}));
}

// Every reference table the program has (today's table, the pinyin, the readings and any
// table added since) comes from the release unless the teacher changed the row.
void tst_usercopy::everyReferenceTableArrives_data()
{
    QTest::addColumn<QString>("table");
    for (const TableSchema *table : Schema::tables()) {
        if (!table->derived && !table->primaryKey.isEmpty())
            QTest::newRow(qPrintable(table->name)) << table->name;
    }
}

void tst_usercopy::everyReferenceTableArrives()
{
    QFETCH(QString, table);
    const TableSchema &schema = **std::find_if(Schema::tables().begin(), Schema::tables().end(),
                                               [&](const TableSchema *t) { return t->name == table; });
    QString valueColumn; // the last column that is not part of the key
    for (const QString &c : schema.columns) {
        if (!schema.primaryKey.contains(c))
            valueColumn = c;
    }
    QVERIFY(!valueColumn.isEmpty());
    // Row `key` of a release: every key column holds the key, every other one `value`.
    const auto row = [&](const QString &key, const QString &value) {
        QStringList cells;
        for (const QString &c : schema.columns)
            cells << "'" + (schema.primaryKey.contains(c) ? key : value) + "'";
        return QString("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table, schema.columns.join(", "), cells.join(", "));
    };
    const auto release = [&](const QStringList &rows) {
        ship(firstRelease);
        QVERIFY(exec(m_shipped, QStringList{"DELETE FROM " + table} + rows));
    };
    const QString current = QString("SELECT %1 || ': ' || %2 FROM %3 ORDER BY %1")
                                .arg(schema.primaryKey.first(), valueColumn, table);

    release({row("k1", "一"), row("k2", "一"), row("k3", "一"), row("k4", "一"), row("k5", "一")});
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    teacher({QString("UPDATE %1 SET %2 = '教师' WHERE %3 = 'k2'")
                 .arg(table, valueColumn, schema.primaryKey.first()),
             QString("DELETE FROM %1 WHERE %2 = 'k5'").arg(table, schema.primaryKey.first())});
    release({row("k1", "二"), row("k2", "二"), row("k4", "一"), row("k5", "二"), row("k6", "二")});
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    QCOMPARE(values(copyPath(), current), QStringList({"k1: 二", "k2: 教师", "k4: 一", "k6: 二"}));
    // The teacher's records are as they were.
    QCOMPARE(compounds(), QStringList({"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味"}));
}

// A copy made by a release that lacked a table (or a column) gets it, filled by the release.
void tst_usercopy::tableOfANewerReleaseArrives()
{
    ship(firstRelease);
    QVERIFY(
        exec(m_shipped,
             {"INSERT INTO element_pinyin (atomic_number, element_name, pinyin) VALUES ('4', '铍', 'pí')"}));
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    teacher({teacherChangesWater});
    for (const QString &file : {copyPath(), basePath()})
        QVERIFY(exec(file, {"DROP TABLE element_pinyin", "DROP TABLE search_key"}));
    QVERIFY(exec(m_shipped, {"UPDATE compound SET remarks = '新版' WHERE compound_name = '氯化钠'"}));
    const UserCopy::Location location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.note, QString());
    QCOMPARE(location.path, copyPath());
    QCOMPARE(values(copyPath(), "SELECT pinyin FROM element_pinyin"), QStringList{"pí"});
    QCOMPARE(compounds(), QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味"}));
    QCOMPARE(values(copyPath(), "SELECT remarks FROM compound WHERE compound_name = '氯化钠'"),
             QStringList{"新版"});
}

// The search keys are made from the readings: those of a new release find the records, the
// old ones no longer do.
void tst_usercopy::searchFollowsTheReleasesReadings()
{
    const auto release = [&](const QString &reading) {
        ship(firstRelease);
        QVERIFY(
            exec(m_shipped,
                 {QString("INSERT INTO hanzi_pinyin (hanzi, readings) VALUES ('水', '%1')").arg(reading)}));
        QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    };
    // The keys of the copy's index that begin with `start`, once the index caught up.
    const auto keys = [&](const QString &start) {
        QSqlDatabase db;
        if (const QString error = Database::open(db, copyPath(), "search"); !error.isEmpty())
            return QStringList{error};
        const QString error = Search::catchUp(db);
        Database::close(db);
        return error.isEmpty() ? values(copyPath(), QString("SELECT search_key FROM search_key WHERE "
                                                            "search_key LIKE '%1%' ORDER BY search_key")
                                                        .arg(start))
                               : QStringList{error};
    };
    release("shuǐ");
    QCOMPARE(keys("shui"), QStringList{"shui"});
    release("bīng");
    QCOMPARE(keys("bing"), QStringList{"bing"});
    QCOMPARE(keys("shui"), QStringList());
}

// Each start meets a fault made real: it opens a database all the same, says why in its
// note, and the next start, the fault gone, finds the teacher's rows and the release's.
void tst_usercopy::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("copyOpens"); // else the shipped file opens until the fault is gone
    QTest::addColumn<QString>("note");   // a pattern of what the note says while it lasts
    QTest::addColumn<bool>("teachersRowKept");

    QTest::newRow("read-only folder")
        << "read-only" << true << "^新版本的数据尚未合并：文件夹不能写入" << true;
    QTest::newRow("full disk at the merge") << "full" << true << "^新版本的数据尚未合并：磁盘已满" << true;
    QTest::newRow("full disk at the first copy")
        << "full first" << false << "^记录只能查看，不能保存：磁盘已满" << false;
    QTest::newRow("merge rolled back by the engine")
        << "rollback" << true << "^新版本的数据尚未合并.*refused" << true;
    QTest::newRow("copy deleted") << "copy deleted" << true << "^$" << false;
    QTest::newRow("killed before the base was placed") << "base part" << true << "^$" << false;
    QTest::newRow("killed between the two renames") << "copy part" << true << "^$" << false;
    QTest::newRow("damaged shipped.mdb")
        << "damaged base" << true << "shipped\\.mdb.*已损坏.*damaged-" << true;
    QTest::newRow("emptied shipped.mdb") << "empty base" << true << "shipped\\.mdb.*已损坏" << true;
}

void tst_usercopy::faults()
{
    QFETCH(QString, fault);
    QFETCH(bool, copyOpens);
    QFETCH(QString, note);
    QFETCH(bool, teachersRowKept);

    const auto write = [](const QString &path, const QByteArray &bytes, qint64 at = 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(at);
        file.write(bytes);
    };
    const auto resize = [&](qint64 bytes) {
        QCOMPARE(run("mount", {"-o", QString("remount,size=%1").arg(bytes), m_user}), 0);
    };
    if (fault.startsWith("full") &&
        !mount({"-t", "tmpfs", "-o", fault == "full" ? "size=4m" : "size=16k", "tmpfs"}))
        QSKIP("a tmpfs needs root");
    ship(firstRelease);
    if (fault != "full first") {
        QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
        teacher({teacherChangesWater});
    }
    // The release the fault meets: one shipped row changed, a long one added.
    const QString ozone = QString(20000, QChar(u'臭'));
    ship(withCompound(waterCorrected, "臭氧", ozone));
    const auto baseFile = [&] {
        QFile file(basePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray baseBefore = baseFile();

    if (fault == "read-only") {
        if (!mount({"--bind", m_user}))
            QSKIP("a bind mount needs root");
        QCOMPARE(run("mount", {"-o", "remount,ro,bind", m_user}), 0);
    } else if (fault == "full") {
        const QStorageInfo disk(m_user);
        resize(disk.bytesTotal() - disk.bytesAvailable() + 8192);
    } else if (fault == "rollback") {
        // What the engine does on a full disk: the whole transaction is rolled back.
        teacher(
            {"CREATE TRIGGER refuse BEFORE INSERT ON compound BEGIN SELECT RAISE(ROLLBACK, 'refused'); END"});
    } else if (fault == "copy deleted") {
        QVERIFY(QFile::remove(copyPath()));
    } else if (fault == "base part") {
        QVERIFY(QFile::remove(copyPath()) && QFile::remove(basePath()));
        write(basePath() + ".part", "SQLite format 3");
    } else if (fault == "copy part") {
        QVERIFY(QFile::remove(copyPath()));
        write(copyPath() + ".part", "SQLite format 3");
    } else if (fault == "damaged base") {
        write(basePath(), QByteArray(4096, '\xff'), 4096);
    } else if (fault == "empty base") {
        QVERIFY(QFile::resize(basePath(), 0));
    }

    UserCopy::Location location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.path, copyOpens ? copyPath() : m_shipped);
    QVERIFY2(location.note.contains(QRegularExpression(note, QRegularExpression::DotMatchesEverythingOption)),
             qPrintable(location.note));
    QSqlDatabase db;
    QCOMPARE(Database::open(db, location.path, "start"), QString()); // the start goes on
    Database::close(db);
    const bool pending = location.note.startsWith("新版本的数据尚未合并");
    if (pending) {
        // Nothing of the release arrived, and the base still names the earlier one.
        QCOMPARE(compounds(), QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味"}));
        QCOMPARE(baseFile(), baseBefore);
    }

    // The fault gone, the next start brings the release in.
    if (fault == "read-only")
        QCOMPARE(run("mount", {"-o", "remount,rw,bind", m_user}), 0);
    else if (fault.startsWith("full"))
        resize(4 << 20);
    else if (fault == "rollback")
        teacher({"DROP TRIGGER refuse"});
    location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.path, copyPath());
    QCOMPARE(location.note, QString());
    QCOMPARE(compounds(), QStringList({teachersRowKept ? "水: 教师写的" : "水: 溶剂、饮用", "过氧化氢: 消毒",
                                       "氯化钠: 调味", "臭氧: " + ozone}));
    for (const QString &file : {copyPath(), basePath()})
        QCOMPARE(values(file, "PRAGMA integrity_check"), QStringList{"ok"});
    QCOMPARE(QDir(m_user).entryList({"*.part"}, QDir::Files | QDir::System), QStringList());
}

// A link at any of the copy's files is refused and named: nothing is made or written
// where it points, and the shipped file opens instead.
void tst_usercopy::linksAreNotWrittenThrough_data()
{
    QTest::addColumn<QString>("link");     // in the user's folder
    QTest::addColumn<bool>("dangling");    // else it points to a file of the teacher's
    QTest::addColumn<bool>("copyExisted"); // made by an earlier start

    QTest::newRow("dangling link at the copy") << "element.mdb" << true << false;
    QTest::newRow("link at the copy to a file") << "element.mdb" << false << false;
    QTest::newRow("link at shipped.mdb") << "shipped.mdb" << false << true;
    QTest::newRow("dangling link at shipped.mdb") << "shipped.mdb" << true << true;
    QTest::newRow("link at the copy's part") << "element.mdb.part" << true << false;
    QTest::newRow("link at the base's part") << "shipped.mdb.part" << false << false;
    QTest::newRow("link at the lock") << "element.mdb.lock" << true << true;
    QTest::newRow("link at the copy's journal") << "element.mdb-journal" << true << true;
}

void tst_usercopy::linksAreNotWrittenThrough()
{
    QFETCH(QString, link);
    QFETCH(bool, dangling);
    QFETCH(bool, copyExisted);

    ship(firstRelease);
    if (copyExisted)
        QCOMPARE(UserCopy::userCopy(m_shipped, m_user).note, QString());
    ship(waterCorrected);
    const QString target = m_dir.filePath("elsewhere.mdb");
    if (!dangling)
        QVERIFY(QFile::copy(m_shipped, target));
    const QString path = QDir(m_user).filePath(link);
    QDir().mkpath(m_user);
    QFile::remove(path);
    QVERIFY(QFile::link(target, path));
    const QByteArray before = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const UserCopy::Location location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.path, m_shipped);
    QVERIFY2(location.note.contains("“" + path + "”是一个链接"), qPrintable(location.note));
    QFile file(target);
    QCOMPARE(file.exists(), !dangling);
    if (!dangling) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
    QVERIFY(QFileInfo(path).isSymLink());
}

// Several programs started at once for one user: each waits for the one making or
// merging the copy, and all open it, whole.
void tst_usercopy::startsAtOnceTakeTurns()
{
    ship(firstRelease);
    for (const bool pendingRelease : {false, true}) {
        if (pendingRelease) {
            teacher({teacherChangesWater});
            ship(withCompound(waterCorrected, "臭氧", "漂白"));
        }
        QList<QProcess *> starts;
        for (int i = 0; i < 6; ++i) {
            auto *start = new QProcess(this);
            start->start(QCoreApplication::applicationFilePath(), {"--open-copy", m_shipped, m_user});
            starts << start;
        }
        for (QProcess *start : starts) {
            QVERIFY(start->waitForFinished(60000));
            QCOMPARE(QString::fromUtf8(start->readAllStandardOutput()), copyPath() + "\n\n");
            QCOMPARE(start->exitCode(), 0);
            delete start;
        }
        QCOMPARE(compounds(), pendingRelease ? QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味",
                                                            "臭氧: 漂白"})
                                             : QStringList({"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味"}));
        QCOMPARE(values(copyPath(), "PRAGMA integrity_check"), QStringList{"ok"});
    }
}

// A real user (nobody) whose data folder lost its write permission: the start opens the
// copy as it is and says so; with the permission back, the release arrives.
void tst_usercopy::folderTheUserMayNotWrite()
{
    if (geteuid() != 0)
        QSKIP("needs root to start as another user");
    const auto start = [&] {
        QProcess process;
        process.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                  QCoreApplication::applicationFilePath(), "--open-copy", m_shipped, m_user});
        process.waitForFinished(60000);
        const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
        return UserCopy::Location{lines.value(0), lines.mid(1).join('\n').trimmed()};
    };
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    QVERIFY(QDir().mkpath(m_user));
    QCOMPARE(run("chown", {"nobody:nogroup", m_user}), 0);
    ship(firstRelease);
    QCOMPARE(start().path, copyPath());
    teacher({teacherChangesWater});
    ship(waterCorrected);

    QCOMPARE(run("chmod", {"a-w", m_user}), 0);
    UserCopy::Location location = start();
    QCOMPARE(location.path, copyPath());
    QVERIFY2(location.note.startsWith("新版本的数据尚未合并：文件夹不能写入"), qPrintable(location.note));
    QCOMPARE(compounds(), QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味"}));

    QCOMPARE(run("chmod", {"u+w", m_user}), 0);
    location = start();
    QCOMPARE(location.note, QString());
    QCOMPARE(values(copyPath(), "SELECT count(*) FROM compound"), QStringList{"3"});
    QCOMPARE(values(basePath(), "SELECT uses FROM compound WHERE compound_name = '水'"),
             QStringList{"溶剂、饮用"});
}

// Run with --open-copy SHIPPED FOLDER, the test program is one start of the program: it
// prints the database it would open and the note, one line each.
int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--open-copy") {
        QCoreApplication app(argc, argv);
        const UserCopy::Location location = UserCopy::userCopy(argv[2], argv[3]);
        QTextStream(stdout) << location.path << "\n" << location.note << "\n";
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_usercopy test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_usercopy.moc"
