#pragma once

#include <QColor>
#include <QPushButton>

// A command button of the periodic table in the graphical style: a flat background
// colour inside a 3-D edge. A caption that begins with a number shows the number
// above the rest ("88" over "镭Ra"), so that it reads inside a 41-pixel cell;
// text() keeps the caption as it is.
class GridButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GridButton)
public:
    GridButton(const QString &caption, const QColor &background, QWidget *parent);

signals:
    // Every mouse move over the button, not only the entry (disabled buttons get none).
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
