#include "queries.h"

#include "schema.h"

namespace Queries {
namespace {

QString number(int atomicNumber)
{
    return QString::number(atomicNumber);
}

// `columns` of `table` from the rows where `condition` holds (every row when it is
// empty), in insertion order.
// `limit` > 0 reads no more than that many rows.
Recordset selectColumns(const QSqlDatabase &db, const TableSchema &table, const QStringList &columns,
                        const QString &condition = {}, const QStringList &params = {},
                        Lock lock = Lock::ReadOnly, int limit = 0)
{
    QString sql = QString("SELECT rowid, %1 FROM %2").arg(columns.join(", "), table.name);
    if (!condition.isEmpty())
        sql += " WHERE " + condition;
    sql += " ORDER BY rowid";
    if (limit > 0)
        sql += QString(" LIMIT %1").arg(limit);
    return Recordset::open(db, table.name, columns, sql, params, lock);
}

// All columns of `table` whose `condition` holds, in insertion order.
Recordset selectAll(const QSqlDatabase &db, const TableSchema &table, const QString &condition,
                    const QStringList &params, Lock lock = Lock::ReadOnly)
{
    return selectColumns(db, table, table.columns, condition, params, lock);
}

}

Recordset elementByNumber(const QSqlDatabase &db, int atomicNumber)
{
    return selectAll(db, Schema::elementTable(), "atomic_number = ?", {number(atomicNumber)});
}

Recordset elementList(const QSqlDatabase &db)
{
    return selectColumns(db, Schema::elementTable(), {"atomic_number", "element_name"});
}

Recordset elementByName(const QSqlDatabase &db, const QString &name)
{
    return selectColumns(db, Schema::elementTable(), {"atomic_number", "element_name"},
                         "element_name = ?", {name});
}

namespace {

// The element rows of an edition with their remarks and pinyin. A pinyin belongs to a
// name: an element whose name differs from the one the pinyin was written for gets none.
Recordset editionElements(const QSqlDatabase &db, Edition edition, const QString &condition,
                          const QStringList &params)
{
    const QStringList columns = Schema::elementTodayTable().columns;
    const QString classic = Schema::elementTable().columns.join(", ");
    const QString rows =
        edition == Edition::Classic
            ? QString("SELECT %1, NULL AS remarks FROM element_table_list").arg(classic)
            : QString("SELECT %1 FROM element_today UNION ALL SELECT %2, NULL FROM element_table_list "
                      "WHERE atomic_number NOT IN (SELECT atomic_number FROM element_today)")
                  .arg(columns.join(", "), classic);
    QStringList selected;
    for (const QString &c : columns)
        selected << "e." + c;
    QString sql = QString("SELECT 0, %1, p.pinyin FROM (%2) AS e LEFT JOIN element_pinyin AS p "
                          "ON p.atomic_number = e.atomic_number AND p.element_name = e.element_name")
                      .arg(selected.join(", "), rows);
    if (!condition.isEmpty())
        sql += " WHERE " + condition;
    sql += " ORDER BY CAST(e.atomic_number AS INTEGER)";
    return Recordset::open(db, Schema::elementTodayTable().name, columns + QStringList{"pinyin"}, sql, params,
                           Lock::ReadOnly);
}

}

Recordset elementByNumber(const QSqlDatabase &db, int atomicNumber, Edition edition)
{
    return editionElements(db, edition, "e.atomic_number = ?", {number(atomicNumber)});
}

Recordset elements(const QSqlDatabase &db, Edition edition)
{
    return editionElements(db, edition, {}, {});
}

Recordset experimentsOfElement(const QSqlDatabase &db, int atomicNumber)
{
    return selectAll(db, Schema::labTable(), "element_number = ?", {number(atomicNumber)});
}

Recordset experimentByTitle(const QSqlDatabase &db, const QString &title)
{
    return selectAll(db, Schema::labTable(), "experiment = ?", {title});
}

Recordset substancesOfElement(const QSqlDatabase &db, int atomicNumber)
{
    return selectAll(db, Schema::danzhiTable(), "atomic_number = ?", {number(atomicNumber)});
}

Recordset substanceNamesOfElement(const QSqlDatabase &db, int atomicNumber)
{
    return selectColumns(db, Schema::danzhiTable(), {"chemical_formula", "element_name"}, "atomic_number = ?",
                         {number(atomicNumber)});
}

Recordset substanceByName(const QSqlDatabase &db, const QString &name, Lock lock)
{
    return selectAll(db, Schema::danzhiTable(), "element_name = ?", {name}, lock);
}

Recordset substanceNames(const QSqlDatabase &db)
{
    return names(db, Schema::danzhiTable(), "element_name", {});
}

Recordset allSubstances(const QSqlDatabase &db)
{
    return Recordset::appendTarget(db, Schema::danzhiTable().name, Schema::danzhiTable().columns,
                                   "element_name");
}

Recordset compoundsOfElement(const QSqlDatabase &db, int atomicNumber)
{
    return selectAll(db, Schema::compoundTable(), "element_class = ?", {number(atomicNumber)});
}

// Whether the element has compounds, from its index alone: any row will do, so none
// is sorted.
Recordset anyCompoundOfElement(const QSqlDatabase &db, int atomicNumber)
{
    return Recordset::open(db, Schema::compoundTable().name, {"element_class"},
                           "SELECT rowid, element_class FROM compound WHERE element_class = ? LIMIT 1",
                           {number(atomicNumber)}, Lock::ReadOnly);
}

Recordset compoundNamesOfElement(const QSqlDatabase &db, int atomicNumber)
{
    // Each name once, in the order of its first row.
    return Recordset::open(db, Schema::compoundTable().name, {"compound_name"},
                           "SELECT MIN(rowid), compound_name FROM compound WHERE element_class = ? "
                           "GROUP BY compound_name ORDER BY MIN(rowid)",
                           {number(atomicNumber)}, Lock::ReadOnly);
}

Recordset compoundNamesOfFirstRows(const QSqlDatabase &db, int atomicNumber, int rows)
{
    return selectColumns(db, Schema::compoundTable(), {"compound_name"}, "element_class = ?",
                         {number(atomicNumber)}, Lock::ReadOnly, rows);
}

Recordset compoundOfElementByName(const QSqlDatabase &db, int atomicNumber, const QString &name)
{
    return selectAll(db, Schema::compoundTable(), "element_class = ? AND compound_name = ?",
                     {number(atomicNumber), name});
}

Recordset compoundNames(const QSqlDatabase &db)
{
    return names(db, Schema::compoundTable(), "compound_name", {});
}

Recordset compoundByName(const QSqlDatabase &db, const QString &name, Lock lock)
{
    return selectAll(db, Schema::compoundTable(), "compound_name = ?", {name}, lock);
}

Recordset allCompounds(const QSqlDatabase &db)
{
    return Recordset::appendTarget(db, Schema::compoundTable().name, Schema::compoundTable().columns,
                                   "compound_name");
}

Recordset names(const QSqlDatabase &db, const TableSchema &table, const QString &nameColumn,
                const RowRange &range)
{
    QStringList conditions{"rowid > CAST(? AS INTEGER)"};
    QStringList params{QString::number(range.after)};
    if (range.last > 0) {
        conditions << "rowid <= CAST(? AS INTEGER)";
        params << QString::number(range.last);
    }
    if (!range.prefix.isEmpty()) {
        conditions << QString("lower(substr(%1, 1, length(?))) = lower(?)").arg(nameColumn);
        params << range.prefix << range.prefix;
    }
    return selectColumns(db, table, {nameColumn}, conditions.join(" AND "), params, Lock::ReadOnly,
                         range.limit);
}

Recordset newestRow(const QSqlDatabase &db, const TableSchema &table)
{
    return Recordset::open(
        db, table.name, {table.key},
        QString("SELECT rowid, %1 FROM %2 ORDER BY rowid DESC LIMIT 1").arg(table.key, table.name), {},
        Lock::ReadOnly);
}
}
