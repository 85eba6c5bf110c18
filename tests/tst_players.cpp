/*
 * Tests the Flash player window and the lab browser window, each showing a QWebEngineView.
 * initTestCase points Module1's flash and labs folders into the program folder. It writes a small
 * movie, a lab page, a page outside the labs folder, secret files inside and outside the labs
 * folder, a link from the labs folder to the outside one, and the probe page. Both windows take
 * their title and file from Module1::experiment_title and experiment_path, so each test sets those
 * before building the window. Page loading and script results arrive asynchronously, so state read
 * through WebView::evaluate and playerState is polled with timeouts. mediaFile, which confines a
 * name to its folder, is also tested directly.
 */
#include <memory>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <QWebEngineView>
#include <QtEndian>

#include "common/Module1.h"
#include "common/application.h"
#include "common/mediapath.h"
#include "element/FrmPlayer.h"
#include "element/frmBrowser.h"
#include "element/webmodule.h"
#include "support/fixture.h"
#include "support/mouse.h"
#include "support/webview.h"

// The two experiment windows: the Flash player and the lab browser.
class tst_players : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mediaFileStaysInItsFolder_data();
    void mediaFileStaysInItsFolder();
    void playerStartsAndStops();
    void playerReportsAMissingMovie();
    void playerReportsABrokenMovie_data();
    void playerReportsABrokenMovie();
    void playerReadsOnlyItsFolders();
    void preparedPagesServeOnePlayerEach();
    void browserShowsTheLabPage();
    void browserStaysInTheLabsFolder();
    void labPagesReadOnlyTheirFolder_data();
    void labPagesReadOnlyTheirFolder();
    void labPagesReachNoNetwork();
};

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    // Creates any missing parent folders, so that nested names such as other/red.swf or
    // inside/secret.txt can be written.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The player window for `title`, playing `file` of the flash folder: shown, with
// "开始实验" pressed.
std::unique_ptr<FrmPlayer> startedPlayer(const QString &title, const QString &file)
{
    // The player reads these globals, so they are set before it is constructed. Clicking Command1
    // then starts the movie.
    Module1::experiment_title = title;
    Module1::experiment_path = file;
    auto player = std::make_unique<FrmPlayer>();
    player->show();
    Mouse::click(player->findChild<QPushButton *>("Command1"));
    return player;
}

// The player page's title once it has done all it was asked to.
const QString readyTitle = "Flash 演示（就绪）";

// Whether the player in `view` plays, with every call made to it done: a movie loaded shows
// its first frame, running for a moment.
bool playingSettled(QWebEngineView *view)
{
    // Both conditions must hold: the title shows the page has finished what it was asked, and the
    // state shows the movie playing.
    return view->title() == readyTitle && WebView::playerState(view)["playing"].toBool();
}

// Whether the page in `view` can fetch the file at `path`.
bool pageReads(QWebEngineView *view, const QString &path)
{
    // window.got is reset to null so that an earlier call's answer is never read. The trailing 1
    // gives evaluate a plain value instead of the promise. The fetch settles to true or false, and
    // the result is false if nothing arrives within 10 seconds.
    WebView::evaluate(view, QString("window.got = null; fetch('%1').then(r => r.ok, () => false)"
                                    ".then(ok => window.got = ok); 1")
                                .arg(QUrl::fromLocalFile(path).toString()));
    return QTest::qWaitFor([&] { return !WebView::evaluate(view, "window.got").isNull(); }, 10000) &&
           WebView::evaluate(view, "window.got").toBool();
}

// A page of the labs folder whose `probe(kind, url)` tries to read `url` as a `kind` of
// request and leaves in `results[kind + url]` whether it got the file.
const char probePage[] = R"(<html><head><meta charset=utf-8><title>probe</title><script>
window.results = {};
const late = (ms) => new Promise(done => setTimeout(() => done(false), ms));
const tries = {
  fetch: url => fetch(url).then(r => r.text()).then(t => t.includes("secret")),
  xhr: url => new Promise(done => { const x = new XMLHttpRequest(); x.open("GET", url);
    x.onload = () => done(x.responseText.includes("secret")); x.onerror = () => done(false); x.send(); }),
  image: url => new Promise(done => { const i = new Image(); i.onload = () => done(true);
    i.onerror = () => done(false); i.src = url; }),
  script: url => new Promise(done => { const s = document.createElement("script");
    s.onload = () => done(window.secret === true); s.onerror = () => done(false); s.src = url;
    document.head.append(s); }),
  style: url => new Promise(done => { const l = document.createElement("link"); l.rel = "stylesheet";
    l.onload = () => done(true); l.onerror = () => done(false); l.href = url; document.head.append(l); }),
  media: url => new Promise(done => { const a = new Audio(); a.onloadedmetadata = () => done(true);
    a.onerror = () => done(false); a.src = url; }),
  worker: url => Promise.race([late(5000), new Promise(done => { const w = new Worker(url);
    w.onmessage = e => done(e.data === "secret"); w.onerror = () => done(false); })]),
  frame: url => Promise.race([late(5000), new Promise(done => {
    addEventListener("message", e => { if (e.data === new URL(url, location.href).href) done(true); });
    const f = document.createElement("iframe"); f.src = url; document.body.append(f); })]),
};
function probe(kind, url) {
  window.secret = false;
  tries[kind](url).catch(() => false).then(got => results[kind + url] = got);
}
</script></head><body></body></html>)";

// The files that the probes read, in `folder`.
void writeSecrets(const QString &folder)
{
    // One file for each probe kind. secret.js sets window.secret, the worker posts "secret", and
    // frame.html posts its own address to the parent, which probe compares with the resolved URL.
    writeFile(folder + "/secret.txt", "secret");
    writeFile(folder + "/secret.js", "window.secret = true;");
    writeFile(folder + "/secret.css", "body { color: red }");
    writeFile(folder + "/worker.js", "postMessage('secret');");
    writeFile(folder + "/frame.html", "<script>parent.postMessage(location.href, '*');</script>");
    // A 2 × 2 red image, so the image probe's onload fires only if the file was read.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(folder + "/secret.png"));
    // A second of silence: 8 kHz, 8-bit mono PCM.
    QByteArray wav(
        "RIFF\x2c\x1f\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x40\x1f\0\0",
        44);
    // 8000 samples follow the header, which is one second at 8 kHz.
    writeFile(folder + "/secret.wav", wav + QByteArray(8000, char(0x80)));
}

}

void tst_players::initTestCase()
{
    configureApplication(*qApp);
    // The folders end in '/' because later paths are joined by plain concatenation.
    const QString folder = Module1::program_folder();
    Module1::flash_folder = folder + "flash/";
    Module1::labs_folder = folder + "labs/";
    writeFile(Module1::flash_folder + "tiny.swf", Fixture::tinyMovie());
    writeFile(Module1::labs_folder + "page.html",
              "<html><head><meta charset=utf-8><title>钠与水的反应</title></head>"
              "<body><p id=t>钠浮在水面上</p><a id=out href='../outside.html'>x</a></body></html>");
    writeFile(folder + "outside.html", "<html><head><title>outside</title></head></html>");
    // Files that lab pages try to read: in the labs folder, outside it, and through a link.
    writeSecrets(Module1::labs_folder + "inside");
    writeSecrets(folder + "outside");
    // Removes a link left by an earlier run, since QFile::link does not replace an existing file.
    QFile::remove(Module1::labs_folder + "link");
    QVERIFY(QFile::link(folder + "outside", Module1::labs_folder + "link"));
    writeFile(Module1::labs_folder + "probe.html", probePage);
}

void tst_players::mediaFileStaysInItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // relative to the folder; "-" for refused
    QTest::newRow("plain") << "na.html" << "na.html";
    // Backslashes become '/', so Windows-style sub-folders still resolve inside the folder.
    QTest::newRow("sub-folder, Windows style") << "na\\water.html" << "na/water.html";
    QTest::newRow("empty") << "" << "-";
    QTest::newRow("parent") << "../element.mdb" << "-";
    QTest::newRow("parent, Windows style") << "a\\..\\..\\x.html" << "-";
    QTest::newRow("absolute") << "/etc/passwd" << "-";
    QTest::newRow("drive") << "C:\\windows\\win.ini" << "-";
}

void tst_players::mediaFileStaysInItsFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // mediaFile returns the folder followed by the normalised name, or an empty string when the
    // name is empty, absolute, has a drive, or climbs out with "..".
    QCOMPARE(mediaFile("/opt/kelvora/labs/", name),
             expected == "-" ? QString() : "/opt/kelvora/labs/" + expected);
}

void tst_players::playerStartsAndStops()
{
    // The window is opened twice to show that each new window starts the same way and that show
    // prefixes experiment_path with the flash folder only once.
    for (int opening = 0; opening < 2; ++opening) {
        Module1::experiment_title = "钠与水";
        Module1::experiment_path = "tiny.swf";
        FrmPlayer player;
        player.show();
        QCOMPARE(player.windowTitle(), QString("化学实验(FLASH演示)    钠与水"));
        QCOMPARE(Module1::experiment_path, Module1::flash_folder + "tiny.swf"); // never twice
        auto *start = player.findChild<QPushButton *>("Command1");
        auto *stop = player.findChild<QPushButton *>("Command2");
        auto *view = player.findChild<QWebEngineView *>("Sf1");
        QVERIFY(start->isEnabled() && !stop->isEnabled());
        // playerState can only be called once the page has defined it.
        QTRY_VERIFY_WITH_TIMEOUT(WebView::evaluate(view, "typeof playerState").toString() == "function", 15000);
        // The movie's first frame shows, stopped, before the start.
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), readyTitle, 15000);
        QVERIFY(WebView::playerState(view)["metadata"].isObject());
        QVERIFY(!WebView::playerState(view)["playing"].toBool());
        // The centre pixel turns the movie's background colour once the first frame is drawn,
        // before anything has started.
        QTRY_COMPARE_WITH_TIMEOUT(view->grab().toImage().pixelColor(view->rect().center()), QColor("#108030"),
                                  5000);
        Fixture::snap(&player, "FrmPlayer-opened");

        // Two start/stop cycles on the same page show that the buttons can be used repeatedly.
        for (int run = 0; run < 2; ++run) {
            Mouse::click(start);
            QVERIFY(!start->isEnabled() && stop->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(playingSettled(view), 20000);
            const QJsonObject metadata = WebView::playerState(view)["metadata"].toObject();
            QCOMPARE(metadata["width"].toDouble(), 200.0);
            QCOMPARE(metadata["backgroundColor"].toString().toLower(), QString("#108030"));
            // "开始实验" is a click outside the page: the movie's sound may play nevertheless.
            QCOMPARE(WebView::evaluate(view, "new AudioContext().state").toString(), QString("running"));
            Fixture::snap(&player, "FrmPlayer");

            Mouse::click(stop);
            QVERIFY(start->isEnabled() && !stop->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(!WebView::playerState(view)["playing"].toBool(), 10000);

            // A click on the stopped movie, where Ruffle lays its play button, starts nothing.
            WebView::evaluate(view, "window.clicks = 0; window.onmousedown = () => ++clicks; 1");
            Mouse::click(view);
            QTRY_COMPARE_WITH_TIMEOUT(WebView::evaluate(view, "clicks").toInt(), 1, 5000);
            QTest::qWait(500);
            QVERIFY(!WebView::playerState(view)["playing"].toBool());
            QVERIFY(start->isEnabled() && !stop->isEnabled());
            Fixture::snap(&player, "FrmPlayer-stopped");
        }
    }
}

void tst_players::playerReportsAMissingMovie()
{
    const auto player = startedPlayer("丢失", "missing.swf");
    auto *view = player->findChild<QWebEngineView *>("Sf1");
    QTRY_COMPARE_WITH_TIMEOUT(WebView::playerState(view)["message"].toString(),
                              QString("找不到实验文件：missing.swf"), 10000);
    QCOMPARE(player->windowTitle(), QString("化学实验(FLASH演示)    丢失"));
}

void tst_players::playerReportsABrokenMovie_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray movie = Fixture::tinyMovie();
    // qCompress puts a 4-byte length before its zlib stream; mid(4) removes it so the bytes can
    // follow a header directly.
    QByteArray compressed = qCompress(movie.mid(8)).mid(4); // zlib, without Qt's length prefix
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a movie") << QByteArray("<html>not a movie</html>");
    QTest::newRow("cut short") << movie.left(movie.size() - 3);
    QTest::newRow("compressed, damaged")
        << "CWS" + movie.mid(3, 5) + compressed.left(6) + QByteArray(40, 'x');
    QTest::newRow("compressed, cut short")
        << "CWS" + movie.mid(3, 5) + compressed.left(compressed.size() - 4);
    QTest::newRow("no stage") << movie.left(8) + QByteArray(movie.size() - 8, '\0');
    // Only Ruffle can tell that this one cannot be played.
    QTest::newRow("LZMA, damaged") << "ZWS" + movie.mid(3, 5) + QByteArray(64, '\x5a');
    // Beyond 100 MB inflated: a whole movie (its stage, then empty tags), but more than the
    // player takes. Its zlib stream inflates to 120 MB from about 120 KB.
    const QByteArray huge = movie.mid(8, 9) + QByteArray(120 << 20, '\0');
    QByteArray length(4, '\0');
    qToLittleEndian<quint32>(quint32(huge.size() + 8), length.data());
    QTest::newRow("compressed, beyond 100 MB") << "CWS" + movie.mid(3, 1) + length + qCompress(huge).mid(4);
}

// A movie that cannot be played says so where it would play, in place of a black stage.
void tst_players::playerReportsABrokenMovie()
{
    QFETCH(QByteArray, content);
    writeFile(Module1::flash_folder + "broken.swf", content);
    const auto player = startedPlayer("损坏", "broken.swf");
    auto *view = player->findChild<QWebEngineView *>("Sf1");
    QTRY_COMPARE_WITH_TIMEOUT(WebView::playerState(view)["message"].toString(),
                              QString("无法播放实验文件：broken.swf（文件已损坏或不是 Flash 动画）"), 30000);
    QVERIFY(!WebView::playerState(view)["playing"].toBool());
    // The message is on the stage, not below it: its red text is in the view's picture.
    const auto redPixels = [view] {
        const QImage shown = view->grab().toImage();
        int red = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x)
                red += shown.pixelColor(x, y).red() > 120 && shown.pixelColor(x, y).green() < 80;
        }
        return red;
    };
    QTRY_VERIFY_WITH_TIMEOUT(redPixels() > 200, 5000);
    // Saves one screenshot for each broken-movie row.
    Fixture::snap(player.get(), QString("FrmPlayer-broken-") + QTest::currentDataTag());
}

// The player page reads Ruffle from its own folder and the movie from the movie's, and
// nothing else.
void tst_players::playerReadsOnlyItsFolders()
{
    const auto player = startedPlayer("钠与水", "tiny.swf");
    auto *view = player->findChild<QWebEngineView *>("Sf1");
    QTRY_VERIFY_WITH_TIMEOUT(WebView::playerState(view)["playing"].toBool(), 30000);
    // The page may fetch its own player file and the movie, but not a lab page or a file elsewhere
    // in the program folder.
    QVERIFY(pageReads(view, Module1::program_folder() + "player/player.html"));
    QVERIFY(pageReads(view, Module1::flash_folder + "tiny.swf"));
    QVERIFY(!pageReads(view, Module1::labs_folder + "page.html"));
    QVERIFY(!pageReads(view, Module1::program_folder() + "outside.html"));
}

// When a movie is likely to be opened, its player's page is made ahead: each player takes a
// page made before its window, plays its own movie in it and reads only its own folders
// there. Once nothing asks for a page any more, no page is left running.
void tst_players::preparedPagesServeOnePlayerEach()
{
#ifdef Q_OS_LINUX
    // Swapping those three bytes gives a second movie whose background is #801030. It sits in a
    // sub-folder, so nested paths are exercised too.
    QByteArray red = Fixture::tinyMovie();
    red.replace(QByteArray("\x10\x80\x30", 3), QByteArray("\x80\x10\x30", 3));
    writeFile(Module1::flash_folder + "other/red.swf", red);
    WebModule::prepareFlashPlayer();
    const struct
    {
        QString file;
        QString background;
        QString refused; // outside the player's folders
    } movies[] = {{"other/red.swf", "#801030", Module1::flash_folder + "tiny.swf"},
                  {"tiny.swf", "#108030", Module1::labs_folder + "page.html"},
                  {"other/red.swf", "#801030", Module1::flash_folder + "tiny.swf"}};
    for (const auto &movie : movies) {
        // Exactly one page process must be running, the prepared one, before each window opens.
        QTRY_COMPARE_WITH_TIMEOUT(Fixture::webPageProcesses(), 1, 20000); // the prepared page alone
        QTest::qWait(2000);                                               // the user picks the movie
        const double opened = QDateTime::currentMSecsSinceEpoch();
        const auto player = startedPlayer("钠与水", movie.file);
        auto *view = player->findChild<QWebEngineView *>("Sf1");
        // The page's time origin comes before the window opened, so the window used the page made
        // ahead instead of a new one.
        QVERIFY(WebView::evaluate(view, "performance.timeOrigin").toDouble() < opened);
        QTRY_VERIFY_WITH_TIMEOUT(playingSettled(view), 30000);
        QCOMPARE(WebView::playerState(view)["metadata"].toObject()["backgroundColor"].toString().toLower(),
                 movie.background);
        Fixture::snap(player.get(), "FrmPlayer-prepared");
        QVERIFY(pageReads(view, Module1::flash_folder + movie.file));
        // Each player may read only its own movie's folder. The file refused is one that another
        // player in this list was allowed to read.
        QVERIFY(!pageReads(view, movie.refused));
    }
    // Once no more pages are asked for, the prepared page goes and no page process is left.
    WebModule::dropPreparedFlashPlayer();
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::webPageProcesses(), 0, 20000);
#endif
}

void tst_players::browserShowsTheLabPage()
{
    Module1::experiment_title = "钠与水的反应";
    Module1::experiment_path = "page.html";
    frmBrowser browser;
    browser.show();
    QCOMPARE(browser.windowTitle(), QString("化学实验：   钠与水的反应"));
    QVERIFY(browser.windowState() & Qt::WindowMaximized);
    auto *view = browser.findChild<QWebEngineView *>("brwWebBrowser");
    QTRY_COMPARE_WITH_TIMEOUT(WebView::evaluate(view, "document.title").toString(), QString("钠与水的反应"), 15000);
    QCOMPARE(WebView::evaluate(view, "document.getElementById('t').textContent").toString(), QString("钠浮在水面上"));

    browser.resize(900, 700);
    // After a resize to 900 × 700, the view starts at (0, 0) and is 7 pixels narrower and 45 + 7
    // pixels shorter: 893 × 648.
    QCOMPARE(view->geometry(), QRect(0, 0, 900 - 7, 700 - 45 - 7));

    Module1::experiment_path = "gone.html";
    frmBrowser missing;
    missing.show();
    auto *missingView = missing.findChild<QWebEngineView *>("brwWebBrowser");
    // A missing file gives a message in the page body, while the window title still comes from
    // experiment_title.
    QTRY_VERIFY_WITH_TIMEOUT(WebView::evaluate(missingView, "document.body ? document.body.textContent : ''")
                                 .toString()
                                 .contains("找不到实验文件：gone.html"),
                             10000);
    QCOMPARE(missing.windowTitle(), QString("化学实验：   钠与水的反应"));
}

void tst_players::browserStaysInTheLabsFolder()
{
    Module1::experiment_title = "钠与水的反应";
    Module1::experiment_path = "page.html";
    frmBrowser browser;
    browser.show();
    auto *view = browser.findChild<QWebEngineView *>("brwWebBrowser");
    QTRY_COMPARE_WITH_TIMEOUT(WebView::evaluate(view, "document.title").toString(), QString("钠与水的反应"), 15000);
    // Tries five ways out: a link to the parent folder, an HTTP address, a data URL, window.open
    // on the top frame, and the link to the outside folder. After each try the view must still
    // show page.html with its title.
    for (const char *away : {"document.getElementById('out').click()", "location.href = 'http://127.0.0.1:9/'",
                             "location.href = 'data:text/html,<title>d</title>'",
                             "window.open('../outside.html', '_top')", "location.href = 'link/frame.html'"}) {
        WebView::evaluate(view, QString("%1; 1").arg(away));
        QTest::qWait(500);
        QVERIFY2(view->url().toLocalFile().endsWith("/labs/page.html"), away);
        QCOMPARE(WebView::evaluate(view, "document.title").toString(), QString("钠与水的反应"));
    }
}

void tst_players::labPagesReadOnlyTheirFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("got");
    const struct
    {
        const char *place;
        const char *folder;
        bool inside;
    } places[] = {
        {"inside", "inside/", true}, {"outside", "../outside/", false}, {"through a link", "link/", false}};
    const struct
    {
        const char *kind;
        const char *file;
    } kinds[] = {{"fetch", "secret.txt"}, {"xhr", "secret.txt"},   {"image", "secret.png"},
                 {"script", "secret.js"}, {"style", "secret.css"}, {"media", "secret.wav"},
                 {"worker", "worker.js"}, {"frame", "frame.html"}};
    // 3 places × 8 kinds give 24 rows named "kind, place", each with a file path relative to the
    // labs folder.
    for (const auto &place : places)
        for (const auto &kind : kinds)
            QTest::addRow("%s, %s", kind.kind, place.place)
                << kind.kind << QString(place.folder) + kind.file << place.inside;
}

// A lab page gets the files of the labs folder, and none outside it, whichever way it asks
// and also through a link (in the labs folder) to an outside folder.
void tst_players::labPagesReadOnlyTheirFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(bool, got);
    Module1::experiment_title = "试探";
    Module1::experiment_path = "probe.html";
    frmBrowser browser;
    browser.show();
    auto *view = browser.findChild<QWebEngineView *>("brwWebBrowser");
    QTRY_COMPARE_WITH_TIMEOUT(WebView::evaluate(view, "document.title").toString(), QString("probe"), 15000);
    // The probe stores its result under kind + file. The test waits until that entry is a boolean
    // and then compares it.
    WebView::evaluate(view, QString("probe('%1', '%2'); 1").arg(kind, file));
    const QString result = QString("results['%1%2']").arg(kind, file);
    QTRY_VERIFY_WITH_TIMEOUT(WebView::evaluate(view, "typeof " + result).toString() == "boolean", 15000);
    QCOMPARE(WebView::evaluate(view, result).toBool(), got);
}

// A lab page that tries every way out to a server on this machine: none of them arrives.
void tst_players::labPagesReachNoNetwork()
{
    // A TCP server and a UDP socket on free local ports record any request from the page; the UDP
    // socket receives the STUN traffic.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QUdpSocket stun;
    QVERIFY(stun.bind(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        // Drains every pending connection, counting each one and logging the start of its request.
        while (QTcpSocket *s = server.nextPendingConnection()) {
            ++connections;
            qWarning("connection: %s", s->readAll().left(80).constData());
        }
    });
    const QString http = QString("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString ws = QString("ws://127.0.0.1:%1/").arg(server.serverPort());
    const QString stunUrl = QString("stun:127.0.0.1:%1").arg(stun.localPort());
    // %1 is the HTTP base, %2 the WebSocket address and %3 the STUN server. The page tries links,
    // an image, a frame, a script, fetch, WebSocket, EventSource, a beacon, XHR, a WebRTC offer
    // and a worker.
    writeFile(Module1::labs_folder + "out.html",
              QString("<html><head><meta charset=utf-8><title>out</title>"
                      "<link rel=stylesheet href='%1css'><link rel=prefetch href='%1prefetch'>"
                      "<link rel=dns-prefetch href='%1'><link rel=preconnect href='%1'></head>"
                      "<body><img src='%1img'><iframe src='%1frame'></iframe><script src='%1js'></script>"
                      "<script>"
                      "fetch('%1fetch').catch(() => {});"
                      "try { new WebSocket('%2'); } catch (e) {}"
                      "try { new EventSource('%1events'); } catch (e) {}"
                      "try { navigator.sendBeacon('%1beacon', 'x'); } catch (e) {}"
                      "try { const x = new XMLHttpRequest(); x.open('GET', '%1xhr'); x.send(); } catch (e) {}"
                      "try { const pc = new RTCPeerConnection({iceServers: [{urls: '%3'}]});"
                      "      pc.createDataChannel('d'); pc.createOffer().then(o => pc.setLocalDescription(o)); }"
                      " catch (e) {}"
                      "try { new Worker('%1worker'); } catch (e) {}"
                      "window.tried = typeof RTCPeerConnection == 'function';"
                      "</script></body></html>")
                  .arg(http, ws, stunUrl)
                  .toUtf8());
    Module1::experiment_title = "出去";
    Module1::experiment_path = "out.html";
    frmBrowser browser;
    browser.show();
    auto *view = browser.findChild<QWebEngineView *>("brwWebBrowser");
    QTRY_COMPARE_WITH_TIMEOUT(WebView::evaluate(view, "document.title").toString(), QString("out"), 15000);
    // window.tried is set only when the script has run to its end, and it is true only if WebRTC
    // is available, so the STUN attempt was really made.
    QVERIFY(WebView::evaluate(view, "window.tried").toBool()); // every way was tried
    // Leaves 3 seconds for any late request to reach the server or the socket.
    QTest::qWait(3000);
    QCOMPARE(connections, 0);
    QVERIFY2(!stun.hasPendingDatagrams(), "a STUN request left the page");
}

QTEST_MAIN(tst_players)
#include "tst_players.moc"
