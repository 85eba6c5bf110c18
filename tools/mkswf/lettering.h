#pragma once

#include <QPointF>
#include <QString>

#include "swf.h"

// Text drawn as outlines, so that a movie needs no font of its own. Chemical formulas
// are written plainly: "_" sets the digits after it as a subscript ("2H_2O"), "^" the
// digits and signs after it as a superscript ("Na^+", "e^−").
namespace lettering {

inline constexpr auto kFamily = "Noto Sans CJK SC";

enum class Align { Left, Centre, Right };

// The width of `text` at `size` pixels.
double width(const QString &text, double size, bool bold = false);

// Adds `text` to `shape` in fill style `fill`, its baseline through `at`.
void write(swf::Shape &shape, const QString &text, QPointF at, double size, int fill,
           Align align = Align::Centre, bool bold = false);

}
