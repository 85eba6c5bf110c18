#include "artwork.h"

#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Artwork {
namespace {

QPixmap canvas(const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void drawHexagon(QPainter &p, QPointF centre, qreal radius)
{
    QPolygonF hex;
    for (int i = 0; i < 6; ++i) {
        const qreal a = M_PI / 3 * i + M_PI / 6;
        hex << centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    p.drawPolygon(hex);
}

void drawGlobe(QPainter &p, const QRectF &r)
{
    QRadialGradient sea(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width() * 0.7);
    sea.setColorAt(0, QColor(140, 200, 255));
    sea.setColorAt(1, QColor(20, 80, 190));
    p.setPen(QPen(QColor(10, 50, 130), 1));
    p.setBrush(sea);
    p.drawEllipse(r);
    p.setBrush(QColor(60, 170, 70));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(r.x() + r.width() * 0.2, r.y() + r.height() * 0.2, r.width() * 0.3, r.height() * 0.35));
    p.drawEllipse(QRectF(r.x() + r.width() * 0.55, r.y() + r.height() * 0.5, r.width() * 0.25, r.height() * 0.3));
    p.setPen(QPen(QColor(255, 255, 255, 120), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.3, 0, -r.width() * 0.3, 0));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
}

void drawMonitor(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(60, 60, 70), 1));
    p.setBrush(QColor(220, 220, 225));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setBrush(QColor(40, 90, 170));
    p.drawRect(r.adjusted(1.5, 1.5, -1.5, -3.5));
    p.setBrush(QColor(160, 160, 170));
    p.drawRect(QRectF(r.center().x() - 2, r.bottom(), 4, 1.5));
}

QPixmap installPicture()
{
    QPixmap pm = canvas({16, 16});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 80), 1));
    p.setBrush(QColor(205, 205, 215));
    p.drawRect(QRectF(1.5, 1.5, 8, 13)); // tower case
    p.setPen(QColor(120, 120, 130));
    p.drawLine(QPointF(3, 4), QPointF(8, 4));
    p.drawLine(QPointF(3, 6), QPointF(8, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 170, 40));
    p.drawPolygon(QPolygonF{{8, 8}, {15, 11.5}, {8, 15}}); // run arrow
    return pm;
}

QPixmap quitPicture()
{
    QPixmap pm = canvas({16, 16});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 100), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 11, 13)); // the list
    for (int y = 4; y <= 12; y += 3)
        p.drawLine(QPointF(3.5, y), QPointF(10.5, y));
    p.setPen(QPen(QColor(20, 160, 30), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{5, 8.5}, {8, 12.5}, {14.5, 3}});
    return pm;
}

QPixmap substanceEditorPicture()
{
    QPixmap pm = canvas({16, 16});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlobe(p, QRectF(4.5, 0.5, 7, 7));
    p.setPen(QPen(QColor(40, 60, 110), 1));
    for (int i = 0; i < 3; ++i) {
        const QRectF w(0.5 + i * 5.2, 9.5, 4.6, 5.5);
        p.setBrush(QColor(240, 240, 250));
        p.drawRect(w);
        p.setBrush(QColor(40, 90, 190));
        p.drawRect(QRectF(w.x(), w.y(), w.width(), 1.5));
    }
    return pm;
}

QPixmap globePicture()
{
    QPixmap pm = canvas({16, 16});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlobe(p, QRectF(1, 1, 14, 14));
    return pm;
}

QPixmap compoundEditorPicture()
{
    QPixmap pm = canvas({16, 16});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawMonitor(p, QRectF(0.5, 3.5, 10, 8));
    drawGlobe(p, QRectF(9, 8.5, 6.5, 6.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 200, 0));
    p.drawPolygon(QPolygonF{{9, 0.5}, {15.5, 3.5}, {9, 6.5}, {10.5, 3.5}}); // yellow arrow
    return pm;
}

QPixmap foxPicture()
{
    QPixmap pm = canvas({25, 26});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor orange(230, 110, 20), dark(90, 40, 10);
    p.setPen(QPen(dark, 1));
    p.setBrush(orange);
    p.drawPolygon(QPolygonF{{3, 1}, {10, 8}, {4, 11}});   // left ear
    p.drawPolygon(QPolygonF{{22, 1}, {15, 8}, {21, 11}}); // right ear
    QPainterPath head;
    head.moveTo(2, 9);
    head.quadTo(12.5, 4, 23, 9);
    head.lineTo(19, 17);
    head.lineTo(12.5, 25);
    head.lineTo(6, 17);
    head.closeSubpath();
    p.drawPath(head);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath cheeks;
    cheeks.moveTo(4, 12);
    cheeks.lineTo(12.5, 17);
    cheeks.lineTo(21, 12);
    cheeks.lineTo(12.5, 24);
    cheeks.closeSubpath();
    p.drawPath(cheeks);
    p.setBrush(dark);
    p.drawEllipse(QPointF(9, 12), 1.3, 1.6);
    p.drawEllipse(QPointF(16, 12), 1.3, 1.6);
    p.drawEllipse(QPointF(12.5, 23), 1.6, 1.3); // nose
    return pm;
}

}

QPixmap mainBackground(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(236, 244, 255));
    sky.setColorAt(1, QColor(206, 222, 246));
    p.fillRect(pm.rect(), sky);
    // A faint honeycomb of benzene rings.
    p.setPen(QPen(QColor(170, 190, 225, 90), 1));
    p.setBrush(Qt::NoBrush);
    const qreal r = 18, dx = r * std::sqrt(3.0), dy = r * 1.5;
    for (int row = 0; row * dy < size.height() + r; ++row) {
        for (int col = 0; col * dx < size.width() + r; ++col)
            drawHexagon(p, QPointF(col * dx + (row % 2) * dx / 2, row * dy), r);
    }
    return pm;
}

QPixmap splashPicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0, QColor(25, 35, 110));
    bg.setColorAt(1, QColor(110, 60, 160));
    p.fillRect(pm.rect(), bg);

    // An atom: nucleus and three orbits, each with its electron.
    const QPointF c(size.width() * 0.38, size.height() * 0.5);
    const qreal rx = size.width() * 0.3, ry = size.height() * 0.12;
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(c);
        p.rotate(60 * i);
        p.setPen(QPen(QColor(160, 200, 255, 200), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(0, 0), rx, ry);
        QRadialGradient e(QPointF(rx * std::cos(0.8 + i), ry * std::sin(0.8 + i)), 9);
        e.setColorAt(0, Qt::white);
        e.setColorAt(1, QColor(80, 200, 255));
        p.setPen(Qt::NoPen);
        p.setBrush(e);
        p.drawEllipse(QPointF(rx * std::cos(0.8 + i), ry * std::sin(0.8 + i)), 8, 8);
        p.restore();
    }
    QRadialGradient nucleus(c - QPointF(8, 8), 30);
    nucleus.setColorAt(0, QColor(255, 230, 160));
    nucleus.setColorAt(1, QColor(230, 90, 40));
    p.setBrush(nucleus);
    p.drawEllipse(c, 26, 26);

    // A conical flask with a green solution.
    const qreal fx = size.width() * 0.78, base = size.height() * 0.86, h = size.height() * 0.5;
    QPainterPath flask;
    flask.moveTo(fx - 14, base - h);
    flask.lineTo(fx - 14, base - h * 0.6);
    flask.lineTo(fx - 70, base);
    flask.lineTo(fx + 70, base);
    flask.lineTo(fx + 14, base - h * 0.6);
    flask.lineTo(fx + 14, base - h);
    QPainterPath liquid;
    liquid.moveTo(fx - 44, base - h * 0.3);
    liquid.lineTo(fx - 70, base);
    liquid.lineTo(fx + 70, base);
    liquid.lineTo(fx + 44, base - h * 0.3);
    liquid.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 220, 120, 190));
    p.drawPath(liquid);
    p.setPen(QPen(QColor(230, 240, 255), 3));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawPath(flask);
    p.setBrush(QColor(255, 255, 255, 160));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(fx - 20 + i * 11, base - h * 0.15 - (i % 3) * 12), 3 + i % 2, 3 + i % 2);
    return pm;
}

QIcon windowIcon()
{
    QIcon icon;
    for (const int s : {16, 32, 64}) {
        QPixmap pm = canvas({s, s});
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(s / 32.0, s / 32.0);
        QPainterPath flask;
        flask.moveTo(12, 2);
        flask.lineTo(12, 12);
        flask.lineTo(3, 29);
        flask.lineTo(29, 29);
        flask.lineTo(20, 12);
        flask.lineTo(20, 2);
        flask.closeSubpath();
        p.setPen(QPen(QColor(30, 60, 140), 2));
        p.setBrush(QColor(235, 245, 255));
        p.drawPath(flask);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 190, 90));
        p.drawPolygon(QPolygonF{{8, 19}, {24, 19}, {28, 28}, {4, 28}});
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QPixmap menuPicture(int index)
{
    switch (index) {
    case 0: return installPicture();
    case 1: return substanceEditorPicture();
    case 2: return quitPicture();
    case 3: return globePicture();
    case 4: return compoundEditorPicture();
    case 5: return foxPicture();
    }
    return {};
}

}
