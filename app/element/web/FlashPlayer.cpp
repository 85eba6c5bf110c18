#include "FlashPlayer.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QUrl>

#include "element/web/LocalWebPage.h"

namespace {

QString jsString(const QString &text)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

}

FlashPlayer::FlashPlayer(const QString &folder, QWidget *parent)
    : QWebEngineView(parent)
{
    setPage(new LocalWebPage(folder, this));
    connect(page(), &QWebEnginePage::loadFinished, this, [this] {
        m_pageReady = true;
        for (const QString &script : std::exchange(m_pending, {}))
            page()->runJavaScript(script);
    });
    setContextMenuPolicy(Qt::NoContextMenu);
    load(QUrl::fromLocalFile(folder + "player.html"));
}

void FlashPlayer::setMovie(const QString &path)
{
    if (QFileInfo(path).isFile())
        run(QString("loadMovie(%1)").arg(jsString(QUrl::fromLocalFile(path).toString())));
    else
        run(QString("showMessage(%1)").arg(jsString("找不到实验文件：" + QFileInfo(path).fileName())));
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
        page()->runJavaScript(script);
    else
        m_pending << script;
}
