#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "data/database.h"
#include "data/usercopy.h"
#include "support/fixture.h"

// The teacher's own copy of the database, for a program folder the user may not write:
// made once, then each new release's changes merged in around the teacher's.
class tst_usercopy : public QObject
{
    Q_OBJECT

  private slots:
    void init();

    void writableDatabaseIsUsedAsItIs();
    void copyIsMadeOnceAndKept();
    void releaseMerge_data();
    void releaseMerge();
    void secondReleaseMergesOntoTheFirst();
    void lostBaseKeepsEveryRowOfTheCopy();
    void failedMergeLeavesTheCopyAsItWas();

  private:
    // Writes a release's element.mdb with `compounds` as its compound table.
    void ship(const QString &compounds);
    QString copyPath() const { return m_dir.filePath("user/element.mdb"); }
    void teacher(const QStringList &statements);
    QStringList compounds(); // "name: uses" of the copy, in row order

    QTemporaryDir m_dir;
    QString m_shipped;
    QString m_user;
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

} // namespace

void tst_usercopy::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.filePath("program"));
    m_shipped = m_dir.filePath("program/element.mdb");
    m_user = m_dir.filePath("user");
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
    if (!Database::open(db, copyPath(), "reader").isEmpty())
        return {"cannot open the copy"};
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
    QCOMPARE(location.error, QString());
    QCOMPARE(location.path, m_shipped);
    QVERIFY(!QFileInfo::exists(m_user));
}

void tst_usercopy::copyIsMadeOnceAndKept()
{
    ship(firstRelease);
    QFile::setPermissions(m_shipped, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    UserCopy::Location location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.error, QString());
    QCOMPARE(location.path, copyPath());
    QVERIFY(QFileInfo(copyPath()).isWritable());
    QCOMPARE(compounds(), QStringList({"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味"}));

    // The same release again: the teacher's rows are not touched.
    teacher({"INSERT INTO compound (element_class, compound_name, uses) VALUES ('8', '臭氧', '杀菌')"});
    location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.error, QString());
    QCOMPARE(compounds(), QStringList({"水: 溶剂", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 杀菌"}));
}

void tst_usercopy::releaseMerge_data()
{
    QTest::addColumn<QStringList>("teacher");  // statements on the copy of the first release
    QTest::addColumn<QString>("release");      // the next release's compounds
    QTest::addColumn<QStringList>("expected"); // the copy's compounds after the next start

    const QString addOzone =
        "INSERT INTO compound (element_class, compound_name, uses) VALUES ('8', '臭氧', '杀菌')";
    const QString changeWater = "UPDATE compound SET uses = '教师写的' WHERE compound_name = '水'";
    const QString waterCorrected = withCompound(firstRelease, "水", "溶剂、饮用");
    const QString peroxideRemoved = withCompound(firstRelease, "过氧化氢", QString());
    const QString ozoneShipped = withCompound(firstRelease, "臭氧", "漂白");

    QTest::newRow("shipped row changed") << QStringList() << waterCorrected
                                         << QStringList({"水: 溶剂、饮用", "过氧化氢: 消毒", "氯化钠: 调味"});
    QTest::newRow("teacher row added, shipped row changed")
        << QStringList({addOzone}) << waterCorrected
        << QStringList({"水: 溶剂、饮用", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 杀菌"});
    QTest::newRow("teacher changed a shipped row, another one removed")
        << QStringList({changeWater}) << peroxideRemoved << QStringList({"水: 教师写的", "氯化钠: 调味"});
    QTest::newRow("both changed one row") << QStringList({changeWater}) << waterCorrected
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
}

void tst_usercopy::releaseMerge()
{
    QFETCH(QStringList, teacher);
    QFETCH(QString, release);
    QFETCH(QStringList, expected);

    ship(firstRelease);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    this->teacher(teacher);
    ship(release);
    const UserCopy::Location location = UserCopy::userCopy(m_shipped, m_user);
    QCOMPARE(location.error, QString());
    QCOMPARE(compounds(), expected);
    // Merged once: the next start changes nothing.
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    QCOMPARE(compounds(), expected);
}

// After a merge the copy's rows no longer lie where the release's do: the next
// release is still told apart from the teacher's rows.
void tst_usercopy::secondReleaseMergesOntoTheFirst()
{
    ship(firstRelease);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    teacher({"INSERT INTO compound (element_class, compound_name, uses) VALUES ('8', '臭氧', '杀菌')",
             "UPDATE compound SET uses = '教师写的' WHERE compound_name = '氯化钠'"});
    const QString second = "compound_name: 氢化锂\nelement_class: 1\nuses: 储氢\n\n" + firstRelease;
    ship(second);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    ship(withCompound(second, "过氧化氢", "消毒、漂白"));
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    QCOMPARE(compounds(), QStringList({"水: 溶剂", "过氧化氢: 消毒、漂白", "氯化钠: 教师写的", "臭氧: 杀菌",
                                       "氢化锂: 储氢"}));
}

void tst_usercopy::lostBaseKeepsEveryRowOfTheCopy()
{
    ship(firstRelease);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    teacher({"UPDATE compound SET uses = '教师写的' WHERE compound_name = '水'"});
    QVERIFY(QFile::remove(m_dir.filePath("user/shipped.mdb")));
    ship(withCompound(withCompound(firstRelease, "水", "溶剂、饮用"), "臭氧", "漂白"));
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    QCOMPARE(compounds(), QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味", "臭氧: 漂白"}));
}

void tst_usercopy::failedMergeLeavesTheCopyAsItWas()
{
    ship(firstRelease);
    QCOMPARE(UserCopy::userCopy(m_shipped, m_user).error, QString());
    teacher({"UPDATE compound SET uses = '教师写的' WHERE compound_name = '水'"});
    // A release the copy cannot take: a row of it breaks a rule the teacher's copy holds.
    teacher({"CREATE TRIGGER refuse BEFORE INSERT ON compound BEGIN SELECT RAISE(ABORT, 'refused'); END"});
    ship(withCompound(firstRelease, "臭氧", "漂白"));
    const QByteArray base = [this] {
        QFile file(m_dir.filePath("user/shipped.mdb"));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QVERIFY(UserCopy::userCopy(m_shipped, m_user).error.contains("refused"));
    QCOMPARE(compounds(), QStringList({"水: 教师写的", "过氧化氢: 消毒", "氯化钠: 调味"}));
    QFile file(m_dir.filePath("user/shipped.mdb"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), base);
}

QTEST_GUILESS_MAIN(tst_usercopy)
#include "tst_usercopy.moc"
