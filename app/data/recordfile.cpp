#include "recordfile.h"

#include <QFile>
#include <QStringList>

const QString *SourceRecord::value(const QString &column) const
{
    for (const auto &field : fields) {
        if (field.first == column)
            return &field.second;
    }
    return nullptr;
}

SourceFile parseSourceText(const QString &text, const QString &fileName)
{
    SourceFile file;
    SourceRecord current;
    const auto fail = [&](int line, const QString &reason) {
        file.error = QString("%1:%2: %3").arg(fileName).arg(line).arg(reason);
        file.records.clear();
        return file;
    };
    const auto finishRecord = [&] {
        if (!current.fields.isEmpty())
            file.records << current;
        current = SourceRecord{};
    };

    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const int lineNo = i + 1;
        if (line.startsWith('#'))
            continue;
        if (line.trimmed().isEmpty()) {
            finishRecord();
            continue;
        }
        if (line.startsWith("  ")) {
            if (current.fields.isEmpty())
                return fail(lineNo, "continuation line outside a record");
            current.fields.last().second += '\n' + line.mid(2);
            continue;
        }
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return fail(lineNo, "expected \"column: value\"");
        const QString column = line.left(colon);
        if (current.value(column))
            return fail(lineNo, "column \"" + column + "\" written twice in one record");
        QString value = line.mid(colon + 1);
        if (value.startsWith(' '))
            value.remove(0, 1);
        if (current.fields.isEmpty())
            current.line = lineNo;
        current.fields.append({column, value});
    }
    finishRecord();
    return file;
}

SourceFile readSourceFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        SourceFile file;
        file.error = path + ": " + f.errorString();
        return file;
    }
    return parseSourceText(QString::fromUtf8(f.readAll()), path);
}
