#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>

#include "schema.h"

// The names of a table's rows in insertion order, for a list that may stand for a
// million of them: it reads a page of names whenever a view reaches the end of what it
// holds, and a typed search reads on to the first name that begins with the text typed.
// The list is the table as fill() found it: rows appended later are left out. Rows
// whose name is Null are not listed (they cannot be looked up by name).
class NameList final : public QAbstractListModel
{
    Q_OBJECT
  public:
    NameList(const TableSchema &table, const QString &nameColumn, QObject *parent = nullptr);

    // Empties the list and reads its first page from `db`; the error's text, or the
    // empty text.
    QString fill(const QSqlDatabase &db);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override;

    // The row an entry stands for (a Recordset::rowId): rows of one name are told apart.
    qint64 rowIdAt(int entry) const;
    // Takes out an entry whose row was deleted.
    void removeEntry(int entry);

  signals:
    // Reading on failed: the list ends where it stands.
    void failed(const QString &error);

  private:
    QString readOn(qint64 upTo, int limit);
    void readOnTo(const QString &prefix);

    const TableSchema &m_table;
    QString m_nameColumn;
    QSqlDatabase m_db;
    QStringList m_names;
    QList<qint64> m_rowIds; // of each name
    qint64 m_after = 0;  // the last row read
    qint64 m_newest = 0; // the last row of the list
};
