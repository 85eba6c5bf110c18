/*
 * Renders the built-in SVG drawings at a screen's device-pixel ratio, as pixmaps, images or icons.
 * Both picture and Drawing go through paint, which scales a drawing to cover its target and clips
 * what overflows. Drawing may start its image on a thread of its own through prepare; on collects
 * that image the first time it is asked, then redraws on the calling thread whenever the kept
 * pixmap's ratio or size no longer matches.
 */
#include "artwork.h"

#include <utility>

#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

namespace Artwork {
namespace {

QString resource(const QString &name)
{
    return ":/art/" + name + ".svg";
}

}

QPixmap picture(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    // The buffer is in device pixels: 100×50 at ratio 2 gets 200×100, and the ratio set next gives
    // it back its logical size of 100×50.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // Filled first so that what the drawing leaves unpainted stays transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, name, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QPixmap picture(const QString &name, const QSize &size, const QWidget *widget)
{
    return picture(name, size, widget->devicePixelRatioF());
}

void paint(QPainter &painter, const QString &name, const QRectF &target)
{
    // A target of another shape than the drawing gets it enlarged to cover it, not distorted.
    QSvgRenderer renderer(resource(name));
    renderer.setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    // The clip is added for this drawing only and taken off again, so a painter the caller goes on
    // using keeps its own clip.
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    renderer.render(&painter, target);
    painter.restore();
}

QIcon icon(const QString &name)
{
    return QIcon(resource(name));
}

Drawing::Drawing(QString name, const QSize &size)
    : m_name(std::move(name))
    , m_size(size)
{
}

void Drawing::prepare(const QSize &size, qreal devicePixelRatio)
{
    m_size = size;
    // The task captures copies of the name, size and ratio rather than this, and paints a QImage,
    // which Qt allows off the GUI thread. A future from std::async that is replaced waits for its
    // task to end.
    m_ahead = std::async(std::launch::async, [name = m_name, size, devicePixelRatio] {
        QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter, name, QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    });
}

const QPixmap &Drawing::on(const QWidget *widget)
{
    // get() waits for a drawing still running and leaves the future invalid, so the image is
    // converted once only.
    if (m_ahead.valid())
        m_pixmap = QPixmap::fromImage(m_ahead.get());
    if (m_pixmap.isNull() || m_pixmap.devicePixelRatio() != widget->devicePixelRatioF()
        || m_pixmap.deviceIndependentSize().toSize() != m_size)
        m_pixmap = picture(m_name, m_size, widget);
    return m_pixmap;
}

QIcon windowIcon()
{
    return icon("icon");
}

}
