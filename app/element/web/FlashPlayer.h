#pragma once

#include <QStringList>
#include <QTimer>
#include <QWebEngineView>

#include "element/webcontrols.h"

class LocalWebPage;

// Plays a Flash movie: a web view running our player page, which hosts Ruffle.
class FlashPlayer final : public QWebEngineView, public FlashControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlashPlayer)
public:
    // `folder` (ending in a separator) holds player.html and Ruffle.
    FlashPlayer(const QString &folder, QWidget *parent);
    ~FlashPlayer() override;

    // Keeps a player page of `folder` loaded and warmed for the next player, and again for
    // the one after, until dropPrepared.
    static void prepare(const QString &folder);
    static void dropPrepared();

    QWidget *widget() override { return this; }
    void setMovie(const QString &path) override;
    void Play() override;
    void setPlaying(bool playing) override;

private:
    void run(const QString &script);

    QString m_folder;
    LocalWebPage *m_page;
    bool m_pageReady = false;
    QStringList m_pending; // calls made before the player page finished loading
    QTimer m_prepareNext;
};
