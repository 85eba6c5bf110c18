#include "GridButton.h"

#include <algorithm>

#include <QPainter>
#include <QRegularExpression>
#include <qdrawutil.h>

namespace {

// "88 镭Ra" -> "88\n镭Ra", "100镄Fm" -> "100\n镄Fm", "57 -71 镧系" -> "57 -71\n镧系";
// a caption without a leading number, or all number, stays on one line.
QString lines(const QString &caption)
{
    static const QRegularExpression numberFirst("^\\s*([0-9][0-9 -]*)([^0-9 -].*)$");
    const QRegularExpressionMatch m = numberFirst.match(caption);
    return m.hasMatch() ? m.captured(1).trimmed() + '\n' + m.captured(2) : caption.trimmed();
}

}

GridButton::GridButton(const QString &caption, const QColor &background, QWidget *parent)
    : QPushButton(caption, parent)
{
    QPalette colours = palette();
    colours.setColor(QPalette::Button, background);
    setPalette(colours);
    setMouseTracking(true);
}

void GridButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QBrush fill = palette().brush(QPalette::Button);
    qDrawWinButton(&p, rect(), palette(), isDown(), &fill);

    // Grey text marks a disabled caption, as on the heading buttons.
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : QColor(109, 109, 109));
    const QRect inside = rect().adjusted(2, 2, -2, -2).translated(isDown() ? QPoint(1, 1) : QPoint());
    const QString caption = lines(text());
    // A line wider than the cell ("89 -103") gets a smaller font rather than being cut.
    const int widest = p.fontMetrics().boundingRect(inside, Qt::AlignCenter, caption).width();
    if (widest > inside.width()) {
        QFont smaller = p.font();
        smaller.setPixelSize(std::max(1, QFontInfo(smaller).pixelSize() * inside.width() / widest));
        p.setFont(smaller);
    }
    // Lines taller than the cell (a large font in full screen) stand closer instead.
    const QStringList captionLines = caption.split('\n');
    const int lineHeight = inside.height() / captionLines.size();
    if (p.fontMetrics().height() <= lineHeight || captionLines.size() == 1) {
        p.drawText(inside, Qt::AlignCenter, caption);
    } else {
        for (int i = 0; i < captionLines.size(); ++i)
            p.drawText(QRect(inside.left(), inside.top() + i * lineHeight, inside.width(), lineHeight),
                       Qt::AlignCenter, captionLines[i]);
    }

    // The focused button shows a dotted ring inside its edge, dark on every colour
    // (the style's own ring is a pale line that the light cells swallow).
    if (hasFocus()) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

void GridButton::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved();
    QPushButton::mouseMoveEvent(event);
}
