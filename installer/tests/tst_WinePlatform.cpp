/*
 * Tests WinePlatform by putting a shell script named wine first on PATH; the script logs
 * WINEPREFIX, each argument in brackets and a blank line to wine.log, then exits with
 * $FAKE_WINE_EXIT. init writes the script into the shared temporary folder, makes it executable,
 * points FAKE_WINE_LOG at wine.log and deletes the old log; cleanup restores the saved PATH. The
 * tests check prefix resolution, folder creation, Unix-to-Windows path mapping and file handling.
 * For the registry and regsvr32 calls they compare the exact text of wineCalls() with the commands
 * expected, and check that nothing reaches wine once it is off the PATH.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "WinePlatform.h"

namespace {

const QString categoryKey = QStringLiteral(
    R"(SOFTWARE\Classes\CLSID\{D00E1305-4581-11D7-9E38-000021EED117}\Implemented Categories\{0DE86A52-2BAA-11CF-A229-00AA003D7352})");

// A stand-in for `wine` that writes its prefix and its arguments, one per line, to
// $FAKE_WINE_LOG and ends with the code in $FAKE_WINE_EXIT.
const char fakeWine[] = R"(#!/bin/sh
{ printf 'WINEPREFIX=%s\n' "$WINEPREFIX"; printf '[%s]\n' "$@"; echo; } >> "$FAKE_WINE_LOG"
exit "${FAKE_WINE_EXIT:-0}"
)";

// On a failed open, QVERIFY returns only from this helper, so the calling test records the failure
// and goes on.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as empty, so a log never written compares equal to no wine
// calls.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_WinePlatform final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaultPrefix_data();
    void defaultPrefix();
    void foldersOfThePrefix();
    void windowsPath_data();
    void windowsPath();
    void copyFile();
    void oldControlRemoved();
    void registryThroughWine();
    void registryFailures();
    void regsvr32Detached();
    void withoutWine();

private:
    // The log's full text: one entry per wine call, each ending in an empty line.
    QString wineCalls() const { return QString::fromUtf8(readFile(m_dir.filePath(QStringLiteral("wine.log")))); }

    // One folder for the whole run, shared by every test, which is why init removes the previous
    // log.
    QTemporaryDir m_dir;
    // PATH as it was before init, restored by cleanup; withoutWine replaces PATH entirely.
    QByteArray m_path;
};

void tst_WinePlatform::init()
{
    QVERIFY(m_dir.isValid());
    m_path = qgetenv("PATH");
    const QString bin = m_dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    writeFile(bin + QStringLiteral("/wine"), fakeWine);
    // A file written by QFile has no execute bit, and the shell needs one to run the script.
    QFile::setPermissions(bin + QStringLiteral("/wine"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Prepended, so this script shadows any wine found later on PATH.
    qputenv("PATH", bin.toLocal8Bit() + ':' + m_path);
    qputenv("FAKE_WINE_LOG", m_dir.filePath(QStringLiteral("wine.log")).toLocal8Bit());
    // Unset, the script exits 0 through ${FAKE_WINE_EXIT:-0}.
    qunsetenv("FAKE_WINE_EXIT");
    QFile::remove(m_dir.filePath(QStringLiteral("wine.log")));
}

void tst_WinePlatform::cleanup()
{
    qputenv("PATH", m_path);
}

void tst_WinePlatform::defaultPrefix_data()
{
    QTest::addColumn<QByteArray>("winePrefix");
    QTest::addColumn<QString>("expected");
    // A trailing slash is dropped: "/srv/wine prefix/" gives "/srv/wine prefix", blank kept.
    QTest::newRow("$WINEPREFIX") << QByteArray("/srv/wine prefix/") << QStringLiteral("/srv/wine prefix");
    // A null array means WINEPREFIX is unset; the prefix then becomes $HOME + "/.wine".
    QTest::newRow("unset") << QByteArray() << QStringLiteral("/home/pupil/.wine");
}

void tst_WinePlatform::defaultPrefix()
{
    QFETCH(QByteArray, winePrefix);
    QFETCH(QString, expected);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/pupil");
    // isNull, not isEmpty, so only the unset row removes the variable.
    if (winePrefix.isNull())
        qunsetenv("WINEPREFIX");
    else
        qputenv("WINEPREFIX", winePrefix);

    const QString prefix = WinePlatform::defaultPrefix();

    // The environment is restored before QCOMPARE, because a failing QCOMPARE returns at once.
    qputenv("HOME", home);
    qunsetenv("WINEPREFIX");
    QCOMPARE(prefix, expected);
}

// A prefix that does not exist yet gets its Windows and system folders.
void tst_WinePlatform::foldersOfThePrefix()
{
    const QString prefix = m_dir.filePath(QStringLiteral("fresh prefix"));
    WinePlatform platform(prefix);
    QCOMPARE(platform.windowsFolder(), prefix + QStringLiteral("/drive_c/windows"));
    QVERIFY(QFileInfo(prefix + QStringLiteral("/drive_c/windows")).isDir());
    QCOMPARE(platform.systemFolder(), prefix + QStringLiteral("/drive_c/windows/system32"));
    QVERIFY(QFileInfo(prefix + QStringLiteral("/drive_c/windows/system32")).isDir());
    // Asked again once the folder exists, the same path comes back.
    QCOMPARE(platform.systemFolder(), prefix + QStringLiteral("/drive_c/windows/system32"));
}

void tst_WinePlatform::windowsPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // With prefix "/p/", a path under /p/drive_c becomes C: plus the rest with backslashes.
    QTest::newRow("system folder") << QStringLiteral("/p/drive_c/windows/system32/AVexmorProj1.ocx")
                                   << QStringLiteral(R"(C:\windows\system32\AVexmorProj1.ocx)");
    // "drive_c//windows" collapses to one separator before mapping.
    QTest::newRow("doubled separator") << QStringLiteral("/p/drive_c//windows/AVexmorProj1.ocx")
                                       << QStringLiteral(R"(C:\windows\AVexmorProj1.ocx)");
    // Paths outside drive_c map to Z: plus the whole Unix path, blanks kept.
    QTest::newRow("outside the prefix") << QStringLiteral("/home/a b/ocx/1.htm") << QStringLiteral(R"(Z:\home\a b\ocx\1.htm)");
    // Matching is by whole path component: drive_cx is not drive_c, so it falls to Z:.
    QTest::newRow("name merely starting like drive_c") << QStringLiteral("/p/drive_cx/a")
                                                       << QStringLiteral(R"(Z:\p\drive_cx\a)");
}

void tst_WinePlatform::windowsPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The prefix carries a trailing slash, which must not affect the match.
    QCOMPARE(WinePlatform(QStringLiteral("/p/")).windowsPath(path), expected);
}

// Only regular files are copied; whatever lies at the target is replaced, a link included.
void tst_WinePlatform::copyFile()
{
    WinePlatform platform(m_dir.filePath(QStringLiteral("prefix")));
    const QString from = m_dir.filePath(QStringLiteral("source"));
    const QString to = m_dir.filePath(QStringLiteral("target"));
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    writeFile(from, "new");
    writeFile(to, "old");
    writeFile(outside, "outside");

    QVERIFY(platform.copyFile(from, to));
    QCOMPARE(readFile(to), QByteArray("new"));

    QVERIFY(QFile::remove(to));
    // The target becomes a link to another file; the copy must replace the link, not write through
    // it.
    QVERIFY(QFile::link(outside, to));
    QVERIFY(platform.copyFile(from, to));
    QVERIFY(!QFileInfo(to).isSymLink());
    QCOMPARE(readFile(outside), QByteArray("outside"));

    const QString link = m_dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(outside, link));
    // A linked source, a folder and a missing file are each refused.
    QVERIFY(!platform.copyFile(link, m_dir.filePath(QStringLiteral("copy of link"))));
    QVERIFY(!platform.copyFile(m_dir.path(), m_dir.filePath(QStringLiteral("copy of folder"))));
    QVERIFY(!platform.copyFile(m_dir.filePath(QStringLiteral("missing")), m_dir.filePath(QStringLiteral("copy"))));
    // The refused link copy must leave no file behind.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("copy of link"))));
}

// A read-only old control is made writable and deleted; a link is deleted without
// touching what it points to.
void tst_WinePlatform::oldControlRemoved()
{
    WinePlatform platform(m_dir.filePath(QStringLiteral("prefix")));
    const QString control = m_dir.filePath(QStringLiteral("AVexmorProj1.ocx"));
    writeFile(control, "old");
    // Read-only for the owner, like a control left behind by an earlier install.
    QVERIFY(QFile::setPermissions(control, QFile::ReadOwner));
    QVERIFY(platform.fileExists(control));
    // A folder does not count as an existing file.
    QVERIFY(!platform.fileExists(m_dir.path()));

    QVERIFY(platform.setNormalAttributes(control));
    QVERIFY(QFile::permissions(control) & QFile::WriteOwner);
    QVERIFY(platform.deleteFile(control));
    QVERIFY(!platform.fileExists(control));
    // Deleting what is already gone fails.
    QVERIFY(!platform.deleteFile(control));

    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    writeFile(outside, "outside");
    QVERIFY(QFile::setPermissions(outside, QFile::ReadOwner));
    const QFile::Permissions readOnly = QFile::permissions(outside);
    QVERIFY(QFile::link(outside, control));
    // Through a link, the link's target keeps its read-only permissions.
    QVERIFY(platform.setNormalAttributes(control));
    QCOMPARE(QFile::permissions(outside), readOnly);
    QVERIFY(platform.deleteFile(control));
    QVERIFY(QFileInfo::exists(outside));
}

void tst_WinePlatform::registryThroughWine()
{
    const QString prefix = m_dir.filePath(QStringLiteral("my prefix"));
    WinePlatform platform(prefix);
    const std::unique_ptr<InstallRegistry> registry = platform.openRegistry();

    QVERIFY(registry->createKey(categoryKey));
    QVERIFY(registry->openKey(categoryKey));
    QVERIFY(registry->writeDefault(QString()));
    registry->closeKey();
    // After closeKey no key is open, so writeDefault fails without running wine.
    QVERIFY(!registry->writeDefault(QString()));

    // Each entry opens with WINEPREFIX, then reg add and the key. createKey and openKey each run
    // reg add key /f; writeDefault adds /ve /t REG_SZ /d with an empty data argument, logged as
    // [].
    const QString head = QStringLiteral("WINEPREFIX=") + prefix + QStringLiteral("\n[reg]\n[add]\n[HKLM\\") + categoryKey
                         + QStringLiteral("]\n");
    QCOMPARE(wineCalls(), head + QStringLiteral("[/f]\n\n") + head + QStringLiteral("[/f]\n\n") + head
                              + QStringLiteral("[/ve]\n[/t]\n[REG_SZ]\n[/d]\n[]\n[/f]\n\n"));
}

// reg failing (for want of rights) fails the call, and a key that could not be opened
// leaves nothing to write to.
void tst_WinePlatform::registryFailures()
{
    WinePlatform platform(m_dir.filePath(QStringLiteral("prefix")));
    const std::unique_ptr<InstallRegistry> registry = platform.openRegistry();
    // From here the script exits 1, as reg does when it is refused.
    qputenv("FAKE_WINE_EXIT", "1");
    QVERIFY(!registry->createKey(categoryKey));
    QVERIFY(!registry->openKey(categoryKey));
    // Back to exit 0, so writeDefault fails only because openKey failed.
    qputenv("FAKE_WINE_EXIT", "0");
    QVERIFY(!registry->writeDefault(QString()));
}

// Regsvr32 gets the control as one argument, blanks and all, and is not waited for.
void tst_WinePlatform::regsvr32Detached()
{
    WinePlatform platform(m_dir.filePath(QStringLiteral("prefix")));
    const QString control = m_dir.filePath(QStringLiteral("plug in/AVexmorProj1.ocx"));
    platform.startRegsvr32(control);

    // The call is not waited for, so the log is polled until its entry ends in the blank line.
    QTRY_VERIFY(wineCalls().endsWith(QStringLiteral("\n\n")));
    // The control lies outside the prefix, so it maps to Z: with backslashes, blanks inside one
    // argument.
    QCOMPARE(wineCalls(), QStringLiteral("WINEPREFIX=%1\n[regsvr32]\n[%2]\n\n")
                              .arg(m_dir.filePath(QStringLiteral("prefix")),
                                   QStringLiteral("Z:") + QDir::toNativeSeparators(control).replace('/', '\\')));
}

// Without wine the platform says plainly what is missing and how to get it, creating nothing;
// Regsvr32 does not start, and every registry call fails.
void tst_WinePlatform::withoutWine()
{
    WinePlatform platform(m_dir.filePath(QStringLiteral("prefix")));
    // With the script on PATH, nothing is missing.
    QCOMPARE(platform.missingRequirement(), QString()); // the stand-in is on the PATH
    // A folder that does not exist, so no wine can be found.
    qputenv("PATH", m_dir.filePath(QStringLiteral("empty")).toLocal8Bit());
    const QString missing = platform.missingRequirement();
    QVERIFY(missing.contains(QStringLiteral("需要 Wine")));
    QVERIFY(missing.contains(QStringLiteral("apt install wine")));
    // Neither construction nor the check made the prefix folder.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("prefix"))));

    platform.startRegsvr32(platform.systemFolder() + QStringLiteral("/AVexmorProj1.ocx"));
    const std::unique_ptr<InstallRegistry> registry = platform.openRegistry();
    QVERIFY(!registry->createKey(categoryKey));
    QVERIFY(!registry->openKey(categoryKey));
    QVERIFY(!registry->writeDefault(QString()));
    // No call reached wine: the log was never written.
    QVERIFY(wineCalls().isEmpty());
}

QTEST_GUILESS_MAIN(tst_WinePlatform)
#include "tst_WinePlatform.moc"
