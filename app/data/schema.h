#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Schema {
// A database file (SQLite), or a school's PostgreSQL server.
enum class Engine { SQLite, Server };
} // namespace Schema

// The tables of element.mdb. The column order is part of the file format:
// windows address columns by position, so reserved positions exist as columns too.
struct TableSchema
{
    QString name;
    QStringList columns;    // in position order; every value is text
    QStringList indexed;    // columns compared in a query condition, one index each
                            // ("a, b": one index on both, in that order)
    QString key;            // every source record carries it; empty: no source file in data/
    QStringList primaryKey; // a table stored in the order of this key, without a rowid
    QStringList (*afterCreate)(Schema::Engine) = nullptr; // what completes the table once made
    QString nameColumn;                                   // what a record is looked up by; unique on a server
    bool derived = false; // kept by the program from the other tables: rebuilt, never copied
    // For a table of records (no primary key): the columns that name one row in every
    // release, so that a release's change is told from a new row; empty: every column.
    QStringList identity;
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
// The atomic weights of the calculators: IUPAC's standard weights and the values
// textbooks print, which a teacher may change.
const TableSchema &atomicWeightTable();
// The periodic-law window's properties of every element (temperatures in ℃); solubility
// curves, g per 100 g of water at 0, 10, … 100 ℃ (solubility_0 … solubility_100); the
// solubility table of acids, bases and salts at room temperature, cations by anions.
const TableSchema &elementPropertyTable();
const TableSchema &solubilityCurveTable();
const TableSchema &solubilityTable();
// The search: the readings of every Chinese character, the keys of every substance and
// compound, and the rows changed since the keys were last brought up to date.
const TableSchema &hanziPinyinTable();
const TableSchema &searchKeyTable();
const TableSchema &searchRecordTable();
const TableSchema &searchPendingTable();
// Every table, in the order they are made: a table's statements may name those before it.
const QList<const TableSchema *> &tables();

// CREATE statements for a table and its indexes. SQLite keeps the insertion order in
// its rowid; a server table without a primary key gets a last column of that name to
// keep it. On a server text compares as in SQLite, by code point, and a name is held
// once per table.
QStringList createStatements(const TableSchema &table, Engine engine = Engine::SQLite);

// The roles of a server database. kelvora_reader reads every table; the classrooms log
// in as it, so that it holds their limits: at most readerConnections sessions, which
// leaves room for the teachers, and statements and idle transactions cut off after
// readerStatementMs, so that a classroom can hold nothing a teacher's save would wait
// for. kelvora_editor also adds, changes and deletes substances and compounds and keeps the
// search keys up to date; the teachers' login roles join it. Every table in tables()
// is granted, so a table added there is granted too.
inline constexpr auto readerRole = "kelvora_reader";
inline constexpr auto editorRole = "kelvora_editor";
inline constexpr int readerStatementMs = 10000;
inline constexpr int editorsRoom = 20; // connections the classrooms leave free
QStringList roleStatements(int readerConnections);
// The classrooms' connection limit on a server that admits `maxConnections`, of which
// `reservedConnections` are kept for its superusers.
int readerConnections(int maxConnections, int reservedConnections);
} // namespace Schema
