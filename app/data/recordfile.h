#pragma once

#include <QList>
#include <QPair>
#include <QString>

// One paragraph of a data source file: "column: value" lines, in the order written.
// A column that is not written is Null.
struct SourceRecord
{
    int line = 0; // where the record starts, for error messages
    QList<QPair<QString, QString>> fields;

    const QString *value(const QString &column) const;
};

struct SourceFile
{
    QList<SourceRecord> records;
    QString error; // "file:line: reason", empty when the file was read whole
};

// Reads the record format described in data/README.md.
SourceFile readSourceFile(const QString &path);
SourceFile parseSourceText(const QString &text, const QString &fileName);
