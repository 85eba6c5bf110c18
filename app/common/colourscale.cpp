/*
 * Picks colours: a blend between fixed stops for a position from 0 to 1, one of eight category
 * colours taken in turn, and black or white text by the weighted luminance of a background.
 */
#include "colourscale.h"

#include <algorithm>
#include <cmath>

namespace ColourScale {

QColor sequential(double position)
{
    // viridis at nine evenly spaced points
    static const QColor stops[] = {{0x44, 0x01, 0x54}, {0x47, 0x2d, 0x7b}, {0x3b, 0x52, 0x8b},
                                   {0x2c, 0x72, 0x8e}, {0x21, 0x91, 0x8c}, {0x28, 0xae, 0x80},
                                   {0x5e, 0xc9, 0x62}, {0xad, 0xdc, 0x30}, {0xfd, 0xe7, 0x25}};
    // Position 0.5 gives t = 4, i = 4, f = 0: exactly the fifth stop. Position 1 gives t = 8, i is
    // held at 7 and f = 1: the last stop, with i + 1 still in range.
    const double t = std::clamp(position, 0.0, 1.0) * 8;
    const int i = std::min(int(t), 7);
    const double f = t - i;
    const QColor &a = stops[i], &b = stops[i + 1];
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
                            float(a.greenF() + (b.greenF() - a.greenF()) * f),
                            float(a.blueF() + (b.blueF() - a.blueF()) * f));
}

QColor distinct(int index)
{
    static const QColor colours[] = {{0x00, 0x72, 0xb2}, {0xe6, 0x9f, 0x00}, {0x00, 0x9e, 0x73},
                                     {0xcc, 0x79, 0xa7}, {0x56, 0xb4, 0xe9}, {0xd5, 0x5e, 0x00},
                                     {0xf0, 0xe4, 0x42}, {0x00, 0x00, 0x00}};
    // The colours repeat: index 9 gives the same colour as index 1.
    return colours[index % 8];
}

QColor textOn(const QColor &background)
{
    // The weights apply to the components as stored, with no linearising; a background above 0.45
    // gets black text.
    const double luminance =
        0.2126 * background.redF() + 0.7152 * background.greenF() + 0.0722 * background.blueF();
    return luminance > 0.45 ? Qt::black : Qt::white;
}

} // namespace ColourScale
