// mkbigdb SHIPPED_DB OUTPUT [COMPOUNDS SUBSTANCES]: a copy of the shipped database grown
// to the size a school or a district reaches after years of records (by default
// 1,000,000 compounds and 100,000 substances). The new rows copy the shipped ones in
// turn, each under a name of its own, and belong to elements drawn at random, so that
// one element's rows lie scattered over the whole file as years of typing leave them.
// The search's index is brought up to date before the file is handed over.
#include <cstdio>
#include <random>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "data/schema.h"
#include "data/search.h"

namespace {

using Row = QList<QVariant>;

QList<Row> rowsOf(QSqlDatabase &db, const TableSchema &table)
{
    QList<Row> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.exec(QString("SELECT %1 FROM %2 ORDER BY rowid").arg(table.columns.join(", "), table.name));
    while (query.next()) {
        Row row;
        for (int i = 0; i < table.columns.size(); ++i)
            row << query.value(i);
        rows << row;
    }
    return rows;
}

// Appends `count` copies of the table's shipped rows, each renamed "name（第n号）".
QString grow(QSqlDatabase &db, const TableSchema &table, const QString &elementColumn,
             const QString &nameColumn, int count)
{
    const QList<Row> templates = rowsOf(db, table);
    if (templates.isEmpty())
        return table.name + " holds no row to copy";
    const auto elementAt = table.columns.indexOf(elementColumn);
    const auto nameAt = table.columns.indexOf(nameColumn);
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> element(1, 112);

    QSqlQuery insert(db);
    insert.prepare(
        QString("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table.name, table.columns.join(", "), QStringList(table.columns.size(), "?").join(", ")));
    for (int n = 1; n <= count; ++n) {
        Row row = templates[(n - 1) % templates.size()];
        row[elementAt] = QString::number(element(random));
        row[nameAt] = QString("%1（第%2号）").arg(row[nameAt].toString()).arg(n);
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row[i]);
        if (!insert.exec())
            return table.name + ": " + insert.lastError().text();
    }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "usage: mkbigdb SHIPPED_DB OUTPUT [COMPOUNDS SUBSTANCES]\n");
        return 2;
    }
    const int compounds = args.size() == 5 ? args[3].toInt() : 1000000;
    const int substances = args.size() == 5 ? args[4].toInt() : 100000;
    const QString partial = args[2] + ".partial";
    QFile::remove(partial);
    if (!QFile::copy(args[1], partial)) {
        std::fprintf(stderr, "mkbigdb: cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }

    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mkbigdb");
        db.setDatabaseName(partial);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery(db).exec("PRAGMA journal_mode = OFF");
            QSqlQuery(db).exec("PRAGMA synchronous = OFF");
            db.transaction();
            error = grow(db, Schema::compoundTable(), "element_class", "compound_name", compounds);
            if (error.isEmpty())
                error = grow(db, Schema::danzhiTable(), "atomic_number", "element_name", substances);
            if (error.isEmpty() && !db.commit())
                error = db.lastError().text();
            // Indexed here as the program would index it, so that the benchmark finds it ready.
            QElapsedTimer indexing;
            indexing.start();
            if (error.isEmpty())
                error = Search::catchUp(db);
            std::printf("mkbigdb: indexed for the search in %.0f s\n", double(indexing.elapsed()) / 1000);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase("mkbigdb");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "mkbigdb: %s\n", qPrintable(error));
        QFile::remove(partial);
        return 1;
    }
    QFile::remove(args[2]);
    return QFile::rename(partial, args[2]) ? 0 : 1;
}
