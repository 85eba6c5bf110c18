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

QPixmap findPicture()
{
    QPixmap pm = canvas({16, 16});
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5)); // handle
    p.setPen(QPen(QColor(40, 60, 110), 1.5));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5)); // lens
    return pm;
}

// A small periodic table: two tall outer columns and the low middle block.
QPixmap tablePicture()
{
    QPixmap pm = canvas({16, 16});
    QPainter p(&pm);
    p.setPen(QColor(70, 70, 80));
    const struct
    {
        QRect cell;
        QColor colour;
    } cells[] = {
        {{0, 1, 3, 13}, {128, 128, 255}}, {{3, 5, 9, 9}, {255, 255, 192}}, {{12, 1, 3, 13}, {0, 255, 0}}};
    for (const auto &c : cells) {
        p.setBrush(c.colour);
        p.drawRect(c.cell);
    }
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

QPixmap aboutBackground(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient paper(0, 0, size.width(), size.height());
    paper.setColorAt(0, QColor(255, 249, 232));
    paper.setColorAt(1, QColor(222, 234, 252));
    p.fillRect(pm.rect(), paper);

    // A chain of fused rings along the top right, behind the title's end.
    p.setPen(QPen(QColor(230, 150, 90, 70), 2));
    p.setBrush(Qt::NoBrush);
    const qreal r = 26, dx = r * std::sqrt(3.0);
    for (int i = 0; i < 4; ++i)
        drawHexagon(p, QPointF(size.width() - 40 - i * dx, 34 + (i % 2) * r * 1.5), r);
    // Faint rings behind the lower half.
    p.setPen(QPen(QColor(120, 150, 210, 45), 1));
    for (int i = 0; i < 7; ++i)
        drawHexagon(p, QPointF(30 + i * dx * 2.1, size.height() - 60 - (i % 3) * 24), 20);

    // A thin frame, since the box has no border of its own.
    p.setPen(QPen(QColor(150, 90, 60), 2));
    p.drawRect(QRectF(pm.rect()).adjusted(1, 1, -1, -1));
    return pm;
}

QPixmap aboutPicture(const QSize &size)
{
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size.width() / 233.0, size.height() / 297.0); // drawn on a 233 x 297 sheet

    QLinearGradient night(0, 0, 0, 297);
    night.setColorAt(0, QColor(28, 42, 104));
    night.setColorAt(1, QColor(78, 44, 120));
    p.setPen(QPen(QColor(200, 170, 110), 3));
    p.setBrush(night);
    p.drawRoundedRect(QRectF(1.5, 1.5, 230, 294), 10, 10);

    // A water molecule, ball and stick, at the bond angle of 104.5 degrees.
    const QPointF o(56, 58), h1(32.4, 76.5), h2(79.6, 76.5);
    p.setPen(QPen(QColor(200, 200, 210), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(o, h1);
    p.drawLine(o, h2);
    p.setPen(Qt::NoPen);
    QRadialGradient oxygen(o - QPointF(5, 5), 18);
    oxygen.setColorAt(0, QColor(255, 170, 160));
    oxygen.setColorAt(1, QColor(200, 30, 30));
    p.setBrush(oxygen);
    p.drawEllipse(o, 15, 15);
    for (const QPointF h : {h1, h2}) {
        QRadialGradient hydrogen(h - QPointF(3, 3), 11);
        hydrogen.setColorAt(0, Qt::white);
        hydrogen.setColorAt(1, QColor(170, 180, 200));
        p.setBrush(hydrogen);
        p.drawEllipse(h, 9, 9);
    }

    // A benzene ring and a few sparks of light.
    p.setPen(QPen(QColor(140, 220, 255), 2.5));
    p.setBrush(Qt::NoBrush);
    drawHexagon(p, QPointF(178, 62), 26);
    p.drawEllipse(QPointF(178, 62), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 170));
    for (const QPointF c : {QPointF(128, 30), QPointF(212, 122), QPointF(30, 140), QPointF(150, 112)}) {
        p.drawPolygon(QPolygonF{c + QPointF(0, -6), c + QPointF(1.5, -1.5), c + QPointF(6, 0), c + QPointF(1.5, 1.5),
                                c + QPointF(0, 6), c + QPointF(-1.5, 1.5), c + QPointF(-6, 0), c + QPointF(-1.5, -1.5)});
    }

    // The bench: a tripod with its gauze over a spirit lamp.
    p.setBrush(QColor(120, 78, 48));
    p.drawRect(QRectF(10, 268, 213, 12));
    p.setPen(QPen(QColor(150, 150, 160), 3));
    p.drawLine(QPointF(70, 178), QPointF(56, 268));
    p.drawLine(QPointF(163, 178), QPointF(177, 268));
    p.setPen(QPen(QColor(190, 190, 200), 1));
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(QRectF(62, 174, 109, 5));

    p.setPen(QPen(QColor(210, 230, 255), 1.5));
    p.setBrush(QColor(170, 210, 240, 150));
    p.drawRoundedRect(QRectF(88, 232, 57, 36), 14, 14); // lamp body
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(QRectF(108, 222, 17, 11));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(115, 212, 3, 10)); // wick
    QPainterPath flame;
    flame.moveTo(116.5, 186);
    flame.cubicTo(124, 198, 125, 207, 116.5, 213);
    flame.cubicTo(108, 207, 109, 198, 116.5, 186);
    QLinearGradient fire(0, 186, 0, 213);
    fire.setColorAt(0, QColor(255, 230, 120));
    fire.setColorAt(0.6, QColor(255, 140, 30));
    fire.setColorAt(1, QColor(90, 130, 255));
    p.setBrush(fire);
    p.drawPath(flame);

    // A conical flask on the gauze, its green solution bubbling and steaming.
    QPainterPath liquid;
    liquid.moveTo(89.8, 140);
    liquid.lineTo(76, 174);
    liquid.lineTo(157, 174);
    liquid.lineTo(143.2, 140);
    liquid.closeSubpath();
    p.setBrush(QColor(70, 220, 130, 200));
    p.drawPath(liquid);
    p.setBrush(QColor(255, 255, 255, 170));
    const QPointF bubbles[] = {{100, 165}, {112, 152}, {124, 160}, {134, 149}, {118, 168}, {107, 145}};
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(bubbles[i], 2.0 + i % 3, 2.0 + i % 3);
    QPainterPath flask;
    flask.moveTo(104, 66);
    flask.lineTo(106, 70);
    flask.lineTo(106, 100);
    flask.lineTo(76, 174);
    flask.lineTo(157, 174);
    flask.lineTo(127, 100);
    flask.lineTo(127, 70);
    flask.lineTo(129, 66);
    p.setPen(QPen(QColor(235, 245, 255), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 255, 255, 35));
    p.drawPath(flask);
    p.setPen(QPen(QColor(255, 255, 255, 110), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        QPainterPath steam;
        const qreal x = 111 + i * 11;
        steam.moveTo(x, 60);
        steam.cubicTo(x - 8, 50, x + 8, 42, x, 30 - i * 4);
        p.drawPath(steam);
    }
    return pm;
}

void paintIcon(QPainter &p, qreal size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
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
    p.restore();
}

QIcon windowIcon()
{
    QIcon icon;
    for (const int s : {16, 32, 64}) {
        QPixmap pm = canvas({s, s});
        QPainter p(&pm);
        paintIcon(p, s);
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
    case 6: return findPicture();
    case 7: return tablePicture();
    }
    return {};
}

}
