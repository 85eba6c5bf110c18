/*
 * Helpers the tests share: build a database from the fixture text files, either as the SQLite file
 * in the program folder or on a PostgreSQL test server, plus screenshots, answering modal dialogs,
 * a minimal movie file, the main window's lifetime and counting web page processes. The engine is
 * shared state: fetchEngine() copies it from the current global data row, and install(), target()
 * and onServer() read it, so fetchEngine() must run in each test before those.
 */
#include "fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include "common/Module1.h"
#include "data/database.h"
#include "data/recordfile.h"
#include "data/schema.h"
#include "data/server.h"
#include "shell/mainform.h"
#include "support/pgserver.h"

namespace Fixture {
namespace {

// False (SQLite) until fetchEngine() sets it from the row.
bool serverEngine = false;

}

// A table whose file cannot be opened is left out, so the hash may hold fewer tables than the
// schema.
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

// Every table is parsed before the database is touched, so a parse error returns false and leaves
// the old database as it was.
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
    // Only a file is deleted so create() starts empty; a server connection was already recreated
    // by install().
    if (!Server::isConnection(path))
        QFile::remove(path);
    const QString error = Database::create(path, "fixture", records);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return error.isEmpty();
}

// SQLite removes the settings file so the program opens the program folder's file; the server path
// recreates the database, fills it, and only then points the settings at it.
bool install(const QHash<QString, QString> &tables)
{
    if (!serverEngine) {
        return writeSettings({}) && write(Module1::program_folder() + "element.mdb", tables);
    }
    if (!server().recreate()) {
        qWarning("%s", qPrintable(server().error()));
        return false;
    }
    return write(target(), tables) && writeSettings("connection=" + target());
}

// Global data columns: every test runs once per engine.
void engines()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

void fetchEngine()
{
    QFETCH_GLOBAL(bool, server);
    serverEngine = server;
}

bool onServer()
{
    return serverEngine;
}

QString target()
{
    return serverEngine ? server().connection() : Module1::program_folder() + "element.mdb";
}

// Function-local statics start the server once, on first use; a failed start is fatal, so no later
// call retries it.
PgServer &server()
{
    static PgServer instance;
    static const bool started = instance.start();
    if (!started)
        qFatal("cannot start the test server: %s", qPrintable(instance.error()));
    return instance;
}

// Only CREATE and ALTER ROLE statements run here, and their results are ignored. Roles outlive
// each database, so they may already exist.
bool addServerRoles()
{
    // Roles belong to the whole server: made once, granted in each new database.
    for (const QString &sql : Schema::roleStatements(Schema::readerConnections(100, 3))) {
        if (!sql.startsWith("CREATE ROLE") && !sql.startsWith("ALTER ROLE"))
            continue;
        server().run(sql);
    }
    server().run("CREATE ROLE student LOGIN IN ROLE kelvora_reader");
    server().run("CREATE ROLE teacher LOGIN IN ROLE kelvora_editor");
    const QStringList grants = Schema::roleStatements(0).filter(QRegularExpression("^GRANT"));
    // Only the GRANTs, run together in the database "kelvora", can fail this function.
    if (!server().run(grants.join(";"), "kelvora")) {
        qWarning("%s", qPrintable(server().error()));
        return false;
    }
    return true;
}

// Empty `lines` only removes the file; otherwise they go under a [database] section.
bool writeSettings(const QString &lines)
{
    const QString path = Module1::program_folder() + "kelvora.ini";
    QFile::remove(path);
    if (lines.isEmpty())
        return true;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(("[database]\n" + lines + "\n").toUtf8()) > 0;
}

// Records are blank-line-separated paragraphs. Every one whose first line matches is replaced.
// Empty ones are dropped. E.g. "A\nx\n\nB\ny\n", "B", "B\nz" gives "A\nx\n\nB\nz\n".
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
        // Saves only when KELVORA_SNAP_DIR is set.
        widget->grab().save(QDir(dir).filePath(name + ".png"));
    }
}

}

#include <QApplication>
#include <QTimer>

namespace Fixture {

// Arm this before the call that opens the modal: that call blocks, and the timer fires inside its
// event loop. It answers the first visible modal once, then stops and deletes itself. The returned
// timer lets the caller delete it if no modal came.
QObject *whenModal(std::function<void(QWidget *)> answer)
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
    return poll;
}

}

namespace Fixture {

// The smallest movie: a header, a 200 x 100 px stage at 12 fps, a dark green background,
// one frame.
QByteArray tinyMovie()
{
    QByteArray body;
    // RECT: a 5-bit field width (15), then 0, 4000, 0, 2000 twips, padded to whole bytes.
    QList<bool> bits;
    const auto put = [&](int value, int width) {
        for (int i = width - 1; i >= 0; --i)
            bits << bool((value >> i) & 1);
    };
    put(15, 5);
    for (const int v : {0, 4000, 0, 2000})
        put(v, 15);
    while (bits.size() % 8)
        bits << false;
    for (int i = 0; i < bits.size(); i += 8) {
        int byte = 0;
        for (int j = 0; j < 8; ++j)
            byte = byte << 1 | bits[i + j];
        body.append(char(byte));
    }
    body.append("\x00\x0c\x01\x00", 4); // frame rate 12.0, one frame
    const auto tag = [&](int code, const QByteArray &data) {
        // The short tag header keeps the code above a 6-bit length, little-endian: tag 9 with 3
        // bytes is 9 << 6 | 3 = 0x0243, written 43 02.
        const quint16 header = quint16(code << 6 | data.size());
        body.append(char(header & 0xff)).append(char(header >> 8)).append(data);
    };
    tag(9, QByteArray("\x10\x80\x30", 3)); // SetBackgroundColor #108030
    tag(1, {});                            // ShowFrame
    tag(0, {});                            // End
    QByteArray swf("FWS\x0a", 4);
    // The length counts the 8-byte header. The body here is 9 + 4 + 5 + 2 + 2 = 22 bytes, so 30.
    const quint32 size = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        swf.append(char((size >> (8 * i)) & 0xff));
    return swf + body;
}

}

namespace Fixture {

// Null when load() fails or the window is never exposed.
std::unique_ptr<mainform> showMainWindow()
{
    auto main = std::make_unique<mainform>();
    if (const QString error = main->load(); !error.isEmpty()) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    main->show();
    return QTest::qWaitForWindowExposed(main.get()) ? std::move(main) : nullptr;
}

// Top-level windows with an object name and no parent are deleted so the next test starts without
// them. The shared connection is then closed.
void closeMainWindow(std::unique_ptr<mainform> &main)
{
    main.reset();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isWindow() && !window->objectName().isEmpty() && !window->parentWidget())
            delete window;
    }
    if (Module1::db_connection.isOpen())
        Database::close(Module1::db_connection);
}

int webPageProcesses()
{
    const auto read = [](const QString &pid, const QString &file) {
        QFile f("/proc/" + pid + "/" + file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto parent = [&](const QString &pid) {
        const QByteArray stat = read(pid, "stat");
        // /proc stat reads "pid (comm) S ppid …". Searching for the last ')' copes with
        // parentheses in comm: "12 (a) b) S 45" gives "45".
        return QString(stat.mid(stat.lastIndexOf(')') + 4).split(' ').value(0)); // after ") S "
    };
    const auto isZygote = [&](const QString &pid) { return read(pid, "cmdline").contains("--type=zygote"); };
    // The engine's zygote, a child of this program, forks one process per page.
    const QString self = QString::number(QCoreApplication::applicationPid());
    int count = 0;
    // A process that ends during the scan reads as empty, has no zygote parent and is not counted.
    for (const QString &pid : QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs)) {
        const QString zygote = parent(pid);
        if (isZygote(zygote) && parent(zygote) == self)
            ++count;
    }
    return count;
}

} // namespace Fixture
