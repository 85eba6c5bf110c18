#pragma once

#include <QWidget>

class QTimer;
class mainform;

// The splash window: loads the main window while hidden, shows for five seconds and
// hands over to the main window when it closes, early or on time.
class FrmBook final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmBook)
public:
    explicit FrmBook(mainform &main, QWidget *parent = nullptr);

    // Starts the timer and loads the main window without showing it. On failure the
    // error is shown in a message box and false is returned: nothing is shown.
    bool load();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    mainform &m_main;
    QTimer *m_timer;
};
