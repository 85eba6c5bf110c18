#include "database.h"

#include "dataerror.h"
#include "engine.h"
#include "schema.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace Database {
namespace {

QString failure(const QString &path, const QString &reason)
{
    return QString("无法打开数据库文件“%1”。\n%2").arg(path, reason);
}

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
    if (!file.isFile())
        return DataError::Kind::NotADatabase;
    if (!file.isReadable())
        return DataError::Kind::Unreadable;
    if (file.size() == 0)
        return DataError::Kind::Empty;
    return DataError::Kind::None;
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    QStringList columns;
    if (query.exec(QString("PRAGMA table_info(%1)").arg(table))) {
        while (query.next())
            columns << query.value(1).toString();
    }
    return columns;
}

// Empty when the open file holds every table with its columns in order. Only what is
// cheap at any size is read: the header, the schema and each table's first row. Damage
// further in is reported by the query that meets it.
QString checkContent(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // Reading the schema is the first real read: a foreign or locked file fails here.
    if (!query.exec("SELECT count(*) FROM sqlite_master"))
        return engineFailure(db, query.lastError());
    for (const TableSchema *table : Schema::tables()) {
        const QStringList found = columnsOf(db, table->name);
        if (found.isEmpty())
            return DataError::message(DataError::Kind::Incomplete, QString("缺少数据表 %1").arg(table->name));
        if (found.mid(0, table->columns.size()) != table->columns)
            return DataError::message(DataError::Kind::Incomplete,
                                      QString("数据表 %1 的列与程序所需不符").arg(table->name));
        if (query.exec(QString("SELECT * FROM %1 LIMIT 1").arg(table->name)))
            query.next();
        if (query.lastError().isValid())
            return engineFailure(db, query.lastError());
    }
    return {};
}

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
    return query.exec() ? QString() : query.lastError().text();
}

QString fill(QSqlDatabase &db, const QHash<QString, QList<SourceRecord>> &records)
{
    QSqlQuery query(db);
    db.transaction();
    for (const TableSchema *table : Schema::tables()) {
        for (const QString &sql : Schema::createStatements(*table)) {
            if (!query.exec(sql)) {
                db.rollback();
                return query.lastError().text();
            }
        }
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

}

QString open(QSqlDatabase &db, const QString &path, const QString &connectionName)
{
    // SQLite would create a missing file silently; an absent database is an error here.
    if (const DataError::Kind problem = fileProblem(path); problem != DataError::Kind::None)
        return failure(path, DataError::message(problem));

    db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
    db.setDatabaseName(path);
    QString error;
    if (!db.open()) {
        error = engineFailure(db, db.lastError());
    } else {
        Engine::setPatience(db, busyTimeoutMs);
        error = checkContent(db);
    }
    if (!error.isEmpty()) {
        close(db);
        return failure(path, error);
    }
    return {};
}

void close(QSqlDatabase &db)
{
    const QString name = db.connectionName();
    db.close();
    db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

QString create(const QString &path, const QString &connectionName,
               const QHash<QString, QList<SourceRecord>> &records)
{
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(path);
        if (!db.open())
            error = db.lastError().text();
        else
            error = fill(db, records);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return error;
}

}
