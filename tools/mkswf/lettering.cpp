#include "lettering.h"

#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>

namespace lettering {

namespace {

// Outlines are taken at 20 times the size, unhinted, and scaled down: the movie keeps
// the font's own curves to a twentieth of a pixel.
constexpr double kOversize = 20;

struct Run
{
    QString text;
    double scale;   // of the size
    double rise;    // of the size, upwards
};

std::vector<Run> runs(const QString &text)
{
    std::vector<Run> result{{{}, 1, 0}};
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool sub = c == '_', sup = c == '^';
        if (!sub && !sup) {
            if (result.back().scale != 1)
                result.push_back({{}, 1, 0});
            result.back().text += c;
            continue;
        }
        Run run{{}, 0.62, sub ? -0.2 : 0.42};
        while (i + 1 < text.size() && (text[i + 1].isDigit() || (sup && QString("+-−").contains(text[i + 1]))))
            run.text += text[++i];
        result.push_back(run);
    }
    return result;
}

QFont font(double size, bool bold)
{
    QFont f(kFamily);
    f.setPixelSize(int(size * kOversize));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

}

double width(const QString &text, double size, bool bold)
{
    double total = 0;
    for (const Run &run : runs(text))
        total += QFontMetricsF(font(size * run.scale, bold)).horizontalAdvance(run.text) / kOversize;
    return total;
}

void write(swf::Shape &shape, const QString &text, QPointF at, double size, int fill, Align align, bool bold)
{
    const double w = width(text, size, bold);
    double x = at.x() - (align == Align::Centre ? w / 2 : align == Align::Right ? w : 0);
    shape.fillNonZero(); // glyph outlines may overlap
    shape.use(fill);
    for (const Run &run : runs(text)) {
        const QFont f = font(size * run.scale, bold);
        QPainterPath path;
        path.addText(0, 0, f, run.text);
        const QPointF origin(x, at.y() - run.rise * size);
        const auto point = [&](int i) {
            const QPainterPath::Element e = path.elementAt(i);
            return origin + QPointF(e.x, e.y) / kOversize;
        };
        QPointF pen;
        for (int i = 0; i < path.elementCount(); ++i) {
            switch (path.elementAt(i).type) {
            case QPainterPath::MoveToElement:
                shape.moveTo(pen = point(i));
                break;
            case QPainterPath::LineToElement:
                shape.lineTo(pen = point(i));
                break;
            case QPainterPath::CurveToElement: {
                // A cubic piece, halved; each half is close to one quadratic curve.
                const QPointF p0 = pen, c1 = point(i), c2 = point(i + 1), p3 = point(i + 2);
                const QPointF a = (p0 + c1) / 2, b = (c1 + c2) / 2, c = (c2 + p3) / 2;
                const QPointF d = (a + b) / 2, e = (b + c) / 2, m = (d + e) / 2;
                shape.curveTo((3 * (a + d) - (p0 + m)) / 4, m);
                shape.curveTo((3 * (e + c) - (m + p3)) / 4, p3);
                pen = p3;
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
        x += QFontMetricsF(f).horizontalAdvance(run.text) / kOversize;
    }
}

}
