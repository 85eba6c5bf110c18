// The shipped database on a PostgreSQL server of the benchmark's own (Unix socket),
// beside the same database as element.mdb, in one run:
//   1. an element hover (query, status panels, tooltip), median over many moves;
//   2. a click until the element window and both viewers have painted;
//   3. a school: 300 classroom programs, each connecting as Kelvora's data library does
//      (as the classrooms' role made by init, its connection closed when idle and opened
//      again at the next action), each with one burst a minute (a sweep of hovers and a
//      click), and 2 editors saving one record every second, for KELVORA_BENCH_SECONDS
//      (60) s, after the programs' start-up spread over half a minute, against a server
//      of default settings (max_connections 100).
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "data/queries.h"
#include "data/schema.h"
#include "data/server.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support.h"
#include "support/pgserver.h"
#include "viewers/frmCompound.h"
#include "viewers/frmDanZhi.h"

namespace {

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool openProgramDatabase(const QString &target)
{
    if (Module1::db_connection.isValid())
        Database::close(Module1::db_connection);
    const QString error = Database::open(Module1::db_connection, target, Module1::connectionName);
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return error.isEmpty();
}

// The shipped database copied into the server's empty database.
QString loadServer(const QString &file, const QString &connection)
{
    QSqlDatabase from;
    QString error = Database::open(from, file, "from");
    {
        QSqlDatabase to = QSqlDatabase::addDatabase("QPSQL", "to");
        to.setConnectOptions(connection);
        if (error.isEmpty())
            error = to.open() ? Database::copy(from, to) : to.lastError().text();
        to.close();
    }
    QSqlDatabase::removeDatabase("to");
    Database::close(from);
    return error;
}

QPushButton *elementButton(mainform &main, int n)
{
    return main.findChild<QPushButton *>(QString("Command1_%1").arg(n));
}

// One hover: the move event, its handler and the status bar's repaint.
std::vector<double> hovers(mainform &main, int count)
{
    std::vector<double> ms;
    for (int i = 0; i < count; ++i)
        ms.push_back(Bench::hover(elementButton(main, 1 + i % 112), i));
    return ms;
}

// Notes which of the three windows have painted since the last reset.
class PaintWatch final : public QObject
{
  public:
    bool element = false, substances = false, compounds = false;
    void reset() { element = substances = compounds = false; }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window drawn off the screen, made ready for a click to come, is not shown.
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->isVisible()) {
            element |= bool(qobject_cast<formelement *>(watched));
            substances |= bool(qobject_cast<frmDanZhi *>(watched));
            compounds |= bool(qobject_cast<frmCompound *>(watched));
        }
        return false;
    }
};

// A click on an element with compounds, until all three windows have painted.
std::vector<double> clicks(mainform &main, int count)
{
    static const int withCompounds[] = {1, 6, 8, 11, 17, 26, 29, 47, 80, 82};
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<double> ms;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        watch.reset();
        timer.start();
        QTest::mouseClick(elementButton(main, withCompounds[i % std::size(withCompounds)]), Qt::LeftButton);
        while (!(watch.element && watch.substances && watch.compounds) && timer.elapsed() < 5000)
            QCoreApplication::processEvents();
        ms.push_back(msSince(timer));
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() &&
                (qobject_cast<formelement *>(window) || qobject_cast<frmDanZhi *>(window) ||
                 qobject_cast<frmCompound *>(window)))
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(); // the program prepares the next click's windows meanwhile
    }
    qApp->removeEventFilter(&watch);
    return ms;
}

// CPU seconds used so far by the server and its backends, those that ended included
// (the server counts them once it has waited for them).
double serverCpuSeconds(const PgServer &server)
{
    QFile pidFile(server.dataFolder() + "/postmaster.pid");
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray postmaster = pidFile.readLine().trimmed();
    long ticks = 0;
    for (const QString &pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // After the name: state, ppid ... utime is field 14, stime 15 of the whole line,
        // then the same of the children waited for.
        if (fields.size() > 14 && pid.toLatin1() == postmaster)
            ticks += fields[11].toLong() + fields[12].toLong() + fields[13].toLong() + fields[14].toLong();
        else if (fields.size() > 12 && fields[1] == postmaster)
            ticks += fields[11].toLong() + fields[12].toLong();
    }
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// The machine's load average, to read the figures beside: other programs share the cores.
void printLoadAverage(const char *when)
{
    QFile file("/proc/loadavg");
    const QList<QByteArray> fields =
        file.open(QIODevice::ReadOnly) ? file.readAll().split(' ') : QList<QByteArray>();
    std::printf("load average %s: %s\n", when, fields.mid(0, 3).join(' ').constData());
}

struct Load
{
    QMutex lock;
    std::vector<double> queryMs;
    std::atomic<int> queries{0}, errors{0}, saves{0}, refusedSaves{0}, refusedTeachers{0};
    QStringList savedTokens;
    QStringList errorTexts;

    void noteError(const QString &text)
    {
        ++errors;
        QMutexLocker hold(&lock);
        if (errorTexts.size() < 5)
            errorTexts << text;
    }
};

// Waits `ms` with this thread's event loop running, as a program idles between actions:
// the data library closes its idle connections meanwhile.
void idleFor(qint64 ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// A classroom computer: Kelvora starts at `start` ms (opening its database), and then
// once a minute, at `burst`, someone sweeps the mouse over the table (a hover every
// 50 ms for 1.5 s) and clicks an element (the queries of its three windows); each query
// is timed, the connection that the idle program closed opened again included.
void client(const QString &connection, int id, qint64 start, qint64 burst, qint64 end, Load &load)
{
    QElapsedTimer clock;
    clock.start();
    idleFor(start);
    const QString name = QString("client-%1").arg(id);
    QSqlDatabase db;
    if (const QString error = Database::open(db, connection, name); !error.isEmpty()) {
        load.noteError(error);
        return;
    }
    std::vector<double> mine;
    const auto timed = [&](const std::function<Recordset()> &query) {
        QElapsedTimer t;
        t.start();
        Recordset rs = query();
        mine.push_back(msSince(t));
        if (!rs.isOpen())
            load.noteError(rs.lastError());
    };
    for (qint64 at = burst; at < end; at += 60000) {
        idleFor(at - clock.elapsed());
        for (int hover = 0; hover < 30; ++hover) {
            const int n = 1 + (id * 7 + hover) % 112;
            timed([&] { return Queries::elementByNumber(db, n); });
            idleFor(50);
        }
        const int n = 1 + id % 112;
        timed([&] { return Queries::elementByNumber(db, n); });
        timed([&] { return Queries::compoundsOfElement(db, n); });
        timed([&] { return Queries::experimentsOfElement(db, n); });
        timed([&] { return Queries::compoundNamesOfElement(db, n); });
        timed([&] { return Queries::substancesOfElement(db, n); });
    }
    QMutexLocker hold(&load.lock);
    load.queryMs.insert(load.queryMs.end(), mine.begin(), mine.end());
    load.queries += int(mine.size());
    Database::close(db);
}

// A teacher's computer: every second the same compound is loaded, one more word added to
// its uses, and saved. A save that the database refuses is counted, not lost.
void teacher(const QString &connection, int id, qint64 start, qint64 end, Load &load)
{
    QElapsedTimer clock;
    clock.start();
    idleFor(start);
    QSqlDatabase db;
    if (const QString error = Database::open(db, connection, QString("editor-%1").arg(id));
        !error.isEmpty()) {
        ++load.refusedTeachers;
        load.noteError(error);
        return;
    }
    for (int save = 0; clock.elapsed() < end; ++save) {
        Recordset row = Queries::compoundByName(db, "氯化钠", Recordset::Lock::Optimistic);
        const int uses = 14;
        const QString token = QString("[%1-%2]").arg(id).arg(save);
        row.setValue(uses, row.value(uses) + token);
        if (row.update()) {
            ++load.saves;
            QMutexLocker hold(&load.lock);
            load.savedTokens << token;
        } else {
            ++load.refusedSaves;
            load.noteError(row.lastError());
        }
        idleFor(start + qint64(save + 1) * 1000 + id * 500 - clock.elapsed());
    }
    Database::close(db);
}

// The server's client connections, sampled every 250 ms until `done`.
struct InUse
{
    int most = 0;
    double mean = 0;
};

InUse connectionsInUse(const QString &connection, const std::atomic_bool &done)
{
    InUse seen;
    QSqlDatabase db;
    if (!Database::open(db, connection, "sampler").isEmpty())
        return seen;
    int samples = 0;
    long sum = 0;
    while (!done) {
        const Server::Rows rows = Server::select(
            db, "SELECT count(*) FROM pg_stat_activity WHERE backend_type = 'client backend'", {});
        const int n = rows.rows.isEmpty() ? 0 : rows.rows[0][0].toInt() - 1; // less this one
        seen.most = std::max(seen.most, n);
        sum += n;
        ++samples;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    seen.mean = samples ? double(sum) / samples : 0;
    Database::close(db);
    return seen;
}

// The roles init makes, and a teachers' login role, on the benchmark's server.
QString addRoles(PgServer &server)
{
    QStringList sql = Schema::roleStatements(Schema::readerConnections(100, 3));
    sql << QString("CREATE ROLE bench_teacher LOGIN IN ROLE %1").arg(Schema::editorRole);
    for (const QString &statement : sql) {
        if (!server.run(statement, "kelvora"))
            return server.error();
    }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        if (!message.startsWith("This plugin does not support"))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    QApplication app(argc, argv);
    configureApplication(app);
    const int seconds = qEnvironmentVariableIntValue("KELVORA_BENCH_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("KELVORA_BENCH_SECONDS")
                            : 60;

    const QString file = KELVORA_PROGRAM_DIR "/element.mdb";
    PgServer server;
    if (!server.start() || !server.recreate()) {
        std::fprintf(stderr, "no test server: %s\n", qPrintable(server.error()));
        return 1;
    }
    const QString connection = server.connection();
    if (const QString error = loadServer(file, connection); !error.isEmpty()) {
        std::fprintf(stderr, "cannot load the server: %s\n", qPrintable(error));
        return 1;
    }

    mainform main;
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return 1;
    // Interleaved rounds, so that both engines meet the same machine load.
    std::vector<double> hoverFile, hoverServer, clickFile, clickServer;
    for (int round = 0; round < 5; ++round) {
        for (const bool onServer : {false, true}) {
            if (!openProgramDatabase(onServer ? connection : file))
                return 1;
            const std::vector<double> h = hovers(main, 1000);
            const std::vector<double> c = clicks(main, 20);
            auto &hs = onServer ? hoverServer : hoverFile;
            auto &cs = onServer ? clickServer : clickFile;
            hs.insert(hs.end(), h.begin(), h.end());
            cs.insert(cs.end(), c.begin(), c.end());
        }
    }
    const double hoverMedian = Bench::percentile(hoverServer, 0.5);
    const double clickRatio = Bench::percentile(clickServer, 0.5) / Bench::percentile(clickFile, 0.5);
    printLoadAverage("after hover and click (1, 5, 15 min)");
    std::printf("hover, element.mdb              median %.3f ms   p99 %.3f ms\n",
                Bench::percentile(hoverFile, 0.5), Bench::percentile(hoverFile, 0.99));
    std::printf("hover, PostgreSQL (local socket) median %.3f ms   p99 %.3f ms   goal < 0.5 ms: %s\n",
                hoverMedian, Bench::percentile(hoverServer, 0.99), hoverMedian < 0.5 ? "met" : "NOT MET");
    std::printf("click -> three windows painted, element.mdb  median %.2f ms\n",
                Bench::percentile(clickFile, 0.5));
    std::printf(
        "click -> three windows painted, PostgreSQL   median %.2f ms   ratio %.2f   goal <= 1.5: %s\n",
        Bench::percentile(clickServer, 0.5), clickRatio, clickRatio <= 1.5 ? "met" : "NOT MET");
    Database::close(Module1::db_connection);
    main.close();

    if (const QString error = addRoles(server); !error.isEmpty()) {
        std::fprintf(stderr, "cannot make the roles: %s\n", qPrintable(error));
        return 1;
    }
    const QString classroom = server.connection("kelvora", Schema::readerRole);
    const QString editor = server.connection("kelvora", "bench_teacher");
    constexpr int clients = 300, startUpMs = 30000;
    const qint64 end = startUpMs + qint64(seconds) * 1000;
    Load load;
    std::vector<QThread *> threads;
    std::atomic_bool done = false;
    InUse inUse;
    std::thread sampler([&] { inUse = connectionsInUse(connection, done); });
    const double cpuBefore = serverCpuSeconds(server);
    for (int id = 0; id < clients; ++id) {
        // Started one after another over half a minute; their bursts spread over the minute.
        const qint64 start = qint64(id) * startUpMs / clients;
        const qint64 burst = startUpMs + qint64(id) * 60000 / clients;
        threads.push_back(QThread::create(client, classroom, id, start, burst, end, std::ref(load)));
    }
    for (int id = 0; id < 2; ++id)
        threads.push_back(QThread::create(teacher, editor, id, qint64(startUpMs), end, std::ref(load)));
    for (QThread *t : threads)
        t->start();
    for (QThread *t : threads) {
        t->wait();
        delete t;
    }
    done = true;
    sampler.join();
    const double cpu = serverCpuSeconds(server) - cpuBefore;

    QSqlDatabase check;
    Database::open(check, connection, "check");
    const QString uses = Queries::compoundByName(check, "氯化钠").value(14);
    Database::close(check);
    int lost = 0;
    for (const QString &token : load.savedTokens)
        lost += uses.contains(token) ? 0 : 1;
    const double p99 = Bench::percentile(load.queryMs, 0.99);
    std::printf("school, %d classroom programs (one burst a minute, idle connections closed after %d ms) "
                "+ 2 editors, %d s after a %d s start-up: %d queries, %d errors, %d saves "
                "(%d refused), %d refused teachers, %d lost updates\n",
                clients, Server::idleMs, seconds, startUpMs / 1000, load.queries.load(), load.errors.load(),
                load.saves.load(), load.refusedSaves.load(), load.refusedTeachers.load(), lost);
    std::printf("  query time median %.3f ms   p99 %.3f ms   goal < 20 ms: %s\n",
                Bench::percentile(load.queryMs, 0.5), p99, p99 < 20 ? "met" : "NOT MET");
    std::printf("  server connections in use: at most %d, on average %.1f (max_connections 100, "
                "classrooms' limit %d)\n",
                inUse.most, inUse.mean, Schema::readerConnections(100, 3));
    std::printf("  server CPU time %.2f s over %lld s (%.1f %% of one core)\n", cpu, end / 1000,
                100.0 * cpu / (end / 1000.0));
    printLoadAverage("after the school");
    for (const QString &error : load.errorTexts)
        std::printf("  error: %s\n", qPrintable(error));
    const bool met = load.errors == 0 && lost == 0 && load.refusedTeachers == 0 && p99 < 20;
    return met ? 0 : 1;
}
