// mkdb DATA_DIR OUTPUT: builds element.mdb from the record files in DATA_DIR.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "data/database.h"
#include "data/recordfile.h"
#include "data/schema.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mkdb DATA_DIR OUTPUT\n");
        return 2;
    }
    const QDir dataDir(args[1]);
    const QString output = args[2];

    QHash<QString, QList<SourceRecord>> records;
    for (const TableSchema *table : Schema::tables()) {
        const SourceFile file = readSourceFile(dataDir.filePath(table->name + ".txt"));
        if (!file.error.isEmpty()) {
            std::fprintf(stderr, "mkdb: %s\n", qPrintable(file.error));
            return 1;
        }
        records.insert(table->name, file.records);
    }

    // Build beside the target and swap it in whole, so a failed run leaves no half file.
    const QString partial = output + ".partial";
    QFile::remove(partial);
    const QString error = Database::create(partial, "mkdb", records);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(error));
        QFile::remove(partial);
        return 1;
    }
    QFile::remove(output);
    if (!QFile::rename(partial, output)) {
        std::fprintf(stderr, "mkdb: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
