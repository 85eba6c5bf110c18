#pragma once

#include "recordset.h"

#include <QSqlDatabase>
#include <QString>

#include "schema.h"

// Every query of the program. Atomic numbers are bound as decimal text ("8"), the way
// they are stored; rows come back in the order they were inserted.
namespace Queries {
using Lock = Recordset::Lock;

// Which periodic table the elements come from: the classic one of 112 elements, or
// today's, where element_today's rows of 104-118 stand in for element_table_list's.
enum class Edition { Classic, Today };

// element_table_list
Recordset elementByNumber(const QSqlDatabase &db, int atomicNumber);
Recordset elementList(const QSqlDatabase &db);                        // atomic_number, element_name
Recordset elementByName(const QSqlDatabase &db, const QString &name); // atomic_number, element_name
// The columns of element_table_list, then remarks (18) and the name's pinyin (19).
inline constexpr int remarksColumn = 18, pinyinColumn = 19;
Recordset elementByNumber(const QSqlDatabase &db, int atomicNumber, Edition edition);
Recordset elements(const QSqlDatabase &db, Edition edition); // by ascending atomic number

// The periodic law and solubility, every row in file order.
Recordset elementProperties(const QSqlDatabase &db); // element_property
Recordset solubilityCurves(const QSqlDatabase &db);  // solubility_curve
Recordset solubilityTable(const QSqlDatabase &db);   // solubility_table

// lab_table
Recordset experimentsOfElement(const QSqlDatabase &db, int atomicNumber);
Recordset experimentByTitle(const QSqlDatabase &db, const QString &title);

// danzhi
Recordset substancesOfElement(const QSqlDatabase &db, int atomicNumber);
Recordset substanceNamesOfElement(const QSqlDatabase &db, int atomicNumber); // chemical_formula, element_name
Recordset substanceByName(const QSqlDatabase &db, const QString &name, Lock lock = Lock::ReadOnly);
Recordset substanceNames(const QSqlDatabase &db); // element_name
// Append targets: existing rows are not read, and a new row whose name is stored
// already is refused (DataError::Kind::Duplicate).
Recordset allSubstances(const QSqlDatabase &db);

// compound
Recordset compoundsOfElement(const QSqlDatabase &db, int atomicNumber);
Recordset anyCompoundOfElement(const QSqlDatabase &db, int atomicNumber);   // one row at most
Recordset compoundNamesOfElement(const QSqlDatabase &db, int atomicNumber); // each name once
// compound_name of the element's first `rows` rows, duplicates included.
Recordset compoundNamesOfFirstRows(const QSqlDatabase &db, int atomicNumber, int rows);
Recordset compoundOfElementByName(const QSqlDatabase &db, int atomicNumber, const QString &name);
Recordset compoundNames(const QSqlDatabase &db); // compound_name, duplicates included
Recordset compoundByName(const QSqlDatabase &db, const QString &name, Lock lock = Lock::ReadOnly);
Recordset allCompounds(const QSqlDatabase &db);

// atomic_weight: element_symbol, standard_weight, textbook_weight, in file order
Recordset atomicWeights(const QSqlDatabase &db, Lock lock = Lock::ReadOnly);

// A list of names read a part at a time: the rows after the row `after` (a
// Recordset::rowId; 0: from the first) up to the row `last` (0: to the end), at most
// `limit` of them (0: all).
struct RowRange
{
    qint64 after = 0;
    qint64 last = 0;
    int limit = 0;
};

// All columns of the row `rowId` of `table` (a Recordset::rowId), where it still
// carries the name it was listed with.
Recordset listedRecord(const QSqlDatabase &db, const TableSchema &table, qint64 rowId, const QString &name,
                       Lock lock = Lock::ReadOnly);

// `nameColumn` of `table`'s rows in `range`, duplicates and Nulls included.
Recordset names(const QSqlDatabase &db, const TableSchema &table, const QString &nameColumn,
                const RowRange &range);
// The first row in `range` whose `nameColumn` begins with `prefix`, ignoring the case of
// the letters A to Z (as SQL's lower() does), as the set's first row; none when no name does.
// Looked up in the column's index, so that the time does not grow with the table (where
// thousands of names begin with it, the rows are read on to the next). `range.limit` is not
// used.
Recordset firstNameBeginning(const QSqlDatabase &db, const TableSchema &table, const QString &nameColumn,
                             const RowRange &range, const QString &prefix);
// The row appended last; none when the table is empty.
Recordset newestRow(const QSqlDatabase &db, const TableSchema &table);
}
