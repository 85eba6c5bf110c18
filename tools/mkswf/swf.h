#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QPointF>
#include <QRectF>

// A small writer of uncompressed Flash movies (SWF 10): shapes with solid and gradient
// fills and round-capped lines, placed on a timeline frame by frame. Scenes work in
// stage pixels; the writer turns them into twips (20 to the pixel).
namespace swf {

struct Rgba
{
    quint8 r = 0, g = 0, b = 0, a = 255;
};

// 0xRRGGBB with an opacity from 0 to 1.
Rgba rgb(quint32 hex, double opacity = 1.0);

// x' = a·x + c·y + tx, y' = b·x + d·y + ty, in pixels.
struct Matrix
{
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // Scaled by sx, sy, then turned by `degrees` (clockwise on screen), then moved to x, y.
    static Matrix at(double x, double y, double sx = 1, double sy = 1, double degrees = 0);
};

// Colour channels are multiplied: fades.
struct ColorTransform
{
    double mr = 1, mg = 1, mb = 1, ma = 1;

    static ColorTransform opacity(double alpha) { return {1, 1, 1, alpha}; }
};

// A gradient stop: where it stands from 0 to 1, and its colour.
struct Stop
{
    double at;
    Rgba color;
};

// One character of the movie: outlines, each filled and stroked with the styles
// chosen before it was begun. Outlines of one fill should not overlap, except in shapes
// that fill by the non-zero rule (lettering), where they may.
class Shape
{
public:
    int solid(Rgba color);
    int linear(QPointF from, QPointF to, const std::vector<Stop> &stops);
    int radial(QPointF centre, double radius, const std::vector<Stop> &stops);
    int pen(double width, Rgba color);

    // The outlines begun from now on: fill style (0: none) and line style (0: none).
    Shape &use(int fill, int line = 0);
    void fillNonZero() { m_nonZero = true; }

    Shape &moveTo(QPointF p);
    Shape &lineTo(QPointF p);
    Shape &curveTo(QPointF control, QPointF to);
    // From the current point, which must lie on the circle, along it to `toDegrees`
    // (0° = right, 90° = down); negative sweeps go anticlockwise.
    Shape &arcTo(QPointF centre, double radius, double fromDegrees, double toDegrees);

    Shape &polygon(const std::vector<QPointF> &points, bool closed = true);
    Shape &rect(QRectF r);
    Shape &roundedRect(QRectF r, double radius);
    Shape &ellipse(QPointF centre, double rx, double ry);
    Shape &circle(QPointF centre, double r) { return ellipse(centre, r, r); }

    // The DefineShape4 tag body with character number `id`.
    QByteArray define(int id) const;

private:
    struct Style
    {
        int kind; // 0x00 solid, 0x10 linear, 0x12 radial fill; -1 line
        Rgba color;
        Matrix gradient;
        std::vector<Stop> stops;
        double width = 0;
    };
    struct Record
    {
        enum Kind { Move, Line, Curve } kind;
        QPointF control, to;
        int fill = 0, line = 0; // styles of a Move
    };
    void grow(QPointF p);
    QRectF bounds() const; // with the lines

    std::vector<Style> m_fills, m_lines;
    std::vector<Record> m_records;
    int m_fill = 0, m_line = 0;
    QRectF m_box;
    double m_widest = 0;
    bool m_nonZero = false;
};

// Where a character stands at one depth in one frame. A mask (clipDepth > 0) hides
// whatever lies at the depths above it up to clipDepth outside its own shape.
struct Placement
{
    int id = 0;
    Matrix matrix;
    ColorTransform color;
    int clipDepth = 0;
};

// The whole display list of a frame, by depth (the higher in front).
using Frame = std::map<int, Placement>;

class Movie
{
public:
    Movie(int width, int height, int fps, Rgba background);

    int define(const Shape &shape);
    // Adds a frame showing exactly `frame`: only the changes from the frame before are written.
    void add(const Frame &frame);
    // The complete file; the player loops it, or stays on the last frame when `stop`.
    QByteArray finish(bool stop) const;

private:
    void remove(int depth);
    void place(int depth, const Placement &p, const Placement *before);
    void tag(int code, const QByteArray &body);

    int m_width, m_height, m_fps;
    int m_nextId = 1;
    int m_frames = 0;
    Frame m_shown;
    QByteArray m_tags;
    qsizetype m_lastShowFrame = 0;
};

}
