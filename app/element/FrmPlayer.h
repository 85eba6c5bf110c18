#pragma once

#include <QDialog>

class FlashControl;
class QLabel;
class QPushButton;

// Plays the chosen experiment's Flash movie; the two buttons start and stop it.
class FrmPlayer final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrmPlayer)
public:
    explicit FrmPlayer(QWidget *parent = nullptr);

private:
    void Command1_Click();
    void Command2_Click();

    FlashControl *m_Sf1;
    QPushButton *m_Command1 = nullptr;
    QPushButton *m_Command2 = nullptr;
    QLabel *m_Label2;
};
