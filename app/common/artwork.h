#pragma once

#include <future>

#include <QIcon>
#include <QImage>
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
    // Starts drawing it at `size` for a screen of `devicePixelRatio` on a thread of its own,
    // ahead of a window that will show it (a large drawing takes a tenth of a second and more).
    void prepare(const QSize &size, qreal devicePixelRatio);
    const QPixmap &on(const QWidget *widget);
    QSize size() const { return m_size; }

private:
    QString m_name;
    QSize m_size;
    QPixmap m_pixmap;
    std::future<QImage> m_ahead;
};
}
