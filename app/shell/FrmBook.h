#pragma once

#include <QWidget>

class QTimer;
class mainform;

// The splash window: opens the database while hidden, shows for five seconds while the
// main window is built behind it, and hands over to the main window when it closes, early
// or on time.
class FrmBook final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmBook)
public:
    explicit FrmBook(mainform &main, QWidget *parent = nullptr);

    // Starts the timer and opens the main window's database without showing anything. On
    // failure the error is shown in a message box and false is returned: nothing is shown.
    bool load();

protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
    mainform &m_main;
    QTimer *m_timer;
    bool m_painted = false;
};
