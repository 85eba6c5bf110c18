/*
 * A dialog that opens the chosen experiment's lab page in a web control and keeps the page sized
 * to the window on each resize.
 */
#pragma once

#include <QDialog>

class BrowserControl;

// Shows the chosen experiment's lab page, maximised.
class frmBrowser final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmBrowser)
public:
    explicit frmBrowser(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_picAddress;
    // Made by WebModule for the labs folder; its widget() is what gets resized, not the control
    // itself.
    BrowserControl *m_brwWebBrowser;
};
