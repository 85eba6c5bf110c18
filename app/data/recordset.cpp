#include "recordset.h"

#include "engine.h"

#include <QSqlError>
#include <QSqlQuery>

#include "server.h"

Recordset Recordset::open(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                          const QString &select, const QStringList &params, Lock lock)
{
    Recordset rs;
    rs.m_connection = db.connectionName();
    rs.m_table = table;
    rs.m_columns = columns;
    rs.m_lock = lock;
    if (const DataError::Kind gone = Engine::fileGone(db); gone != DataError::Kind::None) {
        rs.fail(gone);
        return rs;
    }

    if (const QString error = Server::ready(db); !error.isEmpty()) {
        rs.failToConnect(error);
        return rs;
    }
    const auto add = [&](qint64 rowid, QList<QVariant> values) {
        Row row;
        row.rowid = rowid;
        row.values = std::move(values);
        row.stored = row.values;
        row.changed.fill(false, columns.size());
        rs.m_rows << row;
    };
    if (Server::isServer(db)) {
        Server::Rows read = Server::select(db, select, params);
        if (read.error.isValid()) {
            rs.fail(read.error);
            return rs;
        }
        for (QList<QVariant> &values : read.rows) {
            const qint64 rowid = values.takeFirst().toLongLong();
            add(rowid, std::move(values));
        }
        rs.m_open = true;
        return rs;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(select)) {
        rs.fail(query.lastError());
        return rs;
    }
    for (const QString &p : params)
        query.addBindValue(p);
    if (!query.exec()) {
        rs.fail(query.lastError());
        return rs;
    }
    while (query.next()) {
        QList<QVariant> values;
        values.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            values << query.value(i + 1);
        add(query.value(0).toLongLong(), std::move(values));
    }
    // A step that fails (a damaged page met halfway) is an error, not the end of the rows.
    if (query.lastError().isValid()) {
        rs.m_rows.clear();
        rs.fail(query.lastError());
        return rs;
    }
    rs.m_open = true;
    return rs;
}

Recordset Recordset::appendTarget(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                                  const QString &unique)
{
    Recordset rs;
    rs.m_connection = db.connectionName();
    rs.m_table = table;
    rs.m_columns = columns;
    rs.m_unique = int(columns.indexOf(unique));
    rs.m_lock = Lock::Optimistic;
    if (const DataError::Kind gone = Engine::fileGone(db); gone != DataError::Kind::None)
        rs.fail(gone);
    else if (const QString error = Server::ready(db); !error.isEmpty())
        rs.failToConnect(error);
    else if (!db.isOpen())
        rs.fail(DataError::Kind::Other, "database is not open");
    else
        rs.m_open = true;
    return rs;
}

QSqlDatabase Recordset::connection() const
{
    return QSqlDatabase::database(m_connection, false);
}

Recordset::Row *Recordset::currentRow()
{
    return eof() ? nullptr : &m_rows[m_current];
}

const Recordset::Row *Recordset::currentRow() const
{
    return eof() ? nullptr : &m_rows[m_current];
}

void Recordset::fail(DataError::Kind kind, const QString &detail)
{
    m_errorKind = kind;
    m_error = DataError::message(kind, detail);
}

void Recordset::fail(const QSqlError &error)
{
    const QSqlDatabase db = connection();
    fail(DataError::kindOf(db, error), Server::named(db, error.text()));
}

void Recordset::failToConnect(const QString &message)
{
    m_errorKind = DataError::Kind::ServerLost;
    m_error = message;
}

qint64 Recordset::rowId() const
{
    const Row *row = currentRow();
    return row ? row->rowid : -1;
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
    row.stored = row.values;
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
        fail(DataError::Kind::Other, "no row to save in a read-only or empty result set");
        return false;
    }
    QSqlDatabase db = connection();
    if (const DataError::Kind gone = Engine::fileGone(db); gone != DataError::Kind::None) {
        fail(gone);
        return false;
    }
    if (const QString error = Server::ready(db); !error.isEmpty()) {
        failToConnect(error);
        return false;
    }
    if (const QSqlError error = Engine::beginWrite(db, m_table); error.isValid()) {
        fail(error);
        return false;
    }
    if (!save(*row)) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        fail(db.lastError());
        db.rollback();
        return false;
    }
    row->stored = row->values;
    row->changed.fill(false);
    return true;
}

void Recordset::cancelUpdate()
{
    if (Row *row = currentRow()) {
        row->values = row->stored;
        row->changed.fill(false);
    }
}

// Writes `row` inside the open write transaction. A changed row is written only where
// it still holds every value it was read with; a new row only where no row holds its
// unique value. The check is part of the statement that writes.
bool Recordset::save(Row &row)
{
    QStringList names;
    QList<QVariant> values;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (row.changed[i]) {
            names << m_columns[i];
            values << row.values[i];
        }
    }
    const bool append = row.rowid < 0;
    if (!append && names.isEmpty())
        return true;

    QString sql;
    if (append && names.isEmpty()) {
        sql = QString("INSERT INTO %1 DEFAULT VALUES RETURNING rowid").arg(m_table);
    } else if (append) {
        sql = QString("INSERT INTO %1 (%2) SELECT %3")
                  .arg(m_table, names.join(", "), QStringList(names.size(), "?").join(", "));
        if (m_unique >= 0 && !row.values[m_unique].isNull()) {
            sql += QString(" WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE %2 = ?)")
                       .arg(m_table, m_columns[m_unique]);
            values << row.values[m_unique];
        }
        sql += " RETURNING rowid";
    } else {
        QStringList assignments;
        for (const QString &n : names)
            assignments << n + " = ?";
        QStringList unchanged{"rowid = ?"};
        values << row.rowid;
        for (int i = 0; i < m_columns.size(); ++i) {
            unchanged << m_columns[i] + " IS NOT DISTINCT FROM ?";
            values << row.stored[i];
        }
        sql = QString("UPDATE %1 SET %2 WHERE %3")
                  .arg(m_table, assignments.join(", "), unchanged.join(" AND "));
    }

    QSqlQuery query(connection());
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &v : values)
            query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok) {
        fail(query.lastError());
        return false;
    }
    // A new row reports its rowid; none came back where its name was taken.
    const bool written = append ? query.next() : query.numRowsAffected() == 1;
    if (written && append)
        row.rowid = query.value(0).toLongLong();
    query.finish(); // a statement still reading keeps SQLite from committing
    if (!written)
        fail(append ? DataError::Kind::Duplicate : DataError::Kind::Changed);
    return written;
}

void Recordset::close()
{
    m_rows.clear();
    m_open = false;
}
