#pragma once

#include <map>
#include <memory>

#include <QJsonArray>
#include <QThread>
#include <QWidget>

// The web controls of the program's experiment windows, run in this process: the program
// writes one command per line to our standard input (a JSON array: the command's name, an
// id, then its arguments) and this host makes, embeds, drives and closes the controls. It
// answers each "ping" on its standard output, so that the program knows it is alive. The
// web engine starts with the first control or prepared page, not with the host. The host
// ends when that input closes: the program let it go, or is gone.
class WebHost final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebHost)
public:
    WebHost();
    ~WebHost() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const QJsonArray &command);
    void embed(QWidget *view, WId placeholder, const QString &caption, WId window);
    void close(std::unique_ptr<QWidget> view);
    void takeKeyboard(QWidget *view);

    std::unique_ptr<QThread> m_input; // reads the commands: a blocking read works on every system
    std::map<int, std::unique_ptr<QWidget>> m_controls; // by the program's id
};
