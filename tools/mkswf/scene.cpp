#include "scene.h"

namespace scene {

int equation(swf::Movie &movie, const QString &left, const QString &condition, const QString &right, double size,
             swf::Rgba color)
{
    using lettering::Align;
    const double small = size * 0.7, gap = size * 0.35;
    const double line = std::max(lettering::width(condition, small) + size * 0.6, size * 2);
    const double leftWidth = lettering::width(left, size);
    const double total = leftWidth + gap + line + gap + lettering::width(right, size);
    double x = -total / 2;

    swf::Shape shape;
    const int ink = shape.solid(color);
    lettering::write(shape, left, {x, 0}, size, ink, Align::Left);
    x += leftWidth + gap;
    const double middle = -size * 0.33, thick = std::max(1.0, size / 14);
    shape.use(ink).rect({x, middle - 2.5 * thick, line, thick});
    shape.rect({x, middle + 1.5 * thick, line, thick});
    lettering::write(shape, condition, {x + line / 2, middle - 3.5 * thick}, small, ink);
    x += line + gap;
    lettering::write(shape, right, {x, 0}, size, ink, Align::Left);
    return movie.define(shape);
}

}
