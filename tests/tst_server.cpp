#include <functional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "data/queries.h"
#include "data/schema.h"
#include "data/search.h"
#include "data/server.h"
#include "data/settings.h"
#include "shell/FrmBook.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/pgserver.h"

// One school database on a PostgreSQL server: the same answers as element.mdb, the
// settings file, roles, and a server that goes away.
class tst_server : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void everyQueryAnswersAsSQLite();
    void namesAreUniqueOnTheServer();
    void statementsTheSessionLostArePreparedAgain();
    void settingsChooseTheDatabase_data();
    void settingsChooseTheDatabase();
    void serverRestartedWhileRunning();
    void settingsOfTheInstalledPackage();
    void settingsFileIsReadStrictly_data();
    void settingsFileIsReadStrictly();
    void adminInitCopyAndCheck();
    void classroomSearchFindsWhatTheTeacherSaves();
    void classroomReadsAReplica();
    // These leave the roles made: after the test of the first init.
    void everyActionReconnects_data();
    void everyActionReconnects();
    void idleConnectionsAreClosed();
    void anEditorKeepsItsFormAcrossALostConnection();
    void aReaderCannotHoldUpASave();
    void refusedConnectionsSayWhy_data();
    void refusedConnectionsSayWhy();
    void readmeSetUpWorks();
    void classroomSearchNeverWritesNorConnectsAgain();
};

namespace {

// Records beyond the standard fixture: Null columns, a Null name, names in several
// elements, rows of one element apart from each other.
QHash<QString, QString> tables()
{
    QHash<QString, QString> t = Fixture::standard();
    t["danzhi"] += "atomic_number: 8\nelement_name: 氧气\nchemical_formula: O₂\n\n"
                   "atomic_number: 26\nelement_name: 纯铁\npicture_file: Fe.jpg\n\n"
                   "atomic_number: 8\nelement_name: 臭氧\nremarks: 第一行\n  第二行\n\n"
                   "atomic_number: 6\nchemical_formula: C₆₀\n\n";
    t["compound"] += "element_class: 26\ncompound_name: 氯化铁\nformula_weight: 162.2\n\n"
                     "element_class: 11\ncompound_name: 氯化钠\n\n"
                     "element_class: 26\ncompound_name: 四氧化三铁\nremarks: 'x'; --\n\n";
    t["lab_table"] += "experiment: 焰色反应\nexperiment_file: flame-k.html\nexperiment_type: 1\n"
                      "element_number: 19\n\n";
    return t;
}

// Every row of a result set, each value or <Null>, in the order returned.
QStringList dump(Recordset rs, int columns)
{
    QStringList rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << (rs.isNull(i) ? "<Null>" : rs.value(i));
        rows << row.join("|");
    }
    return rows;
}

// Every query of the program with arguments that find rows, none, and several.
QList<std::pair<QString, std::function<QStringList(const QSqlDatabase &)>>> everyQuery()
{
    using Q = QSqlDatabase;
    const int element = Schema::elementTable().columns.size();
    const int lab = Schema::labTable().columns.size();
    const int danzhi = Schema::danzhiTable().columns.size();
    const int compound = Schema::compoundTable().columns.size();
    QList<std::pair<QString, std::function<QStringList(const Q &)>>> all;
    for (const int n : {1, 8, 26, 104, 112, 113}) {
        const QString tag = QString::number(n);
        all.append({"elementByNumber " + tag,
                    [=](const Q &db) { return dump(Queries::elementByNumber(db, n), element); }});
        all.append({"experimentsOfElement " + tag,
                    [=](const Q &db) { return dump(Queries::experimentsOfElement(db, n), lab); }});
        all.append({"substancesOfElement " + tag,
                    [=](const Q &db) { return dump(Queries::substancesOfElement(db, n), danzhi); }});
        all.append({"compoundsOfElement " + tag,
                    [=](const Q &db) { return dump(Queries::compoundsOfElement(db, n), compound); }});
        all.append({"compoundNamesOfElement " + tag,
                    [=](const Q &db) { return dump(Queries::compoundNamesOfElement(db, n), 1); }});
        all.append({"compoundOfElementByName " + tag, [=](const Q &db) {
                        return dump(Queries::compoundOfElementByName(db, n, "氯化铁"), compound);
                    }});
    }
    all.append({"elementList", [=](const Q &db) { return dump(Queries::elementList(db), 2); }});
    all.append({"substanceNames", [=](const Q &db) { return dump(Queries::substanceNames(db), 1); }});
    all.append({"compoundNames", [=](const Q &db) { return dump(Queries::compoundNames(db), 1); }});
    for (const QString name : {"铁", "氧", "", "Fe"})
        all.append({"elementByName " + name,
                    [=](const Q &db) { return dump(Queries::elementByName(db, name), 2); }});
    for (const QString title : {"焰色反应", "无此实验"})
        all.append({"experimentByTitle " + title,
                    [=](const Q &db) { return dump(Queries::experimentByTitle(db, title), lab); }});
    for (const QString name : {"氧气", "臭氧", "纯铁", "", "氧气 "})
        all.append({"substanceByName " + name,
                    [=](const Q &db) { return dump(Queries::substanceByName(db, name), danzhi); }});
    for (const QString name : {"氯化铁", "四氧化三铁", "x"})
        all.append({"compoundByName " + name,
                    [=](const Q &db) { return dump(Queries::compoundByName(db, name), compound); }});
    for (const QString prefix : {"氯化", "四氧", "x", ""}) {
        for (const qint64 after : {0, 1}) {
            all.append({QString("firstNameBeginning %1 after %2").arg(prefix).arg(after), [=](const Q &db) {
                            return dump(Queries::firstNameBeginning(db, Schema::compoundTable(),
                                                                    "compound_name", {after, 0}, prefix),
                                        1);
                        }});
        }
    }
    return all;
}

// Runs kelvora-admin with `args`; its exit code, with what it printed in `output`.
int admin(const QStringList &args, QString *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(KELVORA_ADMIN, args);
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Every row of every table of the database at `target` but the search keys, which are
// made by the program, in its order.
QStringList everyRow(const QString &target)
{
    QSqlDatabase db;
    const QString error = Database::open(db, target, "every-row");
    if (!error.isEmpty())
        return {error};
    QStringList rows;
    for (const TableSchema *table : Schema::tables()) {
        if (table->derived)
            continue;
        const QString order = table->primaryKey.isEmpty() ? "rowid" : table->primaryKey.join(", ");
        QSqlQuery query(db);
        if (!query.exec(
                QString("SELECT %1 FROM %2 ORDER BY %3").arg(table->columns.join(", "), table->name, order)))
            return {query.lastError().text()};
        while (query.next()) {
            QString row = table->name;
            for (int i = 0; i < table->columns.size(); ++i)
                row += "|" + (query.isNull(i) ? "<Null>" : query.value(i).toString());
            rows << row;
        }
    }
    Database::close(db);
    return rows;
}

// Types the compound 磷酸铜 of 铜 into the compound editor, as a teacher does; its name box.
QLineEdit *typeCopperPhosphate(QWidget *editor)
{
    auto *name = editor->findChild<QLineEdit *>("Text1_0");
    name->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString("磷酸铜");
    QApplication::sendEvent(name, &commit);
    auto *elements = editor->findChild<QComboBox *>("Combo1");
    elements->setCurrentIndex(elements->findText("铜"));
    return name;
}

void closeConnection(QSqlDatabase &db)
{
    if (db.isValid())
        Database::close(db);
}

} // namespace

namespace {

// The indented blocks of the README's section on a school's server, each a list of lines.
QList<QStringList> readmeBlocks()
{
    QFile file(KELVORA_SOURCE_DIR "/README.md");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype from = text.indexOf("## One database for a whole school");
    const QString section = text.mid(from, text.indexOf("\n## ", from + 1) - from);
    QList<QStringList> blocks;
    bool inBlock = false;
    for (const QString &line : section.split('\n')) {
        const bool code = line.startsWith("    ");
        if (code && !inBlock)
            blocks.append(QStringList());
        if (code)
            blocks.last() << line.mid(4);
        inBlock = code;
    }
    return blocks;
}

// A README line for the machine `schoolserver` (or `primary`, `replica`) run against a
// test server: its host name becomes the server's socket folder and port.
QString onTestServer(QString line, const QHash<QString, const PgServer *> &hosts, bool uri)
{
    for (auto it = hosts.cbegin(); it != hosts.cend(); ++it) {
        const QString folder = it.value()->socketFolder(), port = QString::number(it.value()->port());
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(folder));
        if (uri)
            line.replace(QRegularExpression("([@,])" + it.key() + "([,/])"),
                         "\\1" + encoded + ":" + port + "\\2");
        else
            line.replace(QRegularExpression("^" + it.key() + ":5432:"), folder + ":" + port + ":");
    }
    return line;
}

} // namespace

void tst_server::initTestCase()
{
    configureApplication(*qApp);
}

void tst_server::cleanup()
{
    closeConnection(Module1::db_connection);
    Fixture::writeSettings({});
}

void tst_server::everyQueryAnswersAsSQLite()
{
    const QString file = Module1::program_folder() + "compare.mdb";
    QVERIFY(Fixture::write(file, tables()));
    QVERIFY(Fixture::server().recreate());
    QVERIFY(Fixture::write(Fixture::server().connection(), tables()));
    QSqlDatabase sqlite, server;
    QCOMPARE(Database::open(sqlite, file, "sqlite"), QString());
    QCOMPARE(Database::open(server, Fixture::server().connection(), "server"), QString());

    for (const auto &[name, query] : everyQuery()) {
        const QStringList expected = query(sqlite);
        QCOMPARE(query(server), expected);
    }
    // Appended and changed rows keep their places too.
    for (QSqlDatabase *db : {&sqlite, &server}) {
        Recordset target = Queries::allCompounds(*db);
        target.addNew();
        target.setValue(0, "8");
        target.setValue(1, "水");
        QVERIFY2(target.update(), qPrintable(target.lastError()));
        Recordset changed = Queries::compoundByName(*db, "氯化铁", Recordset::Lock::Optimistic);
        changed.setValue(0, "8");
        QVERIFY2(changed.update(), qPrintable(changed.lastError()));
    }
    for (const auto &[name, query] : everyQuery())
        QCOMPARE(query(server), query(sqlite));
    closeConnection(sqlite);
    closeConnection(server);
}

void tst_server::namesAreUniqueOnTheServer()
{
    QVERIFY(Fixture::server().recreate());
    QVERIFY(Fixture::write(Fixture::server().connection(), tables()));
    QSqlDatabase one, two;
    QCOMPARE(Database::open(one, Fixture::server().connection(), "one"), QString());
    QCOMPARE(Database::open(two, Fixture::server().connection(), "two"), QString());
    // Two computers add one name: the server keeps one row and says why of the other.
    for (QSqlDatabase *db : {&one, &two}) {
        Recordset target = Queries::allSubstances(*db);
        target.addNew();
        target.setValue(1, "26");
        target.setValue(3, "铁粉");
        const bool saved = target.update();
        QCOMPARE(saved, db == &one);
        if (!saved)
            QVERIFY2(target.lastError().contains("已有同名的记录"), qPrintable(target.lastError()));
    }
    QCOMPARE(Queries::substanceByName(two, "铁粉").recordCount(), 1);
    // A rename onto a taken name is refused as well.
    Recordset renamed = Queries::compoundByName(one, "氯化铁", Recordset::Lock::Optimistic);
    renamed.setValue(1, "四氧化三铁");
    QVERIFY(!renamed.update());
    QCOMPARE(Queries::compoundByName(two, "氯化铁").recordCount(), 1);
    closeConnection(one);
    closeConnection(two);
}

// Reads keep their statements prepared on the connection; a session that lost them (as a
// reset or a pooler does) gets them prepared again, under names it has not met.
void tst_server::statementsTheSessionLostArePreparedAgain()
{
    QVERIFY(Fixture::server().recreate());
    QVERIFY(Fixture::write(Fixture::server().connection(), tables()));
    QSqlDatabase db;
    QCOMPARE(Database::open(db, Fixture::server().connection(), "lost"), QString());
    const auto iron = [&] { return Queries::elementByNumber(db, 26).value(2); };
    const auto ironsCompounds = [&] { return Queries::compoundsOfElement(db, 26).recordCount(); };
    const auto oxygensSubstances = [&] { return Queries::substancesOfElement(db, 8).recordCount(); };
    QCOMPARE(iron(), "铁");
    QCOMPARE(ironsCompounds(), 2);
    QVERIFY(QSqlQuery(db).exec("DEALLOCATE ALL"));
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(oxygensSubstances(), 2);
        QCOMPARE(iron(), "铁");
        QCOMPARE(ironsCompounds(), 2);
    }
    closeConnection(db);
}

void tst_server::settingsChooseTheDatabase_data()
{
    QTest::addColumn<QString>("settings"); // the lines under [database]; %1: the test server
    QTest::addColumn<QString>("message");  // empty: the program starts
    QTest::newRow("no file") << ""
                             << "";
    QTest::newRow("no connection key") << "# none yet"
                                       << "没有任何设置";
    QTest::newRow("server") << "connection=%1"
                            << "";
    QTest::newRow("server as URI") << "connection = postgresql:///kelvora?host=%2&port=5432&user=postgres"
                                   << "";
    QTest::newRow("password in a URI") << "connection=postgresql://postgres:secret@localhost/kelvora"
                                       << "~/.pgpass";
    QTest::newRow("password for the editors") << "connection=%1\neditor_connection=%1 password=secret"
                                              << "PGPASSFILE";
    QTest::newRow("server down") << "connection=host=%2 port=5999 dbname=kelvora"
                                 << "“%2”";
    QTest::newRow("no such database") << "connection=host=%2 port=5432 dbname=nothing"
                                      << "nothing";
    QTest::newRow("not a connection") << "connection=host='unclosed"
                                      << "connection";
    // What libpq is given is what the file says: a ';' is no separator.
    QTest::newRow("semicolon in a name") << "connection=host=%2 port=5432 user=postgres dbname=no;such"
                                         << "\"no;such\"";
    QTest::newRow("semicolon in another value") << "connection=%1 application_name=a;b"
                                                << "分号";
    // A value at the file's limit is refused in a moment, and shown cut short.
    QTest::newRow("long host") << "connection=host=" + QString(60000, 'h') << QString(60, 'h') + "…";
}

void tst_server::settingsChooseTheDatabase()
{
    QFETCH(QString, settings);
    QFETCH(QString, message);
    QVERIFY(Fixture::install());
    // The element.mdb beside the program names no compound of iron; the server does.
    QVERIFY(Fixture::server().recreate());
    QVERIFY(Fixture::write(Fixture::server().connection(), tables()));
    const QString folder = Fixture::server().socketFolder();
    const auto filled = [&](QString text) {
        return text.replace("%1", Fixture::server().connection()).replace("%2", folder);
    };
    QVERIFY(Fixture::writeSettings(filled(settings)));

    QString shown;
    // Where no message comes, the watch ends with the test, not in a later one.
    const QPointer<QObject> watch = Fixture::whenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown = box->text();
        modal->close();
    });
    const auto stopWatching = qScopeGuard([&] { delete watch; });
    mainform main;
    FrmBook splash(main);
    QElapsedTimer clock;
    clock.start();
    const bool started = splash.load();
    QCOMPARE(started, message.isEmpty());
    if (!started) {
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(shown.size() < 2000);
        QVERIFY2(shown.contains(filled(message)), qPrintable(shown));
        QVERIFY(!shown.contains("secret"));
        QVERIFY(!Module1::db_connection.isOpen());
        QVERIFY(!main.isVisible());
        return;
    }
    const bool onServer = settings.contains("connection");
    QCOMPARE(Module1::db_connection.driverName(), onServer ? "QPSQL" : "QSQLITE");
    QCOMPARE(Queries::compoundsOfElement(Module1::db_connection, 26).recordCount(), onServer ? 2 : 0);
    main.close();
}

void tst_server::serverRestartedWhileRunning()
{
    QVERIFY(Fixture::server().recreate());
    QVERIFY(Fixture::write(Fixture::server().connection(), tables()));
    QVERIFY(Fixture::writeSettings("connection=" + Fixture::server().connection()));
    mainform main;
    QCOMPARE(main.load(), QString());
    QCOMPARE(Queries::elementByNumber(Module1::db_connection, 26).recordCount(), 1);

    QVERIFY2(Fixture::server().restart(), qPrintable(Fixture::server().error()));
    // The event that meets the lost connection says so; the next one reconnects.
    Recordset lost = Queries::elementByNumber(Module1::db_connection, 26);
    QVERIFY(!lost.isOpen());
    QVERIFY2(lost.lastError().contains("连接已断开") &&
                 lost.lastError().contains(Fixture::server().socketFolder()),
             qPrintable(lost.lastError()));
    QCOMPARE(Queries::elementByNumber(Module1::db_connection, 26).recordCount(), 1);

    // While the server is down each event says so at once, and one after its return
    // works again.
    QVERIFY(Fixture::server().stop());
    for (int event = 0; event < 3; ++event) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!Queries::elementByNumber(Module1::db_connection, 8).isOpen());
        QVERIFY(clock.elapsed() < 1000);
    }
    QVERIFY(Fixture::server().restart());
    QTest::qWait(Server::retryMs); // the next try after the failed one
    QCOMPARE(Queries::elementByNumber(Module1::db_connection, 8).recordCount(), 1);
    main.close();
}

void tst_server::everyActionReconnects_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("stopped"); // the server is away for a while, not just restarted
    for (const QString action : {"hover", "click", "search", "add", "modify"}) {
        QTest::newRow(qPrintable(action + ", restart")) << action << false;
        QTest::newRow(qPrintable(action + ", stopped")) << action << true;
    }
}

// Whatever the user does as the connection is lost says so once, in the program's words,
// and the next action works again; an editor's record, held across the loss, is saved
// by that next action.
void tst_server::everyActionReconnects()
{
    QFETCH(QString, action);
    QFETCH(bool, stopped);
    PgServer &server = Fixture::server();
    QVERIFY(server.recreate());
    QVERIFY(Fixture::write(server.connection(), tables()));
    QCOMPARE(Database::open(Module1::db_connection, server.connection(), Module1::connectionName), QString());
    QSqlDatabase &db = Module1::db_connection;
    Recordset added = Queries::allCompounds(db);
    Recordset modified = Queries::compoundByName(db, "氯化铁", Recordset::Lock::Optimistic);
    int saves = 0;
    const std::function<QString()> act = [&]() -> QString {
        if (action == "hover") {
            const Recordset element = Module1::elementRow(26);
            return element.isOpen() ? QString() : element.lastError();
        }
        if (action == "click") {
            const Recordset compounds = Queries::compoundsOfElement(db, 26);
            return compounds.recordCount() == 2 ? QString() : compounds.lastError() + "|";
        }
        if (action == "search") {
            const Search::Found found = Search::find(db, Queries::Edition::Classic, "Fe", 5);
            return found.hits.isEmpty() ? found.error + "|" : found.error;
        }
        Recordset &row = action == "add" ? added : modified;
        if (action == "add")
            row.addNew();
        row.setValue(14, QString("第 %1 次").arg(++saves));
        if (action == "add")
            row.setValue(1, QString("新化合物 %1").arg(saves));
        return row.update() ? QString() : row.lastError();
    };
    QCOMPARE(act(), QString());

    if (stopped) {
        QVERIFY(server.stop());
        for (int event = 0; event < 3; ++event) {
            QElapsedTimer clock;
            clock.start();
            const QString error = act();
            QVERIFY2(error.contains("连接已断开") || error.contains("无法连接数据库服务器"),
                     qPrintable(error));
            QVERIFY(clock.elapsed() < 1000);
        }
        QVERIFY(server.restart());
        QTest::qWait(Server::retryMs); // the next try after a failed one
    } else {
        QVERIFY2(server.restart(), qPrintable(server.error()));
        const QString error = act();
        QVERIFY2(error.contains("与数据库服务器的连接已断开") && error.contains(server.socketFolder()) &&
                     !error.contains("关闭并重新启动"),
                 qPrintable(error));
    }
    QCOMPARE(act(), QString());
    QCOMPARE(act(), QString());
    if (action == "add")
        QCOMPARE(Queries::compoundByName(db, QString("新化合物 %1").arg(saves)).recordCount(), 1);
    if (action == "modify")
        QCOMPARE(Queries::compoundByName(db, "氯化铁").value(14), QString("第 %1 次").arg(saves));
}

// A connection without a query for a while is closed, so that a school's idle computers
// hold none; the next action opens it again, its statements prepared anew.
void tst_server::idleConnectionsAreClosed()
{
    PgServer &server = Fixture::server();
    QVERIFY(server.recreate());
    QVERIFY(Fixture::write(server.connection(), tables()));
    const QString mine = server.connection() + " application_name=idle-test";
    QCOMPARE(Database::open(Module1::db_connection, mine, Module1::connectionName), QString());
    const auto connections = [&] {
        QSqlDatabase super;
        Database::open(super, server.connection(), "count");
        QSqlQuery count(super);
        count.exec("SELECT count(*) FROM pg_stat_activity WHERE application_name = 'idle-test'");
        count.next();
        const int n = count.value(0).toInt();
        count.finish();
        Database::close(super);
        return n;
    };
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(Module1::elementRow(26).value(2), "铁");
        QCOMPARE(Queries::compoundsOfElement(Module1::db_connection, 26).recordCount(), 2);
        QCOMPARE(connections(), 1);
        QTest::qWait(Server::idleMs / 2); // used within idleMs: kept
        QCOMPARE(Module1::elementRow(8).value(2), "氧");
        QTest::qWait(Server::idleMs / 2 + 200);
        QCOMPARE(connections(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(connections(), 0, Server::idleMs + 2000);
    }
    // Never within a transaction.
    QCOMPARE(Module1::elementRow(26).value(2), "铁");
    QVERIFY(Module1::db_connection.transaction());
    QTest::qWait(Server::idleMs + 1000);
    QCOMPARE(connections(), 1);
    QVERIFY(Module1::db_connection.commit());
}

// The teacher's add that meets a lost connection is told once; what was typed stays and
// the next click saves it, through a connection opened again.
void tst_server::anEditorKeepsItsFormAcrossALostConnection()
{
    PgServer &server = Fixture::server();
    QVERIFY(server.recreate());
    QVERIFY(Fixture::write(server.connection(), tables()));
    QVERIFY(Fixture::writeSettings("connection=" + server.connection() + "\neditor_connection=" +
                                   server.connection() + " application_name=editor"));
    mainform main;
    QCOMPARE(main.load(), QString());
    bool restarted = false;
    QStringList said;
    QString kept;
    Fixture::whenModal([&](QWidget *editor) {
        QLineEdit *name = typeCopperPhosphate(editor);
        restarted = server.restart();
        const auto answer = [&](QMessageBox::StandardButton button) {
            return [&said, button](QWidget *box) {
                said << static_cast<QMessageBox *>(box)->text();
                static_cast<QMessageBox *>(box)->button(button)->click();
            };
        };
        Fixture::whenModal([&](QWidget *ask) {
            Fixture::whenModal(answer(QMessageBox::Ok));
            answer(QMessageBox::Yes)(ask);
        });
        QTest::mouseClick(editor->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        kept = name->text();
        Fixture::whenModal(answer(QMessageBox::Yes));
        QTest::mouseClick(editor->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton *>("Command2"), Qt::LeftButton);
    });
    main.findChild<QAction *>("Compound_do")->trigger();
    QVERIFY(restarted);
    QCOMPARE(said.size(), 3);
    QVERIFY2(said[1].startsWith("无法添加记录\n与数据库服务器的连接已断开"), qPrintable(said[1]));
    QCOMPARE(kept, "磷酸铜");
    QSqlDatabase check;
    QCOMPARE(Database::open(check, server.connection(), "check"), QString());
    QCOMPARE(Queries::compoundByName(check, "磷酸铜").recordCount(), 1);
    closeConnection(check);
    main.close();
}

// What a classroom's role can hold (advisory locks, its tables' read locks, a long
// transaction) never makes a teacher's save wait; the locks a save takes it cannot take.
void tst_server::aReaderCannotHoldUpASave()
{
    PgServer &server = Fixture::server();
    QVERIFY(server.recreate());
    QVERIFY(Fixture::write(server.connection(), tables()));
    QVERIFY(Fixture::addServerRoles());
    QSqlDatabase classroom, teacher;
    QCOMPARE(Database::open(classroom, server.connection("kelvora", "kelvora_reader"), "classroom"),
             QString());
    QCOMPARE(Database::open(teacher, server.connection("kelvora", "teacher"), "teacher"), QString());
    QSqlQuery hold(classroom);
    const QStringList held{"BEGIN",
                           "SELECT pg_advisory_lock(hashtext('compound'))",
                           "SELECT pg_advisory_lock(hashtext('danzhi'))",
                           "SELECT pg_advisory_lock(hashtext('search_pending'))",
                           "SELECT pg_advisory_xact_lock(hashtext('compound'))",
                           "LOCK TABLE compound, danzhi, search_pending, search_key IN ACCESS SHARE MODE",
                           "SELECT count(*) FROM compound, search_pending"};
    for (const QString &sql : held)
        QVERIFY2(hold.exec(sql), qPrintable(sql + ": " + hold.lastError().text()));
    // Stronger locks need rights the role lacks.
    for (const QString mode : {"SHARE UPDATE EXCLUSIVE", "SHARE", "EXCLUSIVE", "ACCESS EXCLUSIVE"}) {
        QVERIFY(hold.exec("SAVEPOINT tried"));
        QVERIFY(!hold.exec(QString("LOCK TABLE compound IN %1 MODE").arg(mode)));
        QCOMPARE(hold.lastError().nativeErrorCode(), "42501");
        QVERIFY(hold.exec("ROLLBACK TO SAVEPOINT tried"));
    }
    QVERIFY(hold.exec("SAVEPOINT tried"));
    QVERIFY(!hold.exec("SELECT 1 FROM compound FOR SHARE"));
    QVERIFY(hold.exec("ROLLBACK TO SAVEPOINT tried"));

    QElapsedTimer clock;
    const auto timed = [&](const char *what, const std::function<bool()> &step) {
        clock.start();
        QVERIFY2(step(), what);
        qInfo("%s while a classroom holds its locks: %lld ms", what, clock.elapsed());
        QVERIFY(clock.elapsed() < 100);
    };
    for (int save = 0; save < 3; ++save) {
        Recordset added = Queries::allCompounds(teacher);
        added.addNew();
        added.setValue(0, "26");
        added.setValue(1, QString("教师存的 %1").arg(save));
        timed("an add", [&] { return added.update(); });
        Recordset changed = Queries::compoundByName(teacher, "氯化铁", Recordset::Lock::Optimistic);
        changed.setValue(14, QString("第 %1 次").arg(save));
        timed("a change", [&] { return changed.update(); });
        timed("the search keys", [&] { return Search::catchUp(teacher).isEmpty(); });
    }
    // The classroom's own transaction is cut off once idle for long, its locks with it.
    QTest::qWait(Schema::readerStatementMs + 1000);
    QVERIFY(!hold.exec("SELECT 1"));
    hold.finish();
    closeConnection(classroom);
    closeConnection(teacher);
}

void tst_server::refusedConnectionsSayWhy_data()
{
    QTest::addColumn<QString>("passwordFile"); // the lines of PGPASSFILE; empty: none
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("says"); // empty: it connects
    QTest::newRow("no password file") << "" << 0600 << "需要用户 pwteacher 的密码";
    QTest::newRow("a file open to others") << "*:*:*:pwteacher:right" << 0644 << "chmod 600";
    QTest::newRow("another host only")
        << "otherhost:*:*:pwteacher:right" << 0600 << "需要用户 pwteacher 的密码";
    QTest::newRow("wrong password") << "*:*:*:pwteacher:wrong" << 0600 << "不接受用户 pwteacher 的密码";
    QTest::newRow("escaped password") << "*:*:*:pwteacher:ri\\:g\\\\ht" << 0600 << "";
    QTest::newRow("server full") << "*:*:*:pwteacher:ri\\:g\\\\ht full" << 0600 << "已满";
}

// A teacher's password as the README says to keep it, and what a computer that lacks
// it, or a server that is full, says: in Chinese, with the fix.
void tst_server::refusedConnectionsSayWhy()
{
    QFETCH(QString, passwordFile);
    QFETCH(int, mode);
    QFETCH(QString, says);
    PgServer &server = Fixture::server();
    QVERIFY(server.recreate());
    QVERIFY(Fixture::write(server.connection(), tables()));
    const bool full = passwordFile.endsWith(" full");
    passwordFile.remove(" full");
    QVERIFY(server.run("DROP ROLE IF EXISTS pwteacher; CREATE ROLE pwteacher LOGIN PASSWORD 'ri:g\\ht' "
                       "CONNECTION LIMIT " +
                           QString(full ? "0" : "-1") +
                           "; GRANT SELECT ON ALL TABLES IN SCHEMA public TO pwteacher",
                       "kelvora"));
    // A password for this role alone; every other login as the test server admits it.
    QFile hba(server.dataFolder() + "/pg_hba.conf");
    QVERIFY(hba.open(QIODevice::ReadOnly));
    const QByteArray rest = hba.readAll();
    hba.close();
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hba.write("local all pwteacher scram-sha-256\n" +
              rest.mid(rest.startsWith("local all pwteacher") ? rest.indexOf('\n') + 1 : 0));
    hba.close();
    QVERIFY(server.run("SELECT pg_reload_conf()"));
    QTest::qWait(200);

    const QString file = Module1::program_folder() + "pgpass";
    QFile::remove(file);
    if (!passwordFile.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(passwordFile.toUtf8() + "\n");
        f.close();
        QFileDevice::Permissions owner =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        if (mode != 0600)
            owner |= QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(f.setPermissions(owner));
    }
    qputenv("PGPASSFILE", QFile::encodeName(file));
    const auto unset = qScopeGuard([] { qunsetenv("PGPASSFILE"); });
    QSqlDatabase db;
    const QString error = Database::open(db, server.connection("kelvora", "pwteacher"), "pw");
    closeConnection(db);
    if (says.isEmpty()) {
        QCOMPARE(error, QString());
        return;
    }
    QVERIFY2(error.contains(says) && error.contains("详细信息："), qPrintable(error));
    QVERIFY(!error.contains("right"));
}

void tst_server::adminInitCopyAndCheck()
{
    PgServer &server = Fixture::server();
    const QString shipped = QString(KELVORA_PROGRAM_DIR) + "/element.mdb";
    const QStringList expected = everyRow(shipped);
    QVERIFY(expected.size() > 400);

    // A login that may create a database but no roles gets the SQL to hand on.
    QVERIFY(server.run("DROP DATABASE IF EXISTS school; DROP ROLE IF EXISTS school_it; "
                       "CREATE ROLE school_it LOGIN; CREATE DATABASE school OWNER school_it"));
    QString output;
    QCOMPARE(admin({"init", server.connection("school", "school_it")}, &output), 0);
    QVERIFY2(output.contains("请数据库管理员") &&
                 output.contains("CREATE ROLE kelvora_reader LOGIN CONNECTION LIMIT 77;"),
             qPrintable(output));
    QCOMPARE(everyRow(server.connection("school")), expected);

    // The superuser creates the roles; a second init leaves the database alone.
    QVERIFY(server.recreate());
    QCOMPARE(admin({"init", server.connection()}, &output), 0);
    QVERIFY2(output.contains("角色 kelvora_reader 和 kelvora_editor 已就绪"), qPrintable(output));
    QCOMPARE(admin({"init", server.connection()}, &output), 1);
    QVERIFY2(output.contains("已有数据表"), qPrintable(output));

    // Server to file, file to another server database, back to a file: the same rows.
    const QString home = Module1::program_folder() + "home.mdb";
    const QString back = Module1::program_folder() + "back.mdb";
    QFile::remove(home);
    QFile::remove(back);
    QVERIFY(server.recreate("moved"));
    QCOMPARE(admin({"copy", server.connection(), home}, &output), 0);
    QCOMPARE(admin({"copy", home, server.connection("moved")}, &output), 0);
    QCOMPARE(admin({"copy", server.connection("moved"), back}, &output), 0);
    QCOMPARE(everyRow(home), expected);
    QCOMPARE(everyRow(back), expected);
    QCOMPARE(admin({"copy", home, back}, &output), 1); // never over an existing file
    QVERIFY2(output.contains("已经存在"), qPrintable(output));

    // check names the rights of the connecting role.
    QVERIFY(server.run("DROP ROLE IF EXISTS student; CREATE ROLE student LOGIN IN ROLE kelvora_reader"));
    QCOMPARE(admin({"check", server.connection("kelvora", "student")}, &output), 0);
    const auto substances = expected.filter(QRegularExpression("^danzhi\\|")).size();
    QVERIFY2(output.contains("以 student 连接") &&
                 output.contains(QString("danzhi: %1 行；权限 SELECT\n").arg(substances)) &&
                 output.contains("结构：数据表齐全"),
             qPrintable(output));
    // A copy into a server grants as init does: a restored backup is read by the
    // classrooms; a database made some other way is refused as what it is.
    QCOMPARE(admin({"check", server.connection("moved", "kelvora_reader")}, &output), 0);
    QVERIFY(server.recreate("bare"));
    QVERIFY(Fixture::write(server.connection("bare"), tables()));
    QCOMPARE(admin({"check", server.connection("bare", "kelvora_reader")}, &output), 1);
    QVERIFY2(output.contains("compound: 没有读取权限"), qPrintable(output));
    QSqlDatabase bare;
    const QString refused = Database::open(bare, server.connection("bare", "kelvora_reader"), "bare");
    QVERIFY2(refused.contains("没有读取数据的权限") && refused.contains("kelvora-admin"),
             qPrintable(refused));

    // init made the classrooms' role with its limits.
    QSqlDatabase reader;
    QCOMPARE(Database::open(reader, server.connection("moved", "kelvora_reader"), "reader"), QString());
    QSqlQuery limits(reader);
    QVERIFY(limits.exec("SELECT rolconnlimit, current_setting('statement_timeout'), "
                        "current_setting('idle_in_transaction_session_timeout') FROM pg_roles "
                        "WHERE rolname = current_user"));
    QVERIFY(limits.next());
    QCOMPARE(limits.value(0).toInt(), Schema::readerConnections(100, 3));
    QCOMPARE(limits.value(1).toString(), "10s");
    QCOMPARE(limits.value(2).toString(), "10s");
    limits.finish();
    closeConnection(reader);
}

void tst_server::settingsOfTheInstalledPackage()
{
    // The package's folder is not the school's to write: its settings may lie in /etc.
    QCOMPARE(Settings::places("/opt/kelvora/"),
             QStringList({"/opt/kelvora/kelvora.ini", "/etc/kelvora/kelvora.ini"}));
    QCOMPARE(Settings::places(Module1::program_folder()),
             QStringList({Module1::program_folder() + "kelvora.ini"}));
}

void tst_server::settingsFileIsReadStrictly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");     // where the message points; 0: the whole file; -1: accepted
    QTest::addColumn<QString>("says"); // in the message: the fix; where accepted, the connection
    const QByteArray server = "connection=postgresql://kelvora_reader@schoolserver/kelvora\n";
    const QByteArray editors = "editor_connection=postgresql://kelvora_teacher@schoolserver/kelvora\n";
    QTest::newRow("both") << "# school\n[database]\n" + server + editors << -1
                          << QString("postgresql://kelvora_reader@schoolserver/kelvora");
    QTest::newRow("Windows Notepad") << "\xef\xbb\xbf[database]\r\n" + server.chopped(1) + "\r\n"
                                     << -1 << QString("postgresql://kelvora_reader@schoolserver/kelvora");
    QTest::newRow("value kept whole") << QByteArray("[database]\nconnection = host=a,b dbname='x; y' \n")
                                      << -1 << QString("host=a,b dbname='x; y'");
    QTest::newRow("capitalised section") << "[Database]\n" + server << 1 << QString("[database]（小写）");
    QTest::newRow("other section") << "[server]\n" + server << 1 << QString("[database]");
    QTest::newRow("capitalised key") << QByteArray("[database]\nConnection=host=x\n") << 2
                                     << QString("connection=");
    QTest::newRow("misspelt key") << QByteArray("[database]\nconection=host=x\n") << 2
                                  << QString("connection=");
    QTest::newRow("no equals sign") << QByteArray("[database]\nconnection host=x\n") << 2
                                    << QString("connection=");
    QTest::newRow("key before the section") << server + "[database]\n" << 1 << QString("[database]");
    QTest::newRow("twice the key") << "[database]\n" + server + "connection=host=other password=x\n"
                                   << 3 << QString("第 2 行");
    QTest::newRow("twice the section") << "[database]\n" + server + "[database]\nconnection=x\n"
                                       << 3 << QString("合并");
    QTest::newRow("empty value") << QByteArray("[database]\nconnection=\n") << 2 << QString("没有值");
    QTest::newRow("editors only") << "[database]\n" + editors << 2 << QString("connection=");
    QTest::newRow("password") << QByteArray("[database]\nconnection=host=x password=secret\n") << 2
                              << QString("~/.pgpass");
    QTest::newRow("empty file") << QByteArray() << 0 << QString("没有任何设置");
    QTest::newRow("only a section") << QByteArray("[database]\n\n# later\n") << 0 << QString("没有任何设置");
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe[\0d\0") << 0 << QString("UTF-16");
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\0",
                                          10)
                            << 0 << QString("UTF-8");
    QTest::newRow("a megabyte") << "[database]\nconnection=host=" + QByteArray(1 << 20, 'h') << 0
                                << QString("64 KB");
    QTest::newRow("just the limit") << "[database]\nconnection=host=" +
                                           QByteArray(Settings::maxBytes - 28, 'h')
                                    << -1 << QString("host=hhh");
}

// Whatever the file says, it is either meant exactly or refused with its path, its line
// and the fix; a refused file never leaves the program on its own element.mdb.
void tst_server::settingsFileIsReadStrictly()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, says);
    const QString path = Module1::program_folder() + "kelvora.ini";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();
    QElapsedTimer clock;
    clock.start();
    const Settings::Database settings = Settings::database(Module1::program_folder());
    QVERIFY(clock.elapsed() < 1000);
    if (line < 0) {
        QVERIFY2(settings.error.isEmpty(), qPrintable(settings.error));
        QVERIFY2(settings.connection.startsWith(says), qPrintable(settings.connection));
        return;
    }
    QVERIFY2(settings.error.contains("“" + path + "”") && settings.error.contains(says) &&
                 settings.error.contains(QString("第 %1 行").arg(line)) == (line > 0),
             qPrintable(settings.error));
    QVERIFY(settings.connection.isEmpty() && settings.editorConnection.isEmpty());
    QVERIFY(!settings.error.contains("secret") && settings.error.size() < 1000);
}

// A classroom reads with a role that may not write, so it cannot index what was saved:
// the editor's save does, and the classroom finds it at once.
void tst_server::classroomSearchFindsWhatTheTeacherSaves()
{
    using Queries::Edition;
    QVERIFY(Fixture::server().recreate());
    QSqlDatabase shipped, server;
    QCOMPARE(Database::open(shipped, KELVORA_PROGRAM_DIR "/element.mdb", "shipped"), QString());
    QCOMPARE(Database::openNew(server, Fixture::server().connection(), "load"), QString());
    QCOMPARE(Database::copy(shipped, server), QString());
    closeConnection(server);
    QVERIFY(Fixture::addServerRoles());
    QVERIFY(
        Fixture::writeSettings("connection=" + Fixture::server().connection("kelvora", "student") +
                               "\neditor_connection=" + Fixture::server().connection("kelvora", "teacher")));
    mainform main;
    QCOMPARE(main.load(), QString());

    const auto hits = [](const QSqlDatabase &db, Edition edition, const QString &text) {
        const Search::Found found = Search::find(db, edition, text, 30);
        QStringList lines{found.error};
        for (const Search::Hit &hit : found.hits)
            lines << QString("%1 %2 %3 %4").arg(int(hit.group)).arg(hit.atomicNumber).arg(hit.name, hit.text);
        return lines;
    };
    // What the classroom finds on the server is what element.mdb finds.
    const std::pair<Edition, QString> searches[] = {
        {Edition::Classic, "tie"},  {Edition::Classic, "liusuant"},   {Edition::Classic, "H₂SO₄"},
        {Edition::Classic, "胆矾"}, {Edition::Classic, "jingangshi"}, {Edition::Classic, "copper(II)"},
        {Edition::Today, "ào"},     {Edition::Today, "Ds"},           {Edition::Classic, "lvhua"}};
    for (const auto &[edition, text] : searches) {
        const QStringList expected = hits(shipped, edition, text);
        QVERIFY2(expected.size() > 1, qPrintable(text));
        QCOMPARE(hits(Module1::db_connection, edition, text), expected);
    }
    closeConnection(shipped);

    // The teacher adds a compound in the editor, which writes through the teacher's role.
    Fixture::whenModal([](QWidget *editor) {
        typeCopperPhosphate(editor);
        Fixture::whenModal(
            [](QWidget *ask) { static_cast<QMessageBox *>(ask)->button(QMessageBox::Yes)->click(); });
        QTest::mouseClick(editor->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        QTest::mouseClick(editor->findChild<QPushButton *>("Command2"), Qt::LeftButton);
    });
    main.findChild<QAction *>("Compound_do")->trigger();
    QCOMPARE(Queries::compoundByName(Module1::db_connection, "磷酸铜").recordCount(), 1);
    const QStringList found = hits(Module1::db_connection, Edition::Classic, "linsuantong");
    QVERIFY2(found.value(0).isEmpty() && found.value(1).endsWith("磷酸铜（铜）"),
             qPrintable(found.join("\n")));
    main.close();
}

void tst_server::classroomReadsAReplica()
{
    PgServer &primary = Fixture::server();
    QVERIFY(primary.recreate());
    QVERIFY(Fixture::write(primary.connection(), tables()));
    PgServer replica(primary.port() + 1);

    // Classrooms prefer a standby, editors need the primary: both listed, libpq chooses;
    // the README's settings, as written, with the test servers for its host names.
    QVERIFY(Fixture::addServerRoles());
    QVERIFY(primary.run("CREATE ROLE kelvora_teacher LOGIN IN ROLE kelvora_editor") ||
            primary.error().contains("already exists"));
    QVERIFY2(replica.startReplicaOf(primary), qPrintable(replica.error()));
    const QHash<QString, const PgServer *> hosts{{"primary", &primary}, {"replica", &replica}};
    QStringList ini;
    for (const QStringList &block : readmeBlocks()) {
        if (block.value(0) == "[database]" && block.join('\n').contains("replica,"))
            for (const QString &line : block)
                ini << onTestServer(line, hosts, true);
    }
    QCOMPARE(ini.size(), 3);
    QVERIFY(Fixture::writeSettings(ini.mid(1).join('\n')));
    mainform main;
    QCOMPARE(main.load(), QString());
    QSqlDatabase editor;
    QCOMPARE(Database::open(editor, Settings::database(Module1::program_folder()).editorConnection, "editor"),
             QString());
    const auto inRecovery = [](const QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec("SELECT pg_is_in_recovery()") && query.next() && query.value(0).toBool();
    };
    QVERIFY(inRecovery(Module1::db_connection));
    QVERIFY(!inRecovery(editor));

    // A substance the teacher adds through the primary reaches the classroom at once.
    Recordset target = Queries::allSubstances(editor);
    target.addNew();
    target.setValue(1, "26");
    target.setValue(3, "铁丝");
    QVERIFY2(target.update(), qPrintable(target.lastError()));
    QElapsedTimer clock;
    clock.start();
    while (Queries::substanceByName(Module1::db_connection, "铁丝").recordCount() == 0 &&
           clock.elapsed() < 5000)
        QTest::qWait(5);
    qInfo("seen on the replica after %lld ms", clock.elapsed());
    QVERIFY(clock.elapsed() < 1000);
    QCOMPARE(Queries::substancesOfElement(Module1::db_connection, 26).recordCount(), 2);
    // The replica refuses writes: a classroom connection cannot change anything.
    Recordset refused = Queries::allSubstances(Module1::db_connection);
    refused.addNew();
    refused.setValue(3, "不该存下");
    QVERIFY(!refused.update());

    // The replica goes: the classroom's next action finds the primary in its list.
    QVERIFY(replica.stop());
    if (const Recordset lost = Queries::elementByNumber(Module1::db_connection, 26); !lost.isOpen())
        QVERIFY2(lost.lastError().contains("连接已断开"), qPrintable(lost.lastError()));
    QCOMPARE(Queries::elementByNumber(Module1::db_connection, 26).recordCount(), 1);
    QVERIFY(!inRecovery(Module1::db_connection));
    QCOMPARE(Search::find(Module1::db_connection, Queries::Edition::Classic, "Fe", 5).error, QString());

    // The primary goes and comes back: the editor's record, kept meanwhile, is saved there.
    Recordset kept = Queries::allSubstances(editor);
    kept.addNew();
    kept.setValue(1, "26");
    kept.setValue(3, "铁钉");
    QVERIFY(primary.stop());
    QVERIFY(!kept.update());
    QVERIFY2(kept.errorKind() == DataError::Kind::ServerLost, qPrintable(kept.lastError()));
    QVERIFY(primary.restart());
    QTest::qWait(Server::retryMs);
    QVERIFY2(kept.update(), qPrintable(kept.lastError()));
    QVERIFY(!inRecovery(editor));
    closeConnection(editor);
    main.close();
}

// The README's set-up of a school's server, its commands run as written on a fresh
// cluster (the host names, its folders and the root's user switch put in): the
// classrooms read, a teacher with the README's password file saves, the connection
// limits are as it says, and its backup restores to a database the classrooms read.
void tst_server::readmeSetUpWorks()
{
    PgServer fresh(Fixture::server().port() + 10);
    QVERIFY2(fresh.start(), qPrintable(fresh.error()));
    QTemporaryDir home;
    const QList<QStringList> blocks = readmeBlocks();
    QVERIFY(blocks.size() >= 8);
    const auto run = [&](QString line) {
        if (line.startsWith("#") || line.isEmpty())
            return;
        line = line.section(" #", 0, 0); // a comment after the command
        if (line.startsWith("apt install ")) {
            for (const QString &package : line.mid(12).split(' ', Qt::SkipEmptyParts)) {
                QProcess dpkg;
                dpkg.start("dpkg-query", {"-W", "-f=${Status}", package});
                QVERIFY(dpkg.waitForFinished());
                QCOMPARE(dpkg.readAll(), "install ok installed");
            }
            return;
        }
        if (line == "systemctl restart postgresql") {
            QVERIFY(fresh.restart());
            return;
        }
        if (line == "systemctl reload postgresql") {
            QVERIFY(fresh.run("SELECT pg_reload_conf()"));
            return;
        }
        // psql asks for a new password at the terminal; the test gives it.
        static const QRegularExpression password("\"\\\\password (\\w+)\"");
        line.replace(password, "\"ALTER ROLE \\1 PASSWORD 'THE-PASSWORD'\"");
        // The README's /tmp/ first: the build folder itself may lie under /tmp.
        line.replace("/tmp/", home.path() + "/");
        line.replace("runuser -u postgres -- ", "").replace("/opt/kelvora/kelvora-admin", KELVORA_ADMIN);
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGHOST", fresh.socketFolder());
        env.insert("PGPORT", QString::number(fresh.port()));
        env.insert("PGUSER", "postgres"); // the root's runuser -u postgres
        env.insert("PATH", "/usr/lib/postgresql/15/bin:" + env.value("PATH"));
        shell.setProcessEnvironment(env);
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start("sh", {"-c", line});
        QVERIFY(shell.waitForFinished(120000));
        const QString output = QString::fromUtf8(shell.readAll());
        QVERIFY2(shell.exitCode() == 0, qPrintable(line + "\n" + output));
    };
    const auto blockStarting = [&](const QString &start, int skip = 0) {
        for (const QStringList &block : blocks) {
            if (block.value(0).startsWith(start) && skip-- == 0)
                return block;
        }
        return QStringList();
    };

    // The server: the database, its tables and roles, the teacher's role and password.
    for (const QString &line : blockStarting("apt install postgresql"))
        run(line);
    // pg_hba.conf: the README's lines first, for connections through the socket.
    QFile hba(fresh.dataFolder() + "/pg_hba.conf");
    QVERIFY(hba.open(QIODevice::ReadOnly));
    QByteArray lines;
    for (QString line : blockStarting("host  kelvora")) {
        QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        QCOMPARE(fields.size(), 5);
        fields[0] = "local";
        fields.removeAt(3); // no address on a socket
        lines += fields.join(' ').toUtf8() + "\n";
    }
    lines += hba.readAll();
    hba.close();
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hba.write(lines);
    hba.close();
    run("systemctl restart postgresql");
    QVERIFY(fresh.run("SELECT 1", "kelvora"));

    // Every computer: the README's kelvora.ini; the teacher's password file.
    const QHash<QString, const PgServer *> hosts{{"schoolserver", &fresh}};
    QStringList ini;
    for (const QString &line : blockStarting("[database]"))
        ini << onTestServer(line, hosts, true);
    QFile settings(Module1::program_folder() + "kelvora.ini");
    QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(ini.join('\n').toUtf8() + "\n");
    settings.close();
    const QString passwords = home.filePath("pgpass");
    QFile pgpass(passwords);
    QVERIFY(pgpass.open(QIODevice::WriteOnly));
    for (const QString &line : blockStarting("schoolserver:5432:"))
        pgpass.write(onTestServer(line, hosts, false).toUtf8() + "\n");
    pgpass.close();
    QVERIFY(pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    const auto unset = qScopeGuard([] { qunsetenv("PGPASSFILE"); });

    {
        mainform main;
        QCOMPARE(main.load(), QString());
        QSqlQuery who(Module1::db_connection);
        QVERIFY(who.exec("SELECT current_user, rolconnlimit FROM pg_roles WHERE rolname = current_user"));
        QVERIFY(who.next());
        QCOMPARE(who.value(0).toString(), "kelvora_reader");
        QCOMPARE(who.value(1).toInt(), Schema::readerConnections(100, 3));
        who.finish();
        QCOMPARE(Queries::elementByNumber(Module1::db_connection, 26).value(2), "铁");
        QSqlDatabase editor;
        QCOMPARE(
            Database::open(editor, Settings::database(Module1::program_folder()).editorConnection, "editor"),
            QString());
        Recordset added = Queries::allCompounds(editor);
        added.addNew();
        added.setValue(0, "26");
        added.setValue(1, "照 README 存的");
        QVERIFY2(added.update(), qPrintable(added.lastError()));
        closeConnection(editor);
        QCOMPARE(Queries::compoundByName(Module1::db_connection, "照 README 存的").recordCount(), 1);
        main.close();
        closeConnection(Module1::db_connection);
    }

    // More connections, as the README sizes them.
    QFile conf(fresh.dataFolder() + "/postgresql.conf");
    for (const QString &line : blockStarting("# /etc/postgresql/15/main/postgresql.conf:  max_connections")) {
        if (line.startsWith("#")) {
            QVERIFY(conf.open(QIODevice::Append));
            conf.write(line.section(":", 1).trimmed().toUtf8() + "\n");
            conf.close();
        }
        run(line);
    }
    QSqlDatabase check;
    QCOMPARE(Server::open(check, Server::parse(fresh.connection("postgres")), "limit"), QString());
    QSqlQuery limit(check);
    QVERIFY(limit.exec("SELECT rolconnlimit FROM pg_roles WHERE rolname = 'kelvora_reader'") && limit.next());
    QCOMPARE(limit.value(0).toInt(), Schema::readerConnections(300, 3));
    limit.finish();
    closeConnection(check);

    // A backup, its restore in the old one's place, read by the classrooms.
    for (const QString &line : blockStarting("runuser -u postgres -- /opt/kelvora/kelvora-admin copy"))
        run(line);
    QSqlDatabase restored;
    QCOMPARE(Database::open(restored, Settings::database(Module1::program_folder()).connection, "restored"),
             QString());
    QCOMPARE(Queries::compoundByName(restored, "照 README 存的").recordCount(), 1);
    QSqlQuery which(restored);
    QVERIFY(which.exec("SELECT count(*) FROM pg_database WHERE datname = 'kelvora_old'") && which.next());
    QCOMPARE(which.value(0).toInt(), 1);
    which.finish();
    closeConnection(restored);
}

// Rows inserted with psql wait in the queue, which a reader may not index: a classroom
// typing in 查找 finds what is indexed, says when the rest will be found, stays on its one
// connection and writes nothing (no statement of it fails on the server).
void tst_server::classroomSearchNeverWritesNorConnectsAgain()
{
    PgServer &server = Fixture::server();
    QVERIFY(server.recreate());
    QSqlDatabase shipped, load;
    QCOMPARE(Database::open(shipped, KELVORA_PROGRAM_DIR "/element.mdb", "shipped"), QString());
    QCOMPARE(Database::openNew(load, server.connection(), "load"), QString());
    QCOMPARE(Database::copy(shipped, load), QString());
    closeConnection(shipped);
    QVERIFY(Fixture::addServerRoles());
    QVERIFY(server.run("INSERT INTO compound (element_class, compound_name) "
                       "SELECT '29', '磷酸铜' || n FROM generate_series(1, 300) AS n",
                       "kelvora"));
    QVERIFY(Fixture::writeSettings("connection=" + server.connection("kelvora", "student")));
    const auto count = [&](const QString &sql) {
        QSqlQuery query(load);
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
    };
    const QString students = "SELECT count(*) FROM pg_stat_activity WHERE usename = 'student'";
    const QString index = "SELECT (SELECT count(*) FROM search_pending) * 1000000 + "
                          "(SELECT count(*) FROM search_key)";
    const int indexed = count(index);
    QFile log(server.socketFolder() + "/server.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    log.seek(log.size());

    mainform main;
    QCOMPARE(main.load(), QString());
    main.findChild<QAction *>("ME_FIND")->trigger();
    auto *find = main.findChild<QWidget *>("frmFind");
    auto *box = find->findChild<QLineEdit *>("Text1");
    int most = 0;
    for (const char *text : {"linsuantong", "tie", "胆矾"}) {
        box->clear();
        for (const QChar c : QString::fromUtf8(text)) {
            box->insert(c);
            QTest::qWait(20);
            most = std::max(most, count(students));
        }
    }
    QTest::qWait(1000); // time for anything the window might have started
    most = std::max(most, count(students));
    auto *list = find->findChild<QTreeWidget *>("List1");
    QVERIFY(list->currentItem());
    QCOMPARE(list->currentItem()->text(0), QString("五水合硫酸铜 CuSO₄·5H₂O（铜）"));
    QCOMPARE(find->findChild<QLabel *>("Label2")->text(),
             QString("这台电脑只能读取数据库：最近添加或修改的记录要等教师下次保存后才能找到。"));
    main.close();
    QCoreApplication::processEvents();
    most = std::max(most, count(students));

    QVERIFY2(most <= 1, qPrintable(QString::number(most)));
    QCOMPARE(count(index), indexed);
    const QString logged = QString::fromUtf8(log.readAll());
    QVERIFY2(!logged.contains("ERROR"), qPrintable(logged));
    closeConnection(load);
}

QTEST_MAIN(tst_server)
#include "tst_server.moc"
