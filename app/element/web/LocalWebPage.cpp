#include "LocalWebPage.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QWindow>

namespace {

// Lets local content load its own files and nothing from outside the machine.
class LocalOnly final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        static const QStringList local{"file", "data", "blob", "about"};
        if (!local.contains(info.requestUrl().scheme()))
            info.block(true);
    }
};

// One profile for all experiment pages, in memory only, created with the first page.
QWebEngineProfile *localProfile()
{
    static QWebEngineProfile *const profile = [] {
        // WebRTC reaches STUN servers over UDP, past the request interceptor; without a
        // proxy this leaves it no way out. The audio service plays in the program's own
        // process: in a helper of its own (unsandboxed there too) it would stay for the rest
        // of the program. A page not shown (the prepared player page) keeps its process's
        // priority: lowered, it would compile Ruffle at a fraction of the processor on a busy
        // machine. WebAssembly is compiled function by function when first called: a player
        // page would otherwise compile all of Ruffle's 14 MB, most of which a movie never runs.
        // Its pages speak the program's language (dates, number fields, its own texts), whatever
        // the system's. The engine reads its flags when it starts, with this first profile.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") +
                    " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
                    " --disable-features=AudioServiceOutOfProcess"
                    " --disable-renderer-backgrounding --lang=zh-CN"
                    " --js-flags=\"--wasm-lazy-compilation --wasm-lazy-validation\"");
        auto *p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setHttpAcceptLanguage("zh-CN,zh");
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        p->setUrlRequestInterceptor(new LocalOnly(p));
        QWebEngineSettings *s = p->settings();
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // The program's buttons start a movie, not a click inside the page: its sound may play.
        s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        return p;
    }();
    return profile;
}

// Refuses the page's requests for files outside its folders.
class FolderGuard final : public QWebEngineUrlRequestInterceptor
{
public:
    explicit FolderGuard(LocalWebPage *page)
        : QWebEngineUrlRequestInterceptor(page)
        , m_page(page)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (info.requestUrl().isLocalFile() && !m_page->mayRead(info.requestUrl()))
            info.block(true);
    }

private:
    LocalWebPage *m_page;
};

}

LocalWebPage::LocalWebPage(const QString &folder, QObject *parent)
    : QWebEnginePage(localProfile(), parent)
{
    setFolders({folder});
    setUrlRequestInterceptor(new FolderGuard(this));
    // A renderer that ran out of memory or was killed would leave a blank page.
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            [this](RenderProcessTerminationStatus status) {
                if (status != NormalTerminationStatus)
                    showMessage("网页组件意外结束");
            });
}

void LocalWebPage::showMessage(const QString &text)
{
    setHtml(QString("<html><body style=\"font:16px sans-serif;color:#a00000;"
                    "text-align:center;padding-top:3em\">%1</body></html>")
                .arg(text.toHtmlEscaped()));
}

void LocalWebPage::setOwner(const QString &caption, QWindow *owner)
{
    m_caption = caption;
    m_owner = owner;
}

void LocalWebPage::closeDialog(const std::function<void()> &then)
{
    if (!m_dialog)
        return then();
    m_afterDialog = then;
    m_dialog->reject();
}

void LocalWebPage::javaScriptAlert(const QUrl &, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText("确定");
    ask(box);
}

bool LocalWebPage::javaScriptConfirm(const QUrl &, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Ok | QMessageBox::Cancel);
    box.button(QMessageBox::Ok)->setText("确定");
    box.button(QMessageBox::Cancel)->setText("取消");
    return ask(box) == QMessageBox::Ok;
}

bool LocalWebPage::javaScriptPrompt(const QUrl &, const QString &text, const QString &value, QString *result)
{
    QInputDialog box;
    box.setLabelText(text);
    box.setTextValue(value);
    box.setOkButtonText("确定");
    box.setCancelButtonText("取消");
    const bool accepted = ask(box) == QDialog::Accepted;
    if (accepted)
        *result = box.textValue();
    return accepted;
}

// Runs a page's message box, titled as the window the page is shown in and above it: in
// this program a box of the window's own, in another program's window one of the desktop's
// that the window manager keeps above that window.
int LocalWebPage::ask(QDialog &box)
{
    QWidget *const view = QWebEngineView::forPage(this);
    if (m_owner) {
        box.setWindowTitle(m_caption);
        box.winId();
        box.windowHandle()->setTransientParent(m_owner);
    } else if (view) {
        box.setParent(view->window(), box.windowFlags());
        box.setWindowTitle(view->window()->windowTitle());
    }
    m_dialog = &box;
    const int answer = box.exec();
    m_dialog = nullptr;
    if (const auto then = std::exchange(m_afterDialog, nullptr)) // the page may go now
        QMetaObject::invokeMethod(this, then, Qt::QueuedConnection);
    return answer;
}

void LocalWebPage::setFolders(const QStringList &folders)
{
    m_folders.clear();
    for (const QString &folder : folders) {
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        if (!resolved.isEmpty())
            m_folders << resolved + '/';
    }
}

bool LocalWebPage::mayRead(const QUrl &url) const
{
    if (!url.isLocalFile())
        return false;
    const QString resolved = QFileInfo(url.toLocalFile()).canonicalFilePath(); // empty if missing
    return !resolved.isEmpty() && std::any_of(m_folders.begin(), m_folders.end(), [&](const QString &folder) {
        return resolved.startsWith(folder);
    });
}

bool LocalWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (url.isLocalFile())
        return mayRead(url);
    // Frames may show what the page itself made; the page itself stays on its files.
    return url.scheme() == "data" || url.scheme() == "about" || !isMainFrame;
}

QWebEnginePage *LocalWebPage::createWindow(WebWindowType)
{
    return nullptr; // no pop-up windows
}
