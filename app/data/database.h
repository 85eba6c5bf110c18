#pragma once

#include "recordfile.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace Database {
// How long a statement waits for a database that another program holds locked.
inline constexpr int busyTimeoutMs = 3000;

// Opens an existing element database under `connectionName`. Never creates the file.
// Checks that it is a readable SQLite database with the four tables and their columns.
// Returns the error's text (naming the file), or the empty text when `db` is open.
QString open(QSqlDatabase &db, const QString &path, const QString &connectionName);

// Closes `db` and releases its connection name.
void close(QSqlDatabase &db);

// Writes a new database at `path` with the four tables and their indexes, and fills
// each table from its source records (keyed by table name), in record order.
// Returns the error's text, or the empty text.
QString create(const QString &path, const QString &connectionName,
               const QHash<QString, QList<SourceRecord>> &records);
}
