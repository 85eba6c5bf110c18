#include "recordset.h"

#include <QSqlError>
#include <QSqlQuery>

Recordset Recordset::open(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                          const QString &select, const QStringList &params, Lock lock)
{
    Recordset rs;
    rs.m_db = db;
    rs.m_table = table;
    rs.m_columns = columns;
    rs.m_lock = lock;

    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(select)) {
        rs.m_error = query.lastError().text();
        return rs;
    }
    for (const QString &p : params)
        query.addBindValue(p);
    if (!query.exec()) {
        rs.m_error = query.lastError().text();
        return rs;
    }
    while (query.next()) {
        Row row;
        row.rowid = query.value(0).toLongLong();
        row.values.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row.values << query.value(i + 1);
        row.changed.fill(false, columns.size());
        rs.m_rows << row;
    }
    rs.m_open = true;
    return rs;
}

Recordset Recordset::appendTarget(const QSqlDatabase &db, const QString &table,
                                  const QStringList &columns)
{
    Recordset rs;
    rs.m_db = db;
    rs.m_table = table;
    rs.m_columns = columns;
    rs.m_lock = Lock::Optimistic;
    rs.m_open = db.isOpen();
    if (!rs.m_open)
        rs.m_error = "database is not open";
    return rs;
}

Recordset::Row *Recordset::currentRow()
{
    return eof() ? nullptr : &m_rows[m_current];
}

const Recordset::Row *Recordset::currentRow() const
{
    return eof() ? nullptr : &m_rows[m_current];
}

bool Recordset::isNull(int position) const
{
    const Row *row = currentRow();
    return !row || position < 0 || position >= row->values.size() || row->values[position].isNull();
}

QString Recordset::value(int position) const
{
    return isNull(position) ? QString() : currentRow()->values[position].toString();
}

void Recordset::addNew()
{
    Row row;
    row.values.fill(QVariant(), m_columns.size());
    row.changed.fill(false, m_columns.size());
    m_rows << row;
    m_current = m_rows.size() - 1;
}

void Recordset::setValue(int position, const QString &text)
{
    Row *row = currentRow();
    if (!row || position < 0 || position >= m_columns.size())
        return;
    row->values[position] = text;
    row->changed[position] = true;
}

bool Recordset::update()
{
    Row *row = currentRow();
    if (m_lock != Lock::Optimistic || !row) {
        m_error = "no row to save in a read-only or empty result set";
        return false;
    }
    QStringList names;
    QList<QVariant> values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (row->changed[i]) {
            names << m_columns[i];
            values << row->values[i];
        }
    }

    QSqlQuery query(m_db);
    QString sql;
    if (row->rowid < 0) {
        sql = names.isEmpty() ? QString("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                              : QString("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(m_table, names.join(", "),
                                         QStringList(names.size(), "?").join(", "));
    } else {
        if (names.isEmpty())
            return true;
        QStringList assignments;
        for (const QString &n : names)
            assignments << n + " = ?";
        sql = QString("UPDATE %1 SET %2 WHERE rowid = ?").arg(m_table, assignments.join(", "));
        values << row->rowid;
    }

    if (!m_db.transaction()) {
        m_error = m_db.lastError().text();
        return false;
    }
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (ok)
        ok = m_db.commit();
    if (!ok) {
        m_error = query.lastError().isValid() ? query.lastError().text() : m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    if (row->rowid < 0)
        row->rowid = query.lastInsertId().toLongLong();
    row->changed.fill(false);
    return true;
}

void Recordset::close()
{
    m_rows.clear();
    m_open = false;
}
