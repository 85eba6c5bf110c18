#include "ElementTile.h"

#include <QMouseEvent>
#include <QPainter>

#include "common/colourscale.h"

ElementTile::ElementTile(int atomicNumber, const QString &symbol, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_number(atomicNumber)
    , m_symbol(symbol)
    , m_name(name)
{
    setObjectName(QString("tile_%1").arg(atomicNumber));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ElementTile::setLook(const QColor &background, const QString &value, bool pale, bool outlined)
{
    if (background == m_background && value == m_value && pale == m_pale && outlined == m_outlined)
        return;
    m_background = background;
    m_value = value;
    m_pale = pale;
    m_outlined = outlined;
    setAccessibleName(QString("%1 %2 %3：%4").arg(m_number).arg(m_name, m_symbol, value));
    update();
}

void ElementTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.fillRect(rect(), palette().window());
    const QColor fill = m_pale ? QColor(248, 248, 248) : m_background;
    p.fillRect(box.adjusted(1, 1, -1, -1), fill);
    p.setPen(m_outlined ? QPen(Qt::black, 3) : QPen(QColor(120, 120, 120), 1));
    p.drawRect(
        box.adjusted(m_outlined ? 1 : 0, m_outlined ? 1 : 0, m_outlined ? -1 : 0, m_outlined ? -1 : 0));
    p.setPen(m_pale ? QColor(170, 170, 170) : ColourScale::textOn(fill));

    // Three bands that never overlap, whatever the cell's size: number and name, the
    // symbol, the value. A font fills about three quarters of its band.
    const QRectF inner = QRectF(rect()).adjusted(3, 1, -3, -1);
    const double h = inner.height();
    const QRectF top(inner.left(), inner.top(), inner.width(), h * 0.24);
    const QRectF middle(inner.left(), top.bottom(), inner.width(), h * 0.46);
    const QRectF bottom(inner.left(), middle.bottom(), inner.width(), h * 0.30);
    QFont font = this->font();
    font.setPixelSize(std::max(1, int(top.height() * 0.78)));
    p.setFont(font);
    p.drawText(top, Qt::AlignLeft | Qt::AlignVCenter, QString::number(m_number));
    if (p.fontMetrics().horizontalAdvance(QString::number(m_number) + " " + m_name) <= inner.width())
        p.drawText(top, Qt::AlignRight | Qt::AlignVCenter, m_name);
    font.setPixelSize(std::max(1, int(std::min(bottom.height() * 0.72, top.height() * 0.9))));
    p.setFont(font);
    p.drawText(bottom, Qt::AlignHCenter | Qt::AlignVCenter,
               p.fontMetrics().elidedText(m_value, Qt::ElideRight, int(inner.width())));
    font.setPixelSize(std::max(1, int(std::min(middle.height() * 0.78, inner.width() * 0.42))));
    font.setBold(true);
    p.setFont(font);
    p.drawText(middle, Qt::AlignCenter, m_symbol);
}

// The press is taken, so that the release comes here too.
void ElementTile::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void ElementTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked)
        clicked(m_number);
}
