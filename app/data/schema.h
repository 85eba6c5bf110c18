#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The tables of element.mdb. The column order is part of the file format:
// windows address columns by position, so reserved positions exist as columns too.
struct TableSchema
{
    QString name;
    QStringList columns;     // in position order; every value is text
    QStringList indexed;     // columns compared in a query condition, one index each
                             // ("a, b": one index on both, in that order)
    QString key;             // every source record carries it; empty: no source file in data/
    QStringList primaryKey;  // a table stored in the order of this key, without a rowid
    QStringList afterCreate; // statements that complete the table once it is made
};

namespace Schema {
const TableSchema &elementTable();
const TableSchema &labTable();
const TableSchema &danzhiTable();
const TableSchema &compoundTable();
// Today's periodic table: the rows of 104-118 as named in 2017 (columns of
// element_table_list, then remarks) and the pinyin of every element name.
const TableSchema &elementTodayTable();
const TableSchema &elementPinyinTable();
// The search: the readings of every Chinese character, the keys of every substance and
// compound, and the rows changed since the keys were last brought up to date.
const TableSchema &hanziPinyinTable();
const TableSchema &searchKeyTable();
const TableSchema &searchRecordTable();
const TableSchema &searchPendingTable();
// Every table, in the order they are made: a table's statements may name those before it.
const QList<const TableSchema *> &tables();

// CREATE statements for a table and its indexes.
QStringList createStatements(const TableSchema &table);
}
