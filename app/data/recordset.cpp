#include "recordset.h"

#include "engine.h"

#include <QSqlError>
#include <QSqlQuery>

#include "server.h"
#include "text.h"

namespace {

// The runs of code points that QString::trimmed() takes off, each as its first and last.
const QList<std::pair<char32_t, char32_t>> &blankRuns()
{
    static const QList<std::pair<char32_t, char32_t>> runs = [] {
        QList<std::pair<char32_t, char32_t>> found;
        for (char32_t c = 0; c <= 0xffff; ++c) {
            if (!QChar::isSpace(c))
                continue;
            if (!found.isEmpty() && found.last().second == c - 1)
                found.last().second = c;
            else
                found.append({c, c});
        }
        return found;
    }();
    return runs;
}

QString character(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// Where a value that, trimmed, is `name` can lie in an index of its column: among the
// values that begin with `name` or with a blank. Each as its first and the value after
// its last (empty: none).
QList<std::pair<QString, QString>> rangesOf(const QString &name)
{
    QList<std::pair<QString, QString>> ranges{{name, Text::pastEvery(name)}};
    for (const auto &[first, last] : blankRuns())
        ranges.append({character(first), character(last + 1)});
    return ranges;
}

} // namespace

Recordset Recordset::open(const QSqlDatabase &db, const QString &table, const QStringList &columns,
                          const QString &select, const QStringList &params, Lock lock, const QString &unique)
{
    Recordset rs;
    rs.m_connection = db.connectionName();
    rs.m_table = table;
    rs.m_columns = columns;
    rs.m_unique = int(columns.indexOf(unique));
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

// Begins the write of the current row: false, with the error, where it cannot be.
bool Recordset::beginWrite()
{
    m_error.clear();
    m_errorKind = DataError::Kind::None;
    if (m_lock != Lock::Optimistic || !currentRow()) {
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
    return true;
}

// Commits what was written, or takes it back where it was not written whole.
bool Recordset::endWrite(bool written)
{
    QSqlDatabase db = connection();
    if (written && db.commit())
        return true;
    if (written)
        fail(db.lastError());
    db.rollback();
    return false;
}

bool Recordset::update()
{
    if (!beginWrite() || !endWrite(save(*currentRow())))
        return false;
    Row *row = currentRow();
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

namespace {

// The condition that a row is `rowid` and holds every value of `stored`, with its values.
QString unchanged(const QStringList &columns, qint64 rowid, const QList<QVariant> &stored,
                  QList<QVariant> &values)
{
    QStringList conditions{"rowid = ?"};
    values << rowid;
    for (int i = 0; i < columns.size(); ++i) {
        conditions << columns[i] + " IS NOT DISTINCT FROM ?";
        values << stored[i];
    }
    return conditions.join(" AND ");
}

// Runs `sql` with `values` bound on `db`; false, with the query's error, where it fails.
bool execute(QSqlQuery &query, const QString &sql, const QList<QVariant> &values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec();
}

} // namespace

bool Recordset::remove()
{
    const Row *row = currentRow();
    if (row && row->rowid < 0) { // never saved: nothing to delete in the table
        m_rows.removeAt(m_current);
        return true;
    }
    if (!beginWrite())
        return false;
    QList<QVariant> values;
    const QString sql = QString("DELETE FROM %1 WHERE %2")
                            .arg(m_table, unchanged(m_columns, row->rowid, row->stored, values));
    QSqlQuery query(connection());
    if (!execute(query, sql, values)) {
        fail(query.lastError());
        return endWrite(false);
    }
    const bool deleted = query.numRowsAffected() == 1;
    if (!deleted)
        fail(DataError::Kind::Changed);
    if (!endWrite(deleted))
        return false;
    m_rows.removeAt(m_current);
    return true;
}

// Whether a row other than `row` holds the value of its unique column, blanks around
// either trimmed. False, with the error, where that cannot be read.
bool Recordset::nameTaken(const Row &row, bool &taken)
{
    const QString name = row.values[m_unique].toString().trimmed();
    const QString &column = m_columns[m_unique];
    QStringList ranges;
    QList<QVariant> values;
    for (const auto &[first, next] : rangesOf(name)) {
        ranges
            << QString("(%1 >= ?%2)").arg(column, next.isEmpty() ? "" : QString(" AND %1 < ?").arg(column));
        values << first;
        if (!next.isEmpty())
            values << next;
    }
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!execute(query,
                 QString("SELECT rowid, %1 FROM %2 WHERE %3").arg(column, m_table, ranges.join(" OR ")),
                 values)) {
        fail(query.lastError());
        return false;
    }
    taken = false;
    while (!taken && query.next())
        taken = query.value(0).toLongLong() != row.rowid && query.value(1).toString().trimmed() == name;
    query.finish();
    return true;
}

// Writes `row` inside the open write transaction. A changed row is written only where
// it still holds every value it was read with; a row given a new value of the unique
// column only where no other row holds it. The checks run in the transaction that writes.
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
    if (m_unique >= 0 && row.changed[m_unique] && !row.values[m_unique].isNull() &&
        (append || row.values[m_unique] != row.stored[m_unique])) {
        bool taken = false;
        if (!nameTaken(row, taken))
            return false;
        if (taken) {
            fail(DataError::Kind::Duplicate);
            return false;
        }
    }

    QString sql;
    if (append && names.isEmpty()) {
        sql = QString("INSERT INTO %1 DEFAULT VALUES RETURNING rowid").arg(m_table);
    } else if (append) {
        sql = QString("INSERT INTO %1 (%2) VALUES (%3) RETURNING rowid")
                  .arg(m_table, names.join(", "), QStringList(names.size(), "?").join(", "));
    } else {
        QStringList assignments;
        for (const QString &n : names)
            assignments << n + " = ?";
        sql = QString("UPDATE %1 SET %2 WHERE %3")
                  .arg(m_table, assignments.join(", "), unchanged(m_columns, row.rowid, row.stored, values));
    }

    QSqlQuery query(connection());
    if (!execute(query, sql, values)) {
        fail(query.lastError());
        return false;
    }
    // A new row reports its rowid.
    const bool written = append ? query.next() : query.numRowsAffected() == 1;
    if (written && append)
        row.rowid = query.value(0).toLongLong();
    query.finish(); // a statement still reading keeps SQLite from committing
    if (!written)
        fail(append ? DataError::Kind::Other : DataError::Kind::Changed,
             append ? "no rowid came back" : QString());
    return written;
}

void Recordset::close()
{
    m_rows.clear();
    m_open = false;
}
