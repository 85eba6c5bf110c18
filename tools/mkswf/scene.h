#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QByteArray>

#include "lettering.h"
#include "swf.h"

// What the movies share: the stage, timing curves and small builders.
namespace scene {

inline constexpr int kWidth = 550;
inline constexpr int kHeight = 400;
inline constexpr int kFps = 24;

// How far `t` has come from `from` to `to`, 0 to 1.
inline double phase(double t, double from, double to)
{
    return std::clamp((t - from) / (to - from), 0.0, 1.0);
}

// Starts and ends gently.
inline double ease(double u)
{
    return u * u * (3 - 2 * u);
}

// Visible from `from` to `to`, fading in and out over `fade` seconds.
inline double shown(double t, double from, double to, double fade = 0.4)
{
    return std::min(phase(t, from, from + fade), 1 - phase(t, to - fade, to));
}

inline double radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

inline swf::Placement put(int id, double x = 0, double y = 0, double opacity = 1, double scale = 1)
{
    return {id, swf::Matrix::at(x, y, scale, scale), swf::ColorTransform::opacity(opacity)};
}

// A line of text as a character of its own, its baseline's anchor at the origin.
inline int text(swf::Movie &movie, const QString &words, double size, swf::Rgba color,
                lettering::Align align = lettering::Align::Centre, bool bold = false)
{
    swf::Shape shape;
    lettering::write(shape, words, {0, 0}, size, shape.solid(color), align, bold);
    return movie.define(shape);
}

// A number from 0 to 1 that looks random but is the same for the same `i` and `salt`.
inline double noise(int i, int salt = 0)
{
    const double x = std::sin(i * 12.9898 + salt * 78.233) * 43758.5453;
    return x - std::floor(x);
}

// An equation as textbooks print it: the condition stands over a double line. Its
// middle is at the origin, the baseline at 0.
int equation(swf::Movie &movie, const QString &left, const QString &condition, const QString &right, double size,
             swf::Rgba color);

}

// The movies, each a whole SWF file.
QByteArray sodiumAtomMovie();
QByteArray waterElectrolysisMovie();
QByteArray hydrogenChlorineMovie();
