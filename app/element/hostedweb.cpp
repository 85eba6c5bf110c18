#include "hostedweb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWindow>

#include "common/Module1.h"

namespace {

class Host;
Host *host = nullptr;     // the running host, if any
int users = 0;            // its open controls and keepReady calls
int controls = 0;         // its open controls
int lastId = 0;           // of the controls made so far
bool playerReady = false; // the host keeps a player page ready

// The web engine costs a host about 150 MB beside the program once started, 350 MB with a
// player page kept ready; a host without it 70 MB. A host whose engine has nothing open
// goes after a short while for a fresh one without it: a lab page opens as fast in a fresh
// engine (about 200 ms), a movie's first frame within 600 ms, and a page made ready when a
// movie is picked in the list still serves the 走进实验室 that follows.
constexpr int idleMs = 3000;
// A host that has not answered for `answerMs` is taken as hung: it is ended, and the next
// opening starts another.
constexpr int pingMs = 1000, answerMs = 5000;
const QString endedText = "网页组件意外结束";

// One run of the host program, told what to do on its standard input and answering on its
// standard output. It ends when its input closes: when the program lets it go, or when the
// program itself is gone.
class Host final : public QObject
{
public:
    Host()
        : QObject(qApp)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                failed("无法载入网页组件：" + m_process.errorString());
        });
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
            m_process.readAll(); // only answers to pings come
            m_answered.start();
        });
        connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
            if (!m_ending && (status == QProcess::CrashExit || code != 0))
                failed(endedText);
            if (host == this) {
                host = nullptr; // the next control starts another
                playerReady = false;
            }
            deleteLater();
        });
        connect(&m_ping, &QTimer::timeout, this, [this] {
            if (m_answered.hasExpired(answerMs))
                m_process.kill();
            else
                send({"ping", 0});
        });
        m_answered.start();
        m_ping.start(pingMs);
        m_process.start(Module1::program_folder() + "kelvora-web");
    }
    ~Host() override
    {
        // The program quits while the host runs: it ends once its input closes.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
    }

    void send(const QJsonArray &command)
    {
        m_engineStarted = m_engineStarted || command[0] != "ping";
        m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    }
    bool engineStarted() const { return m_engineStarted; }

    // Lets the host end: it has nothing to show and nothing to keep.
    void end()
    {
        m_ending = true;
        m_ping.stop();
        m_process.closeWriteChannel();
        if (m_process.state() == QProcess::NotRunning)
            deleteLater();
    }

    QString failure() const { return m_failure; }
    void failed(const QString &why);

private:
    QProcess m_process;
    QTimer m_ping;
    QElapsedTimer m_answered; // since the last answer
    QString m_failure;
    bool m_ending = false;
    bool m_engineStarted = false;
};

Host &use()
{
    ++users;
    if (!host)
        host = new Host;
    return *host;
}

void unuse()
{
    if (--users > 0 || !host)
        return;
    std::exchange(host, nullptr)->end();
    playerReady = false;
}

// After `idleMs` with nothing open, a host whose engine started makes way for a fresh one.
int idleSince = 0; // a count of the moments nothing was open: a later one cancels the wait
void retireWhenIdle()
{
    QTimer::singleShot(idleMs, qApp, [moment = ++idleSince] {
        if (moment != idleSince || controls > 0 || !host || !host->engineStarted())
            return;
        std::exchange(host, nullptr)->end();
        playerReady = false;
        if (users > 0)
            host = new Host;
    });
}

// The place of a control in its window: the host's view is put inside once the window is on
// the screen, and follows its size. When the window opens with the keyboard here, the view
// takes it, once; after that a click in the view does: handed over at every activation, the
// keyboard would leave the program's buttons while they have it.
class Placeholder final : public QLabel, public FlashControl, public BrowserControl
{
public:
    Placeholder(const char *kind, const QString &folder, QWidget *parent)
        : QLabel(parent)
        , m_host(&use())
        , m_id(++lastId)
    {
        ++controls;
        ++idleSince;
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setAttribute(Qt::WA_NativeWindow);
        setFocusPolicy(Qt::StrongFocus); // as the web view it stands for
        send({kind, m_id, folder});
        showFailure();
    }
    ~Placeholder() override
    {
        send({"close", m_id});
        if (--controls == 0)
            retireWhenIdle();
        unuse();
    }

    QWidget *widget() override { return this; }
    void setMovie(const QString &path) override { send({"movie", m_id, path}); }
    void Play() override { send({"play", m_id}); }
    void setPlaying(bool playing) override { send({playing ? "play" : "pause", m_id}); }
    void Navigate(const QString &path) override { send({"navigate", m_id, path}); }

    void showFailure()
    {
        if (m_host && !m_host->failure().isEmpty())
            setText(m_host->failure());
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_embedded && windowHandle())
            windowHandle()->installEventFilter(this);
        if (event->type() == QEvent::Resize && m_embedded)
            send({"size", m_id, width(), height()});
        if (event->type() == QEvent::FocusIn)
            giveKeyboardOnce();
        return QLabel::event(event);
    }
    // The host may put its view inside only once the window is there for it too: when the
    // X server has shown it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_embedded && windowHandle()->isExposed()) {
            m_embedded = true;
            watched->removeEventFilter(this);
            send({"embed", m_id, qint64(winId()), width(), height(), window()->windowTitle(),
                  qint64(window()->winId())});
            giveKeyboardOnce();
        }
        return false;
    }

private:
    void giveKeyboardOnce()
    {
        if (m_embedded && hasFocus() && !std::exchange(m_keyboardGiven, true))
            send({"keyboard", m_id});
    }
    void send(const QJsonArray &command)
    {
        if (m_host)
            m_host->send(command);
    }

    QPointer<Host> m_host;
    int m_id;
    bool m_embedded = false;
    bool m_keyboardGiven = false;
};

void Host::failed(const QString &why)
{
    m_failure = why;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *placeholder = dynamic_cast<Placeholder *>(widget))
            placeholder->showFailure();
    }
}

} // namespace

namespace HostedWeb {

bool embeds()
{
    static const bool embeds =
        QGuiApplication::platformName() == "xcb" || QGuiApplication::platformName() == "windows";
    return embeds;
}

FlashControl *createFlashPlayer(QWidget *parent, const QString &folder)
{
    return new Placeholder("player", folder, parent);
}

BrowserControl *createWebBrowser(QWidget *parent, const QString &folder)
{
    return new Placeholder("browser", folder, parent);
}

void keepReady()
{
    use();
}

void release()
{
    unuse();
}

void prepareFlashPlayer(const QString &folder)
{
    if (host && !std::exchange(playerReady, true)) {
        host->send({"prepare", 0, folder});
        if (controls == 0)
            retireWhenIdle();
    }
}

void dropPreparedFlashPlayer()
{
    if (host && std::exchange(playerReady, false))
        host->send({"drop", 0});
}

} // namespace HostedWeb
