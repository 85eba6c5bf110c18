#include "FlashPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QtEndian>

#include "element/web/LocalWebPage.h"

namespace {

QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// Whether `path` holds a whole SWF movie: a known signature, as many bytes as its header
// says (inflated, when compressed with zlib) and a stage of some size. Ruffle shows a
// black stage, without a word, for many files that are not.
bool isWholeMovie(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 9)
        return false;
    const QByteArray signature = data.left(3);
    const qint64 bodyLength = qint64(qFromLittleEndian<quint32>(data.constData() + 4)) - 8;
    QByteArray body;
    if (signature == "FWS") {
        body = data.mid(8);
    } else if (signature == "CWS") {
        QByteArray sized(4, '\0');
        qToBigEndian<quint32>(quint32(qMax<qint64>(bodyLength, 0)), sized.data());
        body = qUncompress(sized + data.mid(8));
    } else {
        return signature == "ZWS"; // LZMA: Ruffle's own check says whether it can play it
    }
    if (bodyLength <= 0 || body.size() < bodyLength)
        return false;
    // The stage: a rectangle of four signed numbers of `bits` bits each, in twips.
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
