#include "LocalWebPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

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
        // proxy this leaves it no way out. The engine reads its flags when it starts.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")
                    + " --force-webrtc-ip-handling-policy=disable_non_proxied_udp");
        auto *p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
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

}

LocalWebPage::LocalWebPage(const QString &folder, QObject *parent)
    : QWebEnginePage(localProfile(), parent)
    , m_folder(QDir::cleanPath(folder) + '/')
{
}

bool LocalWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    if (url.scheme() == "data" || url.scheme() == "about")
        return true;
    if (!url.isLocalFile())
        return false;
    // Frames may show what the page itself loads; the page stays in its folder.
    return !isMainFrame || QDir::cleanPath(url.toLocalFile()).startsWith(m_folder);
}

QWebEnginePage *LocalWebPage::createWindow(WebWindowType)
{
    return nullptr; // no pop-up windows
}
