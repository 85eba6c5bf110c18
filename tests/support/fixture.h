#pragma once

#include <QHash>
#include <QString>

// Small element databases for tests, written from record texts (the format of data/).
namespace Fixture {
// The record texts of tests/fixture, keyed by table name.
QHash<QString, QString> standard();

// Writes `tables` (record texts by table name) as a new database at `path`.
// Fails the calling test when the records do not load.
bool write(const QString &path, const QHash<QString, QString> &tables);

// Writes `tables` as the program folder's element.mdb, replacing any earlier one.
bool install(const QHash<QString, QString> &tables = standard());

// `records` (a record text) with the record whose first line is `firstLine`, such as
// "atomic_number: 26", replaced by `record`, or left out when `record` is empty.
QString replaceRecord(const QString &records, const QString &firstLine, const QString &record);
}

class QObject;
class QWidget;
namespace Fixture {
// Saves a picture of `widget` as NAME.png in $KELVORA_SNAP_DIR, when that is set, so
// that a person can look at what a test showed.
void snap(QWidget *widget, const QString &name);
}

#include <functional>

namespace Fixture {
// Calls `answer` with the next modal window once it is shown (a message box, an
// editor), so that a test can read and close it while the code under test waits in it.
// Deleting the returned watch stops waiting.
QObject *whenModal(std::function<void(QWidget *)> answer);
}

#include <QByteArray>

namespace Fixture {
// The smallest Flash movie: a 200 x 100 px stage at 12 fps, a dark green (#108030)
// background, one frame.
QByteArray tinyMovie();
}
