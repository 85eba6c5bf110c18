#pragma once

#include <memory>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A PostgreSQL 15 server of a test's own: a cluster in a temporary folder, reached only
// through a Unix socket in that folder (no TCP port), stopped and removed at the end.
// As root the server runs as the `postgres` user, as PostgreSQL requires. The server is
// a child of the test: it ends with it, even when the test crashes.
class PgServer
{
public:
    // `port` only names the socket file: several servers share one folder by port.
    explicit PgServer(int port = 5432);
    ~PgServer();
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // initdb and start; the superuser is `postgres`. False with error() on failure.
    bool start();
    // A streaming replica of `primary` (pg_basebackup), started read-only.
    bool startReplicaOf(const PgServer &primary);
    bool stop();
    bool restart();
    QString error() const { return m_error; }

    QString socketFolder() const { return m_dir.path(); }
    QString dataFolder() const { return m_dir.filePath("data"); }
    int port() const { return m_port; }
    // A libpq key=value connection to `database` as `user`.
    QString connection(const QString &database = "kelvora", const QString &user = "postgres") const;

    // Runs `sql` (statements separated by ';') as the superuser in `database`.
    bool run(const QString &sql, const QString &database = "postgres");
    // An empty database `database` in place of any earlier one.
    bool recreate(const QString &database = "kelvora");

private:
    bool tool(const QString &name, const QStringList &args);
    bool initFolder();

    QTemporaryDir m_dir;
    int m_port;
    std::unique_ptr<QProcess> m_postmaster;
    QString m_error;
};
