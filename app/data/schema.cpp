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
        {"element_class", "compound_name"},
        "element_class"};
    return t;
}

const QList<const TableSchema *> &tables()
{
    static const QList<const TableSchema *> all{&elementTable(), &labTable(), &danzhiTable(),
                                                &compoundTable()};
    return all;
}

QStringList createStatements(const TableSchema &table)
{
    QStringList columns;
    for (const QString &c : table.columns)
        columns << c + " TEXT";
    QStringList sql{QString("CREATE TABLE %1 (%2)").arg(table.name, columns.join(", "))};
    for (const QString &c : table.indexed)
        sql << QString("CREATE INDEX %1_%2 ON %1 (%2)").arg(table.name, c);
    return sql;
}

}
