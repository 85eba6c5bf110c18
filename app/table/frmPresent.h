#pragma once

#include <QList>
#include <QWidget>

#include "common/artwork.h"

class PeriodicTable;
class QLabel;
class QScreen;

// 全屏演示: the chosen periodic table filling a screen, laid out and coloured as on the main
// window and scaled as a whole, with the hover texts large along the bottom. A click opens
// the element as on the main window; Esc or F11 ends it.
class frmPresent final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmPresent)
public:
    // `background`, the main window's background for the whole screen, is the opener's: it
    // has it drawn ahead and keeps it for the next showing.
    frmPresent(QScreen *screen, Artwork::Drawing &background, QWidget *parent = nullptr);

    // The factor by which the table is drawn larger than on the main window.
    qreal scale() const { return m_scale; }

signals:
    void Command1_Click(int atomicNumber);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setPanelText(int panel, const QString &text);

    qreal m_scale = 1;
    Artwork::Drawing &m_background;
    QList<QLabel *> m_panels;
};
