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

    const int h = height(), w = width();
    QFont font = this->font();
    font.setPixelSize(std::max(7, h / 6));
    p.setFont(font);
    const QRect inner = rect().adjusted(3, 2, -3, -2);
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QString::number(m_number));
    p.drawText(inner, Qt::AlignRight | Qt::AlignTop, m_name);
    p.drawText(inner, Qt::AlignHCenter | Qt::AlignBottom,
               p.fontMetrics().elidedText(m_value, Qt::ElideRight, inner.width()));
    font.setPixelSize(std::max(9, std::min(h * 3 / 10, w * 2 / 5)));
    font.setBold(true);
    p.setFont(font);
    p.drawText(rect(), Qt::AlignCenter, m_symbol);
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
