#pragma once

#include <QColor>

// The colours the periodic law and the solubility curves are drawn in: a sequential
// scale that reads the same to colour-blind eyes and in grey (viridis), never red and
// green; the grey of "no data"; and distinct colours for categories (Okabe & Ito).
namespace ColourScale {
QColor sequential(double position); // 0..1, dark purple to yellow
inline const QColor noData{200, 200, 200};
QColor distinct(int index); // 8 colours, repeated beyond
// Black or white, whichever reads better on `background`.
QColor textOn(const QColor &background);
} // namespace ColourScale
