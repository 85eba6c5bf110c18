#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <QWebEngineView>

#include "element/FrmPlayer.h"
#include "element/frmBrowser.h"
#include "shell/Module1.h"
#include "shell/application.h"
#include "shell/mediapath.h"
#include "support/fixture.h"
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
    void browserShowsTheLabPage();
    void browserStaysInTheLabsFolder();
    void labPagesReachNoNetwork();
};

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

}

void tst_players::initTestCase()
{
    configureApplication(*qApp);
    const QString folder = Module1::program_folder();
    Module1::flash_folder = folder + "flash/";
    Module1::labs_folder = folder + "labs/";
    writeFile(Module1::flash_folder + "tiny.swf", Fixture::tinyMovie());
    writeFile(Module1::labs_folder + "page.html",
              "<html><head><meta charset=utf-8><title>钠与水的反应</title></head>"
              "<body><p id=t>钠浮在水面上</p><a id=out href='../outside.html'>x</a></body></html>");
    writeFile(folder + "outside.html", "<html><head><title>outside</title></head></html>");
}

void tst_players::mediaFileStaysInItsFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // relative to the folder; "-" for refused
    QTest::newRow("plain") << "na.html" << "na.html";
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
    QCOMPARE(mediaFile("/opt/kelvora/labs/", name),
             expected == "-" ? QString() : "/opt/kelvora/labs/" + expected);
}

void tst_players::playerStartsAndStops()
{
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
        QTRY_VERIFY_WITH_TIMEOUT(WebView::evaluate(view, "typeof playerState").toString() == "function", 15000);
        QVERIFY(WebView::playerState(view)["metadata"].isNull()); // nothing loaded before the start

        for (int run = 0; run < 2; ++run) {
            QTest::mouseClick(start, Qt::LeftButton);
            QVERIFY(!start->isEnabled() && stop->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(WebView::playerState(view)["playing"].toBool(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(WebView::playerState(view)["metadata"].isObject(), 10000);
            const QJsonObject metadata = WebView::playerState(view)["metadata"].toObject();
            QCOMPARE(metadata["width"].toDouble(), 200.0);
            QCOMPARE(metadata["backgroundColor"].toString().toLower(), QString("#108030"));
            // "开始实验" is a click outside the page: the movie's sound may play nevertheless.
            QCOMPARE(WebView::evaluate(view, "new AudioContext().state").toString(), QString("running"));
            Fixture::snap(&player, "FrmPlayer");

            QTest::mouseClick(stop, Qt::LeftButton);
            QVERIFY(start->isEnabled() && !stop->isEnabled());
            QTRY_VERIFY_WITH_TIMEOUT(!WebView::playerState(view)["playing"].toBool(), 10000);
        }
    }
}

void tst_players::playerReportsAMissingMovie()
{
    Module1::experiment_title = "丢失";
    Module1::experiment_path = "missing.swf";
    FrmPlayer player;
    player.show();
    auto *view = player.findChild<QWebEngineView *>("Sf1");
    QTest::mouseClick(player.findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(WebView::playerState(view)["message"].toString(),
                              QString("找不到实验文件：missing.swf"), 10000);
    QCOMPARE(player.windowTitle(), QString("化学实验(FLASH演示)    丢失"));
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
    QCOMPARE(view->geometry(), QRect(0, 0, 900 - 7, 700 - 45 - 7));

    Module1::experiment_path = "gone.html";
    frmBrowser missing;
    missing.show();
    auto *missingView = missing.findChild<QWebEngineView *>("brwWebBrowser");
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
    for (const char *away : {"document.getElementById('out').click()", "location.href = 'http://127.0.0.1:9/'",
                             "location.href = 'data:text/html,<title>d</title>'",
                             "window.open('../outside.html', '_top')"}) {
        WebView::evaluate(view, QString("%1; 1").arg(away));
        QTest::qWait(500);
        QVERIFY2(view->url().toLocalFile().endsWith("/labs/page.html"), away);
        QCOMPARE(WebView::evaluate(view, "document.title").toString(), QString("钠与水的反应"));
    }
}

// A lab page that tries every way out to a server on this machine: none of them arrives.
void tst_players::labPagesReachNoNetwork()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QUdpSocket stun;
    QVERIFY(stun.bind(QHostAddress::LocalHost));
    int connections = 0;
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            ++connections;
            qWarning("connection: %s", s->readAll().left(80).constData());
        }
    });
    const QString http = QString("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString ws = QString("ws://127.0.0.1:%1/").arg(server.serverPort());
    const QString stunUrl = QString("stun:127.0.0.1:%1").arg(stun.localPort());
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
    QVERIFY(WebView::evaluate(view, "window.tried").toBool()); // every way was tried
    QTest::qWait(3000);
    QCOMPARE(connections, 0);
    QVERIFY2(!stun.hasPendingDatagrams(), "a STUN request left the page");
}

QTEST_MAIN(tst_players)
#include "tst_players.moc"
