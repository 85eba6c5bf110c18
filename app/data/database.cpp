/*
 * Opens, checks, creates and copies the element database, which is either an SQLite file or a
 * PostgreSQL database reached through a connection text. open and openServer first check the file
 * or the server. checkContent then compares each schema table's columns and reads one row of each.
 * Any failure closes the connection, so its name can be used again. create runs openNew and then
 * fill in one transaction, while copy creates the tables in `to`, streams rows from `from` in one
 * transaction and rebuilds the search keys afterwards. Errors come back as texts, empty on
 * success, with DataError turning engine errors into advice.
 */
#include "database.h"

#include "dataerror.h"
#include "engine.h"
#include "schema.h"
#include "search.h"
#include "server.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace Database {
namespace {

// Puts a heading that names the path above the reason; the reason is often already a DataError
// message with the engine's detail.
QString failure(const QString &path, const QString &reason)
{
    return QString("无法打开数据库文件“%1”。\n%2").arg(path, reason);
}

// Classifies the engine's error through DataError and adds the engine's own text as the detail.
QString engineFailure(const QSqlDatabase &db, const QSqlError &error)
{
    return DataError::message(DataError::kindOf(db, error), error.databaseText());
}

// What keeps the file at `path` from being opened as a database before the engine
// reads it: the engine would take a folder for a missing file and an empty file for
// an empty database.
DataError::Kind fileProblem(const QString &path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return DataError::Kind::Missing;
    if (file.isDir())
        return DataError::Kind::Folder;
    // An entry that exists but is neither a folder nor a regular file is reported as not a
    // database.
    if (!file.isFile())
        return DataError::Kind::NotADatabase;
    if (!file.isReadable())
        return DataError::Kind::Unreadable;
    if (file.size() == 0)
        return DataError::Kind::Empty;
    return DataError::Kind::None;
}

bool onServer(const QSqlDatabase &db)
{
    // Only the PostgreSQL driver counts as a server; every other driver takes the SQLite branches
    // below.
    return db.driverName() == "QPSQL";
}

Schema::Engine engineOf(const QSqlDatabase &db)
{
    // Picks the dialect that Schema::createStatements writes the table statements in.
    return onServer(db) ? Schema::Engine::Server : Schema::Engine::SQLite;
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    // The catalogue lists names in column order, and to_regclass yields null for an unknown table,
    // so a missing table gives no rows rather than an error.
    if (onServer(db)) {
        // The catalogue, which shows a table also to a role without rights on it.
        query.prepare("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) AND attnum > 0 "
                      "AND NOT attisdropped ORDER BY attnum");
        query.addBindValue(table);
        query.exec();
    } else {
        query.exec(QString("PRAGMA table_info(%1)").arg(table));
    }
    QStringList columns;
    while (query.next())
        columns << query.value(onServer(db) ? 0 : 1).toString();
    return columns;
}

// Empty when the open database holds every table with its columns in order. Only what is
// cheap at any size is read: the header, the schema and each table's first row. Damage
// further in is reported by the query that meets it.
QString checkContent(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // Reading the schema is the first real read: a foreign or locked file fails here.
    if (!onServer(db) && !query.exec("SELECT count(*) FROM sqlite_master"))
        return engineFailure(db, query.lastError());
    // Tables are checked in schema order, and the first problem found is the one returned.
    for (const TableSchema *table : Schema::tables()) {
        const QStringList found = columnsOf(db, table->name);
        if (found.isEmpty())
            return DataError::message(DataError::Kind::Incomplete, QString("缺少数据表 %1").arg(table->name));
        // The schema's columns must lead in the same order, and extra trailing ones are allowed:
        // with schema columns (a, b), the found columns (a, b, c) pass, while (b, a) or (a) fail.
        if (found.mid(0, table->columns.size()) != table->columns)
            return DataError::message(DataError::Kind::Incomplete,
                                      QString("数据表 %1 的列与程序所需不符").arg(table->name));
        // Reading one row shows that the role may read the table; if exec fails its error stays in
        // lastError, and next() can set one as well.
        if (query.exec(QString("SELECT * FROM %1 LIMIT 1").arg(table->name)))
            query.next();
        if (const QSqlError error = query.lastError(); error.isValid()) {
            // A rights error at this point means the role cannot even read, so it is reported as
            // CannotRead with the table's name instead of the write-oriented NoRights.
            if (DataError::kindOf(db, error) == DataError::Kind::NoRights)
                return DataError::message(DataError::Kind::CannotRead,
                                          QString("数据表 %1：%2").arg(table->name, error.databaseText()));
            return engineFailure(db, error);
        }
    }
    return {};
}

// Inserts one record, naming only the columns it carries. A missing key value or a column that is
// not in the schema is refused before any SQL runs, so only schema column names reach the
// statement text.
QString insert(QSqlDatabase &db, const TableSchema &table, const SourceRecord &record)
{
    if (!record.value(table.key))
        return QString("record at line %1 has no %2").arg(record.line).arg(table.key);
    QStringList names;
    for (const auto &[column, value] : record.fields) {
        if (!table.columns.contains(column))
            return QString("line %1: %2 has no column \"%3\"").arg(record.line).arg(table.name, column);
        names << column;
    }
    QSqlQuery query(db);
    query.prepare(QString("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table.name, names.join(", "), QStringList(names.size(), "?").join(", ")));
    for (const auto &field : record.fields)
        query.addBindValue(field.second);
    // The engine's text is returned as it is; fill puts the table's name in front of it.
    return query.exec() ? QString() : query.lastError().text();
}

QString createTable(QSqlDatabase &db, const TableSchema &table)
{
    QSqlQuery query(db);
    // Runs the table's statements in order and stops at the first one that fails; the caller's
    // transaction undoes whatever did run.
    for (const QString &sql : Schema::createStatements(table, engineOf(db))) {
        if (query.exec(sql))
            continue;
        // 42501 is the SQLSTATE for insufficient privilege, so this failure gets advice about the
        // right to create tables.
        if (query.lastError().nativeErrorCode() == "42501")
            return "这个登录角色没有在这个数据库中建立数据表的权限（请用数据库的所有者登录，或让数据库管理员"
                   "执行 ALTER DATABASE … OWNER TO 这个角色）：" +
                   query.lastError().text();
        return query.lastError().text();
    }
    return {};
}

// Every row of `table` into `to`, in the order of `from`: a table with a primary key is
// kept in its order.
QString copyRows(const QSqlDatabase &from, QSqlDatabase &to, const TableSchema &table)
{
    const QString columns = table.columns.join(", ");
    // Without a primary key the rows are read in rowid order; a key of several columns orders by
    // all of them in their listed order.
    const QString order = table.primaryKey.isEmpty() ? "rowid" : table.primaryKey.join(", ");
    QSqlQuery read(from);
    // Forward-only reading lets the driver drop each row once it has been read, so a large table
    // is not held whole in memory.
    read.setForwardOnly(true);
    if (!read.exec(QString("SELECT %1 FROM %2 ORDER BY %3").arg(columns, table.name, order)))
        return read.lastError().text();
    QSqlQuery write(to);
    if (!write.prepare(QString("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table.name, columns, QStringList(table.columns.size(), "?").join(", "))))
        return write.lastError().text();
    while (read.next()) {
        for (int i = 0; i < table.columns.size(); ++i) {
            const QVariant value = read.value(i);
            // Each value is written as text, and a Null as a string-typed Null, so the target gets
            // Null rather than an empty text.
            write.bindValue(i, value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value.toString());
        }
        if (!write.exec())
            return write.lastError().text();
    }
    // next() returns false both at the end and on a read error; this check tells the two cases
    // apart.
    return read.lastError().isValid() ? read.lastError().text() : QString();
}

QString fill(QSqlDatabase &db, const QHash<QString, QList<SourceRecord>> &records)
{
    // Everything runs in one transaction: the first failure rolls back every table and row made so
    // far.
    db.transaction();
    for (const TableSchema *table : Schema::tables()) {
        if (const QString error = createTable(db, *table); !error.isEmpty()) {
            db.rollback();
            return error;
        }
        // A table with no entry in records gets an empty list from value(), so it is created and
        // left empty; the records are inserted in list order.
        for (const SourceRecord &record : records.value(table->name)) {
            const QString error = insert(db, *table, record);
            if (!error.isEmpty()) {
                db.rollback();
                return table->name + ": " + error;
            }
        }
    }
    return db.commit() ? QString() : db.lastError().text();
}

// A server's database: the server and its tables are checked, nothing is created.
QString openServer(QSqlDatabase &db, const QString &connection, const QString &connectionName)
{
    const Server::Address address = Server::parse(connection);
    // A connection text that does not parse is reported with the text itself, before anything is
    // opened.
    if (!address.error.isEmpty())
        return QString("无效的数据库连接“%1”：%2").arg(connection, address.error);
    if (QString error = Server::open(db, address, connectionName); !error.isEmpty())
        return error;
    if (const QString error = checkContent(db); !error.isEmpty()) {
        // Closing releases connectionName, so the caller can try again under the same name.
        close(db);
        return QString("数据库服务器%1：%2").arg(address.name(), error);
    }
    return {};
}

}

QString open(QSqlDatabase &db, const QString &path, const QString &connectionName)
{
    // A connection text takes the server path; anything else is treated as a file path.
    if (Server::isConnection(path))
        return openServer(db, path, connectionName);
    // SQLite would create a missing file silently; an absent database is an error here.
    if (const DataError::Kind problem = fileProblem(path); problem != DataError::Kind::None)
        return failure(path, DataError::message(problem));

    // The connection is registered only after the file checks pass, so those failures leave no
    // name to release.
    db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
    db.setDatabaseName(path);
    QString error;
    if (!db.open()) {
        error = engineFailure(db, db.lastError());
    } else {
        // The lock wait is set before the first read, so checkContent waits up to busyTimeoutMs
        // for another program's lock instead of failing at once.
        Engine::setPatience(db, busyTimeoutMs);
        error = checkContent(db);
    }
    if (!error.isEmpty()) {
        // An open failure and a content failure both close the connection and release its name.
        close(db);
        return failure(path, error);
    }
    return {};
}

void close(QSqlDatabase &db)
{
    // The name is read first because db is reset below. The handle is dropped before
    // removeDatabase, since Qt warns when a connection is removed while the QSqlDatabase still
    // refers to it. A never-registered db has an empty name, and nothing is removed.
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

QString openNew(QSqlDatabase &db, const QString &target, const QString &connectionName)
{
    if (!Server::isConnection(target)) {
        // An existing path is refused; a missing path lets SQLite create the file when it opens.
        if (QFileInfo::exists(target))
            return QString("%1 已经存在，请另选一个新文件名").arg(target);
        db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(target);
        return db.open() ? QString() : db.lastError().text();
    }
    const Server::Address address = Server::parse(target);
    if (!address.error.isEmpty())
        return address.error;
    if (QString error = Server::open(db, address, connectionName); !error.isEmpty())
        return error;
    // If any schema table is already present, nothing is changed: the tables found are named and
    // the connection is closed.
    if (const QStringList present = tablesIn(db); !present.isEmpty()) {
        close(db);
        return QString("这个数据库中已有数据表 %1，未做任何改动").arg(present.join(", "));
    }
    return {};
}

QString create(const QString &path, const QString &connectionName,
               const QHash<QString, QList<SourceRecord>> &records)
{
    QSqlDatabase db;
    // fill runs only when the target has opened; close runs in every case, which is harmless for a
    // db that never registered.
    QString error = openNew(db, path, connectionName);
    if (error.isEmpty())
        error = fill(db, records);
    close(db);
    return error;
}

QString copy(const QSqlDatabase &from, QSqlDatabase &to)
{
    // All tables and rows go into one transaction on `to`; a failure in any table rolls everything
    // back and is prefixed with that table's name.
    if (!to.transaction())
        return to.lastError().text();
    for (const TableSchema *table : Schema::tables()) {
        QString error = createTable(to, *table);
        // Derived tables are created here but left empty; no rows are copied into them from
        // `from`.
        if (error.isEmpty() && !table->derived)
            error = copyRows(from, to, *table);
        if (!error.isEmpty()) {
            to.rollback();
            return table->name + ": " + error;
        }
    }
    if (!to.commit())
        return to.lastError().text();
    // The search keys are made from the copied rows, which their tables queued.
    return Search::catchUp(to);
}

QStringList tablesIn(const QSqlDatabase &db)
{
    QStringList found;
    for (const TableSchema *table : Schema::tables()) {
        // A table counts as present when columnsOf finds any column, so the check works the same
        // on SQLite and on the server.
        if (!columnsOf(db, table->name).isEmpty())
            found << table->name;
    }
    return found;
}

}
