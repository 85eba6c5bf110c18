#include "pgserver.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {

const QString binaries = "/usr/lib/postgresql/15/bin/";

bool asRoot()
{
    return geteuid() == 0;
}

// Hands `path` to the postgres user, who runs the server when the tests run as root.
bool giveToPostgres(const QString &path)
{
    const passwd *pw = getpwnam("postgres");
    return pw && chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

// Runs `process` as the postgres user when root (PostgreSQL refuses to run as root), and
// ends it with this process, so that a test that crashes leaves no server behind.
void runAsServer(QProcess &process)
{
    const passwd *pw = asRoot() ? getpwnam("postgres") : nullptr;
    const uid_t uid = pw ? pw->pw_uid : geteuid();
    const gid_t gid = pw ? pw->pw_gid : getegid();
    process.setChildProcessModifier([uid, gid] {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
            _exit(127);
        prctl(PR_SET_PDEATHSIG, SIGINT); // after setuid, which clears it
    });
}

}

PgServer::PgServer(int port)
    : m_port(port)
{
}

PgServer::~PgServer()
{
    stop();
}

bool PgServer::tool(const QString &name, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_dir.path());
    runAsServer(process);
    process.start(binaries + name, args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        m_error = name + ": " + QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

bool PgServer::initFolder()
{
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return false;
    }
    if (asRoot() && !giveToPostgres(m_dir.path())) {
        m_error = "cannot hand the folder to the postgres user";
        return false;
    }
    return true;
}

bool PgServer::start()
{
    if (!initFolder() || !tool("initdb", {"-D", "data", "-U", "postgres", "--auth=trust", "-E", "UTF8",
                                          "--locale=C.UTF-8", "--no-sync"}))
        return false;
    return restart();
}

bool PgServer::startReplicaOf(const PgServer &primary)
{
    // A fast checkpoint: a spread one can keep the copy waiting for minutes.
    if (!initFolder() ||
        !tool("pg_basebackup", {"-h", primary.socketFolder(), "-p", QString::number(primary.port()), "-U",
                                "postgres", "-D", "data", "-R", "-X", "stream", "-c", "fast"}))
        return false;
    return restart();
}

bool PgServer::stop()
{
    if (!m_postmaster)
        return true;
    ::kill(pid_t(m_postmaster->processId()), SIGINT); // a fast shutdown
    const bool stopped = m_postmaster->waitForFinished(30000);
    m_postmaster.reset();
    return stopped;
}

bool PgServer::restart()
{
    stop();
    // Only a socket in the folder: listen_addresses is empty, so no TCP port is opened.
    m_postmaster = std::make_unique<QProcess>();
    m_postmaster->setWorkingDirectory(m_dir.path());
    m_postmaster->setStandardOutputFile(m_dir.filePath("server.log"), QIODevice::Append);
    m_postmaster->setStandardErrorFile(m_dir.filePath("server.log"), QIODevice::Append);
    runAsServer(*m_postmaster);
    m_postmaster->start(binaries + "postgres",
                        {"-D", "data", "-c", "listen_addresses=", "-c",
                         "unix_socket_directories=" + m_dir.path(), "-p", QString::number(m_port), "-c",
                         "fsync=off", "-c", "synchronous_commit=off"});
    // Ready once postmaster.pid says so (its eighth line).
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000 && m_postmaster->state() != QProcess::NotRunning) {
        QFile pid(dataFolder() + "/postmaster.pid");
        if (pid.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = pid.readAll().split('\n');
            if (lines.size() > 7 && lines[7].trimmed() == "ready")
                return true;
        }
        QThread::msleep(20);
    }
    QFile log(m_dir.filePath("server.log"));
    m_error = "the server did not start: " +
              (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString());
    stop();
    return false;
}

QString PgServer::connection(const QString &database, const QString &user) const
{
    return QString("host=%1 port=%2 dbname=%3 user=%4").arg(m_dir.path()).arg(m_port).arg(database, user);
}

bool PgServer::run(const QString &sql, const QString &database)
{
    const QString name = "pgserver-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setConnectOptions(connection(database));
        ok = db.open();
        m_error = db.lastError().text();
        QSqlQuery query(db);
        for (const QString &statement : sql.split(';', Qt::SkipEmptyParts)) {
            if (!ok || statement.trimmed().isEmpty())
                continue;
            ok = query.exec(statement);
            if (!ok)
                m_error = statement + ": " + query.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool PgServer::recreate(const QString &database)
{
    return run(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE); CREATE DATABASE %1").arg(database));
}
