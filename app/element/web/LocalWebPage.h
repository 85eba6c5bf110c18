#pragma once

#include <QWebEnginePage>

// A web page that shows local files only: it never reaches the network, and its links
// and scripts cannot take the view out of the folder it was opened in.
class LocalWebPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalWebPage)
public:
    // `folder` (ending in a separator) is where the page may navigate.
    LocalWebPage(const QString &folder, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QString m_folder;
};
