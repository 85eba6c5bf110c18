#include "picturepainter.h"

#include <cmath>
#include <numbers>

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include "picturedescription.h"

namespace {

const QString kSans = "Noto Sans CJK SC";
const QString kSerif = "Noto Serif CJK SC";

// The illustration stands on the bench at kGround around x = kCentre; the caption fills
// the right-hand part of the picture.
constexpr double kCentre = 96;
constexpr double kGround = 136;
const QRectF kCaption(192, 0, 124, kPictureHeight);

const QColor kGlassEdge(96, 118, 142, 230);
const QColor kGlassFill(214, 232, 246, 60);
const QPointF kLight(-0.55, -0.83); // light falls from the upper left

// Fixed-seed scatter, so that the same picture file always gets the same grains.
class Scatter
{
  public:
    explicit Scatter(const QString &seed)
    {
        for (const QChar c : seed) {
            m_state ^= c.unicode();
            m_state *= 16777619u;
        }
    }
    double range(double low, double high)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return low + (high - low) * ((m_state >> 8) / double(1u << 24));
    }

  private:
    quint32 m_state = 2166136261u;
};

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
QColor lighter(const QColor &c, double t)
{
    return mix(c, QColor(255, 255, 255, c.alpha()), t);
}
QColor darker(const QColor &c, double t)
{
    return mix(c, QColor(0, 0, 0, c.alpha()), t);
}
QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}
QColor shaded(const QColor &c, double light)
{
    return light >= 0 ? lighter(c, 0.45 * light) : darker(c, -0.45 * light);
}

bool colourless(const PictureDescription &s)
{
    return s.colour == QColor(Qt::white);
}

// A surface of the substance; `light` runs from -1 (turned away from the light) to 1.
// Polished metal shows the bands of a reflected room, glass a bright edge, wax a soft
// sheen and a dull surface hardly any change.
QBrush surface(const QColor &c, const QString &lustre, double light, QPointF from, QPointF to)
{
    const QColor base = shaded(c, light);
    QLinearGradient g(from, to);
    if (lustre == "metallic") {
        g.setColorAt(0, lighter(base, 0.6));
        g.setColorAt(0.28, base);
        g.setColorAt(0.46, darker(base, 0.32));
        g.setColorAt(0.6, lighter(base, 0.38));
        g.setColorAt(1, darker(base, 0.38));
    } else if (lustre == "glassy") {
        g.setColorAt(0, lighter(base, 0.35));
        g.setColorAt(0.5, base);
        g.setColorAt(1, darker(base, 0.25));
    } else if (lustre == "waxy") {
        g.setColorAt(0, lighter(base, 0.22));
        g.setColorAt(1, darker(base, 0.1));
    } else {
        g.setColorAt(0, lighter(base, 0.06));
        g.setColorAt(1, darker(base, 0.16));
    }
    return g;
}

// A rounded body lit from the upper left.
QBrush roundBody(const QColor &c, const QString &lustre, QPointF centre, double radius)
{
    QRadialGradient g(centre + QPointF(-0.35, -0.45) * radius, radius * 1.35);
    if (lustre == "metallic") {
        g.setColorAt(0, lighter(c, 0.75));
        g.setColorAt(0.22, lighter(c, 0.2));
        g.setColorAt(0.55, c);
        g.setColorAt(0.8, darker(c, 0.38));
        g.setColorAt(1, darker(c, 0.55));
    } else {
        g.setColorAt(0, lighter(c, lustre == "dull" ? 0.12 : 0.35));
        g.setColorAt(0.6, c);
        g.setColorAt(1, darker(c, 0.3));
    }
    return g;
}

void shadow(QPainter &p, const QRectF &r)
{
    p.save();
    p.translate(r.center());
    p.scale(1, r.height() / r.width());
    QRadialGradient g(QPointF(0, 0), r.width() / 2);
    g.setColorAt(0, QColor(20, 30, 45, 80));
    g.setColorAt(1, QColor(20, 30, 45, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), r.width() / 2, r.width() / 2);
    p.restore();
}

void speckle(QPainter &p, const QPainterPath &area, const QColor &c, Scatter &r, int count)
{
    const QRectF box = area.boundingRect();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(r.range(box.left(), box.right()), r.range(box.top(), box.bottom()));
        const double tone = r.range(-0.3, 0.3);
        const double size = r.range(0.6, 1.5);
        if (!area.contains(at))
            continue;
        p.setBrush(alpha(shaded(c, tone * 2), 170));
        p.drawEllipse(at, size, size);
    }
}

// Glass vessel over what it holds: a faint tint, its edge and two reflections.
void glass(QPainter &p, const QPainterPath &vessel)
{
    const QRectF box = vessel.boundingRect();
    p.setBrush(kGlassFill);
    p.setPen(QPen(kGlassEdge, 1.8));
    p.drawPath(vessel);
    p.setPen(Qt::NoPen);
    QLinearGradient shine(box.left() + 5, 0, box.left() + 13, 0);
    shine.setColorAt(0, QColor(255, 255, 255, 40));
    shine.setColorAt(0.5, QColor(255, 255, 255, 190));
    shine.setColorAt(1, QColor(255, 255, 255, 30));
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(box.left() + 5, box.top() + box.height() * 0.3, 8, box.height() * 0.62), 4, 4);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawRoundedRect(QRectF(box.right() - 8, box.top() + box.height() * 0.38, 2.5, box.height() * 0.45), 1,
                      1);
}

QPainterPath bottlePath()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(60, 72, 72, kGround - 72), 10, 10);
    QPainterPath shoulder;
    shoulder.moveTo(60, 88);
    shoulder.cubicTo(60, 62, 84, 62, 86, 50);
    shoulder.lineTo(106, 50);
    shoulder.cubicTo(108, 62, 132, 62, 132, 88);
    shoulder.closeSubpath();
    QPainterPath neck;
    neck.addRect(QRectF(86, 38, 20, 14));
    return body.united(shoulder).united(neck);
}

void stopper(QPainter &p)
{
    p.setPen(QPen(kGlassEdge, 1.4));
    p.setBrush(QColor(206, 224, 238, 170));
    p.drawRoundedRect(QRectF(88, 30, 16, 12), 2, 2);
    p.drawRoundedRect(QRectF(82, 22, 28, 10), 4, 4);
}

// A closed outline through `count` points around `centre`, each pushed out or in by up
// to `jag`; `smooth` rounds it, otherwise the corners stay sharp.
QList<QPointF> outline(QPointF centre, double rx, double ry, int count, double jag, Scatter &r)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * (i + r.range(-0.2, 0.2)) / count;
        const double k = r.range(1 - jag, 1 + jag);
        points << centre + QPointF(std::cos(a) * rx * k, std::sin(a) * ry * k);
    }
    return points;
}

QPainterPath smoothPath(const QList<QPointF> &points)
{
    QPainterPath path;
    const int n = points.size();
    path.moveTo((points[n - 1] + points[0]) / 2);
    for (int i = 0; i < n; ++i)
        path.quadTo(points[i], (points[i] + points[(i + 1) % n]) / 2);
    path.closeSubpath();
    return path;
}

// Moves the points so that the lowest one rests on the bench.
QList<QPointF> standOnGround(QList<QPointF> points, double ground = kGround - 1)
{
    double low = points.first().y();
    for (const QPointF &pt : points)
        low = std::max(low, pt.y());
    for (QPointF &pt : points)
        pt.ry() += ground - low;
    return points;
}

void nuggetAt(QPainter &p, const PictureDescription &s, Scatter &r, QPointF centre, double rx, double ry)
{
    const QPainterPath body = smoothPath(standOnGround(outline(centre, rx, ry, 11, 0.16, r)));
    const QRectF box = body.boundingRect();
    p.setPen(QPen(darker(s.colour, 0.55), 0.8));
    p.setBrush(roundBody(s.colour, s.lustre, box.center(), std::max(rx, ry)));
    p.drawPath(body);
    p.save();
    p.setClipPath(body);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < int(rx / 5); ++i) { // hammered dents of a natural nugget
        const QPointF at(r.range(box.left() + 6, box.right() - 6), r.range(box.top() + 6, box.bottom() - 6));
        const double size = r.range(2, 5);
        p.setBrush(alpha(darker(s.colour, 0.45), 70));
        p.drawEllipse(at, size, size * 0.7);
        p.setBrush(alpha(lighter(s.colour, 0.6), 80));
        p.drawEllipse(at + QPointF(0.8, 1.2), size * 0.6, size * 0.35);
    }
    if (s.lustre == "metallic") {
        p.setBrush(QColor(255, 255, 255, 190));
        p.drawEllipse(box.topLeft() + QPointF(box.width() * 0.3, box.height() * 0.25), rx * 0.16, ry * 0.1);
    }
    p.restore();
}

void lumpAt(QPainter &p, const PictureDescription &s, Scatter &r, QPointF centre, double rx, double ry)
{
    const QList<QPointF> pts = standOnGround(outline(centre, rx, ry, 9, 0.22, r));
    const QPointF mid = std::accumulate(pts.begin(), pts.end(), QPointF()) / pts.size();
    const QPointF apex = mid + QPointF(-rx * 0.18, -ry * 0.3);
    const double contrast = s.lustre == "dull" ? 0.5 : 1.0;
    struct Facet
    {
        QPolygonF shape;
        double light;
    };
    QList<Facet> facets;
    for (int i = 0; i < pts.size(); ++i) {
        const QPointF a = pts[i];
        const QPointF b = pts[(i + 1) % pts.size()];
        QPointF out = (a + b) / 2 - mid;
        out /= std::hypot(out.x(), out.y());
        const double light =
            (out.x() * kLight.x() + out.y() * kLight.y()) * 0.8 * contrast + r.range(-0.15, 0.15);
        facets.append({QPolygonF{apex, a, b}, light});
    }
    for (const Facet &f : facets) {
        const QRectF box = f.shape.boundingRect();
        p.setPen(QPen(alpha(darker(s.colour, 0.5), 150), 0.8));
        p.setBrush(surface(s.colour, s.lustre, f.light, box.topLeft(), box.bottomRight()));
        p.drawPolygon(f.shape);
    }
    QPolygonF whole;
    for (const QPointF &pt : pts)
        whole << pt;
    QPainterPath area;
    area.addPolygon(whole);
    if (s.lustre == "dull")
        speckle(p, area, s.colour, r, int(rx * ry / 6));
    if (s.lustre == "glassy" || s.lustre == "metallic") {
        // a bright glint on the facets that face the light
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, s.lustre == "glassy" ? 170 : 120));
        for (const Facet &f : facets) {
            if (f.light < 0.45)
                continue;
            const QPointF c = (f.shape[0] + f.shape[1] + f.shape[2]) / 3;
            p.drawPolygon(QPolygonF{c + (f.shape[0] - c) * 0.5, c + (f.shape[1] - c) * 0.25,
                                    c + (f.shape[2] - c) * 0.15});
        }
    }
    p.setPen(QPen(alpha(darker(s.colour, 0.6), 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(whole);
}

// --- shapes -------------------------------------------------------------------------

void paintGas(QPainter &p, const PictureDescription &s, Scatter &r)
{
    const QRectF body(60, 38, 72, kGround - 38);
    QPainterPath jar;
    jar.addRoundedRect(body, 9, 9);
    shadow(p, QRectF(48, kGround - 7, 96, 14));
    if (!colourless(s)) {
        p.save();
        p.setClipPath(jar);
        QLinearGradient fill(0, body.top(), 0, body.bottom());
        fill.setColorAt(0, alpha(s.colour, 130));
        fill.setColorAt(1, alpha(s.colour, 215));
        p.fillRect(body, fill);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 7; ++i) { // swirls of the gas
            const QPointF at(r.range(66, 126), r.range(48, 126));
            const double size = r.range(12, 24);
            QRadialGradient cloud(at, size);
            cloud.setColorAt(0, alpha(lighter(s.colour, 0.4), 120));
            cloud.setColorAt(1, alpha(s.colour, 0));
            p.setBrush(cloud);
            p.drawEllipse(at, size, size * 0.7);
        }
        p.restore();
    }
    glass(p, jar);
    p.setPen(QPen(kGlassEdge, 1.2));
    p.setBrush(QColor(190, 214, 232, 90));
    p.drawRoundedRect(QRectF(62, kGround - 8, 68, 6), 3, 3); // thick bottom
    p.setBrush(QColor(196, 218, 236, 170));
    p.drawRoundedRect(QRectF(50, 32, 92, 6), 2, 2); // ground-glass cover plate
}

void paintLiquid(QPainter &p, const PictureDescription &s, Scatter &)
{
    const QPainterPath bottle = bottlePath();
    const double level = 100;
    shadow(p, QRectF(50, kGround - 7, 92, 14));
    p.save();
    p.setClipPath(bottle);
    if (s.colour2.isValid()) { // vapour above the liquid
        QLinearGradient vapour(0, 40, 0, level);
        vapour.setColorAt(0, alpha(s.colour2, 110));
        vapour.setColorAt(1, alpha(s.colour2, 235));
        p.fillRect(QRectF(50, 38, 92, level - 38), vapour);
    }
    QLinearGradient liquid(0, level, 0, kGround);
    liquid.setColorAt(0, lighter(s.colour, 0.15));
    liquid.setColorAt(1, darker(s.colour, 0.3));
    p.fillRect(QRectF(50, level, 92, kGround - level), liquid);
    p.setPen(Qt::NoPen);
    p.setBrush(lighter(s.colour, 0.3));
    p.drawEllipse(QRectF(61, level - 3, 70, 6));
    p.restore();
    glass(p, bottle);
    stopper(p);
}

void paintPool(QPainter &p, const PictureDescription &s, Scatter &r)
{
    const QRectF dish(26, kGround - 20, 140, 22);
    shadow(p, dish.adjusted(-4, 6, 4, 6));
    p.setPen(QPen(kGlassEdge, 1.4));
    p.setBrush(QColor(214, 232, 246, 110));
    p.drawEllipse(dish);
    const auto drop = [&](QPointF c, double rx, double ry) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 30, 45, 60));
        p.drawEllipse(c + QPointF(2, ry * 0.6), rx, ry * 0.45);
        p.setPen(QPen(darker(s.colour, 0.6), 0.7));
        p.setBrush(roundBody(s.colour, "metallic", c, std::max(rx, ry)));
        p.drawEllipse(c, rx, ry);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(c + QPointF(-rx * 0.35, -ry * 0.45), rx * 0.22, ry * 0.16);
    };
    drop(QPointF(90, kGround - 15), 40, 13);
    drop(QPointF(136, kGround - 10), 8, 4.5);
    drop(QPointF(48, kGround - 9), 6, 3.5);
    drop(QPointF(r.range(120, 128), kGround - 17), 4, 2.5);
}

void paintIngot(QPainter &p, const PictureDescription &s, Scatter &)
{
    const double b = kGround - 4;
    const QPolygonF front{{40, b}, {140, b}, {130, b - 34}, {50, b - 34}};
    const QPolygonF top{{50, b - 34}, {130, b - 34}, {146, b - 50}, {70, b - 50}};
    const QPolygonF side{{140, b}, {156, b - 16}, {146, b - 50}, {130, b - 34}};
    shadow(p, QRectF(32, b - 12, 136, 20));
    const QPen edge(alpha(darker(s.colour, 0.55), 200), 0.9);
    p.setPen(edge);
    p.setBrush(surface(s.colour, s.lustre, 0, QPointF(40, b - 34), QPointF(110, b + 10)));
    p.drawPolygon(front);
    p.setBrush(surface(s.colour, s.lustre, 0.45, QPointF(60, b - 50), QPointF(120, b - 30)));
    p.drawPolygon(top);
    p.setBrush(surface(s.colour, s.lustre, -0.45, QPointF(130, b - 50), QPointF(156, b)));
    p.drawPolygon(side);
    if (s.colour2.isValid()) { // tarnish creeping over the metal
        const QColor tarnish = s.colour2;
        QRadialGradient g(QPointF(150, b - 20), 90);
        g.setColorAt(0, alpha(tarnish, 215));
        g.setColorAt(0.55, alpha(tarnish, 140));
        g.setColorAt(1, alpha(tarnish, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPolygon(front);
        p.drawPolygon(top);
        p.drawPolygon(side);
    }
    if (s.lustre == "metallic") {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 80));
        p.drawPolygon(QPolygonF{{62, b}, {80, b}, {98, b - 34}, {84, b - 34}});
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.2));
        p.drawLine(QPointF(51, b - 34), QPointF(129, b - 34));
        p.drawLine(QPointF(131, b - 35), QPointF(145, b - 49));
    }
}

void paintNugget(QPainter &p, const PictureDescription &s, Scatter &r)
{
    shadow(p, QRectF(40, kGround - 10, 116, 18));
    nuggetAt(p, s, r, QPointF(kCentre, kGround - 30), 46, 30);
    nuggetAt(p, s, r, QPointF(150, kGround - 8), 11, 7);
}

void paintLump(QPainter &p, const PictureDescription &s, Scatter &r)
{
    shadow(p, QRectF(36, kGround - 10, 128, 18));
    if (s.lustre == "waxy") { // soft solids have no sharp edges
        nuggetAt(p, s, r, QPointF(kCentre - 4, kGround - 28), 44, 28);
        nuggetAt(p, s, r, QPointF(148, kGround - 8), 12, 8);
        return;
    }
    lumpAt(p, s, r, QPointF(kCentre - 4, kGround - 32), 46, 32);
    lumpAt(p, s, r, QPointF(148, kGround - 10), 13, 9);
    lumpAt(p, s, r, QPointF(44, kGround - 6), 8, 6);
}

void paintGranules(QPainter &p, const PictureDescription &s, Scatter &r)
{
    shadow(p, QRectF(34, kGround - 10, 124, 18));
    const QList<QPointF> pile{{96, kGround - 50}, {74, kGround - 34},  {116, kGround - 34},
                              {52, kGround - 14}, {96, kGround - 30},  {140, kGround - 14},
                              {76, kGround - 12}, {118, kGround - 12}, {98, kGround - 10}};
    for (const QPointF &at : pile) {
        const double size = r.range(11, 14);
        const QPainterPath grain = smoothPath(outline(at, size, size * 0.8, 8, 0.18, r));
        p.setPen(QPen(darker(s.colour, 0.55), 0.8));
        p.setBrush(roundBody(s.colour, s.lustre, at, size));
        p.drawPath(grain);
    }
}

void paintRibbon(QPainter &p, const PictureDescription &s, Scatter &)
{
    shadow(p, QRectF(30, kGround - 10, 132, 16));
    QLinearGradient band(0, 60, 0, kGround);
    band.setColorAt(0, lighter(s.colour, 0.5));
    band.setColorAt(0.35, s.colour);
    band.setColorAt(0.5, darker(s.colour, 0.3));
    band.setColorAt(0.65, lighter(s.colour, 0.35));
    band.setColorAt(1, darker(s.colour, 0.35));
    const int turns = 6;
    const auto ring = [](int i) { return QRectF(42 + i * 18, 64, 26, kGround - 64 - 4); };
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(darker(s.colour, 0.35)), 6, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < turns; ++i) // the back of each turn
        p.drawArc(ring(i), 90 * 16, 180 * 16);
    p.setPen(QPen(QBrush(band), 6, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < turns; ++i)
        p.drawArc(ring(i), -90 * 16, 180 * 16);
}

void paintPowder(QPainter &p, const PictureDescription &s, Scatter &r)
{
    const QRectF dish(26, kGround - 20, 140, 22);
    shadow(p, dish.adjusted(-4, 6, 4, 6));
    p.setPen(QPen(kGlassEdge, 1.4));
    p.setBrush(QColor(214, 232, 246, 110));
    p.drawEllipse(dish);
    QPainterPath heap;
    heap.moveTo(40, kGround - 10);
    heap.cubicTo(60, r.range(66, 74), 128, r.range(64, 72), 152, kGround - 10);
    heap.quadTo(kCentre, kGround + 2, 40, kGround - 10);
    QLinearGradient fill(0, 72, 0, kGround);
    fill.setColorAt(0, lighter(s.colour, 0.18));
    fill.setColorAt(1, darker(s.colour, 0.22));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(heap);
    speckle(p, heap, s.colour, r, 700);
    p.setPen(QPen(kGlassEdge, 1.4)); // front rim of the watch glass
    p.setBrush(Qt::NoBrush);
    p.drawArc(dish, 200 * 16, 140 * 16);
}

// A double pyramid, the habit of sulfur crystals.
void bipyramid(QPainter &p, const PictureDescription &s, QPointF c, double w, double h, double tilt)
{
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(tilt);
    const QPointF top = t.map(QPointF(0, -h)), bottom = t.map(QPointF(0, h));
    const QPointF left = t.map(QPointF(-w, 0)), right = t.map(QPointF(w, 0));
    const QPointF ridge = t.map(QPointF(w * 0.2, h * 0.04));
    const QList<QPair<QPolygonF, double>> faces{{{top, left, ridge}, 0.5},
                                                {{top, ridge, right}, 0.05},
                                                {{bottom, left, ridge}, -0.2},
                                                {{bottom, ridge, right}, -0.5}};
    p.setPen(QPen(alpha(darker(s.colour, 0.35), 200), 0.9));
    for (const auto &face : faces) {
        const QRectF box = face.first.boundingRect();
        p.setBrush(surface(alpha(s.colour, 235), s.lustre, face.second, box.topLeft(), box.bottomRight()));
        p.drawPolygon(face.first);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawPolygon(
        QPolygonF{top * 0.8 + left * 0.2, top * 0.45 + left * 0.45 + ridge * 0.1, top * 0.55 + ridge * 0.45});
}

void paintCrystal(QPainter &p, const PictureDescription &s, Scatter &)
{
    shadow(p, QRectF(34, kGround - 10, 128, 18));
    bipyramid(p, s, QPointF(58, kGround - 22), 16, 24, 28);
    bipyramid(p, s, QPointF(140, kGround - 18), 14, 20, -34);
    bipyramid(p, s, QPointF(kCentre + 2, kGround - 42), 28, 42, -8);
}

void paintNeedles(QPainter &p, const PictureDescription &s, Scatter &r)
{
    shadow(p, QRectF(30, kGround - 10, 132, 18));
    const QPointF root(kCentre, kGround - 4);
    for (int i = 0; i < 22; ++i) {
        const double a = (r.range(-75, 75)) * std::numbers::pi / 180;
        const double length = r.range(30, 80) * (1 - 0.35 * std::abs(std::sin(a)));
        const QPointF base = root + QPointF(r.range(-30, 30), r.range(-2, 2));
        const QPointF dir(std::sin(a), -std::cos(a));
        const QPointF across(-dir.y(), dir.x());
        const double half = r.range(1.6, 2.8);
        const QPointF tip = base + dir * length;
        p.setPen(Qt::NoPen);
        p.setBrush(lighter(s.colour, 0.25));
        p.drawPolygon(QPolygonF{base - across * half, base, tip});
        p.setBrush(darker(s.colour, 0.12));
        p.drawPolygon(QPolygonF{base, base + across * half, tip});
    }
    QPainterPath crust;
    crust.addEllipse(QRectF(54, kGround - 10, 84, 12));
    p.setBrush(darker(s.colour, 0.08));
    p.drawPath(crust);
    speckle(p, crust, s.colour, r, 80);
}

void paintFlakes(QPainter &p, const PictureDescription &s, Scatter &r)
{
    if (s.colour2.isValid()) { // vapour rising from the crystals
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 8; ++i) {
            const QPointF at(r.range(60, 132), r.range(30, 84));
            const double size = r.range(14, 26);
            QRadialGradient cloud(at, size);
            cloud.setColorAt(0, alpha(s.colour2, 110));
            cloud.setColorAt(1, alpha(s.colour2, 0));
            p.setBrush(cloud);
            p.drawEllipse(at, size, size * 0.75);
        }
    }
    shadow(p, QRectF(30, kGround - 10, 132, 18));
    // A heap of thin, irregular, tilted plates, each with its edge showing.
    const QList<QPointF> heap{{60, 0}, {98, 0}, {136, 0}, {78, 1}, {118, 1}, {96, 2}, {70, 3}, {114, 3}};
    for (const QPointF &place : heap) {
        const double w = r.range(16, 23), h = r.range(5, 8);
        const QPointF at(place.x() + r.range(-5, 5), kGround - h - 3 - place.y() * 8 - r.range(0, 3));
        QTransform tilt;
        tilt.translate(at.x(), at.y());
        tilt.rotate(r.range(-16, 16));
        tilt.translate(-at.x(), -at.y());
        const QPolygonF top = tilt.map(QPolygonF(outline(at, w, h, 6, 0.22, r)));
        p.setPen(QPen(alpha(darker(s.colour, 0.5), 220), 0.8));
        p.setBrush(darker(s.colour, 0.35));
        p.drawPolygon(top.translated(0, 2.5));
        const QRectF box = top.boundingRect();
        p.setBrush(surface(s.colour, s.lustre, r.range(-0.2, 0.5), box.topLeft(), box.bottomRight()));
        p.setPen(QPen(alpha(lighter(s.colour, 0.55), 220), 0.9));
        p.drawPolygon(top);
    }
}

void paintGem(QPainter &p, const PictureDescription &s, Scatter &)
{
    const double girdle = 84;
    const QPointF apex(kCentre, kGround - 4);
    const QList<QPointF> rim{
        {50, girdle}, {70, girdle + 5}, {kCentre, girdle + 7}, {122, girdle + 5}, {142, girdle}};
    const QPointF t0(74, 62), t1(118, 62);
    const QColor ice = mix(s.colour, QColor(96, 128, 176), 0.55);
    shadow(p, QRectF(66, kGround - 8, 60, 12));
    struct Facet
    {
        QPolygonF shape;
        double tone;
    };
    const QList<Facet> facets{
        {{rim[0], t0, rim[1]}, 0.9},    {{rim[1], t0, rim[2]}, 0.55},
        {{t0, t1, rim[2]}, 0.8},        {{rim[2], t1, rim[3]}, 0.4},
        {{rim[3], t1, rim[4]}, 0.15},   {{t0, t1, t1 + QPointF(-6, -6), t0 + QPointF(6, -6)}, 1},
        {{rim[0], rim[1], apex}, 0.35}, {{rim[1], rim[2], apex}, 0.0},
        {{rim[2], rim[3], apex}, 0.6},  {{rim[3], rim[4], apex}, 0.2}};
    p.setPen(QPen(QColor(255, 255, 255, 230), 1));
    for (const Facet &f : facets) {
        const QRectF box = f.shape.boundingRect();
        QLinearGradient g(box.topLeft(), box.bottomRight());
        g.setColorAt(0, mix(ice, s.colour, f.tone));
        g.setColorAt(1, mix(darker(ice, 0.2), s.colour, f.tone * 0.6));
        p.setBrush(g);
        p.drawPolygon(f.shape);
    }
    const auto sparkle = [&](QPointF c, double size) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF{c + QPointF(0, -size), c + QPointF(size * 0.18, 0), c + QPointF(0, size),
                                c + QPointF(-size * 0.18, 0)});
        p.drawPolygon(QPolygonF{c + QPointF(-size, 0), c + QPointF(0, size * 0.18), c + QPointF(size, 0),
                                c + QPointF(0, -size * 0.18)});
    };
    sparkle(QPointF(84, 66), 11);
    sparkle(QPointF(126, 90), 7);
    sparkle(QPointF(100, 112), 5);
}

void paintSheet(QPainter &p, const PictureDescription &s, Scatter &)
{
    const QPolygonF sheet{{30, kGround - 8}, {146, kGround - 8}, {166, 80}, {50, 80}};
    shadow(p, QRectF(30, kGround - 14, 136, 14));
    const bool thin = s.lustre == "glassy";
    p.setPen(QPen(darker(s.colour, 0.3), 1));
    p.setBrush(alpha(s.colour, thin ? 95 : 235));
    p.drawPolygon(sheet);
    // the honeycomb of carbon atoms, drawn in the plane of the sheet
    QTransform onSheet;
    QTransform::quadToQuad(QPolygonF{{0, 0}, {120, 0}, {120, 60}, {0, 60}}, sheet, onSheet);
    QPainterPath cells;
    const double side = 6, rowStep = side * 1.5, colStep = side * std::sqrt(3.0);
    for (int row = 0; row * rowStep < 66; ++row) {
        for (int col = 0; col * colStep < 126; ++col) {
            const QPointF c(col * colStep + (row % 2) * colStep / 2, row * rowStep);
            QPolygonF hex;
            for (int k = 0; k < 6; ++k) {
                const double a = (60 * k + 30) * std::numbers::pi / 180;
                hex << c + QPointF(std::cos(a), std::sin(a)) * side;
            }
            hex << hex.first();
            cells.addPolygon(hex);
        }
    }
    p.save();
    p.setClipPath([&] {
        QPainterPath clip;
        clip.addPolygon(sheet);
        return clip;
    }());
    p.setTransform(onSheet, true);
    p.setPen(QPen(thin ? alpha(darker(s.colour, 0.4), 150) : alpha(lighter(s.colour, 0.35), 160), 0.7));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cells);
    p.restore();
    QLinearGradient shine(50, 80, 110, kGround);
    shine.setColorAt(0, QColor(255, 255, 255, 0));
    shine.setColorAt(0.45, QColor(255, 255, 255, thin ? 110 : 60));
    shine.setColorAt(0.6, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawPolygon(sheet);
}

void paintStrands(QPainter &p, const PictureDescription &s, Scatter &r)
{
    shadow(p, QRectF(30, kGround - 12, 132, 18));
    for (int i = 0; i < 5; ++i) {
        const double y = kGround - 10 - i * 9;
        QPainterPath strand;
        strand.moveTo(36 + r.range(0, 10), y + r.range(-3, 3));
        strand.cubicTo(70, y - r.range(10, 22), 100, y + r.range(8, 18), 156 - r.range(0, 12),
                       y - r.range(0, 8));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(alpha(darker(s.colour, 0.25), 235), 10, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand);
        p.setPen(QPen(alpha(s.colour, 235), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand);
        p.setPen(QPen(alpha(lighter(s.colour, 0.5), 150), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand.translated(-1, -2));
    }
}

// Pieces kept under kerosene or water in a wide jar.
void paintOil(QPainter &p, const PictureDescription &s, Scatter &r)
{
    const QRectF body(40, 50, 112, kGround - 50);
    QPainterPath jar;
    jar.addRoundedRect(body, 10, 10);
    const double level = 68;
    shadow(p, QRectF(30, kGround - 7, 132, 14));
    p.save();
    p.setClipPath(jar);
    const QColor liquid = s.colour2.isValid() ? s.colour2 : QColor(240, 232, 200);
    p.fillRect(QRectF(body.left(), level, body.width(), kGround - level), alpha(liquid, 150));
    p.restore();
    if (s.lustre == "waxy") { // sticks
        for (int i = 0; i < 3; ++i) {
            const QRectF stick(54 + i * 6 + r.range(0, 4), kGround - 16 - i * 11, 78, 11);
            QLinearGradient g(0, stick.top(), 0, stick.bottom());
            g.setColorAt(0, lighter(s.colour, 0.4));
            g.setColorAt(0.4, s.colour);
            g.setColorAt(1, darker(s.colour, 0.22));
            p.setPen(QPen(darker(s.colour, 0.35), 0.8));
            p.setBrush(g);
            p.drawRoundedRect(stick, 5, 5);
        }
    } else { // cut lumps
        const QList<QRectF> pieces{{52, kGround - 22, 30, 18},
                                   {86, kGround - 26, 36, 22},
                                   {124, kGround - 18, 20, 14},
                                   {70, kGround - 40, 26, 16}};
        for (const QRectF &piece : pieces) {
            p.setPen(QPen(darker(s.colour, 0.5), 0.8));
            p.setBrush(surface(s.colour, s.lustre, r.range(-0.2, 0.3), piece.topLeft(), piece.bottomRight()));
            p.drawRoundedRect(piece, 3, 3);
        }
    }
    p.setPen(QPen(alpha(darker(liquid, 0.3), 200), 1));
    p.drawLine(QPointF(body.left() + 1, level), QPointF(body.right() - 1, level));
    glass(p, jar);
    p.setPen(QPen(kGlassEdge, 1.4));
    p.setBrush(QColor(200, 220, 236, 120));
    p.drawRoundedRect(QRectF(36, 44, 120, 8), 3, 3); // the lid
}

void paintAmpoule(QPainter &p, const PictureDescription &s, Scatter &)
{
    QPainterPath ampoule;
    ampoule.addRoundedRect(QRectF(78, 66, 36, kGround - 66), 12, 12);
    QPainterPath neck;
    neck.moveTo(78, 80);
    neck.cubicTo(78, 58, 92, 60, 92, 48);
    neck.lineTo(92, 42);
    neck.cubicTo(86, 38, 90, 30, 96, 30);
    neck.cubicTo(102, 30, 106, 38, 100, 42);
    neck.lineTo(100, 48);
    neck.cubicTo(100, 60, 114, 58, 114, 80);
    neck.closeSubpath();
    ampoule = ampoule.united(neck);
    QPainterPath tip;
    tip.moveTo(94, 31);
    tip.lineTo(96, 16);
    tip.lineTo(98, 31);
    ampoule = ampoule.united(tip);
    shadow(p, QRectF(68, kGround - 6, 56, 12));
    p.save();
    p.setClipPath(ampoule);
    const QRectF metal(78, 104, 36, kGround - 104);
    p.setPen(Qt::NoPen);
    p.setBrush(surface(s.colour, s.lustre, 0.1, metal.topLeft(), metal.bottomRight()));
    p.drawRoundedRect(metal.adjusted(0, 0, 0, 12), 10, 10);
    p.setBrush(lighter(s.colour, 0.45));
    p.drawEllipse(QRectF(80, 101, 32, 7));
    p.restore();
    glass(p, ampoule);
}

void paintHopper(QPainter &p, const PictureDescription &s, Scatter &)
{
    // Stepped square frames in oblique view; thin oxide films colour each step.
    const QList<QColor> films{QColor(226, 186, 70), QColor(190, 70, 170),
                              s.colour2.isValid() ? s.colour2 : QColor(70, 110, 210), QColor(60, 170, 160),
                              QColor(214, 150, 60)};
    shadow(p, QRectF(28, kGround - 12, 136, 20));
    const auto rhombus = [](QPointF c, double half) {
        return QPolygonF{c + QPointF(0, -half * 0.5), c + QPointF(half, 0), c + QPointF(0, half * 0.5),
                         c + QPointF(-half, 0)};
    };
    const QPointF centre(kCentre, kGround - 34);
    const double outer = 66;
    // the outer walls
    const QPolygonF rim = rhombus(centre, outer);
    const double wall = 16;
    p.setPen(QPen(darker(s.colour, 0.45), 0.8));
    QLinearGradient left(rim[3], rim[2]);
    left.setColorAt(0, mix(films[0], s.colour, 0.35));
    left.setColorAt(1, mix(films[1], s.colour, 0.3));
    p.setBrush(left);
    p.drawPolygon(QPolygonF{rim[3], rim[2], rim[2] + QPointF(0, wall), rim[3] + QPointF(0, wall)});
    QLinearGradient right(rim[2], rim[1]);
    right.setColorAt(0, darker(mix(films[2], s.colour, 0.3), 0.15));
    right.setColorAt(1, darker(mix(films[3], s.colour, 0.3), 0.2));
    p.setBrush(right);
    p.drawPolygon(QPolygonF{rim[2], rim[1], rim[1] + QPointF(0, wall), rim[2] + QPointF(0, wall)});
    // the terraces, each a step lower towards the hollow centre
    for (int step = 0; step < 5; ++step) {
        const double half = outer - step * 12;
        const QPointF c = centre + QPointF(0, step * 3.2);
        QPainterPath terrace;
        terrace.addPolygon(rhombus(c, half));
        terrace.addPolygon(rhombus(c + QPointF(0, 3.2), half - 12));
        terrace.setFillRule(Qt::OddEvenFill);
        QLinearGradient film(c + QPointF(-half, 0), c + QPointF(half, 0));
        film.setColorAt(0, lighter(mix(films[step], s.colour, 0.25), 0.25));
        film.setColorAt(0.5, mix(films[(step + 1) % films.size()], s.colour, 0.3));
        film.setColorAt(1, darker(mix(films[(step + 2) % films.size()], s.colour, 0.3), 0.1));
        p.setBrush(film);
        p.drawPath(terrace);
    }
    p.setBrush(darker(s.colour, 0.35));
    p.drawPolygon(rhombus(centre + QPointF(0, 16), 6));
}

void paintUnknown(QPainter &p, const PictureDescription &s, Scatter &)
{
    shadow(p, QRectF(50, kGround - 7, 92, 14));
    glass(p, bottlePath());
    stopper(p);
    QFont mark(kSans);
    mark.setPixelSize(46);
    mark.setBold(true);
    p.setFont(mark);
    p.setPen(alpha(s.colour, 220));
    p.drawText(QRectF(60, 66, 72, 70), Qt::AlignCenter, "?");
}

using ShapePainter = void (*)(QPainter &, const PictureDescription &, Scatter &);
const QList<QPair<QString, ShapePainter>> &shapePainters()
{
    static const QList<QPair<QString, ShapePainter>> painters{
        {"gas", paintGas},           {"liquid", paintLiquid},   {"pool", paintPool},
        {"ingot", paintIngot},       {"nugget", paintNugget},   {"lump", paintLump},
        {"granules", paintGranules}, {"ribbon", paintRibbon},   {"powder", paintPowder},
        {"crystal", paintCrystal},   {"needles", paintNeedles}, {"flakes", paintFlakes},
        {"gem", paintGem},           {"sheet", paintSheet},     {"strands", paintStrands},
        {"oil", paintOil},           {"ampoule", paintAmpoule}, {"hopper", paintHopper},
        {"unknown", paintUnknown}};
    return painters;
}

// --- caption ------------------------------------------------------------------------

void radioactiveSign(QPainter &p, QPointF c, double radius)
{
    p.setPen(QPen(QColor(40, 30, 10), 1.2));
    p.setBrush(QColor(246, 196, 0));
    p.drawEllipse(c, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 24, 10));
    const QRectF outer(c.x() - radius * 0.82, c.y() - radius * 0.82, radius * 1.64, radius * 1.64);
    for (int blade = 0; blade < 3; ++blade) {
        QPainterPath sector;
        sector.moveTo(c);
        sector.arcTo(outer, blade * 120, 60);
        sector.closeSubpath();
        QPainterPath hub;
        hub.addEllipse(c, radius * 0.26, radius * 0.26);
        p.drawPath(sector.subtracted(hub));
    }
    p.drawEllipse(c, radius * 0.17, radius * 0.17);
}

// The formula in runs of normal text and subscripts (₀-₉, ₙ).
struct FormulaRun
{
    QString text;
    bool subscript;
};

QList<FormulaRun> formulaRuns(const QString &formula)
{
    QList<FormulaRun> runs;
    for (const QChar c : formula) {
        const ushort u = c.unicode();
        const bool sub = (u >= 0x2080 && u <= 0x2089) || u == 0x2099;
        const QChar plain = u == 0x2099 ? QChar('n') : sub ? QChar('0' + (u - 0x2080)) : c;
        if (runs.isEmpty() || runs.last().subscript != sub)
            runs.append({QString(), sub});
        runs.last().text += plain;
    }
    return runs;
}

void caption(QPainter &p, const PictureDescription &s)
{
    const bool hasFormula = !s.formula.isEmpty();
    QFont name(kSans);
    name.setBold(true);
    int size = 34;
    do {
        name.setPixelSize(size--);
    } while (QFontMetricsF(name).horizontalAdvance(s.name) > kCaption.width() - 4 && size > 12);
    p.setFont(name);
    p.setPen(QColor(31, 42, 56));
    const QRectF nameBox(kCaption.left(), hasFormula ? 30 : 50, kCaption.width(), 50);
    p.drawText(nameBox, Qt::AlignHCenter | Qt::AlignBottom, s.name);
    if (!hasFormula)
        return;
    p.setPen(QPen(QColor(190, 202, 218), 1));
    p.drawLine(QPointF(kCaption.left() + 20, 90), QPointF(kCaption.right() - 20, 90));

    const QList<FormulaRun> runs = formulaRuns(s.formula);
    QFont main(kSerif), sub(kSerif);
    main.setPixelSize(30);
    sub.setPixelSize(19);
    double width = 0;
    for (const FormulaRun &run : runs)
        width += QFontMetricsF(run.subscript ? sub : main).horizontalAdvance(run.text);
    double x = kCaption.center().x() - width / 2;
    const double baseline = 126;
    p.setPen(QColor(44, 78, 128));
    for (const FormulaRun &run : runs) {
        const QFont &font = run.subscript ? sub : main;
        p.setFont(font);
        p.drawText(QPointF(x, baseline + (run.subscript ? 7 : 0)), run.text);
        x += QFontMetricsF(font).horizontalAdvance(run.text);
    }
}

} // namespace

const QStringList &pictureShapes()
{
    static const QStringList shapes = [] {
        QStringList names;
        for (const auto &entry : shapePainters())
            names << entry.first;
        return names;
    }();
    return shapes;
}

const QStringList &pictureLustres()
{
    static const QStringList lustres{"metallic", "glassy", "waxy", "dull"};
    return lustres;
}

QStringList picturePainterFonts()
{
    return {kSans, kSerif};
}

QImage paintPicture(const PictureDescription &picture)
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient wall(0, 0, 0, kGround);
    wall.setColorAt(0, QColor(248, 250, 253));
    wall.setColorAt(1, QColor(229, 235, 243));
    p.fillRect(QRectF(0, 0, kPictureWidth, kGround), wall);
    QLinearGradient bench(0, kGround, 0, kPictureHeight);
    bench.setColorAt(0, QColor(214, 221, 231));
    bench.setColorAt(1, QColor(196, 205, 217));
    p.fillRect(QRectF(0, kGround, kPictureWidth, kPictureHeight - kGround), bench);
    p.setPen(QPen(QColor(184, 194, 208), 1));
    p.drawLine(QPointF(0, kGround + 0.5), QPointF(kPictureWidth, kGround + 0.5));

    Scatter scatter(picture.folder + '/' + picture.file);
    for (const auto &entry : shapePainters()) {
        if (entry.first == picture.shape)
            entry.second(p, picture, scatter);
    }
    if (picture.radioactive)
        radioactiveSign(p, QPointF(24, 24), 14);
    caption(p, picture);
    return image;
}
