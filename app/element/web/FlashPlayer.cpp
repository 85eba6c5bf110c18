#include "FlashPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QtEndian>

#include <zlib.h>

#include "element/web/LocalWebPage.h"

namespace {

QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// Movies inflate to no more than this: Ruffle holds a movie whole, and the engine copies it
// more than once on its way there.
constexpr qint64 largestMovie = 100 << 20;

// Whether the first bytes of a movie's body give its stage some size: a rectangle of four
// signed numbers of `bits` bits each, in twips.
bool hasStage(const QByteArray &body)
{
    if (body.isEmpty())
        return false;
    const int bits = quint8(body[0]) >> 3;
    if (body.size() * 8 < 5 + 4 * bits)
        return false;
    const auto field = [&](int index) {
        qint64 value = 0;
        for (int i = 0; i < bits; ++i) {
            const int bit = 5 + index * bits + i;
            value = value << 1 | ((quint8(body[bit / 8]) >> (7 - bit % 8)) & 1);
        }
        return bits > 0 && (value >> (bits - 1)) ? value - (qint64(1) << bits) : value;
    };
    return field(1) > field(0) && field(3) > field(2);
}

// The first `keep` bytes of the zlib stream read from `file`, inflated piece by piece, or
// nothing when it is damaged, cut short, or inflates to fewer than `length` bytes or more
// than `largestMovie`.
QByteArray inflatedStart(QFile &file, qint64 length, int keep)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return {};
    QByteArray start, in, out(1 << 16, '\0');
    qint64 inflated = 0;
    int status = Z_OK;
    while (status == Z_OK && inflated <= largestMovie) {
        if (stream.avail_in == 0) {
            in = file.read(1 << 16);
            if (in.isEmpty())
                break;
            stream.next_in = reinterpret_cast<Bytef *>(in.data());
            stream.avail_in = uInt(in.size());
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        status = inflate(&stream, Z_NO_FLUSH);
        const int made = int(out.size() - stream.avail_out);
        start += out.left(qBound(0, keep - int(start.size()), made));
        inflated += made;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && inflated >= length && inflated <= largestMovie ? start : QByteArray();
}

// Whether `path` holds a whole SWF movie of a sane size: a known signature, as many bytes as
// its header says (inflated, when compressed with zlib; read piece by piece) and a stage of
// some size. Ruffle shows a black stage, without a word, for many files that are not.
bool isWholeMovie(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(8);
    if (header.size() < 8)
        return false;
    const QByteArray signature = header.left(3);
    const qint64 bodyLength = qint64(qFromLittleEndian<quint32>(header.constData() + 4)) - 8;
    if (bodyLength <= 0 || bodyLength > largestMovie)
        return false;
    constexpr int stageBytes = 17; // four numbers of 31 bits at most, after their size
    if (signature == "FWS")
        return file.size() - 8 >= bodyLength && hasStage(file.read(stageBytes));
    if (signature == "CWS")
        return hasStage(inflatedStart(file, bodyLength, stageBytes));
    return signature == "ZWS"; // LZMA: Ruffle's own check says whether it can play it
}

// A player page loaded ahead of its player and not shown: Ruffle compiles its WebAssembly
// there while nobody waits, and the next player takes the page.
struct PreparedPage
{
    QPointer<LocalWebPage> page;
    QString folder;
    bool loaded = false;
    bool wanted = false; // a movie is likely to be opened: keep a page ready
};
PreparedPage prepared;

void prepareNext(const QString &folder)
{
    if (prepared.page || !prepared.wanted)
        return;
    auto *page = new LocalWebPage(folder);
    prepared = {page, folder, false, true};
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [page] {
        if (prepared.page == page)
            prepared.loaded = true;
    });
    page->load(QUrl::fromLocalFile(folder + "player.html"));
}

// The player page's title while it has nothing to do (player.html).
const QString readyTitle = "Flash 演示（就绪）";
constexpr int prepareAfterIdleMs = 1000;

}

void FlashPlayer::prepare(const QString &folder)
{
    prepared.wanted = true;
    prepareNext(folder);
}

void FlashPlayer::dropPrepared()
{
    prepared.wanted = false;
    delete prepared.page;
}

FlashPlayer::FlashPlayer(const QString &folder, QWidget *parent)
    : QWebEngineView(parent)
    , m_folder(folder)
{
    const bool taken = prepared.page && prepared.folder == folder;
    m_page = taken ? prepared.page.data() : new LocalWebPage(folder);
    m_pageReady = taken && prepared.loaded;
    if (taken)
        prepared.page = nullptr;
    m_page->setParent(this);
    setPage(m_page);
    connect(m_page, &QWebEnginePage::loadFinished, this, [this] {
        m_pageReady = true;
        for (const QString &script : std::exchange(m_pending, {}))
            m_page->runJavaScript(script);
    });
    // The next player's page is made when this one has been idle for a moment (its Ruffle
    // ready, its movie loaded), or when this player goes: its compiling would slow down
    // this player's start.
    m_prepareNext.setSingleShot(true);
    m_prepareNext.setInterval(prepareAfterIdleMs);
    connect(&m_prepareNext, &QTimer::timeout, this, [folder] { prepareNext(folder); });
    const auto whenIdle = [this](const QString &title) {
        if (title == readyTitle)
            m_prepareNext.start();
        else
            m_prepareNext.stop();
    };
    connect(m_page, &QWebEnginePage::titleChanged, this, whenIdle);
    whenIdle(m_page->title());
    setContextMenuPolicy(Qt::NoContextMenu);
    if (!taken)
        m_page->load(QUrl::fromLocalFile(folder + "player.html"));
}

FlashPlayer::~FlashPlayer()
{
    if (!QCoreApplication::closingDown())
        prepareNext(m_folder);
}

void FlashPlayer::setMovie(const QString &path)
{
    m_prepareNext.stop(); // until the page is idle again
    const QString name = QFileInfo(path).fileName();
    const QString cannotPlay = "无法播放实验文件：" + name + "（文件已损坏或不是 Flash 动画）";
    if (!QFileInfo(path).isFile()) {
        run(QString("showMessage(%1)").arg(jsString("找不到实验文件：" + name)));
    } else if (!isWholeMovie(path)) {
        run(QString("showMessage(%1)").arg(jsString(cannotPlay)));
    } else {
        // The page reads the player's folder and the movie's.
        m_page->setFolders({m_folder, QFileInfo(path).path()});
        run(QString("loadMovie(%1, %2)")
                .arg(jsString(QUrl::fromLocalFile(path).toString()), jsString(cannotPlay)));
    }
}

void FlashPlayer::Play()
{
    run("play()");
}

void FlashPlayer::setPlaying(bool playing)
{
    run(playing ? "play()" : "pause()");
}

void FlashPlayer::run(const QString &script)
{
    if (m_pageReady)
        m_page->runJavaScript(script);
    else
        m_pending << script;
}
