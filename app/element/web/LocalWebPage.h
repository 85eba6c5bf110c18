#pragma once

#include <functional>

#include <QPointer>
#include <QStringList>
#include <QWebEnginePage>

class QDialog;
class QWindow;

// A web page that shows local files only: it never reaches the network, and it reads
// (navigates to, shows in a frame, fetches, loads as a script, style, image, medium or
// worker) only files inside its folders, compared after resolving symbolic links. Its
// message boxes (alert, confirm, prompt) speak Chinese under the caption of the window it is
// shown in; a renderer that dies leaves a message in its place.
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

    // Shows `text` in place of a page.
    void showMessage(const QString &text);

    // The window the page is shown in, when it is another program's: its caption titles the
    // page's message boxes, which stay above it.
    void setOwner(const QString &caption, QWindow *owner);
    // Closes the page's message box, if one is open, and calls `then` once it has gone:
    // the page must outlive its box.
    void closeDialog(const std::function<void()> &then);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &origin, const QString &text) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &text) override;
    bool javaScriptPrompt(const QUrl &origin, const QString &text, const QString &value,
                          QString *result) override;

private:
    int ask(QDialog &box); // its answer

    QStringList m_folders; // with links resolved, each ending in a separator
    QString m_caption;
    QPointer<QWindow> m_owner;
    QPointer<QDialog> m_dialog;          // the open message box
    std::function<void()> m_afterDialog; // once it has gone
};
