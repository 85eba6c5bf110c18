/*
 * Holds a title and either a low and a high end label or a list of coloured swatches, and both
 * paints and spells out that same content. showScale and showSwatches each replace the state,
 * refresh the accessible name from text() and schedule a repaint. An empty swatch list selects the
 * gradient form. paintEvent places items left to right by advancing a running x, and both forms
 * end with the no-data swatch.
 */
#include "LegendBar.h"

#include <QLinearGradient>
#include <QPainter>

#include "chem/properties.h"
#include "common/colourscale.h"

LegendBar::LegendBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("legend");
}

void LegendBar::showScale(const QString &title, const QString &lowest, const QString &highest)
{
    m_title = title;
    m_lowest = lowest;
    m_highest = highest;
    // Clearing the swatches is what makes text() and paintEvent choose the gradient form.
    m_swatches.clear();
    setAccessibleName(text());
    update();
}

void LegendBar::showSwatches(const QString &title, const QList<QPair<QColor, QString>> &swatches)
{
    m_title = title;
    m_swatches = swatches;
    setAccessibleName(text());
    update();
}

QString LegendBar::text() const
{
    QStringList parts{m_title};
    if (m_swatches.isEmpty())
        parts << m_lowest + " … " + m_highest;
    for (const auto &[colour, label] : m_swatches)
        parts << label;
    // The no-data entry is always appended, matching the final swatch paintEvent draws.
    parts << QString("%1 无数据").arg(Chem::noData);
    return parts.join("  ");
}

QSize LegendBar::sizeHint() const
{
    // The row is one line high. Twice the line height plus 8 pixels leaves room above and below
    // it.
    return {400, fontMetrics().height() * 2 + 8};
}

void LegendBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    // top centres the one-line row vertically in whatever height the layout gives.
    const int h = fm.height(), top = (height() - h) / 2;
    int x = 4;
    const auto label = [&](const QString &text) {
        p.setPen(palette().windowText().color());
        p.drawText(QRect(x, top, fm.horizontalAdvance(text) + 2, h), Qt::AlignVCenter, text);
        // Each label moves x past its text plus a 12-pixel gap before the next item.
        x += fm.horizontalAdvance(text) + 12;
    };
    const auto swatch = [&](const QColor &colour, const QString &text) {
        const QRect box(x, top, h * 2, h);
        p.fillRect(box, colour);
        p.setPen(QColor(120, 120, 120));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        x += box.width() + 4;
        label(text);
    };
    label(m_title);
    if (m_swatches.isEmpty()) {
        label(m_lowest);
        // The gradient bar is a third of the widget's width but never under 60 pixels; a 400-pixel
        // widget gives 133.
        const QRect bar(x, top, std::max(60, width() / 3), h);
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        // Nine stops at 0, 0.125 … 1 sample ColourScale::sequential, so the bar follows the same
        // scale the tiles use.
        for (int i = 0; i <= 8; ++i)
            gradient.setColorAt(i / 8.0, ColourScale::sequential(i / 8.0));
        p.fillRect(bar, gradient);
        x += bar.width() + 6;
        label(m_highest);
    }
    for (const auto &[colour, text] : m_swatches)
        swatch(colour, text);
    swatch(ColourScale::noData, QString("%1 无数据").arg(Chem::noData));
}
