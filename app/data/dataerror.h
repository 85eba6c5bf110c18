#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;

// Why an operation on the element database failed. Every message the program shows
// about the database is made by message(): what is wrong and what to do, in Chinese,
// then the engine's own words for whoever can read them.
namespace DataError {
enum class Kind {
    None,
    // The file, when it is opened.
    Missing,
    Folder,
    Empty,
    Unreadable,
    NotADatabase,
    Incomplete,
    Damaged,
    // Reading and writing.
    Busy,
    ReadOnly,
    Unfinished, // a save that broke off must be undone, but the folder cannot be written
    DiskFull,
    Io,
    // The file went while the program ran.
    Deleted,
    Replaced,
    // A save that would overwrite or repeat a record.
    Changed,
    Duplicate,
    // A school's server.
    NoRights,   // the role may read but not write
    CannotRead, // the role may not even read: the tables were made without their grants
    ServerLost, // the connection broke; the next operation connects again
    Other,
};

// The kind of `error`, reported by the engine of `db`.
Kind kindOf(const QSqlDatabase &db, const QSqlError &error);

// What is wrong and what to do, followed by `detail` (the engine's text) where given.
QString message(Kind kind, const QString &detail = {});
}
