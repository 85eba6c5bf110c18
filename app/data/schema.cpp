#include "schema.h"

namespace Schema {

const TableSchema &elementTable()
{
    static const TableSchema t{
        "element_table_list",
        {"atomic_number", "element_symbol", "element_name", "english_name", "atomic_weight",
         "shell_count", "shell_electrons", "valence", "reserved_8", "reserved_9", "reserved_10",
         "name_origin", "discoverer", "discovery_time", "discovery_place", "atomic_radius",
         "reserved_16", "orbital"},
        {"atomic_number", "element_name"},
        "atomic_number"};
    return t;
}

const TableSchema &labTable()
{
    static const TableSchema t{
        "lab_table",
        {"reserved_0", "experiment", "experiment_file", "experiment_type", "element_number"},
        {"element_number", "experiment"},
        "element_number"};
    return t;
}

const TableSchema &danzhiTable()
{
    static const TableSchema t{
        "danzhi",
        {"reserved_0", "atomic_number", "chemical_formula", "element_name", "english_name",
         "picture_file", "density", "melting_point", "boiling_point", "solubility_hot_water",
         "solubility_cold_water", "solubility_other_solvents", "source", "physical_state", "uses",
         "remarks"},
        {"atomic_number", "element_name"},
        "atomic_number"};
    return t;
}

const TableSchema &compoundTable()
{
    static const TableSchema t{
        "compound",
        {"element_class", "compound_name", "formula_weight", "english_name", "chemical_formula",
         "reserved_5", "solubility", "melting_point", "boiling_point", "density", "common_name",
         "physical_state", "compound_type", "source", "uses", "reserved_15", "reserved_16",
         "reserved_17", "remarks"},
        // An element's names come from the index alone, without reading its rows.
        {"element_class, compound_name", "compound_name"},
        "element_class"};
    return t;
}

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
    static const TableSchema t{"element_pinyin",
                               {"atomic_number", "element_name", "pinyin"},
                               {},
                               "atomic_number",
                               {"atomic_number"}};
    return t;
}

const TableSchema &hanziPinyinTable()
{
    static const TableSchema t{"hanzi_pinyin", {"hanzi", "readings"}, {}, {}, {"hanzi"}};
    return t;
}

const TableSchema &searchKeyTable()
{
    static const TableSchema t{
        "search_key", {"kind", "search_key", "record"}, {}, {}, {"kind", "search_key", "record"}};
    return t;
}

const TableSchema &searchRecordTable()
{
    static const TableSchema t{
        "search_record", {"kind", "record", "search_keys"}, {}, {}, {"kind", "record"}};
    return t;
}

// Every row written to danzhi or compound, by any program, is queued here by the database
// itself; the search indexes the queue before it looks (kind "d" danzhi, "c" compound).
// Rows that exist when the table is made are queued at once.
const TableSchema &searchPendingTable()
{
    static const auto queue = [](const QString &table, const QString &kind) {
        QStringList sql;
        const char *events[][2] = {{"INSERT", "NEW"}, {"UPDATE", "NEW"}, {"DELETE", "OLD"}};
        for (const auto &[event, row] : events)
            sql << QString("CREATE TRIGGER %1_search_%2 AFTER %3 ON %1 BEGIN "
                           "INSERT INTO search_pending (kind, record) VALUES ('%4', %5.rowid); END")
                       .arg(table, QString(event).toLower(), QString(event), kind, QString(row));
        sql << QString("INSERT INTO search_pending (kind, record) SELECT '%1', rowid FROM %2 ORDER BY rowid")
                   .arg(kind, table);
        return sql;
    };
    static const TableSchema t{
        "search_pending", {"kind", "record"}, {}, {}, {}, queue("danzhi", "d") + queue("compound", "c")};
    return t;
}

const QList<const TableSchema *> &tables()
{
    static const QList<const TableSchema *> all{
        &elementTable(),      &labTable(),           &danzhiTable(),      &compoundTable(),
        &elementTodayTable(), &elementPinyinTable(), &hanziPinyinTable(), &searchKeyTable(),
        &searchRecordTable(), &searchPendingTable()};
    return all;
}

QStringList createStatements(const TableSchema &table)
{
    QStringList columns;
    for (const QString &c : table.columns)
        columns << c + " TEXT";
    if (!table.primaryKey.isEmpty())
        columns << QString("PRIMARY KEY (%1)").arg(table.primaryKey.join(", "));
    QStringList sql{
        QString("CREATE TABLE %1 (%2)%3")
            .arg(table.name, columns.join(", "), table.primaryKey.isEmpty() ? "" : " WITHOUT ROWID")};
    for (const QString &c : table.indexed)
        sql << QString("CREATE INDEX %1_%2 ON %1 (%3)").arg(table.name, QString(c).replace(", ", "_"), c);
    return sql + table.afterCreate;
}

}
