#pragma once

#include "dataerror.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlError;

// A result set in the manner the windows use it: opened with bound text parameters,
// its record count exact from the start, walked first/next/end, fields read by
// position with a Null test. A set opened for writing also appends, changes and
// deletes rows; each save is one transaction, so a row is written whole or not at all.
// A save never overwrites what another program stored since the row was read: a changed
// row is refused (DataError::Kind::Changed). Nor does it give two rows one name: a row
// given a value of its unique column that another row holds, blanks around either
// trimmed, is refused (DataError::Kind::Duplicate).
class Recordset
{
public:
    enum class Lock { ReadOnly, Optimistic };

    Recordset() = default;

    // Runs `select` (which must return the table's rowid first, then the columns the
    // set exposes) with `params` bound as text, and reads every row. `unique` names the
    // column no two rows may share a value in.
    static Recordset open(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                          const QString &select, const QStringList &params, Lock lock,
                          const QString &unique = {});
    // A writable set on `table` that reads no existing row: it only takes new ones.
    // Checking the unique column and saving are one step, so that two programs never
    // both add one value.
    static Recordset appendTarget(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                                  const QString &unique = {});

    bool isOpen() const { return m_open; }
    // What went wrong last, as the user is told it (DataError::message).
    QString lastError() const { return m_error; }
    DataError::Kind errorKind() const { return m_errorKind; }

    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return m_current < 0 || m_current >= m_rows.size(); }
    void moveFirst() { m_current = 0; }
    void moveNext() { ++m_current; }

    // The current row's key: rows are appended in ascending key order.
    qint64 rowId() const;
    bool isNull(int position) const;
    QString value(int position) const; // the empty text where Null

    // Writing (optimistic sets only): addNew() starts a row, setValue() assigns a
    // column of the current or new row, update() saves it and reports the error text.
    // cancelUpdate() takes back the assignments not saved. remove() deletes the
    // current row, where it still holds what it was read with.
    void addNew();
    void setValue(int position, const QString &text);
    bool update();
    void cancelUpdate();
    bool remove();

    void close();

private:
    struct Row
    {
        qint64 rowid = -1; // -1: appended, not yet saved
        QList<QVariant> values;
        QList<QVariant> stored; // as read or last saved: what a save expects to find
        QList<bool> changed;
    };

    QSqlDatabase connection() const;
    Row *currentRow();
    const Row *currentRow() const;
    void fail(DataError::Kind kind, const QString &detail = {});
    void fail(const QSqlError &error);
    void failToConnect(const QString &message); // Server::ready()'s words, whole
    bool beginWrite();
    bool endWrite(bool written);
    bool save(Row &row);
    bool nameTaken(const Row &row, bool &taken);

    // A set writes through the connection of its name as it is at the time, so that
    // rows read before a connection was opened again can still be saved.
    QString m_connection;
    QString m_table;
    QStringList m_columns;
    int m_unique = -1; // the position of the column no two new rows may share a value in
    QList<Row> m_rows;
    qsizetype m_current = 0;
    Lock m_lock = Lock::ReadOnly;
    bool m_open = false;
    QString m_error;
    DataError::Kind m_errorKind = DataError::Kind::None;
};
