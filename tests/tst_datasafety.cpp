#include <csignal>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "data/database.h"
#include "data/engine.h"
#include "data/queries.h"
#include "support/fixture.h"

// The element database while other programs use it: two programs saving one record at
// once, a file locked, deleted or replaced while it is open, a file that cannot be
// written. The other programs are real processes: this test started as a child.
class tst_datasafety : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void saveRefusesARowChangedElsewhere_data();
    void saveRefusesARowChangedElsewhere();
    void twoProgramsModifyOneRecord();
    void twoProgramsAddOneName();
    void lockedDatabase();
    void fileGoneWhileOpen_data();
    void fileGoneWhileOpen();
    void unwritableFiles_data();
    void unwritableFiles();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;
};

Q_DECLARE_METATYPE(DataError::Kind)

namespace {

// danzhi positions
enum { AtomicNumber = 1, ElementName = 3, EnglishName = 4, Uses = 14, Remarks = 15 };

const QString substances = R"(atomic_number: 1
element_name: 氢气
english_name: Hydrogen
uses: 合成氨

atomic_number: 8
element_name: 氧气
)";

QHash<QString, QString> tables()
{
    QHash<QString, QString> all = Fixture::standard();
    all["danzhi"] = substances;
    return all;
}

QString value(const QSqlDatabase &db, const QString &name, int column)
{
    Recordset row = Queries::substanceByName(db, name);
    return row.isNull(column) ? "<Null>" : row.value(column);
}

// ---- The other program: this test, started with "child" and what it should do. ----

// add PATH NAME [GOFILE]: adds a substance NAME of oxygen, as soon as GOFILE exists.
// modify PATH NAME POSITION TEXT: sets one column of the substance NAME.
// open PATH: opens the database.
// crash PATH: stops dead in the middle of a save that has begun to write the file.
// Prints the outcome: "ok" or the error's kind and message.
int child(const QStringList &args)
{
    const QString what = args.value(0), path = args.value(1);
    QSqlDatabase db;
    const QString error = Database::open(db, path, "child");
    QTextStream out(stdout);
    if (!error.isEmpty() || what == "open") {
        out << (error.isEmpty() ? "ok" : "open failed\n" + error);
        return 0;
    }
    Recordset row;
    if (what == "add") {
        while (args.size() > 3 && !QFile::exists(args[3]))
            QThread::usleep(200);
        row = Queries::allSubstances(db);
        row.addNew();
        row.setValue(AtomicNumber, "8");
        row.setValue(ElementName, args[2]);
    } else if (what == "modify") {
        row = Queries::substanceByName(db, args[2], Recordset::Lock::Optimistic);
        row.setValue(args[3].toInt(), args[4]);
    } else if (what == "crash") {
        QSqlQuery q(db);
        q.exec("BEGIN");
        for (int i = 0; i < 300; ++i)
            q.exec(
                QString("INSERT INTO danzhi (atomic_number, element_name, remarks) VALUES ('6', 'c%1', '%2')")
                    .arg(i)
                    .arg(QString("备注").repeated(1000)));
        q.exec("COMMIT");
        // A cache of two pages spills the changed pages into the file before the commit.
        q.exec("PRAGMA cache_size = 2");
        q.exec("BEGIN");
        q.exec("UPDATE danzhi SET remarks = remarks || '改'");
        std::raise(SIGKILL);
    }
    out << (row.update() ? QString("ok") : QString("%1\n%2").arg(int(row.errorKind())).arg(row.lastError()));
    return 0;
}

QString outcome(DataError::Kind kind)
{
    return QString::number(int(kind)) + "\n" + DataError::message(kind);
}

// Runs the child with `args` and returns what it printed.
QString run(const QStringList &args, const QStringList &prefix = {})
{
    QProcess p;
    const QStringList self{QCoreApplication::applicationFilePath(), "child"};
    const QStringList all = prefix + self + args;
    p.start(all[0], all.mid(1));
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// What runs the child as a user without privileges, since root writes any file: nothing
// for a user already. False where that cannot be done, with the reason in `why`.
bool unprivileged(QStringList *prefix, QString *why)
{
    if (geteuid() != 0)
        return true;
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty()) {
        *why = "running as root, and setpriv (util-linux) is missing to run as nobody";
        return false;
    }
    *prefix = {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
    return true;
}

}

void tst_datasafety::init()
{
    QVERIFY(m_dir.isValid());
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    m_path = m_dir.filePath("element.mdb");
    QVERIFY(Fixture::write(m_path, tables()));
    QCOMPARE(Database::open(m_db, m_path, "test"), QString());
}

void tst_datasafety::cleanup()
{
    Database::close(m_db);
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QFileInfo &file : QDir(m_dir.path()).entryInfoList(QDir::Files))
        QFile::remove(file.filePath());
}

void tst_datasafety::saveRefusesARowChangedElsewhere_data()
{
    QTest::addColumn<QString>("elsewhere"); // run on another connection between load and save
    QTest::addColumn<bool>("refused");
    QTest::newRow("another column") << "UPDATE danzhi SET english_name = 'P1-EN' WHERE element_name = '氢气'"
                                    << true;
    QTest::newRow("the same column") << "UPDATE danzhi SET uses = '火箭燃料' WHERE element_name = '氢气'"
                                     << true;
    QTest::newRow("a Null column filled")
        << "UPDATE danzhi SET remarks = '' WHERE element_name = '氢气'" << true;
    QTest::newRow("renamed") << "UPDATE danzhi SET element_name = '氕' WHERE element_name = '氢气'" << true;
    QTest::newRow("deleted") << "DELETE FROM danzhi WHERE element_name = '氢气'" << true;
    QTest::newRow("another row") << "UPDATE danzhi SET english_name = 'Oxygen' WHERE element_name = '氧气'"
                                 << false;
    QTest::newRow("nothing") << "" << false;
}

void tst_datasafety::saveRefusesARowChangedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(bool, refused);
    Recordset loaded = Queries::substanceByName(m_db, "氢气", Recordset::Lock::Optimistic);
    QSqlDatabase other;
    QCOMPARE(Database::open(other, m_path, "other"), QString());
    if (!elsewhere.isEmpty())
        QVERIFY(QSqlQuery(other).exec(elsewhere));
    Database::close(other);
    QSqlQuery before(m_db);
    QVERIFY(before.exec("SELECT group_concat(quote(uses) || quote(english_name), '|') FROM danzhi"));
    QVERIFY(before.next());

    loaded.setValue(Uses, "合成氨；燃料电池");
    QCOMPARE(loaded.update(), !refused);
    if (refused) {
        QCOMPARE(loaded.errorKind(), DataError::Kind::Changed);
        QCOMPARE(loaded.lastError(),
                 "此记录在你载入之后已被其他程序修改，所以没有保存，以免覆盖别人的修改。");
        QSqlQuery after(m_db);
        QVERIFY(after.exec("SELECT group_concat(quote(uses) || quote(english_name), '|') FROM danzhi"));
        QVERIFY(after.next());
        QCOMPARE(after.value(0), before.value(0)); // nothing written
    } else {
        QCOMPARE(value(m_db, "氢气", Uses), "合成氨；燃料电池");
        loaded.setValue(EnglishName, "H2"); // its own save does not count as a change elsewhere
        QVERIFY2(loaded.update(), qPrintable(loaded.lastError()));
        QCOMPARE(value(m_db, "氢气", EnglishName), "H2");
    }
}

void tst_datasafety::twoProgramsModifyOneRecord()
{
    // Both programs load 氢气; the other saves first, this one's save must not undo it.
    Recordset loaded = Queries::substanceByName(m_db, "氢气", Recordset::Lock::Optimistic);
    QCOMPARE(run({"modify", m_path, "氢气", QString::number(EnglishName), "P1-EN"}), "ok");
    loaded.setValue(Uses, "合成氨；燃料电池");
    QVERIFY(!loaded.update());
    QCOMPARE(loaded.errorKind(), DataError::Kind::Changed);
    QCOMPARE(value(m_db, "氢气", EnglishName), "P1-EN");
    QCOMPARE(value(m_db, "氢气", Uses), "合成氨");

    // Loaded again, the record saves, and keeps what the other program stored.
    loaded = Queries::substanceByName(m_db, "氢气", Recordset::Lock::Optimistic);
    loaded.setValue(Uses, "合成氨；燃料电池");
    QVERIFY2(loaded.update(), qPrintable(loaded.lastError()));
    QCOMPARE(value(m_db, "氢气", EnglishName), "P1-EN");
    QCOMPARE(value(m_db, "氢气", Uses), "合成氨；燃料电池");
}

void tst_datasafety::twoProgramsAddOneName()
{
    // Four programs add one name at the same moment: one row is stored.
    const QString go = m_dir.filePath("go");
    QList<QProcess *> adders;
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(), {"child", "add", m_path, "金刚石", go});
        QVERIFY(p->waitForStarted());
        adders << p;
    }
    QTest::qWait(300); // every one is open and waiting
    QFile(go).open(QIODevice::WriteOnly);
    QStringList outcomes;
    for (QProcess *p : adders) {
        QVERIFY(p->waitForFinished(30000));
        outcomes << QString::fromUtf8(p->readAllStandardOutput());
        delete p;
    }
    outcomes.sort();
    const QString duplicate = outcome(DataError::Kind::Duplicate);
    QStringList expected{duplicate, duplicate, duplicate, "ok"};
    expected.sort();
    QCOMPARE(outcomes, expected);
    QCOMPARE(Queries::substanceByName(m_db, "金刚石").recordCount(), 1);
}

void tst_datasafety::lockedDatabase()
{
    int waits = 0;
    static int *counter = nullptr;
    counter = &waits;
    Engine::setWaitingNotice([] { ++*counter; });
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(m_path);
    QVERIFY(holder.open());
    QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
    QVERIFY(QSqlQuery(holder).exec("UPDATE danzhi SET uses = 'x'"));

    {
        // What runs while the mouse moves gives up without waiting.
        const Engine::NoWaiting atOnce(m_db);
        const Recordset element = Queries::elementByNumber(m_db, 26);
        QVERIFY(!element.isOpen());
        QCOMPARE(element.errorKind(), DataError::Kind::Busy);
        QCOMPARE(waits, 0);
    }
    // A click waits, tells the program that it does, then says why it failed.
    const Recordset element = Queries::elementByNumber(m_db, 26);
    QCOMPARE(element.errorKind(), DataError::Kind::Busy);
    QCOMPARE(waits, 1);
    QVERIFY2(element.lastError().startsWith(DataError::message(DataError::Kind::Busy) + "\n详细信息：") &&
                 element.lastError().contains("locked"),
             qPrintable(element.lastError()));

    QSqlQuery(holder).exec("ROLLBACK");
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");
    Engine::setWaitingNotice(nullptr);
    QCOMPARE(Queries::elementByNumber(m_db, 26).recordCount(), 1); // waiting is back after the hover
}

void tst_datasafety::fileGoneWhileOpen_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<DataError::Kind>("kind");
    QTest::newRow("deleted") << "delete" << DataError::Kind::Deleted;
    QTest::newRow("moved away") << "move" << DataError::Kind::Deleted;
    QTest::newRow("replaced by another file") << "replace" << DataError::Kind::Replaced;
}

void tst_datasafety::fileGoneWhileOpen()
{
    QFETCH(QString, how);
    QFETCH(DataError::Kind, kind);
    const QString moved = m_dir.filePath("moved.mdb");
    if (how == "delete") {
        QVERIFY(QFile::remove(m_path));
    } else {
        QVERIFY(QFile::rename(m_path, moved));
        if (how == "replace")
            QVERIFY(Fixture::write(m_path, tables()));
    }

    const Recordset read = Queries::substancesOfElement(m_db, 1);
    QVERIFY(!read.isOpen());
    QCOMPARE(read.errorKind(), kind);
    QCOMPARE(read.lastError(), DataError::message(kind));
    Recordset add = Queries::allSubstances(m_db);
    QCOMPARE(add.errorKind(), kind);
    QVERIFY(!add.isOpen());
    Recordset change = Queries::substanceByName(m_db, "氢气", Recordset::Lock::Optimistic);
    QCOMPARE(change.errorKind(), kind);

    // Neither the file it had open nor the new one took a write.
    for (const QString &file : {m_path, moved}) {
        QSqlDatabase check;
        if (QFile::exists(file)) {
            QCOMPARE(Database::open(check, file, "check"), QString());
            QCOMPARE(value(check, "氢气", Uses), "合成氨");
            Database::close(check);
        }
    }
}

void tst_datasafety::unwritableFiles_data()
{
    QTest::addColumn<bool>("crashedSave"); // a save was killed halfway through first
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<QString>("what");
    QTest::addColumn<DataError::Kind>("kind");
    QTest::newRow("save, file and folder read-only") << false << false << "add" << DataError::Kind::ReadOnly;
    QTest::newRow("save, folder read-only") << false << true << "add" << DataError::Kind::ReadOnly;
    QTest::newRow("crashed save, folder read-only") << true << true << "open" << DataError::Kind::Unfinished;
    QTest::newRow("crashed save, file and folder read-only")
        << true << false << "open" << DataError::Kind::Unfinished;
}

void tst_datasafety::unwritableFiles()
{
    QFETCH(bool, crashedSave);
    QFETCH(bool, fileWritable);
    QFETCH(QString, what);
    QFETCH(DataError::Kind, kind);
    QStringList asUser;
    QString why;
    if (!unprivileged(&asUser, &why))
        QSKIP(qPrintable(why));
    Database::close(m_db);
    if (crashedSave) {
        run({"crash", m_path});
        QVERIFY(QFile::exists(m_path + "-journal"));
    }
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    for (const QString &file : {m_path, m_path + "-journal"})
        QFile::setPermissions(file, fileWritable ? readable | writable : readable);
    QFile::setPermissions(m_dir.path(), readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);

    const QString shown = run({what, m_path, "金刚石"}, asUser);
    if (what == "open") {
        QVERIFY2(shown.startsWith("open failed\n无法打开数据库文件“" + m_path + "”。\n" +
                                  DataError::message(kind)),
                 qPrintable(shown));
    } else {
        QVERIFY2(shown.startsWith(outcome(kind) + "\n详细信息："), qPrintable(shown));
    }

    // Once the folder can be written again, the broken-off save is undone: nothing of it stays.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(m_path, readable | QFile::WriteOwner);
    QCOMPARE(Database::open(m_db, m_path, "test"), QString());
    QCOMPARE(Queries::substanceByName(m_db, "金刚石").recordCount(), 0);
    QSqlQuery changed(m_db);
    QVERIFY(changed.exec("SELECT count(*) FROM danzhi WHERE remarks LIKE '%改'"));
    QVERIFY(changed.next());
    QCOMPARE(changed.value(0).toInt(), 0);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == "child")
        return child(app.arguments().mid(2));
    tst_datasafety test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_datasafety.moc"
