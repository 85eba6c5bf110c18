#pragma once

#include "recordfile.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace Database {
// How long a statement waits for a database that another program holds locked.
inline constexpr int busyTimeoutMs = 3000;

// Opens an existing element database under `connectionName`: the SQLite file at `path`,
// or, where `path` is a connection text (Server::isConnection), a PostgreSQL database.
// Never creates the file. Checks that it is readable, with the tables and their
// columns. Returns the error's text (naming the file or server), or the empty text.
QString open(QSqlDatabase &db, const QString &path, const QString &connectionName);

// Closes `db` and releases its connection name.
void close(QSqlDatabase &db);

// Opens a database to be written whole under `connectionName`: a file that does not
// exist yet, or a server database without the tables. Returns the error's text.
QString openNew(QSqlDatabase &db, const QString &target, const QString &connectionName);

// Writes a new database at `path` (a file, or a connection to an empty server database)
// with the tables and their indexes, and fills each table from its source records
// (keyed by table name), in record order.
// Returns the error's text, or the empty text.
QString create(const QString &path, const QString &connectionName,
               const QHash<QString, QList<SourceRecord>> &records);

// Creates the tables in the empty database `to` and copies every row of `from` into them
// in the order of `from`, as one transaction: all or nothing. The search keys are not
// copied but made again from the copied rows, after it.
// Returns the error's text, or the empty text.
QString copy(const QSqlDatabase &from, QSqlDatabase &to);

// Which of the tables `db` holds.
QStringList tablesIn(const QSqlDatabase &db);
}
