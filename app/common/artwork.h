#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;
class QRectF;
class QWidget;

// The program's own pictures: SVG drawings under data/art/, built into the program and
// drawn at the device-pixel ratio of the screen they are shown on, so that they stay crisp
// at every display scale.
namespace Artwork {
// The drawing `name` (data/art/NAME.svg) filling `size` logical pixels, drawn for a
// screen of `devicePixelRatio` device pixels to the logical one.
QPixmap picture(const QString &name, const QSize &size, qreal devicePixelRatio);
// The same, for the screen `widget` is on.
QPixmap picture(const QString &name, const QSize &size, const QWidget *widget);
// Draws the drawing `name` into `target` of the painter's device, at its resolution.
void paint(QPainter &painter, const QString &name, const QRectF &target);
// A drawing at its own size as an icon, drawn anew at whatever size and scale it is shown.
QIcon icon(const QString &name);
QIcon windowIcon();

// A drawing of a fixed logical size kept drawn for the screen its widget is on: drawn
// again only when that screen's device-pixel ratio changes.
class Drawing
{
public:
    Drawing(QString name, const QSize &size);
    const QPixmap &on(const QWidget *widget);
    QSize size() const { return m_size; }

private:
    QString m_name;
    QSize m_size;
    QPixmap m_pixmap;
};
// The menu pictures Im(0)..Im(5), then those of 查找 and 现行元素周期表.
QIcon menuPicture(int index);
}
