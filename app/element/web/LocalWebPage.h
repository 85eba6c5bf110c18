#pragma once

#include <QStringList>
#include <QWebEnginePage>

// A web page that shows local files only: it never reaches the network, and it reads
// (navigates to, shows in a frame, fetches, loads as a script, style, image, medium or
// worker) only files inside its folders, compared after resolving symbolic links.
class LocalWebPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalWebPage)
public:
    // `folder` is where the page was opened from.
    LocalWebPage(const QString &folder, QObject *parent = nullptr);

    // The folders whose files the page may read, from now on.
    void setFolders(const QStringList &folders);
    bool mayRead(const QUrl &url) const;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QStringList m_folders; // with links resolved, each ending in a separator
};
