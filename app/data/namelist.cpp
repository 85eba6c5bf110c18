#include "namelist.h"

#include "queries.h"

namespace {
constexpr int pageSize = 1000;
}

NameList::NameList(const TableSchema &table, const QString &nameColumn, QObject *parent)
    : QAbstractListModel(parent)
    , m_table(table)
    , m_nameColumn(nameColumn)
{
}

QString NameList::fill(const QSqlDatabase &db)
{
    beginResetModel();
    m_db = db;
    m_names.clear();
    m_rowIds.clear();
    m_after = 0;
    Recordset newest = Queries::newestRow(db, m_table);
    m_newest = newest.recordCount() > 0 ? newest.rowId() : 0;
    endResetModel();
    return newest.isOpen() ? readOn(m_newest, pageSize) : newest.lastError();
}

int NameList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_names[index.row()];
}

bool NameList::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_after < m_newest;
}

void NameList::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    if (const QString error = readOn(m_newest, pageSize); !error.isEmpty())
        emit failed(error);
}

// Reads the rows after those held up to the row `upTo`: at most `limit` of them, or all
// (0), a page at a time. A query that fails ends the list where it stands; its error's
// text is returned.
QString NameList::readOn(qint64 upTo, int limit)
{
    while (m_after < upTo) {
        const int page = limit > 0 ? limit : pageSize;
        Recordset rows = Queries::names(m_db, m_table, m_nameColumn, {m_after, upTo, page});
        if (!rows.isOpen()) {
            m_newest = m_after;
            return rows.lastError();
        }
        QStringList names;
        QList<qint64> rowIds;
        names.reserve(rows.recordCount());
        rowIds.reserve(rows.recordCount());
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            if (!rows.isNull(0)) {
                names << rows.value(0);
                rowIds << rows.rowId();
            }
            m_after = rows.rowId();
        }
        if (rows.recordCount() < page)
            m_after = upTo; // no row is left in the range
        if (!names.isEmpty()) {
            beginInsertRows({}, int(m_names.size()), int(m_names.size() + names.size() - 1));
            m_names << names;
            m_rowIds << rowIds;
            endInsertRows();
        }
        if (limit > 0)
            break;
    }
    return {};
}

qint64 NameList::rowIdAt(int entry) const
{
    return m_rowIds.value(entry, -1);
}

void NameList::removeEntry(int entry)
{
    if (entry < 0 || entry >= m_names.size())
        return;
    beginRemoveRows({}, entry, entry);
    m_names.removeAt(entry);
    m_rowIds.removeAt(entry);
    endRemoveRows();
}

// Reads on to the first name not yet held that begins with `prefix`, if there is one.
void NameList::readOnTo(const QString &prefix)
{
    Recordset found = Queries::firstNameBeginning(m_db, m_table, m_nameColumn, {m_after, m_newest}, prefix);
    QString error = found.lastError();
    if (found.recordCount() > 0)
        error = readOn(found.rowId(), 0);
    if (!error.isEmpty())
        emit failed(error);
}

// A typed search (the text a name begins with) that finds nothing from `start` to the
// end of the names held reads on to the first name that matches, before it wraps to
// the first name.
QModelIndexList NameList::match(const QModelIndex &start, int role, const QVariant &value, int hits,
                                Qt::MatchFlags flags) const
{
    const Qt::MatchFlags once = flags & ~Qt::MatchWrap;
    QModelIndexList found = QAbstractListModel::match(start, role, value, hits, once);
    const bool typed = role == Qt::DisplayRole && (flags & Qt::MatchTypeMask) == Qt::MatchStartsWith;
    if (found.isEmpty() && typed && canFetchMore({})) {
        const int held = rowCount();
        // Reading on fills in more of the same list; what it stands for is unchanged.
        const_cast<NameList *>(this)->readOnTo(value.toString());
        if (rowCount() > held)
            found = QAbstractListModel::match(index(held), role, value, hits, once);
    }
    if (found.isEmpty() && (flags & Qt::MatchWrap))
        found = QAbstractListModel::match(index(0), role, value, hits, once);
    return found;
}
