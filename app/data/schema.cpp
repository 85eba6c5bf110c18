/*
 * Describes every table of the database as a TableSchema held in a function-local static, and
 * turns a description into the SQL that makes it on SQLite or on a PostgreSQL server.
 * createStatements reads a schema's columns, primary key and indexed columns, then appends
 * whatever its afterCreate hook returns. Two hooks add danzhi's element index and the triggers
 * that fill search_pending. tables() fixes the creation order, and roleStatements walks that list
 * to grant every table to the reader role and the derived ones to the editor role.
 */
#include "schema.h"

#include <algorithm>

namespace Schema {

// No primary key, so rows keep insertion order by rowid. atomic_number is both the source key and
// the identity that matches a row across releases, and each of the two indexed columns gets an
// index of its own.
const TableSchema &elementTable()
{
    static const TableSchema t{"element_table_list",
                               {"atomic_number", "element_symbol", "element_name", "english_name",
                                "atomic_weight", "shell_count", "shell_electrons", "valence", "reserved_8",
                                "reserved_9", "reserved_10", "name_origin", "discoverer", "discovery_time",
                                "discovery_place", "atomic_radius", "reserved_16", "orbital"},
                               {"atomic_number", "element_name"},
                               "atomic_number",
                               {},
                               nullptr,
                               {},
                               false,
                               {"atomic_number"}};
    return t;
}

// A lab row is identified by its element and experiment together, but each of the two is indexed
// separately rather than by one combined index.
const TableSchema &labTable()
{
    static const TableSchema t{
        "lab_table",
        {"reserved_0", "experiment", "experiment_file", "experiment_type", "element_number"},
        {"element_number", "experiment"},
        "element_number",
        {},
        nullptr,
        {},
        false,
        {"element_number", "experiment"}};
    return t;
}

namespace {

// The index an element's substances are found by. In SQLite it also holds what their
// list shows, so that the list is read from it alone; a server indexes the element
// alone, since its index entries may not exceed a third of a page and a formula may.
QStringList substancesByElement(Engine engine)
{
    // Handed to danzhi as its afterCreate hook, so it runs only after createStatements has made
    // the table and its element_name index, on either engine.
    if (engine == Engine::Server)
        return {"CREATE INDEX danzhi_atomic_number ON danzhi (atomic_number)"};
    return {"CREATE INDEX danzhi_atomic_number_element_name_chemical_formula "
            "ON danzhi (atomic_number, element_name, chemical_formula)"};
}

}

// On a server element_name is also nameColumn, so its index from createStatements is made UNIQUE.
// The identity pairs the element with the name, so two substances of one element stay distinct
// rows.
const TableSchema &danzhiTable()
{
    static const TableSchema t{"danzhi",
                               {"reserved_0", "atomic_number", "chemical_formula", "element_name",
                                "english_name", "picture_file", "density", "melting_point", "boiling_point",
                                "solubility_hot_water", "solubility_cold_water", "solubility_other_solvents",
                                "source", "physical_state", "uses", "remarks"},
                               {"element_name"},
                               "atomic_number",
                               {},
                               substancesByElement,
                               "element_name",
                               false,
                               {"atomic_number", "element_name"}};
    return t;
}

// The entry "element_class, compound_name" yields one two-column index named
// compound_element_class_compound_name. Only the lone compound_name entry equals nameColumn, so
// only that index becomes UNIQUE on a server.
const TableSchema &compoundTable()
{
    static const TableSchema t{"compound",
                               {"element_class", "compound_name", "formula_weight", "english_name",
                                "chemical_formula", "reserved_5", "solubility", "melting_point",
                                "boiling_point", "density", "common_name", "physical_state", "compound_type",
                                "source", "uses", "reserved_15", "reserved_16", "reserved_17", "remarks"},
                               // An element's names come from the index alone, without reading its rows.
                               {"element_class, compound_name", "compound_name"},
                               "element_class",
                               {},
                               nullptr,
                               "compound_name",
                               false,
                               {"element_class", "compound_name"}};
    return t;
}

// Only five fields are given, so the fifth is primaryKey: atomic_number keys the table, SQLite
// stores it WITHOUT ROWID, and identity stays empty. Its columns are element_table_list's eighteen
// plus remarks, nineteen in all.
const TableSchema &elementTodayTable()
{
    static const TableSchema t{"element_today",
                               elementTable().columns + QStringList{"remarks"},
                               {},
                               "atomic_number",
                               {"atomic_number"}};
    return t;
}

const TableSchema &elementPinyinTable()
{
    // Five fields again: atomic_number is the primary key, and there are no indexes or hook.
    static const TableSchema t{"element_pinyin",
                               {"atomic_number", "element_name", "pinyin"},
                               {},
                               "atomic_number",
                               {"atomic_number"}};
    return t;
}

const TableSchema &atomicWeightTable()
{
    // element_symbol is nameColumn, but the table lists no indexed columns, so no UNIQUE index
    // results from it. The editor role may only UPDATE this table.
    static const TableSchema t{"atomic_weight",
                               {"element_symbol", "standard_weight", "textbook_weight"},
                               {},
                               "element_symbol",
                               {},
                               nullptr,
                               "element_symbol",
                               false,
                               {"element_symbol"}};
    return t;
}

const TableSchema &elementPropertyTable()
{
    static const TableSchema t{"element_property",
                               {"atomic_number", "electronegativity", "ionization_energy", "electron_affinity",
                                "melting_point", "boiling_point", "sublimation_point", "density"},
                               {},
                               "atomic_number",
                               {},
                               nullptr,
                               {},
                               false,
                               {"atomic_number"}};
    return t;
}

const TableSchema &solubilityCurveTable()
{
    static const TableSchema t{"solubility_curve",
                               [] {
                                   // Two name columns, then one per ten degrees from 0 to 100:
                                   // solubility_0, solubility_10 … solubility_100, eleven of them,
                                   // thirteen columns in all.
                                   QStringList columns{"chemical_formula", "compound_name"};
                                   for (int celsius = 0; celsius <= 100; celsius += 10)
                                       columns << QString("solubility_%1").arg(celsius);
                                   return columns;
                               }(),
                               {},
                               "chemical_formula",
                               {},
                               nullptr,
                               {},
                               false,
                               {"chemical_formula"}};
    return t;
}

const TableSchema &solubilityTable()
{
    static const TableSchema t{"solubility_table",
                               {"cation", "hydroxide", "nitrate", "chloride", "sulfate", "carbonate"},
                               {},
                               "cation",
                               {},
                               nullptr,
                               {},
                               false,
                               {"cation"}};
    return t;
}

const TableSchema &hanziPinyinTable()
{
    // key is empty and primaryKey is hanzi, so SQLite gets: CREATE TABLE hanzi_pinyin (hanzi TEXT,
    // readings TEXT, PRIMARY KEY (hanzi)) WITHOUT ROWID.
    static const TableSchema t{"hanzi_pinyin", {"hanzi", "readings"}, {}, {}, {"hanzi"}};
    return t;
}

const TableSchema &searchKeyTable()
{
    // derived is true, so the editor role may write it. The three-column primary key stores one
    // key for one record only once, which the search's ON CONFLICT DO NOTHING inserts depend on.
    static const TableSchema t{
        "search_key", {"kind", "search_key", "record"}, {}, {}, {"kind", "search_key", "record"}, nullptr, {},
        true};
    return t;
}

const TableSchema &searchRecordTable()
{
    // One row per record of each kind, keyed by kind and record, so the search's upsert on (kind,
    // record) has a conflict target.
    static const TableSchema t{
        "search_record", {"kind", "record", "search_keys"}, {}, {}, {"kind", "record"}, nullptr, {}, true};
    return t;
}

namespace {

// Every row written to danzhi or compound, by any program, is queued here by the database
// itself; the search indexes the queue before it looks (kind "d" danzhi, "c" compound).
// Rows that exist when the table is made are queued at once.
QStringList searchQueue(Engine engine)
{
    // Pairs each watched table with the kind letter written to search_pending.
    const char *queued[][2] = {{"danzhi", "d"}, {"compound", "c"}};
    QStringList sql;
    if (engine == Engine::Server) {
        // One shared trigger function serves both tables and takes the kind from its trigger
        // argument. On DELETE only OLD holds the row, so OLD.rowid is what gets queued.
        sql << "CREATE OR REPLACE FUNCTION search_queue() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
               "IF TG_OP = 'DELETE' THEN INSERT INTO search_pending (kind, record) VALUES (TG_ARGV[0], "
               "OLD.rowid); "
               "ELSE INSERT INTO search_pending (kind, record) VALUES (TG_ARGV[0], NEW.rowid); END IF; "
               "RETURN NULL; END $$";
    }
    for (const auto &[table, kind] : queued) {
        if (engine == Engine::Server) {
            sql << QString("CREATE TRIGGER %1_search AFTER INSERT OR UPDATE OR DELETE ON %1 "
                           "FOR EACH ROW EXECUTE FUNCTION search_queue('%2')")
                       .arg(QString(table), QString(kind));
        } else {
            // SQLite triggers take no arguments, so each table gets three, one per event, named
            // like danzhi_search_insert. INSERT and UPDATE queue NEW.rowid, and DELETE queues
            // OLD.rowid.
            const char *events[][2] = {{"INSERT", "NEW"}, {"UPDATE", "NEW"}, {"DELETE", "OLD"}};
            for (const auto &[event, row] : events)
                sql << QString("CREATE TRIGGER %1_search_%2 AFTER %3 ON %1 BEGIN "
                               "INSERT INTO search_pending (kind, record) VALUES ('%4', %5.rowid); END")
                           .arg(QString(table), QString(event).toLower(), QString(event), QString(kind),
                                QString(row));
        }
        // Comes after the triggers of its table within the same list, so rows already present are
        // queued in rowid order along with later changes.
        sql << QString("INSERT INTO search_pending (kind, record) SELECT '%1', rowid FROM %2 ORDER BY rowid")
                   .arg(QString(kind), QString(table));
    }
    return sql;
}

} // namespace

const TableSchema &searchPendingTable()
{
    // No primary key, so each queued entry's place comes from SQLite's rowid or, on a server, the
    // generated rowid column. tables() lists this table after danzhi and compound, which its
    // triggers name.
    static const TableSchema t{"search_pending", {"kind", "record"}, {}, {}, {}, searchQueue, {}, true};
    return t;
}

const QList<const TableSchema *> &tables()
{
    static const QList<const TableSchema *> all{
        &elementTable(),         &labTable(),           &danzhiTable(),       &compoundTable(),
        &elementTodayTable(),    &elementPinyinTable(), &atomicWeightTable(), &elementPropertyTable(),
        &solubilityCurveTable(), &solubilityTable(),    &hanziPinyinTable(),  &searchKeyTable(),
        &searchRecordTable(),    &searchPendingTable()};
    return all;
}

QStringList createStatements(const TableSchema &table, Engine engine)
{
    const bool server = engine == Engine::Server;
    QStringList columns;
    for (const QString &c : table.columns)
        columns << c + (server ? " TEXT COLLATE \"C\"" : " TEXT");
    // A server table without a primary key gets a generated rowid column last. The triggers and
    // the search read it as rowid, just as on SQLite.
    if (!table.primaryKey.isEmpty())
        columns << QString("PRIMARY KEY (%1)").arg(table.primaryKey.join(", "));
    else if (server)
        columns << "rowid BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    // WITHOUT ROWID applies only to SQLite tables with a primary key. For example, search_key
    // becomes CREATE TABLE search_key (kind TEXT, search_key TEXT, record TEXT, PRIMARY KEY (kind,
    // search_key, record)) WITHOUT ROWID.
    const QString withoutRowid = table.primaryKey.isEmpty() || server ? "" : " WITHOUT ROWID";
    QStringList sql{QString("CREATE TABLE %1 (%2)%3").arg(table.name, columns.join(", "), withoutRowid)};
    for (const QString &c : table.indexed) {
        // The index name joins the table and its columns with underscores. UNIQUE is added only on
        // a server, and only to the index whose entry equals nameColumn exactly.
        const bool unique = server && c == table.nameColumn;
        sql << QString("CREATE %4INDEX %1_%2 ON %1 (%3)")
                   .arg(table.name, QString(c).replace(", ", "_"), c, unique ? "UNIQUE " : "");
    }
    // afterCreate statements come last, once the table and its indexes exist.
    return table.afterCreate ? sql + table.afterCreate(engine) : sql;
}

QStringList roleStatements(int readerConnections)
{
    QStringList all, derived;
    // derived gathers search_key, search_record and search_pending, the only tables with derived
    // set.
    for (const TableSchema *table : tables()) {
        all << table->name;
        if (table->derived)
            derived << table->name;
    }
    // The editor role is NOLOGIN and a member of the reader role, so it reads through the reader's
    // SELECT grant. The search treats a connection without DELETE on search_pending as one that
    // may only read. With readerStatementMs at 10000, the timeouts are written as '10000ms'.
    return {QString("CREATE ROLE %1 LOGIN CONNECTION LIMIT %2").arg(readerRole).arg(readerConnections),
            QString("ALTER ROLE %1 SET statement_timeout = '%2ms'").arg(readerRole).arg(readerStatementMs),
            QString("ALTER ROLE %1 SET idle_in_transaction_session_timeout = '%2ms'")
                .arg(readerRole)
                .arg(readerStatementMs),
            QString("CREATE ROLE %1 NOLOGIN IN ROLE %2").arg(editorRole, readerRole),
            QString("GRANT SELECT ON %1 TO %2").arg(all.join(", "), readerRole),
            QString("GRANT INSERT, UPDATE, DELETE ON %1, %2 TO %3")
                .arg(danzhiTable().name, compoundTable().name, editorRole),
            QString("GRANT UPDATE ON %1 TO %2").arg(atomicWeightTable().name, editorRole),
            QString("GRANT INSERT, UPDATE, DELETE ON %1 TO %2").arg(derived.join(", "), editorRole)};
}

// With 100 allowed and 3 reserved, this gives 100 - 3 - 20 = 77 classroom sessions. A server
// admitting 20 would give -3, which is raised to 1 so the reader role keeps at least one session.
int readerConnections(int maxConnections, int reservedConnections)
{
    return std::max(1, maxConnections - reservedConnections - editorsRoom);
}

} // namespace Schema
