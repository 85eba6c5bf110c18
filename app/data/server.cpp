#include "server.h"

#include <libpq-fe.h>

#include <memory>
#include <optional>

#include <QDeadlineTimer>
#include <QHash>
#include <QLibrary>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QVariant>

#include "database.h"

namespace Server {
namespace {

// libpq, loaded when a server is first used: a program that keeps to its database file
// starts without it and the twenty-odd libraries it needs (TLS, Kerberos, LDAP).
struct LibPq
{
    decltype(&PQconninfoParse) conninfoParse;
    decltype(&PQconninfoFree) conninfoFree;
    decltype(&PQfreemem) freemem;
    decltype(&PQstatus) status;
    decltype(&PQerrorMessage) errorMessage;
    decltype(&PQprepare) prepare;
    decltype(&PQexecPrepared) execPrepared;
    decltype(&PQresultStatus) resultStatus;
    decltype(&PQresultErrorField) resultErrorField;
    decltype(&PQntuples) ntuples;
    decltype(&PQnfields) nfields;
    decltype(&PQgetisnull) getisnull;
    decltype(&PQgetvalue) getvalue;
    decltype(&PQgetlength) getlength;
    decltype(&PQclear) clear;
};

#ifdef Q_OS_WIN
QLibrary libpqFile("libpq");
#else
QLibrary libpqFile("pq", 5);
#endif

// Null when libpq cannot be loaded (libpqFile.errorString() says why).
const LibPq *libpq()
{
    static const std::optional<LibPq> api = []() -> std::optional<LibPq> {
        LibPq f{};
        const auto get = [](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(libpqFile.resolve(name));
            return function != nullptr;
        };
        if (get(f.conninfoParse, "PQconninfoParse") && get(f.conninfoFree, "PQconninfoFree") &&
            get(f.freemem, "PQfreemem") && get(f.status, "PQstatus") &&
            get(f.errorMessage, "PQerrorMessage") && get(f.prepare, "PQprepare") &&
            get(f.execPrepared, "PQexecPrepared") && get(f.resultStatus, "PQresultStatus") &&
            get(f.resultErrorField, "PQresultErrorField") && get(f.ntuples, "PQntuples") &&
            get(f.nfields, "PQnfields") && get(f.getisnull, "PQgetisnull") && get(f.getvalue, "PQgetvalue") &&
            get(f.getlength, "PQgetlength") && get(f.clear, "PQclear"))
            return f;
        return std::nullopt;
    }();
    return api ? &*api : nullptr;
}

// A value as libpq reads it in key=value text: quoted, with \ and ' escaped.
QString quoted(QString value)
{
    return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'";
}

PGconn *handleOf(const QSqlDatabase &db)
{
    const QSqlDriver *driver = db.driver();
    if (!driver || db.driverName() != "QPSQL" || !libpq())
        return nullptr;
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0) // PGconn is libpq's struct pg_conn
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

// `sql` with libpq's numbered parameters ($1, $2 ...) in place of each ? outside quotes.
QByteArray numbered(const QString &sql)
{
    QString out;
    int n = 0;
    bool quoted = false;
    for (const QChar c : sql) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '?' && !quoted)
            out += '$' + QString::number(++n);
        else
            out += c;
    }
    return out.toUtf8();
}

QSqlError errorOf(const PGconn *connection, const PGresult *result)
{
    const char *state = result ? libpq()->resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError("Unable to execute statement",
                     QString::fromUtf8(libpq()->errorMessage(connection)).trimmed(),
                     QSqlError::StatementError, state ? QString::fromLatin1(state) : QString());
}

// The statements prepared on each connection of this thread (a connection is used by the
// thread that opened it): the text, and the name it was prepared under. A name is never
// given twice, so that one of a connection that ended is never taken for another's.
thread_local QHash<const PGconn *, QHash<QString, QByteArray>> prepared;
thread_local quint64 statementsMade = 0;

} // namespace

bool isConnection(const QString &target)
{
    return target.startsWith("postgresql://") || target.startsWith("postgres://") || target.contains('=');
}

QString Address::value(const QString &keyword) const
{
    for (const auto &[key, val] : options) {
        if (key == keyword)
            return val;
    }
    return {};
}

QString Address::name() const
{
    const QString host = value("host").isEmpty() ? value("hostaddr") : value("host");
    const QString database = value("dbname");
    return QString("“%1”").arg(host.isEmpty() ? QString("本机") : host) +
           (database.isEmpty() ? QString() : QString("上的数据库 %1").arg(database));
}

Address parse(const QString &connection)
{
    Address address;
    const LibPq *pq = libpq();
    if (!pq) {
        address.error = "无法载入 PostgreSQL 的客户端库 libpq：" + libpqFile.errorString();
        return address;
    }
    char *error = nullptr;
    PQconninfoOption *options = pq->conninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        address.error = error ? QString::fromUtf8(error).trimmed() : QString("out of memory");
        pq->freemem(error);
        return address;
    }
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (o->val)
            address.options.append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    pq->conninfoFree(options);
    return address;
}

QString open(QSqlDatabase &db, const Address &address, const QString &connectionName)
{
    // A server that does not answer ends the wait within seconds, not minutes; a table
    // that another program holds locked is waited for as long as a locked file is.
    const QString lockTimeout = QString("-c lock_timeout=%1").arg(Database::busyTimeoutMs);
    QStringList options{"options=" + quoted((address.value("options") + " " + lockTimeout).trimmed())};
    for (const auto &[key, value] : address.options) {
        if (key != "options")
            options << key + "=" + quoted(value);
    }
    if (address.value("connect_timeout").isEmpty())
        options << "connect_timeout=5";
    db = QSqlDatabase::addDatabase("QPSQL", connectionName);
    db.setConnectOptions(options.join(' '));
    if (db.open())
        return {};
    // libpq's text, one line per line of its own (it indents its hints with tabs).
    QStringList reason = db.lastError().databaseText().split('\n', Qt::SkipEmptyParts);
    for (QString &line : reason)
        line = line.simplified();
    const QString error = QString("无法连接数据库服务器%1。\n%2\n请确认服务器已经启动、这台计算机能连到它；"
                                  "如果仍然不行，请学校的管理员检查 kelvora.ini 中的连接设置。")
                              .arg(address.name(), reason.join('\n'));
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    return error;
}

bool reconnectIfLost(QSqlDatabase db)
{
    if (db.driverName() != "QPSQL")
        return true;
    PGconn *connection = handleOf(db);
    if (db.isOpen() && connection && libpq()->status(connection) == CONNECTION_OK)
        return true;
    // A server out of reach may keep a try waiting for connect_timeout: while it stays
    // away, one try every few seconds, and the events between fail at once.
    static QHash<QString, QDeadlineTimer> nextTry;
    const QString name = db.connectionName();
    if (const auto it = nextTry.constFind(name); it != nextTry.cend() && !it->hasExpired())
        return false;
    db.close();
    if (db.open()) {
        nextTry.remove(name);
        return true;
    }
    nextTry.insert(name, QDeadlineTimer(retryMs));
    return false;
}

bool connectionLost(const QSqlDatabase &db)
{
    if (db.driverName() != "QPSQL")
        return false;
    PGconn *connection = handleOf(db);
    return !db.isOpen() || !connection || libpq()->status(connection) != CONNECTION_OK;
}

bool isServer(const QSqlDatabase &db)
{
    return db.driverName() == "QPSQL";
}

Rows select(const QSqlDatabase &db, const QString &sql, const QStringList &params)
{
    Rows out;
    PGconn *connection = db.isOpen() ? handleOf(db) : nullptr;
    if (!connection) {
        out.error =
            QSqlError("Unable to execute statement", "database is not open", QSqlError::ConnectionError);
        return out;
    }
    const LibPq *pq = libpq(); // loaded: handleOf found a connection
    QList<QByteArray> values;
    QList<const char *> pointers;
    for (const QString &p : params)
        values << p.toUtf8();
    for (const QByteArray &v : values)
        pointers << v.constData();

    std::unique_ptr<PGresult, decltype(&PQclear)> result(nullptr, pq->clear);
    // A statement is prepared where this connection has none of that text yet, or lost
    // it (another session at the same address).
    for (int attempt = 0; attempt < 2 && !result; ++attempt) {
        QHash<QString, QByteArray> &statements = prepared[connection];
        QByteArray name = statements.value(sql);
        if (name.isEmpty()) {
            name = "kelvora_" + QByteArray::number(statementsMade++);
            std::unique_ptr<PGresult, decltype(&PQclear)> made(
                pq->prepare(connection, name.constData(), numbered(sql).constData(), 0, nullptr), pq->clear);
            if (pq->resultStatus(made.get()) != PGRES_COMMAND_OK) {
                out.error = errorOf(connection, made.get());
                return out;
            }
            statements.insert(sql, name);
        }
        result.reset(pq->execPrepared(connection, name.constData(), int(pointers.size()),
                                      pointers.constData(), nullptr, nullptr, 0));
        const char *state = pq->resultErrorField(result.get(), PG_DIAG_SQLSTATE);
        if (state && qstrcmp(state, "26000") == 0) { // no prepared statement of that name
            prepared.remove(connection);
            result.reset();
        }
    }
    if (pq->resultStatus(result.get()) != PGRES_TUPLES_OK) {
        out.error = errorOf(connection, result.get());
        if (pq->status(connection) != CONNECTION_OK)
            prepared.remove(connection);
        return out;
    }
    const int rows = pq->ntuples(result.get()), columns = pq->nfields(result.get());
    out.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QList<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            row << (pq->getisnull(result.get(), r, c)
                        ? QVariant(QMetaType::fromType<QString>())
                        : QVariant(QString::fromUtf8(pq->getvalue(result.get(), r, c),
                                                     pq->getlength(result.get(), r, c))));
        }
        out.rows << row;
    }
    return out;
}

QString named(const QSqlDatabase &db, const QString &text)
{
    if (db.driverName() != "QPSQL")
        return text;
    return QString("数据库服务器%1：%2").arg(parse(db.connectOptions()).name(), text);
}

} // namespace Server
