#pragma once

#include <algorithm>
#include <vector>

#include <QString>

class mainform;
class QPushButton;

// What the benchmarks share: their figures, and how the in-process ones start.
namespace Bench {

// The value below which `fraction` of `values` lie (0.5: the median, 1: the largest).
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

// Before the QApplication: windows drawn off screen unless QT_QPA_PLATFORM says otherwise,
// and only messages that matter printed (the offscreen platform says on every raise()
// that it cannot).
void startOffscreen();

// Opens `database` as the program's connection and shows `main` over it; false, with the
// reason printed, when either fails.
bool showMainWindow(mainform &main, const QString &database);

// Moves the mouse over `button`, at a point that differs with `step` so that every move is
// news to the window, and lets the window repaint; the milliseconds that took.
double hover(QPushButton *button, int step);
} // namespace Bench
