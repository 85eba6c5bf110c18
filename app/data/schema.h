#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The four tables of element.mdb. The column order is part of the file format:
// windows address columns by position, so reserved positions exist as columns too.
struct TableSchema
{
    QString name;
    QStringList columns;     // in position order; every value is text
    QStringList indexed;     // columns compared in a query condition
    QString key;             // the owning element's column: every source record carries it
};

namespace Schema {
const TableSchema &elementTable();
const TableSchema &labTable();
const TableSchema &danzhiTable();
const TableSchema &compoundTable();
const QList<const TableSchema *> &tables();

// CREATE statements for a table and its indexes.
QStringList createStatements(const TableSchema &table);
}
