/*
 * Installs the build into a temporary prefix with cmake once, then checks the installed copy from
 * three sides: the folder's listing and its database, the sections of its binaries, and the web
 * module loaded from the install and driven as an experiment window would drive it. initTestCase
 * must run first, because it fills m_prefix and m_folder, which every other slot reads and none
 * writes. The checks look only at the installed folder, so a file that the build tree has but the
 * install rules leave out fails them.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "data/database.h"
#include "data/queries.h"
#include "element/webcontrols.h"
#include "support/webview.h"

// The program folder as `cmake --install` lays it out elsewhere: the program beside its
// web module, database and media folders, nothing that only the build uses, and an
// installed copy whose experiments play.
class tst_programfolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedFolderHoldsTheProgramAndNothingElse();
    void installedProgramIsStripped();
    void installedCopyShowsLabPagesAndPlaysMovies();

private:
    // Install prefix; QTemporaryDir removes it when the test object is destroyed, so each run
    // installs into an empty folder.
    QTemporaryDir m_prefix;
    // The same folder as m_prefix, held as a QDir so the slots can list it and build paths with
    // filePath.
    QDir m_folder;
};

void tst_programfolder::initTestCase()
{
    // Without a valid temporary folder cmake would be given an unusable prefix, so the test stops
    // before installing.
    QVERIFY(m_prefix.isValid());
    QProcess install;
    install.start(CMAKE_COMMAND, {"--install", KELVORA_BUILD_DIR, "--prefix", m_prefix.path()});
    // Two minutes for the install; a timeout fails here rather than leaving later slots to read a
    // half-written folder.
    QVERIFY(install.waitForFinished(120000));
    // A crash and a non-zero exit code both fail, with cmake's error output as the message.
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAllStandardError().constData());
    m_folder = QDir(m_prefix.path());
}

void tst_programfolder::installedFolderHoldsTheProgramAndNothingElse()
{
    // Hidden entries are listed too, so a stray dotfile in the prefix shows up; only . and .. are
    // left out.
    const auto entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    // The whole sorted listing is compared, so an extra file fails as surely as a missing one.
    QCOMPARE(
        m_folder.entryList(entries, QDir::Name),
        QStringList({"element.mdb", "flash", "kelvora", "kelvora-admin", "kelvora-web", "kelvora_web.so", "labs", "ocx", "pic", "player"}));
    QCOMPARE(QDir(m_folder.filePath("ocx")).entryList(entries, QDir::Name),
             QStringList({"1.htm", "install"}));
    for (const char *program : {"kelvora", "kelvora-admin", "kelvora-web", "ocx/install"})
        QVERIFY2(QFileInfo(m_folder.filePath(program)).isExecutable(), program);
    for (const char *media : {"pic/danzhi", "pic/def/default.jpg", "labs/flame-test.html",
                              "player/player.html", "player/ruffle/ruffle.js"})
        QVERIFY2(QFileInfo::exists(m_folder.filePath(media)), media);
    // One Ruffle build, without source maps.
    const QDir ruffle(m_folder.filePath("player/ruffle"));
    // Exactly one wasm file, because the page check below looks only for the first name the
    // listing returns.
    QCOMPARE(ruffle.entryList({"*.wasm"}, QDir::Files).size(), 1);
    // The player page starts compiling that build itself: it names the file.
    QFile page(m_folder.filePath("player/player.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The page must fetch the wasm by its actual file name: a renamed build without a matching
    // page fails here.
    QVERIFY(
        page.readAll().contains("fetch(\"ruffle/" + ruffle.entryList({"*.wasm"}).value(0).toUtf8() + "\")"));
    QCOMPARE(ruffle.entryList({"core.ruffle.*.js"}, QDir::Files).size(), 1);
    QCOMPARE(ruffle.entryList({"*.map"}, QDir::Files), QStringList());

    // The database beside the installed program is whole.
    QSqlDatabase db;
    QCOMPARE(Database::open(db, m_folder.filePath("element.mdb"), "installed"), QString());
    // The element list must return all 112 rows, so a truncated or empty database in the install
    // fails.
    QCOMPARE(Queries::elementList(db).recordCount(), 112);
    Database::close(db);
}

void tst_programfolder::installedProgramIsStripped()
{
    for (const char *binary : {"kelvora", "kelvora-admin", "kelvora-web", "kelvora_web.so"}) {
        QProcess readelf;
        // --wide keeps each section header on one line, so long section names are not cut.
        readelf.start("readelf", {"--section-headers", "--wide", m_folder.filePath(binary)});
        QVERIFY(readelf.waitForFinished(30000));
        QCOMPARE(readelf.exitCode(), 0);
        const QString sections = QString::fromLatin1(readelf.readAllStandardOutput());
        // Finding .text proves readelf listed a real binary, so the absence checks below cannot
        // pass on empty output.
        QVERIFY2(sections.contains(".text"), binary);
        QVERIFY2(!sections.contains(".symtab") && !sections.contains(".debug_"), binary);
    }
}

// The installed web module, with the installed player and pages: what an experiment
// window of the installed program shows.
void tst_programfolder::installedCopyShowsLabPagesAndPlaysMovies()
{
    // QLibrary tries the platform's library suffix itself, so the base name finds kelvora_web.so.
    QLibrary module(m_folder.filePath("kelvora_web"));
    using PlayerFactory = FlashControl *(*)(QWidget *, const QString &);
    using BrowserFactory = BrowserControl *(*)(QWidget *, const QString &);
    const auto createFlashPlayer = reinterpret_cast<PlayerFactory>(module.resolve("createFlashPlayer"));
    const auto createWebBrowser = reinterpret_cast<BrowserFactory>(module.resolve("createWebBrowser"));
    // resolve returns null for a missing symbol or an unloadable file; errorString then says
    // which.
    QVERIFY2(createFlashPlayer && createWebBrowser, qPrintable(module.errorString()));

    QWidget window;
    window.resize(600, 400);
    BrowserControl *browser = createWebBrowser(&window, m_folder.filePath("labs") + '/');
    browser->widget()->resize(600, 400);
    window.show();
    browser->Navigate(m_folder.filePath("labs/flame-test.html"));
    auto *page = qobject_cast<QWebEngineView *>(browser->widget());
    // The title is only readable once the installed page has loaded, so it is polled for up to 20
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(WebView::evaluate(page, "document.title").toString(), QString("焰色试验"),
                              20000);

    FlashControl *player = createFlashPlayer(&window, m_folder.filePath("player") + '/');
    player->widget()->resize(600, 400);
    player->widget()->show();
    player->setMovie(m_folder.filePath("flash/sodium-atom.swf"));
    player->Play();
    auto *movie = qobject_cast<QWebEngineView *>(player->widget());
    // playerState reads the player's state from the page; the movie must report playing within 30
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(WebView::playerState(movie)["playing"].toBool(), 30000);
    // Ruffle may say it plays a moment before it has read the movie's header.
    QTRY_VERIFY_WITH_TIMEOUT(WebView::playerState(movie)["metadata"].isObject(), 10000);
}

QTEST_MAIN(tst_programfolder)
#include "tst_programfolder.moc"
