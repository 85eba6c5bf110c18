// mkdb DATA_DIR READINGS OUTPUT: builds element.mdb from the record files in DATA_DIR and
// the Unihan readings file READINGS, with the search keys of every substance and compound.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include "data/database.h"
#include "data/recordfile.h"
#include "data/schema.h"
#include "data/search.h"

namespace {

// The Mandarin readings of every character in Unihan_Readings.txt ("U+94C1<TAB>kMandarin
// <TAB>tiě"): kMandarin, the common reading, first, then those of today's dictionaries
// (kXHC1983 "0149.100:chóng 1502.040:zhòng", kTGHZ2013), each reading once and without
// the dictionary's locations. kHanyuPinyin ("63680.020:zhòng,chóng,tóng") also lists
// readings of classical texts, which no student types: it counts only for a character
// the others leave without a reading.
QHash<QString, QStringList> unihanReadings(const QString &path, QString &error)
{
    QHash<QString, QStringList> readings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QString("cannot read %1").arg(path);
        return readings;
    }
    static const QStringList fields{"kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinyin"};
    QHash<QString, QList<QStringList>> byField; // per character, readings per field
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split('\t');
        if (cells.size() != 3 || !cells[0].startsWith("U+") || !fields.contains(cells[1]))
            continue;
        const char32_t code = char32_t(cells[0].mid(2).toUInt(nullptr, 16));
        QList<QStringList> &found = byField[QString::fromUcs4(&code, 1)];
        found.resize(fields.size());
        // An entry is "reading", or "location,location:reading,reading".
        for (const QString &entry : cells[2].split(' ', Qt::SkipEmptyParts))
            found[fields.indexOf(cells[1])] << entry.section(':', -1).split(',', Qt::SkipEmptyParts);
    }
    const qsizetype classical = fields.indexOf("kHanyuPinyin");
    for (auto it = byField.begin(); it != byField.end(); ++it) {
        QStringList all;
        for (qsizetype field = 0; field < fields.size(); ++field) {
            if (field != classical || all.isEmpty())
                all << it.value()[field];
        }
        all.removeDuplicates();
        readings.insert(it.key(), all);
    }
    return readings;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: mkdb DATA_DIR READINGS OUTPUT\n");
        return 2;
    }
    const QDir dataDir(args[1]);
    const QString output = args[3];

    QHash<QString, QList<SourceRecord>> records;
    for (const TableSchema *table : Schema::tables()) {
        if (table->key.isEmpty()) // made by the program, not written in data/
            continue;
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
    QString error;
    QHash<QString, QStringList> readings = unihanReadings(args[2], error);
    // An element's character is read as the element, as checked by hand in data/.
    for (const SourceRecord &element : records.value(Schema::elementPinyinTable().name)) {
        const QString *name = element.value("element_name"), *pinyin = element.value("pinyin");
        if (name && pinyin)
            readings.insert(*name, {*pinyin});
    }
    if (error.isEmpty())
        error = Database::create(partial, "mkdb", records);
    if (error.isEmpty()) {
        QSqlDatabase db;
        error = Database::open(db, partial, "mkdb");
        if (error.isEmpty())
            error = Search::storeReadings(db, readings);
        if (error.isEmpty())
            error = Search::catchUp(db);
        Database::close(db);
    }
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
