#pragma once

#include "dataerror.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// What the database engines do differently, in one place.
namespace Engine {
// Starts a transaction that holds the write lock of `table` from its first statement,
// so that a check and the write that depends on it see no other writer between them.
// Returns the error, which is not valid when the transaction began.
QSqlError beginWrite(QSqlDatabase &db, const QString &table);

// How long statements on `db` wait for a lock that another program holds, in ms; with
// 0 they give up at once.
void setPatience(const QSqlDatabase &db, int ms);

// `notice` is called whenever a statement begins to wait for a lock, so that the program
// can show that it is busy. The one program-wide setting of the data library.
void setWaitingNotice(void (*notice)());

// Deleted or Replaced when the file that `db` has open is no longer the one at its
// path (another program deleted, moved or replaced it); None otherwise.
DataError::Kind fileGone(const QSqlDatabase &db);

// While it lives, a statement on `db` gives up at once where another program holds
// the database locked, instead of waiting: for what runs while the mouse moves.
class NoWaiting
{
public:
    explicit NoWaiting(const QSqlDatabase &db);
    ~NoWaiting();
    NoWaiting(const NoWaiting &) = delete;
    NoWaiting &operator=(const NoWaiting &) = delete;

private:
    QSqlDatabase m_db;
};
}
