#include "swf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace swf {

namespace {

constexpr double kTwips = 20;

int twips(double px)
{
    return int(std::lround(px * kTwips));
}

// 16.16 fixed point, as matrices hold their scale and rotation.
int fixed16(double v)
{
    return int(std::lround(v * 65536));
}

// 8.8 fixed point, as colour transforms hold their factors.
int fixed8(double v)
{
    return int(std::lround(v * 256));
}

// The bits a signed field needs to hold every value of `values`.
int signedBits(std::initializer_list<int> values)
{
    int bits = 0;
    for (int v : values) {
        int n = 1;
        while (v < -(1 << (n - 1)) || v >= (1 << (n - 1)))
            ++n;
        bits = std::max(bits, v == 0 ? 0 : n);
    }
    return bits;
}

int unsignedBits(int value)
{
    int n = 0;
    while (value >> n)
        ++n;
    return n;
}

// SWF packs its records into bits, most significant first; whole-byte fields are
// little-endian and start on a byte boundary.
class BitWriter
{
public:
    void bits(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            m_byte = quint8(m_byte << 1 | ((value >> i) & 1));
            if (++m_used == 8)
                flush();
        }
    }
    void sbits(int value, int count) { bits(quint32(value), count); }
    void align()
    {
        if (m_used > 0)
            bits(0, 8 - m_used);
    }
    void u8(int v)
    {
        align();
        m_bytes.append(char(v & 0xff));
    }
    void u16(int v)
    {
        u8(v);
        u8(v >> 8);
    }
    void bytes(const QByteArray &b)
    {
        align();
        m_bytes.append(b);
    }
    void rgba(Rgba c)
    {
        u8(c.r);
        u8(c.g);
        u8(c.b);
        u8(c.a);
    }
    void rect(int xmin, int xmax, int ymin, int ymax)
    {
        align();
        const int n = std::max(1, signedBits({xmin, xmax, ymin, ymax}));
        bits(quint32(n), 5);
        for (int v : {xmin, xmax, ymin, ymax})
            sbits(v, n);
        align();
    }
    void rect(QRectF r)
    {
        rect(twips(r.left()), twips(r.right()), twips(r.top()), twips(r.bottom()));
    }
    void matrix(const Matrix &m)
    {
        align();
        const int a = fixed16(m.a), b = fixed16(m.b), c = fixed16(m.c), d = fixed16(m.d);
        const bool scaled = a != 65536 || d != 65536;
        bits(scaled, 1);
        if (scaled) {
            const int n = signedBits({a, d});
            bits(quint32(n), 5);
            sbits(a, n);
            sbits(d, n);
        }
        const bool turned = b != 0 || c != 0;
        bits(turned, 1);
        if (turned) {
            const int n = signedBits({b, c});
            bits(quint32(n), 5);
            sbits(b, n);
            sbits(c, n);
        }
        const int tx = twips(m.tx), ty = twips(m.ty);
        const int n = signedBits({tx, ty});
        bits(quint32(n), 5);
        sbits(tx, n);
        sbits(ty, n);
        align();
    }
    void colorTransform(const ColorTransform &t)
    {
        align();
        const int mult[] = {fixed8(t.mr), fixed8(t.mg), fixed8(t.mb), fixed8(t.ma)};
        const bool hasMult = std::any_of(std::begin(mult), std::end(mult), [](int v) { return v != 256; });
        const int n = hasMult ? signedBits({mult[0], mult[1], mult[2], mult[3]}) : 1;
        bits(0, 1); // no terms to add
        bits(hasMult, 1);
        bits(quint32(n), 4);
        if (hasMult)
            for (int v : mult)
                sbits(v, n);
        align();
    }

    QByteArray take()
    {
        align();
        return std::exchange(m_bytes, {});
    }

private:
    void flush()
    {
        m_bytes.append(char(m_byte));
        m_byte = 0;
        m_used = 0;
    }

    QByteArray m_bytes;
    quint8 m_byte = 0;
    int m_used = 0;
};

QByteArray bytesOf(const Matrix &m)
{
    BitWriter w;
    w.matrix(m);
    return w.take();
}

QByteArray bytesOf(const ColorTransform &t)
{
    BitWriter w;
    w.colorTransform(t);
    return w.take();
}

// A gradient's square runs from −16384 to 16384 twips on both axes.
constexpr double kGradientHalf = 16384.0 / kTwips;

QByteArray tagBytes(int code, const QByteArray &body)
{
    BitWriter w;
    // Short headers hold lengths below 63; longer bodies take a 32-bit length.
    if (body.size() < 63) {
        w.u16(code << 6 | int(body.size()));
    } else {
        w.u16(code << 6 | 0x3f);
        const quint32 n = quint32(body.size());
        w.u16(int(n & 0xffff));
        w.u16(int(n >> 16));
    }
    return w.take() + body;
}

} // namespace

Rgba rgb(quint32 hex, double opacity)
{
    return {quint8(hex >> 16), quint8(hex >> 8), quint8(hex), quint8(std::lround(std::clamp(opacity, 0.0, 1.0) * 255))};
}

Matrix Matrix::at(double x, double y, double sx, double sy, double degrees)
{
    const double r = degrees * std::numbers::pi / 180;
    const double cs = std::cos(r), sn = std::sin(r);
    return {sx * cs, sx * sn, -sy * sn, sy * cs, x, y};
}

// ---- Shape -------------------------------------------------------------------------

int Shape::solid(Rgba color)
{
    m_fills.push_back({0x00, color, {}, {}});
    return int(m_fills.size());
}

int Shape::linear(QPointF from, QPointF to, const std::vector<Stop> &stops)
{
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const double degrees = std::atan2(d.y(), d.x()) * 180 / std::numbers::pi;
    const double s = length / (2 * kGradientHalf);
    const QPointF mid = (from + to) / 2;
    m_fills.push_back({0x10, {}, Matrix::at(mid.x(), mid.y(), s, s, degrees), stops});
    return int(m_fills.size());
}

int Shape::radial(QPointF centre, double radius, const std::vector<Stop> &stops)
{
    const double s = radius / kGradientHalf;
    m_fills.push_back({0x12, {}, Matrix::at(centre.x(), centre.y(), s, s), stops});
    return int(m_fills.size());
}

int Shape::pen(double width, Rgba color)
{
    m_lines.push_back({-1, color, {}, {}, width});
    return int(m_lines.size());
}

Shape &Shape::use(int fill, int line)
{
    m_fill = fill;
    m_line = line;
    if (line > 0)
        m_widest = std::max(m_widest, m_lines[size_t(line - 1)].width);
    return *this;
}

void Shape::grow(QPointF p)
{
    // QRectF::united ignores empty rectangles, and a first point is one: grow by hand.
    if (m_records.size() == 1)
        m_box = QRectF(p, p);
    m_box.setCoords(std::min(m_box.left(), p.x()), std::min(m_box.top(), p.y()),
                    std::max(m_box.right(), p.x()), std::max(m_box.bottom(), p.y()));
}

Shape &Shape::moveTo(QPointF p)
{
    m_records.push_back({Record::Move, {}, p, m_fill, m_line});
    grow(p);
    return *this;
}

Shape &Shape::lineTo(QPointF p)
{
    m_records.push_back({Record::Line, {}, p});
    grow(p);
    return *this;
}

Shape &Shape::curveTo(QPointF control, QPointF to)
{
    m_records.push_back({Record::Curve, control, to});
    grow(control);
    grow(to);
    return *this;
}

Shape &Shape::arcTo(QPointF centre, double radius, double fromDegrees, double toDegrees)
{
    // Quadratic pieces of at most 45° stay within a hair of the circle.
    const int pieces = std::max(1, int(std::ceil(std::abs(toDegrees - fromDegrees) / 45.0)));
    const double step = (toDegrees - fromDegrees) / pieces * std::numbers::pi / 180;
    double angle = fromDegrees * std::numbers::pi / 180;
    for (int i = 0; i < pieces; ++i) {
        const double mid = angle + step / 2;
        const double reach = radius / std::cos(step / 2);
        angle += step;
        curveTo(centre + QPointF(std::cos(mid), std::sin(mid)) * reach,
                centre + QPointF(std::cos(angle), std::sin(angle)) * radius);
    }
    return *this;
}

Shape &Shape::polygon(const std::vector<QPointF> &points, bool closed)
{
    moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i)
        lineTo(points[i]);
    if (closed)
        lineTo(points.front());
    return *this;
}

Shape &Shape::rect(QRectF r)
{
    return polygon({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

Shape &Shape::roundedRect(QRectF r, double radius)
{
    const double k = std::min({radius, r.width() / 2, r.height() / 2});
    moveTo({r.left() + k, r.top()});
    lineTo({r.right() - k, r.top()});
    arcTo({r.right() - k, r.top() + k}, k, -90, 0);
    lineTo({r.right(), r.bottom() - k});
    arcTo({r.right() - k, r.bottom() - k}, k, 0, 90);
    lineTo({r.left() + k, r.bottom()});
    arcTo({r.left() + k, r.bottom() - k}, k, 90, 180);
    lineTo({r.left(), r.top() + k});
    return arcTo({r.left() + k, r.top() + k}, k, 180, 270);
}

Shape &Shape::ellipse(QPointF centre, double rx, double ry)
{
    moveTo(centre + QPointF(rx, 0));
    const double reach = 1 / std::cos(std::numbers::pi / 8);
    for (int i = 0; i < 8; ++i) {
        const double mid = (i + 0.5) * std::numbers::pi / 4, end = (i + 1) * std::numbers::pi / 4;
        curveTo(centre + QPointF(rx * reach * std::cos(mid), ry * reach * std::sin(mid)),
                centre + QPointF(rx * std::cos(end), ry * std::sin(end)));
    }
    return *this;
}

QRectF Shape::bounds() const
{
    const double half = m_widest / 2;
    return m_box.adjusted(-half, -half, half, half);
}

QByteArray Shape::define(int id) const
{
    if (m_fills.size() > 254 || m_lines.size() > 254)
        throw std::runtime_error("a shape with more than 254 styles");
    BitWriter w;
    w.u16(id);
    w.rect(bounds());  // shape bounds, with the lines
    w.rect(m_box);     // edge bounds, without them
    w.u8((m_nonZero ? 0x04 : 0) | (m_lines.empty() ? 0 : 0x01));

    w.u8(int(m_fills.size()));
    for (const Style &s : m_fills) {
        w.u8(s.kind);
        if (s.kind == 0x00) {
            w.rgba(s.color);
            continue;
        }
        w.matrix(s.gradient);
        if (s.stops.size() > 15)
            throw std::runtime_error("a gradient with more than 15 stops");
        w.u8(int(s.stops.size())); // pad spread, normal RGB interpolation
        for (const Stop &stop : s.stops) {
            w.u8(int(std::lround(std::clamp(stop.at, 0.0, 1.0) * 255)));
            w.rgba(stop.color);
        }
    }
    w.u8(int(m_lines.size()));
    for (const Style &s : m_lines) {
        w.u16(twips(s.width));
        w.u8(0); // round caps and joins, no fill, scaled with the shape
        w.u8(0);
        w.rgba(s.color);
    }

    const int fillBits = unsignedBits(int(m_fills.size()));
    const int lineBits = unsignedBits(int(m_lines.size()));
    w.bits(quint32(fillBits), 4);
    w.bits(quint32(lineBits), 4);
    int x = 0, y = 0; // the pen in twips: deltas are taken between rounded points
    int fill = -1, line = -1;
    for (const Record &r : m_records) {
        const int tx = twips(r.to.x()), ty = twips(r.to.y());
        if (r.kind == Record::Move) {
            const bool newFill = r.fill != fill, newLine = r.line != line;
            w.bits(0, 1); // a style change
            w.bits(0, 1); // no new style arrays
            w.bits(newLine, 1);
            w.bits(0, 1); // fill style 1 unused: each outline has one fill
            w.bits(newFill, 1);
            w.bits(1, 1); // move to
            const int n = signedBits({tx, ty});
            w.bits(quint32(n), 5);
            w.sbits(tx, n);
            w.sbits(ty, n);
            if (newFill)
                w.bits(quint32(r.fill), fillBits);
            if (newLine)
                w.bits(quint32(r.line), lineBits);
            fill = r.fill;
            line = r.line;
        } else if (r.kind == Record::Line) {
            const int dx = tx - x, dy = ty - y;
            if (dx == 0 && dy == 0)
                continue;
            const int n = std::max(2, signedBits({dx, dy}));
            w.bits(1, 1); // an edge
            w.bits(1, 1); // straight
            w.bits(quint32(n - 2), 4);
            const bool general = dx != 0 && dy != 0;
            w.bits(general, 1);
            if (general) {
                w.sbits(dx, n);
                w.sbits(dy, n);
            } else {
                w.bits(dx == 0, 1); // vertical
                w.sbits(dx == 0 ? dy : dx, n);
            }
        } else {
            const int cx = twips(r.control.x()), cy = twips(r.control.y());
            const int n = std::max(2, signedBits({cx - x, cy - y, tx - cx, ty - cy}));
            w.bits(1, 1); // an edge
            w.bits(0, 1); // curved
            w.bits(quint32(n - 2), 4);
            for (int v : {cx - x, cy - y, tx - cx, ty - cy})
                w.sbits(v, n);
        }
        x = tx;
        y = ty;
    }
    w.bits(0, 6); // end of shape
    return w.take();
}

// ---- Movie -------------------------------------------------------------------------

Movie::Movie(int width, int height, int fps, Rgba background)
    : m_width(width)
    , m_height(height)
    , m_fps(fps)
{
    tag(69, QByteArray(4, '\0')); // file attributes: ActionScript 2, no network access
    BitWriter w;
    w.u8(background.r);
    w.u8(background.g);
    w.u8(background.b);
    tag(9, w.take());
}

int Movie::define(const Shape &shape)
{
    const int id = m_nextId++;
    tag(83, shape.define(id));
    return id;
}

void Movie::add(const Frame &frame)
{
    for (const auto &[depth, shown] : m_shown) {
        if (!frame.contains(depth))
            remove(depth);
    }
    for (const auto &[depth, p] : frame) {
        const auto it = m_shown.find(depth);
        place(depth, p, it == m_shown.end() ? nullptr : &it->second);
    }
    m_shown = frame;
    m_lastShowFrame = m_tags.size();
    tag(1, {});
    ++m_frames;
}

void Movie::remove(int depth)
{
    BitWriter w;
    w.u16(depth);
    tag(28, w.take());
}

void Movie::place(int depth, const Placement &p, const Placement *before)
{
    // A new character (or mask) takes the depth afresh; otherwise only what changed is written.
    const bool fresh = before == nullptr || before->id != p.id || before->clipDepth != p.clipDepth;
    if (fresh && before != nullptr)
        remove(depth);
    const QByteArray matrix = bytesOf(p.matrix);
    const QByteArray color = bytesOf(p.color);
    const bool newMatrix = fresh || matrix != bytesOf(before->matrix);
    const bool newColor = color != bytesOf(fresh ? ColorTransform{} : before->color);
    if (!newMatrix && !newColor)
        return;
    const bool clip = fresh && p.clipDepth > 0;
    BitWriter w;
    w.u8((clip ? 0x40 : 0) | (newColor ? 0x08 : 0) | (newMatrix ? 0x04 : 0) | (fresh ? 0x02 : 0x01));
    w.u16(depth);
    if (fresh)
        w.u16(p.id);
    if (newMatrix)
        w.bytes(matrix);
    if (newColor)
        w.bytes(color);
    if (clip)
        w.u16(p.clipDepth);
    tag(26, w.take());
}

QByteArray Movie::finish(bool stop) const
{
    QByteArray tags = m_tags;
    if (stop) // the last frame runs the action "stop"
        tags.insert(m_lastShowFrame, tagBytes(12, QByteArray("\x07\x00", 2)));
    tags.append(tagBytes(0, {}));

    BitWriter head;
    head.rect(0, m_width * int(kTwips), 0, m_height * int(kTwips));
    head.u8(0); // frame rate, 8.8 fixed point
    head.u8(m_fps);
    head.u16(m_frames);
    const QByteArray body = head.take() + tags;

    QByteArray file("FWS\x0a", 4);
    const quint32 size = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i)
        file.append(char((size >> (8 * i)) & 0xff));
    return file + body;
}

void Movie::tag(int code, const QByteArray &body)
{
    m_tags.append(tagBytes(code, body));
}

}
