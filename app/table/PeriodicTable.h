#pragma once

#include <array>

#include <QObject>
#include <QPoint>

#include "data/queries.h"

class GridButton;
class QWidget;
class QColor;
class QPainter;
class QRectF;
class QRect;
class QString;

// The periodic table on mainform's client area: the element buttons Command1(1..118),
// the blank corner Command1(0), group headings, f-block cells and row labels, the
// period buttons Command6(0..6), the legend Picture1 and the title Label1. Moving the
// mouse over an element or a period tells what the status panels should show.
class PeriodicTable final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PeriodicTable)
public:
    // The table as designed on `client`, or `scale` times as large from `origin` (full screen).
    explicit PeriodicTable(QWidget *client, qreal scale = 1, QPoint origin = {});

    // What of the main window's client area the table covers, the legend included.
    static QRect area();
    // Draws the table of `edition` with its legend and title as large as it fits into
    // `page`, as text and shapes (for paper and PDF); in greys for a printer without colour.
    static void paintPage(QPainter &painter, const QRectF &page, Queries::Edition edition, bool greys);

    // Shows the classic table of 112 elements or today's of 118 (104-118 as named in 2017).
    void showEdition(Queries::Edition edition);

signals:
    // A click on element button n, or its activation from the keyboard.
    void Command1_Click(int atomicNumber);
    // The hover text for status panel 1 to 6.
    void showPanelText(int panel, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRect placed(const QRect &designed) const;
    GridButton *addButton(const QString &caption, const QColor &colour, const QRect &place, QWidget *client);
    GridButton *neighbour(const GridButton *from, int key) const;
    GridButton *addElementButton(int atomicNumber, const QString &caption, const QColor &colour,
                                 const QRect &place, QWidget *client);
    void Command1_MouseMove(int atomicNumber);
    void Command6_MouseMove(int index);

    qreal m_scale;
    QPoint m_origin;
    std::array<GridButton *, 119> m_Command1{}; // element buttons by atomic number
};
