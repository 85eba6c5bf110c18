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

// Writes `tables` as the program's database, replacing any earlier one: element.mdb in
// the program folder, or, while a test runs on the server engine, the test server's
// database named by a kelvora.ini in the program folder.
bool install(const QHash<QString, QString> &tables = standard());

// The engines that a test's main paths run on, as a global data table (call it from
// initTestCase_data()): each test function runs once on SQLite, once on PostgreSQL.
void engines();
// Takes the engine of the running row of that table (call it from init()).
void fetchEngine();
bool onServer();
// The program's database for the engine in use: the element.mdb path or a connection.
QString target();
} // namespace Fixture

class PgServer;
namespace Fixture {
// The test server: started on first use, stopped when the test program ends.
PgServer &server();
// The roles kelvora_reader and kelvora_editor in the test server's database "kelvora",
// with the login roles `student` (a reader) and `teacher` (an editor).
bool addServerRoles();
// Writes the program folder's kelvora.ini with these lines under [database]; an
// empty text removes the file.
bool writeSettings(const QString &lines);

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

// How many web page processes (the web engine's renderers) this program runs now.
int webPageProcesses();
}

#include <memory>

class mainform;
namespace Fixture {
// The main window over the program folder's element.mdb, loaded and shown; null, with
// the reason in the log, when it does not load.
std::unique_ptr<mainform> showMainWindow();

// Deletes `main` and every window the test left open (element windows, viewers, 查找),
// and closes the database.
void closeMainWindow(std::unique_ptr<mainform> &main);
} // namespace Fixture
