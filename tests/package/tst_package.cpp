#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "common/twips.h"
#include "data/database.h"
#include "xsession.h"

// The Debian package, as `make package` writes it: what it holds, what the Debian tools
// say of it, and the program installed from it, run by a user who may not write its
// folder, through an upgrade and a removal.
class tst_package : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void holdsTheProgramFolderAndTheDesktopFiles();
    void passesTheDebianChecks_data();
    void passesTheDebianChecks();
    void runsFromAFolderTheUserMayNotWrite();
    void installUpgradeRemoveKeepsTheTeachersRecords();

  private:
    // Starts `program` as a user who may not write the program folder (as root: nobody)
    // with `home` as its home, and waits for its main window.
    XSession::Window startAsUser(const QString &program, const QString &home);
    QString userHome(const QString &path); // a new home for that user
    QString unpacked();                    // the package unpacked into a new folder

    QString m_deb;
    QTemporaryDir m_temp;
    XSession m_desktop;
};

namespace {

const QString mainTitle = "^Kelvora v2\\.01 正式版$";
const QString desktopFile = "usr/share/applications/org.kelvora.Kelvora.desktop";
const QString metainfoFile = "usr/share/metainfo/org.kelvora.Kelvora.metainfo.xml";
const QString teachersCompound = "Teacher compound";

bool isRoot()
{
    return geteuid() == 0;
}

// Runs a tool to its end; its output, both channels, in `output`.
int run(const QString &program, const QStringList &arguments, QString *output = nullptr,
        int timeoutMs = 300000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    if (output)
        *output = QString::fromUtf8(process.readAll());
    if (process.error() == QProcess::FailedToStart)
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Every file and link below `folder` with a checksum of its content (or target), and its
// mode: what "unchanged" means for a program folder.
QMap<QString, QString> fingerprint(const QString &folder)
{
    QMap<QString, QString> found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QString print = QString::number(info.permissions(), 16);
        if (info.isSymLink()) {
            print += " -> " + info.symLinkTarget();
        } else if (info.isFile()) {
            QFile file(info.filePath());
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(&file);
            print += " " + hash.result().toHex();
        }
        found.insert(QDir(folder).relativeFilePath(info.filePath()), print);
    }
    return found;
}

// The first column of what `select` finds in the database at `path`.
QStringList values(const QString &path, const QString &select)
{
    QSqlDatabase db;
    if (!Database::open(db, path, "package-check").isEmpty())
        return {"(cannot open " + path + ")"};
    QStringList found;
    {
        QSqlQuery query(select, db);
        while (query.next())
            found << query.value(0).toString();
    }
    Database::close(db);
    return found;
}

} // namespace

void tst_package::initTestCase()
{
    QVERIFY(m_temp.isValid());
    // Others than root must reach the folders a test makes for the installed program.
    QFile::setPermissions(m_temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                             QFile::ExeGroup);
    QString arch;
    QCOMPARE(run("dpkg", {"--print-architecture"}, &arch), 0);
    m_deb = QString("%1/kelvora_%2_%3.deb").arg(KELVORA_BUILD_DIR, KELVORA_PACKAGE_VERSION, arch.trimmed());
    QFile::remove(m_deb);
    QString output;
    const int code =
        run("cpack", {"--config", KELVORA_BUILD_DIR "/CPackConfig.cmake", "-B", KELVORA_BUILD_DIR}, &output);
    QVERIFY2(code == 0 && QFileInfo::exists(m_deb), qPrintable(output));
    QVERIFY2(m_desktop.start(), qPrintable(m_desktop.error()));
}

void tst_package::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString dir = qEnvironmentVariable("KELVORA_SNAP_DIR", QDir::currentPath());
        const QString shot = QDir(dir).filePath(QString(QTest::currentTestFunction()) + ".png");
        if (m_desktop.screenshot(shot))
            qWarning("The screen at the failure: %s", qPrintable(shot));
        qWarning("The program wrote: %s", qPrintable(m_desktop.programOutput()));
    }
    m_desktop.stopProgram();
}

void tst_package::holdsTheProgramFolderAndTheDesktopFiles()
{
    QString listing;
    QCOMPARE(run("dpkg-deb", {"--contents", m_deb}, &listing), 0);
    for (const QString &path : QStringList{
             "./opt/kelvora/kelvora", "./opt/kelvora/kelvora-admin", "./opt/kelvora/kelvora-web", "./opt/kelvora/element.mdb",
             "./opt/kelvora/ocx/install", "./opt/kelvora/pic/def/default.jpg",
             "./opt/kelvora/player/player.html", "./usr/bin/kelvora -> /opt/kelvora/kelvora",
             "./" + desktopFile, "./" + metainfoFile, "./usr/share/icons/hicolor/scalable/apps/kelvora.svg",
             "./usr/share/icons/hicolor/48x48/apps/kelvora.png",
             "./usr/share/icons/hicolor/256x256/apps/kelvora.png", "./usr/share/doc/kelvora/copyright"})
        QVERIFY2(listing.contains(" " + path + "\n"), qPrintable(path + " is missing from\n" + listing));
    // /opt is the system's: the package owns its own folder only.
    QVERIFY2(!listing.contains(QRegularExpression("(?m) \\./opt/$")), qPrintable(listing));
    // Nothing of the build or the tests.
    QVERIFY2(!listing.contains("tst_") && !listing.contains("CMake"), qPrintable(listing));

    QString depends;
    QCOMPARE(run("dpkg-deb", {"--field", m_deb, "Depends"}, &depends), 0);
    for (const QString package :
         {"libqt6widgets6", "libqt6sql6 ", "libqt6sql6-sqlite", "fonts-noto-cjk", "qt6-translations-l10n"})
        QVERIFY2(depends.contains(package), qPrintable(package + " is not in " + depends));
}

void tst_package::passesTheDebianChecks_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");    // checked in the unpacked package; empty: the package
    QTest::addColumn<QString>("refused"); // what may not be in the tool's report

    QTest::newRow("lintian") << "lintian" << QStringList({"--fail-on", "error"}) << QString() << "(?m)^E: ";
    QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList() << desktopFile
                                   << "error|warning";
    QTest::newRow("AppStream") << "appstreamcli" << QStringList({"validate", "--no-net"}) << metainfoFile
                               << "(?m)^[EW]: ";
}

void tst_package::passesTheDebianChecks()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, refused);
    const QString target = file.isEmpty() ? m_deb : QDir(unpacked()).filePath(file);
    QString output;
    const int code = run(tool, arguments << target, &output);
    qInfo("%s %s:\n%s", qPrintable(tool), qPrintable(QFileInfo(target).fileName()), qPrintable(output));
    QVERIFY2(code == 0, qPrintable(output));
    QVERIFY2(!output.contains(QRegularExpression(refused)), qPrintable(output));
}

QString tst_package::unpacked()
{
    static int count = 0;
    const QString root = m_temp.filePath(QString("root%1").arg(++count));
    QString output;
    if (run("dpkg-deb", {"-x", m_deb, root}, &output) != 0)
        qWarning("dpkg-deb -x: %s", qPrintable(output));
    return root;
}

QString tst_package::userHome(const QString &path)
{
    QDir().mkpath(path);
    if (isRoot())
        run("chown", {"nobody:nogroup", path});
    return path;
}

XSession::Window tst_package::startAsUser(const QString &program, const QString &home)
{
    QStringList command;
    if (isRoot())
        command << "--reuid=nobody"
                << "--regid=nogroup"
                << "--clear-groups"
                << "--"
                << "env";
    command << "-u"
            << "XDG_DATA_HOME"
            << "-u"
            << "XDG_CONFIG_HOME"
            << "-u"
            << "XDG_CACHE_HOME"
            << "-u"
            << "XDG_RUNTIME_DIR"
            << "HOME=" + home << program;
    const QString launcher = isRoot() ? "/usr/bin/setpriv" : "/usr/bin/env";
    if (!m_desktop.launch(launcher, isRoot() ? command : command.mid(1)))
        return 0;
    if (!m_desktop.waitForWindow("^Kelvora$", 20000))
        return 0;
    m_desktop.key("alt+F4"); // the splash; where it does not take the key, its 5 s end it
    return m_desktop.waitForWindow(mainTitle, 10000);
}

// The installed program with its folder read-only: it starts, the compound editor adds
// a record, the record lands in the user's own copy, and the folder stays as shipped.
void tst_package::runsFromAFolderTheUserMayNotWrite()
{
    const QString root = unpacked();
    const QString folder = root + "/opt/kelvora";
    QCOMPARE(run("chmod", {"-R", "a-w", folder}), 0);
    const QMap<QString, QString> shipped = fingerprint(folder);
    QVERIFY(shipped.contains("element.mdb"));
    const QString home = userHome(m_temp.filePath("home"));

    const XSession::Window main = startAsUser(folder + "/kelvora", home);
    QVERIFY(main);
    if (const QString dir = qEnvironmentVariable("KELVORA_SNAP_DIR"); !dir.isEmpty())
        m_desktop.screenshot(QDir(dir).filePath("installed-main-window.png"));
    m_desktop.key("ctrl+c");
    const XSession::Window editor = m_desktop.waitForWindow("^后台化合物管理$");
    QVERIFY(editor);
    const QPoint origin = m_desktop.geometry(editor).topLeft();
    m_desktop.click(origin + twRect(1200, 1440, 1575, 345).center()); // Text1(0), the name
    m_desktop.type(teachersCompound);
    m_desktop.scroll(origin + twRect(1200, 1095, 1575, 300).center(), 1); // Combo1: the first element
    m_desktop.key("alt+a");
    QVERIFY(m_desktop.waitForWindow("^请注意$"));
    m_desktop.key("Return");

    const QString copy = home + "/.local/share/kelvora/element.mdb";
    const QString select =
        QString("SELECT element_class FROM compound WHERE compound_name = '%1'").arg(teachersCompound);
    QVERIFY2(XSession::waitFor([&] { return values(copy, select) == QStringList{"1"}; }),
             qPrintable(values(copy, select).join(", ")));
    m_desktop.stopProgram();
    QCOMPARE(fingerprint(folder), shipped);
    QVERIFY(values(folder + "/element.mdb", select).isEmpty());
}

// install, run, upgrade to a release whose shipped compound changed, run, remove: the
// teacher's record survives and the shipped change arrives.
void tst_package::installUpgradeRemoveKeepsTheTeachersRecords()
{
    if (qEnvironmentVariable("CI") != "true" || !isRoot())
        QSKIP("installs into this machine's system: only as root where CI=true, on a machine of its own");
    QString output;
    run("dpkg", {"--purge", "kelvora"}); // left by a run that was stopped half-way

    // The next release: the same package with a shipped compound, a row of today's table
    // and an element's pinyin corrected.
    const QString next = m_temp.filePath("next");
    QCOMPARE(run("dpkg-deb", {"-R", m_deb, next}, &output), 0);
    const QStringList corrections{
        "UPDATE compound SET uses = '新版本的用途' WHERE compound_name = '水'",
        "UPDATE element_today SET remarks = '新版本的备注' WHERE atomic_number = '104'",
        "UPDATE element_pinyin SET pinyin = 'pī' WHERE atomic_number = '4'"};
    {
        QSqlDatabase db;
        QCOMPARE(Database::open(db, next + "/opt/kelvora/element.mdb", "next-release"), QString());
        for (const QString &correction : corrections) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(correction), qPrintable(correction));
            QCOMPARE(query.numRowsAffected(), 1);
        }
        Database::close(db);
    }
    QFile control(next + "/DEBIAN/control");
    QVERIFY(control.open(QIODevice::ReadWrite));
    const QByteArray fields = control.readAll().replace("\nVersion: " KELVORA_PACKAGE_VERSION "\n",
                                                        "\nVersion: " KELVORA_PACKAGE_VERSION "+1\n");
    control.resize(0);
    control.write(fields);
    control.close();
    QFile::remove(next + "/DEBIAN/md5sums"); // one file changed; dpkg does not need them
    const QString nextDeb = m_temp.filePath("kelvora_next.deb");
    QCOMPARE(run("dpkg-deb", {"--root-owner-group", "-b", next, nextDeb}, &output), 0);

    const QString home = userHome(m_temp.filePath("teacher"));
    const QString copy = home + "/.local/share/kelvora/element.mdb";
    auto remove = qScopeGuard([] { run("dpkg", {"--purge", "kelvora"}); });
    QVERIFY2(run("dpkg", {"-i", m_deb}, &output) == 0, qPrintable(output));
    QVERIFY(startAsUser("/usr/bin/kelvora", home));
    m_desktop.stopProgram();
    // The teacher's record, as the editor writes it.
    QVERIFY(QFileInfo::exists(copy));
    {
        QSqlDatabase db;
        QCOMPARE(Database::open(db, copy, "teacher"), QString());
        QSqlQuery query(db);
        QVERIFY(query.exec(QString("INSERT INTO compound (element_class, compound_name) VALUES ('1', '%1')")
                               .arg(teachersCompound)));
        Database::close(db);
    }

    QVERIFY2(run("dpkg", {"-i", nextDeb}, &output) == 0, qPrintable(output));
    QVERIFY(startAsUser("/usr/bin/kelvora", home));
    m_desktop.stopProgram();
    QCOMPARE(values(copy, "SELECT uses FROM compound WHERE compound_name = '水'"),
             QStringList{"新版本的用途"});
    QCOMPARE(values(copy, "SELECT remarks FROM element_today WHERE atomic_number = '104'"),
             QStringList{"新版本的备注"});
    QCOMPARE(values(copy, "SELECT pinyin FROM element_pinyin WHERE atomic_number = '4'"), QStringList{"pī"});
    QCOMPARE(values(copy, QString("SELECT element_class FROM compound WHERE compound_name = '%1'")
                              .arg(teachersCompound)),
             QStringList{"1"});

    QVERIFY2(run("dpkg", {"-r", "kelvora"}, &output) == 0, qPrintable(output));
    QVERIFY(!QFileInfo::exists("/opt/kelvora/kelvora"));
    QVERIFY(!QFileInfo::exists("/usr/share/applications/org.kelvora.Kelvora.desktop"));
    QCOMPARE(
        values(copy,
               QString("SELECT count(*) FROM compound WHERE compound_name = '%1'").arg(teachersCompound)),
        QStringList{"1"});
    QVERIFY2(run("dpkg", {"--purge", "kelvora"}, &output) == 0, qPrintable(output));

    // The package as made (the next one above was packed again by dpkg-deb, which adds
    // /opt): purged after its removal quietly; /opt, which is not the package's, stays.
    QVERIFY2(run("dpkg", {"-i", m_deb}, &output) == 0, qPrintable(output));
    QVERIFY2(run("dpkg", {"-r", "kelvora"}, &output) == 0, qPrintable(output));
    QVERIFY2(run("dpkg", {"--purge", "kelvora"}, &output) == 0, qPrintable(output));
    QVERIFY2(!output.contains(QRegularExpression("(?i)error|warning")), qPrintable(output));
    QVERIFY(QFileInfo::exists("/opt"));
}

QTEST_GUILESS_MAIN(tst_package)
#include "tst_package.moc"
