#pragma once

#include <QString>

namespace Text {
// The number that `text` begins with, after leading blanks: "3" and "3层" give 3,
// "-2.5价" gives -2.5; a text that does not begin with a number ("电子层数") gives 0.
double leadingNumber(const QString &text);

// The least text above every text that begins with `head`, in the order of code points
// (the order of both engines' text and their indexes); the null text where none is.
QString pastEvery(const QString &head);
}
