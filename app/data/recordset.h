#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// A result set in the manner the windows use it: opened with bound text parameters,
// its record count exact from the start, walked first/next/end, fields read by
// position with a Null test. A set opened for writing also appends and changes rows;
// each save is one transaction, so a row is written whole or not at all.
class Recordset
{
public:
    enum class Lock { ReadOnly, Optimistic };

    Recordset() = default;

    // Runs `select` (which must return the table's rowid first, then the columns the
    // set exposes) with `params` bound as text, and reads every row.
    static Recordset open(const QSqlDatabase &db, const QString &table,
                          const QStringList &columns, const QString &select,
                          const QStringList &params, Lock lock);
    // A writable set on `table` that reads no existing row: it only takes new ones.
    static Recordset appendTarget(const QSqlDatabase &db, const QString &table,
                                  const QStringList &columns);

    bool isOpen() const { return m_open; }
    QString lastError() const { return m_error; }

    int recordCount() const { return int(m_rows.size()); }
    bool eof() const { return m_current < 0 || m_current >= m_rows.size(); }
    void moveFirst() { m_current = 0; }
    void moveNext() { ++m_current; }

    bool isNull(int position) const;
    QString value(int position) const; // the empty text where Null

    // Writing (optimistic sets only): addNew() starts a row, setValue() assigns a
    // column of the current or new row, update() saves it and reports the error text.
    void addNew();
    void setValue(int position, const QString &text);
    bool update();

    void close();

private:
    struct Row
    {
        qint64 rowid = -1; // -1: appended, not yet saved
        QList<QVariant> values;
        QList<bool> changed;
    };

    Row *currentRow();
    const Row *currentRow() const;

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QList<Row> m_rows;
    qsizetype m_current = 0;
    Lock m_lock = Lock::ReadOnly;
    bool m_open = false;
    QString m_error;
};
