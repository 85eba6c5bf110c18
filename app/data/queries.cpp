/*
 * Builds the read queries of the element database and opens each one as a Recordset. Most go
 * through selectColumns, which puts rowid first and orders by it, so rows come back in insertion
 * order and can be told apart. Numbers are passed as text parameters. The edition queries lay
 * today's element rows over the classic ones and add pinyin. names, firstNameBeginning and
 * newestRow give NameList its pages, its typed search and its last row, each bounded by a
 * RowRange.
 */
#include "queries.h"

#include <algorithm>
#include <utility>

#include "schema.h"
#include "text.h"

namespace Queries {
namespace {

QString number(int atomicNumber)
{
    // Atomic numbers are bound as text, since every parameter list is a QStringList.
    return QString::number(atomicNumber);
}

// `columns` of `table` from the rows where `condition` holds (every row when it is
// empty), in insertion order.
// `limit` > 0 reads no more than that many rows.
Recordset selectColumns(const QSqlDatabase &db, const TableSchema &table, const QStringList &columns,
                        const QString &condition = {}, const QStringList &params = {},
                        Lock lock = Lock::ReadOnly, int limit = 0)
{
    // For the columns (atomic_number, element_name), the condition atomic_number = ? and no limit,
    // this builds SELECT rowid, atomic_number, element_name FROM <table> WHERE atomic_number = ?
    // ORDER BY rowid; the condition is pasted in as written, and its values travel only in params.
    QString sql = QString("SELECT rowid, %1 FROM %2").arg(columns.join(", "), table.name);
    if (!condition.isEmpty())
        sql += " WHERE " + condition;
    sql += " ORDER BY rowid";
    if (limit > 0)
        sql += QString(" LIMIT %1").arg(limit);
    return Recordset::open(db, table.name, columns, sql, params, lock, table.nameColumn);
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
    // Only the number and name of each element, in insertion order.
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
    // The today table's columns name the result; the classic side adds a NULL in the remarks place
    // so both halves of the UNION have the same number of columns.
    const QStringList columns = Schema::elementTodayTable().columns;
    const QString classic = Schema::elementTable().columns.join(", ");
    // Classic reads only the classic table. Otherwise each element in element_today replaces its
    // classic row, and a classic row appears only when today has no row with its number.
    const QString rows =
        edition == Edition::Classic
            ? QString("SELECT %1, NULL AS remarks FROM element_table_list").arg(classic)
            : QString("SELECT %1 FROM element_today UNION ALL SELECT %2, NULL FROM element_table_list "
                      "WHERE atomic_number NOT IN (SELECT atomic_number FROM element_today)")
                  .arg(columns.join(", "), classic);
    QStringList selected;
    for (const QString &c : columns)
        selected << "e." + c;
    // A constant 0 stands where the other queries put rowid, since a row of the UNION has no
    // single rowid. The pinyin comes through a LEFT JOIN, so an element without a matching pinyin
    // still appears, with a Null.
    QString sql = QString("SELECT 0, %1, p.pinyin FROM (%2) AS e LEFT JOIN element_pinyin AS p "
                          "ON p.atomic_number = e.atomic_number AND p.element_name = e.element_name")
                      .arg(selected.join(", "), rows);
    if (!condition.isEmpty())
        sql += " WHERE " + condition;
    // Numbers are compared as integers, so 10 sorts after 9 even where they are stored as text.
    sql += " ORDER BY CAST(e.atomic_number AS INTEGER)";
    return Recordset::open(db, Schema::elementTodayTable().name, columns + QStringList{"pinyin"}, sql, params,
                           Lock::ReadOnly);
}

}

Recordset elementByNumber(const QSqlDatabase &db, int atomicNumber, Edition edition)
{
    // The condition names the alias e, under which editionElements wraps the merged rows.
    return editionElements(db, edition, "e.atomic_number = ?", {number(atomicNumber)});
}

Recordset elements(const QSqlDatabase &db, Edition edition)
{
    return editionElements(db, edition, {}, {});
}

Recordset elementProperties(const QSqlDatabase &db)
{
    // An empty condition reads every row of the table, in insertion order; the queries below that
    // pass one do the same.
    return selectAll(db, Schema::elementPropertyTable(), {}, {});
}

Recordset solubilityCurves(const QSqlDatabase &db)
{
    return selectAll(db, Schema::solubilityCurveTable(), {}, {});
}

Recordset solubilityTable(const QSqlDatabase &db)
{
    return selectAll(db, Schema::solubilityTable(), {}, {});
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

// The group's smallest rowid fills the rowid place that Recordset reads, so each name carries the
// rowid of its first row.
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
    // Unlike compoundNamesOfElement, names are not grouped here: the first `rows` matching rows
    // are read, and a name may repeat.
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

Recordset atomicWeights(const QSqlDatabase &db, Lock lock)
{
    return selectAll(db, Schema::atomicWeightTable(), {}, {}, lock);
}

Recordset listedRecord(const QSqlDatabase &db, const TableSchema &table, qint64 rowId, const QString &name,
                       Lock lock)
{
    // Both the rowid and the name must match, so nothing is found once the row at that rowid no
    // longer carries the listed name; the rowid is cast because every parameter is text.
    return selectAll(db, table, QString("rowid = CAST(? AS INTEGER) AND %1 = ?").arg(table.nameColumn),
                     {QString::number(rowId), name}, lock);
}

namespace {

QString rowsIn(const RowRange &range, QStringList &params, const QString &rowid = "rowid")
{
    // Parameters are appended in the order their placeholders appear, so the caller adds its own
    // after this call for whatever follows in the SQL.
    params << QString::number(range.after);
    // A last of 0 or below leaves the range open at the top. With after 1000 and last 5000 the
    // result is rowid > CAST(? AS INTEGER) AND rowid <= CAST(? AS INTEGER), with the params 1000
    // and 5000.
    if (range.last <= 0)
        return rowid + " > CAST(? AS INTEGER)";
    params << QString::number(range.last);
    return QString("%1 > CAST(? AS INTEGER) AND %1 <= CAST(? AS INTEGER)").arg(rowid);
}

// The texts that lower() takes to the same text as `head`: every case of its Latin letters.
QStringList caseVariants(const QString &head)
{
    // Starting from one empty text, each Latin letter doubles the list and any other character is
    // added to each entry as it is. For ab1 the result is ab1, aB1, Ab1 and AB1, so n letters give
    // 2^n texts.
    QStringList variants{""};
    for (const QChar c : head) {
        const bool letter = c.unicode() < 0x80 && c.isLetter();
        QStringList longer;
        for (const QString &v : std::as_const(variants)) {
            longer << v + (letter ? c.toLower() : c);
            if (letter)
                longer << v + c.toUpper();
        }
        variants = longer;
    }
    return variants;
}

} // namespace

Recordset names(const QSqlDatabase &db, const TableSchema &table, const QString &nameColumn,
                const RowRange &range)
{
    QStringList params;
    const QString rows = rowsIn(range, params);
    // range.limit caps the page; NameList reads its names this way, one page after another.
    return selectColumns(db, table, {nameColumn}, rows, params, Lock::ReadOnly, range.limit);
}

// Each case of the prefix's first Latin letters is a range of the name index, whose entries
// are checked against the whole prefix and read from the index alone ("+rowid": not from
// the rows in their order). Where many names begin with the prefix, one mostly lies a few
// rows on: then the rows are read in their order up to it.
Recordset firstNameBeginning(const QSqlDatabase &db, const TableSchema &table, const QString &nameColumn,
                             const RowRange &range, const QString &prefix)
{
    // With more than 2000 hits the union may lack the earliest match; one more row than that is
    // fetched to tell the two cases apart.
    constexpr int manyNames = 2000;
    constexpr int casedLetters = 4; // at most 16 ranges
    const QString matches = QString("lower(substr(%1, 1, length(?))) = lower(?)").arg(nameColumn);
    int head = 0;
    // head stops after the fourth Latin letter, so there are at most 16 variants. For Na2SO4 it
    // stops at 5, taking Na2SO with its letters N, a, S and O.
    for (int letters = 0; head < prefix.size() && letters < casedLetters; ++head)
        letters += prefix[head].unicode() < 0x80 && prefix[head].isLetter();
    QStringList ranges, params;
    for (const QString &variant : caseVariants(prefix.left(head))) {
        QString inIndex = QString("%1 >= ?").arg(nameColumn);
        params << variant;
        // The range is closed above by Text::pastEvery when that gives a text; otherwise it is
        // left open, and the whole-prefix check still filters the entries.
        if (const QString past = Text::pastEvery(variant); !past.isNull()) {
            inIndex += QString(" AND %1 < ?").arg(nameColumn);
            params << past;
        }
        // Each range's subquery is capped at 2001 rows and gets its own alias. Its parameters
        // follow placeholder order: the variant, the upper bound, the row range, then the prefix
        // twice for the match.
        ranges << QString(
                      "SELECT hit, name FROM (SELECT rowid AS hit, %1 AS name FROM %2 WHERE %3 AND %4 AND "
                      "%5 LIMIT %6) AS r%7")
                      .arg(nameColumn, table.name, inIndex, rowsIn(range, params, "+rowid"), matches)
                      .arg(manyNames + 1)
                      .arg(ranges.size());
        // The prefix fills both placeholders of matches, the one in length(?) and the one in
        // lower(?).
        params << prefix << prefix;
    }
    // The union is sorted by rowid and capped. When no range reached its cap, every match in the
    // row range is in it, and the first row is the earliest match.
    Recordset found = Recordset::open(db, table.name, {nameColumn},
                                      QString("SELECT hit, name FROM (%1) AS hits ORDER BY hit LIMIT %2")
                                          .arg(ranges.join(" UNION ALL "))
                                          .arg(manyNames + 1),
                                      params, Lock::ReadOnly);
    // When more than 2000 rows came back, a range may have been cut short; the rows themselves are
    // then scanned in rowid order for the first match.
    if (found.recordCount() <= manyNames)
        return found;
    // The parameters are rebuilt from empty, because the fallback has only the row range on the
    // plain rowid and the two prefix placeholders.
    params.clear();
    const QString condition = rowsIn(range, params) + " AND " + matches;
    params << prefix << prefix;
    return selectColumns(db, table, {nameColumn}, condition, params, Lock::ReadOnly, 1);
}

Recordset newestRow(const QSqlDatabase &db, const TableSchema &table)
{
    // The highest rowid marks the newest row. An empty table gives no row, which NameList takes as
    // an empty list.
    return Recordset::open(
        db, table.name, {table.key},
        QString("SELECT rowid, %1 FROM %2 ORDER BY rowid DESC LIMIT 1").arg(table.key, table.name), {},
        Lock::ReadOnly);
}
}
