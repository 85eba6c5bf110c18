#include "server.h"

#include <libpq-fe.h>

#include <memory>
#include <optional>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <QTimer>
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
    decltype(&PQtransactionStatus) transactionStatus;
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
            get(f.transactionStatus, "PQtransactionStatus") && get(f.errorMessage, "PQerrorMessage") &&
            get(f.prepare, "PQprepare") && get(f.execPrepared, "PQexecPrepared") &&
            get(f.resultStatus, "PQresultStatus") && get(f.resultErrorField, "PQresultErrorField") &&
            get(f.ntuples, "PQntuples") && get(f.nfields, "PQnfields") && get(f.getisnull, "PQgetisnull") &&
            get(f.getvalue, "PQgetvalue") && get(f.getlength, "PQgetlength") && get(f.clear, "PQclear"))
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

// A connection kept open while it is used, and closed after idleMs without a statement:
// a school's many computers hold a connection only while someone acts on them. Kept
// per thread, whose event loop closes them; a thread without one keeps its connections.
struct Idle
{
    QHash<QString, QDeadlineTimer> until; // by connection name
    QPointer<QTimer> timer;
};
thread_local Idle idle;

void closeIdle()
{
    for (auto it = idle.until.begin(); it != idle.until.end();) {
        QSqlDatabase db = QSqlDatabase::database(it.key(), false);
        PGconn *connection = handleOf(db);
        if (!isServer(db)) { // the name went, or now stands for a file
            it = idle.until.erase(it);
        } else if (!it->hasExpired()) {
            ++it;
        } else if (connection && libpq()->transactionStatus(connection) != PQTRANS_IDLE) {
            *it = QDeadlineTimer(idleMs); // a transaction is never cut off
            ++it;
        } else {
            if (connection)
                prepared.remove(connection);
            db.close();
            it = idle.until.erase(it);
        }
    }
    qint64 next = -1;
    for (const QDeadlineTimer &until : std::as_const(idle.until))
        next = next < 0 ? until.remainingTime() : std::min(next, until.remainingTime());
    if (next >= 0)
        idle.timer->start(int(next) + 1);
}

void noteUse(const QSqlDatabase &db)
{
    if (!QAbstractEventDispatcher::instance())
        return;
    idle.until.insert(db.connectionName(), QDeadlineTimer(idleMs));
    if (!idle.timer) {
        idle.timer = new QTimer;
        idle.timer->setSingleShot(true);
        QObject::connect(idle.timer, &QTimer::timeout, closeIdle);
        // The timer goes with its thread, or with the program.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            idle.timer->setParent(QCoreApplication::instance());
        else
            QObject::connect(QThread::currentThread(), &QThread::finished, idle.timer, &QObject::deleteLater);
    }
    if (!idle.timer->isActive())
        idle.timer->start(idleMs + 1);
}

// A host or database name as it is shown: a long one is cut short.
QString shown(const QString &text, int longest = 60)
{
    return text.size() > longest ? text.left(longest) + "…" : text;
}

QString serverName(const QString &host, const QString &database)
{
    return QString("“%1”").arg(host.isEmpty() ? QString("本机") : shown(host)) +
           (database.isEmpty() ? QString() : QString("上的数据库 %1").arg(shown(database)));
}

// libpq's text, one line per line of its own (it indents its hints with tabs).
QString reasonOf(const QSqlError &error)
{
    QStringList reason = error.databaseText().split('\n', Qt::SkipEmptyParts);
    for (QString &line : reason)
        line = shown(line.simplified(), 200);
    return reason.join('\n');
}

// The password file libpq reads (`given` by the passfile keyword, or none).
QString passwordFile(const QString &given)
{
    QString path = given;
    if (path.isEmpty())
        path = qEnvironmentVariable("PGPASSFILE");
    if (path.isEmpty())
        path = QDir::home().filePath(".pgpass");
    return path;
}

// Whether libpq ignores the password file at `path` for its mode.
bool openToOthers(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo(path).isFile() && (QFile::permissions(path) & others);
}

// Why `server` refused `user` or could not be reached, and what to do, in the words of
// the person at the computer; libpq's own text follows.
QString openFailure(const QString &server, const QString &user, const QString &passfile,
                    const QString &reason)
{
    QString advice;
    if (reason.contains("too many clients already") || reason.contains("too many connections for role") ||
        reason.contains("remaining connection slots are reserved")) {
        advice = QString("数据库服务器%1已满：同时连接它的计算机太多，这次连接被拒绝了。请稍后再试。\n"
                         "学校的管理员可以在服务器上调高 postgresql.conf 中的 max_connections（改后重启 "
                         "PostgreSQL），并相应调高课堂角色的上限（ALTER ROLE kelvora_reader CONNECTION LIMIT "
                         "…），见 README 中“连接数”一节。")
                     .arg(server);
    } else if (reason.contains("no password supplied")) {
        const QString file = passwordFile(passfile);
        advice = openToOthers(file)
                     ? QString("密码文件 %1 的权限太宽（其他用户也能读取），libpq 因此不读取它，"
                               "所以没有密码可用。请执行 chmod 600 %1 后再试。")
                           .arg(file)
                     : QString("连接数据库服务器%1需要用户 %2 的密码，而这台计算机上没有。"
                               "修改数据要用教师的密码：请在教师的计算机上进行，或把密码写入这个用户的 %3"
                               "（权限 0600，服务器列表中的每台主机一行）。")
                           .arg(server, user.isEmpty() ? QString("（未指定）") : user, file);
    } else if (reason.contains("password authentication failed")) {
        advice = QString("数据库服务器%1不接受用户 %2 的密码。请检查 %3 中这台主机的那一行（每台主机一行，"
                         "密码中的 : 和 \\ 前要加 \\）。")
                     .arg(server, user, passwordFile(passfile));
    } else {
        advice = QString("无法连接数据库服务器%1。请确认服务器已经启动、这台计算机能连到它；"
                         "如果仍然不行，请学校的管理员检查 kelvora.ini 中的连接设置。")
                     .arg(server);
    }
    return advice + "\n详细信息：" + reason;
}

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
    return serverName(value("host").isEmpty() ? value("hostaddr") : value("host"), value("dbname"));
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
    if (!QSqlDatabase::isDriverAvailable("QPSQL"))
        return QString("这台计算机缺少连接数据库服务器%1所需的组件 libqt6sql6-psql（Qt 的 PostgreSQL 驱动）。"
                       "请让管理员安装它：apt install libqt6sql6-psql，然后重新启动 Kelvora。")
            .arg(address.name());
    // A server that does not answer ends the wait within seconds, not minutes; a table
    // that another program holds locked is waited for as long as a locked file is.
    const QString lockTimeout = QString("-c lock_timeout=%1").arg(Database::busyTimeoutMs);
    QStringList options{"options=" + quoted((address.value("options") + " " + lockTimeout).trimmed())};
    db = QSqlDatabase::addDatabase("QPSQL", connectionName);
    // The driver passes these four as given; in the rest it takes ';' for a separator.
    for (const auto &[key, value] : address.options) {
        bool numbered = false;
        if (key == "host")
            db.setHostName(value);
        else if (key == "dbname")
            db.setDatabaseName(value);
        else if (key == "user")
            db.setUserName(value);
        else if (key == "password")
            db.setPassword(value);
        else if (key == "port" && value.toInt(&numbered) > 0 && numbered)
            db.setPort(value.toInt());
        else if (key != "options")
            options << key + "=" + quoted(value);
    }
    if (address.value("connect_timeout").isEmpty())
        options << "connect_timeout=5";
    QString error;
    if (const QString joined = options.join(' '); joined.contains(';'))
        error = QString("连接数据库服务器%1的设置中，host、dbname、user 以外的值含有分号“;”，"
                        "Qt 的 PostgreSQL 驱动会把它当作分隔符。请改用不含分号的值，或改用连接服务文件"
                        "（pg_service.conf，用 service=名称 引用）。")
                    .arg(address.name());
    else
        db.setConnectOptions(joined);
    if (error.isEmpty() && db.open()) {
        noteUse(db);
        return {};
    }
    if (error.isEmpty())
        error = openFailure(address.name(), address.value("user"), address.value("passfile"),
                            reasonOf(db.lastError()));
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName);
    return error;
}

QString ready(QSqlDatabase db)
{
    if (db.driverName() != "QPSQL")
        return {};
    PGconn *connection = handleOf(db);
    if (db.isOpen() && connection && libpq()->status(connection) == CONNECTION_OK) {
        noteUse(db);
        return {};
    }
    // A server out of reach may keep a try waiting for connect_timeout: while it stays
    // away, one try every few seconds, and the events between fail at once with the
    // failed try's words.
    struct Failed
    {
        QDeadlineTimer nextTry;
        QString error;
    };
    thread_local QHash<QString, Failed> failed;
    const QString name = db.connectionName();
    if (const auto it = failed.constFind(name); it != failed.cend() && !it->nextTry.hasExpired())
        return it->error;
    if (connection)
        prepared.remove(connection);
    db.close();
    if (db.open()) {
        failed.remove(name);
        noteUse(db);
        return {};
    }
    const Address options = parse(db.connectOptions());
    const QString error = openFailure(serverName(db.hostName(), db.databaseName()), db.userName(),
                                      options.value("passfile"), reasonOf(db.lastError()));
    failed.insert(name, {QDeadlineTimer(retryMs), error});
    return error;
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
    return QString("数据库服务器%1：%2").arg(serverName(db.hostName(), db.databaseName()), text);
}

} // namespace Server
