#include "engine.h"

#include "database.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

namespace Engine {
namespace {

// The SQLite connection under `db`, or null for another engine or a closed connection.
sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || db.driverName() != "QSQLITE")
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

void (*waitingNotice)() = nullptr;

// SQLite's busy handler: `patience` is the time to wait in ms, `count` the tries so far.
int waitForLock(void *patience, int count)
{
    constexpr int step = 10;
    if (count * step >= int(reinterpret_cast<qintptr>(patience)))
        return 0;
    if (count == 0 && waitingNotice)
        waitingNotice();
    sqlite3_sleep(step);
    return 1;
}

}

void setPatience(const QSqlDatabase &db, int ms)
{
    if (sqlite3 *handle = sqliteHandle(db))
        sqlite3_busy_handler(handle, ms > 0 ? waitForLock : nullptr, reinterpret_cast<void *>(qintptr(ms)));
}

void setWaitingNotice(void (*notice)())
{
    waitingNotice = notice;
}

QSqlError beginWrite(QSqlDatabase &db, const QString &table)
{
    if (sqliteHandle(db)) { // SQLite locks the whole file
        QSqlQuery begin(db);
        return begin.exec("BEGIN IMMEDIATE") ? QSqlError() : begin.lastError();
    }
    if (!db.transaction())
        return db.lastError();
    if (db.driverName() != "QPSQL")
        return {};
    // On a server writers of a table take turns by a lock of the table that only a role
    // that may change it can take, and that readers never meet: a classroom can neither
    // hold it nor wait for it. It ends with the transaction.
    QSqlQuery lock(db);
    if (lock.exec(QString("LOCK TABLE %1 IN SHARE UPDATE EXCLUSIVE MODE").arg(table)))
        return {};
    const QSqlError error = lock.lastError();
    db.rollback();
    return error;
}

DataError::Kind fileGone(const QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    int moved = 0;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
        !moved)
        return DataError::Kind::None;
    return QFileInfo::exists(db.databaseName()) ? DataError::Kind::Replaced : DataError::Kind::Deleted;
}

NoWaiting::NoWaiting(const QSqlDatabase &db)
    : m_db(db)
{
    setPatience(m_db, 0);
}

NoWaiting::~NoWaiting()
{
    setPatience(m_db, Database::busyTimeoutMs);
}

}
