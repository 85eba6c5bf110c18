/*
 * Checks the Flash movies that type-2 experiments in the lab table list, in three ways. A small
 * parser reads each SWF's header and walks its tags. The first test holds the stage size, frame
 * rate and frame count to fixed values. The second loads each movie into the player window, checks
 * the web view's reported metadata against the parsed header, and checks that screenshots at 1, 3
 * and 6 seconds differ. The third runs the drawing tool into a temporary folder and requires the
 * same set of files as the shipped ones, each byte for byte equal.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "common/Module1.h"
#include "common/application.h"
#include "data/recordfile.h"
#include "element/FrmPlayer.h"
#include "support/fixture.h"
#include "support/mouse.h"
#include "support/webview.h"

// The Flash movies that the experiments list, as shipped in the program folder's
// flash/: well-formed files that the player window really plays, drawn the same by
// every build.
class tst_shipped_movies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void moviesAreWellFormed_data();
    void moviesAreWellFormed();
    void moviesPlayInThePlayer_data();
    void moviesPlayInThePlayer();
    void moviesAreDrawnTheSameEachTime();
};

namespace {

const QDir kFlash(QString(KELVORA_PROGRAM_DIR) + "/flash");

struct Header
{
    QString error; // empty when the file is well-formed
    int version = 0;
    double width = 0, height = 0; // pixels
    double frameRate = 0;
    int frames = 0;
    int showFrames = 0;
};

// Builds a little-endian unsigned value of `bytes` bytes from `at`, starting at the highest byte,
// so 0x00 0x18 reads as 0x1800. There is no bounds check, so callers must make sure the bytes
// exist.
quint32 little(const QByteArray &data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | quint8(data[at + i]);
    return value;
}

// Reads the header and walks every tag to the End tag, which must close the file.
Header readMovie(const QByteArray &data)
{
    Header h;
    // Only uncompressed files with the "FWS" signature are read, and a short file is rejected
    // before the fixed fields are indexed.
    if (data.size() < 21 || !data.startsWith("FWS"))
        return {"not an uncompressed SWF file"};
    h.version = quint8(data[3]);
    // Bytes 4 to 7 hold the total length, which must match the real size.
    if (little(data, 4, 4) != quint32(data.size()))
        return {QString("the header gives %1 bytes, the file has %2").arg(little(data, 4, 4)).arg(data.size())};
    // The stage RECT starts at byte 8, and its top five bits give the width in bits of each of its
    // four fields.
    const int bits = quint8(data[8]) >> 3;
    const auto field = [&](int index) { // the signed fields of the stage RECT
        qint64 v = 0;
        for (int i = 0; i < bits; ++i) {
            // Field bits run on from the 5-bit width, most significant bit first in each byte.
            // Fields 0 to 3 are read as x-min, x-max, y-min and y-max, in twips (20 per pixel), so
            // a span of 11000 gives 550 pixels.
            const int bit = 5 + index * bits + i;
            v = v << 1 | ((quint8(data[8 + bit / 8]) >> (7 - bit % 8)) & 1);
        }
        // Sign-extends: a raw value at or above 2^(bits-1) has 2^bits subtracted.
        return v >= (qint64(1) << (bits - 1)) ? v - (qint64(1) << bits) : v;
    };
    h.width = (field(1) - field(0)) / 20.0;
    h.height = (field(3) - field(2)) / 20.0;
    // Skips the RECT, rounded up to whole bytes. With bits = 15, the RECT takes 65 bits, or 9
    // bytes, so the frame rate starts at byte 17.
    qsizetype at = 8 + (5 + 4 * bits + 7) / 8;
    // The rate is 8.8 fixed point, so 0x1800 reads as 24.0.
    h.frameRate = little(data, at, 2) / 256.0;
    h.frames = int(little(data, at + 2, 2));
    at += 4;
    int code = -1;
    while (at + 2 <= data.size()) {
        // A tag header is 16 bits: the upper 10 give the code and the lower 6 the length. A length
        // of 0x3f means a 32-bit length follows.
        const quint32 header = little(data, at, 2);
        code = int(header >> 6);
        qsizetype length = header & 0x3f;
        at += 2;
        if (length == 0x3f) {
            // A cut-off long header leaves the loop with a nonzero code, which the check after the
            // loop reports.
            if (at + 4 > data.size())
                break;
            length = little(data, at, 4);
            at += 4;
        }
        if (at + length > data.size())
            return {QString("tag %1 runs past the end of the file").arg(code)};
        // Counts ShowFrame tags so the test can compare them with the header's frame count.
        if (code == 1)
            ++h.showFrames;
        at += length;
        if (code == 0)
            break;
    }
    // The End tag (code 0) must be reached and must finish exactly at the last byte.
    if (code != 0 || at != data.size())
        return {"the tags do not end with the End tag at the end of the file"};
    return h;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty array, which readMovie rejects.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of the experiments of type 2, each once.
QStringList listedMovies()
{
    QStringList movies;
    // Keeps rows whose type is "2" and that name a file, dropping repeats but keeping first-seen
    // order.
    for (const SourceRecord &r : readSourceFile(QString(KELVORA_SOURCE_DIR) + "/data/lab_table.txt").records) {
        const QString *type = r.value("experiment_type");
        const QString *file = r.value("experiment_file");
        if (type && *type == "2" && file && !movies.contains(*file))
            movies << *file;
    }
    return movies;
}

}

void tst_shipped_movies::initTestCase()
{
    configureApplication(*qApp);
    // Stops the data-driven tests from passing vacuously with no rows.
    QVERIFY(!listedMovies().isEmpty());
}

void tst_shipped_movies::moviesAreWellFormed_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : listedMovies())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_shipped_movies::moviesAreWellFormed()
{
    QFETCH(QString, name);
    const Header h = readMovie(readFile(kFlash.filePath(name)));
    QVERIFY2(h.error.isEmpty(), qPrintable(h.error));
    QVERIFY2(h.version >= 8 && h.version <= 10, qPrintable(QString::number(h.version)));
    QCOMPARE(h.width, 550.0);
    QCOMPARE(h.height, 400.0);
    QCOMPARE(h.frameRate, 24.0);
    QCOMPARE(h.showFrames, h.frames);
    // long enough to show a process, short enough to watch in class
    QVERIFY2(h.frames >= 5 * 24 && h.frames <= 20 * 24, qPrintable(QString::number(h.frames)));
}

void tst_shipped_movies::moviesPlayInThePlayer_data()
{
    moviesAreWellFormed_data();
}

void tst_shipped_movies::moviesPlayInThePlayer()
{
    QFETCH(QString, name);
    const Header h = readMovie(readFile(kFlash.filePath(name)));
    // Points the player at the movie through these shared fields, set before the window is built
    // and shown.
    Module1::flash_folder = kFlash.path() + '/';
    Module1::experiment_title = name;
    Module1::experiment_path = name;
    FrmPlayer player;
    player.show();
    auto *view = player.findChild<QWebEngineView *>("Sf1");
    // Waits up to 15 s for the page to define playerState before the play button is pressed.
    QTRY_VERIFY_WITH_TIMEOUT(WebView::evaluate(view, "typeof playerState").toString() == "function", 15000);

    Mouse::click(player.findChild<QPushButton *>("Command1"));
    // Playing, with every call done (the first frame shown at the opening runs for a moment).
    QTRY_VERIFY_WITH_TIMEOUT(view->title() == "Flash 演示（就绪）" && WebView::playerState(view)["playing"].toBool(),
                             30000);
    const QJsonObject metadata = WebView::playerState(view)["metadata"].toObject();
    QCOMPARE(metadata["numFrames"].toInt(), h.frames);
    QCOMPARE(metadata["width"].toDouble(), 550.0);
    QCOMPARE(metadata["height"].toDouble(), 400.0);
    QCOMPARE(metadata["isActionScript3"].toBool(), false);

    // The picture changes as the movie runs: it is drawn, and it moves.
    QList<QImage> shots;
    QElapsedTimer clock;
    clock.start();
    for (const int second : {1, 3, 6}) {
        // Each wait is measured against one clock, so time spent taking earlier shots does not
        // push the later ones back.
        QTest::qWait(int(second * 1000 - clock.elapsed()));
        Fixture::snap(&player, QString("%1-%2s").arg(QFileInfo(name).baseName()).arg(second));
        shots << view->grab().toImage();
    }
    // Only neighbouring shots are compared, so a movie that returns to an earlier picture still
    // passes.
    QVERIFY(shots[0] != shots[1] && shots[1] != shots[2]);
    QVERIFY(WebView::playerState(view)["message"].toString().isEmpty());
}

void tst_shipped_movies::moviesAreDrawnTheSameEachTime()
{
    QTemporaryDir out;
    QProcess tool;
    // MKSWF is run with the output folder as its only argument and given up to two minutes.
    tool.start(MKSWF, {out.path()});
    QVERIFY(tool.waitForFinished(120000));
    QCOMPARE(tool.exitCode(), 0);
    // every movie the tool draws is one that an experiment lists, and the other way round
    const QStringList drawn = QDir(out.path()).entryList({"*.swf"}, QDir::Files);
    const QStringList listed = listedMovies();
    // Compared as sets, so listing order and the repeats already removed by listedMovies do not
    // matter.
    QCOMPARE(QSet<QString>(drawn.begin(), drawn.end()), QSet<QString>(listed.begin(), listed.end()));
    for (const QString &name : drawn)
        QVERIFY2(readFile(QDir(out.path()).filePath(name)) == readFile(kFlash.filePath(name)), qPrintable(name));
}

QTEST_MAIN(tst_shipped_movies)
#include "tst_shipped_movies.moc"
