#pragma once

#include <QStringList>
#include <QWebEngineView>

// Plays a Flash movie: a web view running our player page, which hosts Ruffle.
// Movie loads a file (stopped), Play starts it, setPlaying(false) stops it.
class FlashPlayer final : public QWebEngineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FlashPlayer)
public:
    explicit FlashPlayer(QWidget *parent = nullptr);

    QString Movie() const { return m_movie; }
    void setMovie(const QString &path);
    void Play();
    void setPlaying(bool playing);

private:
    void run(const QString &script);

    QString m_movie;
    bool m_pageReady = false;
    QStringList m_pending; // calls made before the player page finished loading
};
