#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
class InstallPlatform;

// The installer's one window: a button that installs the plug-in and one that quits.
class TForm1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    explicit TForm1(InstallPlatform &platform, QWidget *parent = nullptr);

private:
    void BitBtn1Click();
    void Button4Click();

    void runHandler(void (TForm1::*handler)());
    QPushButton *makeButton(const char *name, const QString &caption, const QRect &place);
    // Steps of the install action; each returns what went wrong, empty when it succeeded.
    QString makeFolder(const QString &path);
    QString copyListedFiles(const QString &from, const QString &to);
    // Shows a step's problem, if it has one; true when it has.
    bool failed(const QString &problem);
    void showMessage(const QString &text);

    InstallPlatform &m_platform;
    QPushButton *BitBtn1;
    QPushButton *Button4;
    QListWidget *FileListBox1;
};
