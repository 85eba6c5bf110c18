#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include "data/database.h"
#include "data/recordfile.h"
#include "data/schema.h"
#include "shell/Module1.h"

namespace Fixture {

QHash<QString, QString> standard()
{
    QHash<QString, QString> tables;
    for (const TableSchema *table : Schema::tables()) {
        QFile f(QDir(KELVORA_FIXTURE_DIR).filePath(table->name + ".txt"));
        if (f.open(QIODevice::ReadOnly))
            tables.insert(table->name, QString::fromUtf8(f.readAll()));
    }
    return tables;
}

bool write(const QString &path, const QHash<QString, QString> &tables)
{
    QHash<QString, QList<SourceRecord>> records;
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        const SourceFile file = parseSourceText(it.value(), it.key());
        if (!file.error.isEmpty()) {
            qWarning("%s", qPrintable(file.error));
            return false;
        }
        records.insert(it.key(), file.records);
    }
    QFile::remove(path);
    const QString error = Database::create(path, "fixture", records);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return error.isEmpty();
}

bool install(const QHash<QString, QString> &tables)
{
    return write(Module1::program_folder() + "element.mdb", tables);
}

QString replaceRecord(const QString &records, const QString &firstLine, const QString &record)
{
    QStringList paragraphs = records.split("\n\n");
    for (QString &paragraph : paragraphs) {
        if (paragraph.trimmed().section('\n', 0, 0) == firstLine)
            paragraph = record;
    }
    paragraphs.removeAll(QString());
    return paragraphs.join("\n\n") + "\n";
}

}

#include <QWidget>

namespace Fixture {

void snap(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("KELVORA_SNAP_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        widget->grab().save(QDir(dir).filePath(name + ".png"));
    }
}

}

#include <QApplication>
#include <QTimer>

namespace Fixture {

void whenModal(std::function<void(QWidget *)> answer)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

}
