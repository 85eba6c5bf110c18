/*
 * Interpolates tabulated solubilities, 11 points 10 ℃ apart, with a monotone cubic Hermite curve
 * and finds where two such curves cross. `slope` gives each point's tangent from its neighbours,
 * `at` evaluates one segment, and `crossings` samples the difference of two curves each degree and
 * bisects each sign change.
 */
#include "solubility.h"

#include <algorithm>
#include <cmath>

namespace Chem {
namespace {

constexpr double step = 10; // ℃ between tabulated points

// Fritsch-Carlson slopes at point i of the tabulated values y (all present around i).
double slope(const SolubilityCurve &c, int i)
{
    const auto y = [&](int k) { return *c.grams[size_t(k)]; };
    // A neighbour counts only when it exists within 0..10 and is tabulated.
    const bool left = i > 0 && c.grams[size_t(i - 1)], right = i < 10 && c.grams[size_t(i + 1)];
    const double dl = left ? (y(i) - y(i - 1)) / step : 0, dr = right ? (y(i + 1) - y(i)) / step : 0;
    if (!left)
        return dr;
    if (!right)
        return dl;
    if (dl * dr <= 0)
        return 0; // a peak or a trough: the curve turns on the point itself
    // Harmonic mean of the two side slopes: 1 and 3 give 2 ÷ (1 + 1⁄3) = 1.5, nearer the smaller
    // one.
    return 2 / (1 / dl + 1 / dr);
}

} // namespace

std::optional<double> SolubilityCurve::at(double celsius) const
{
    if (celsius < 0 || celsius > 100)
        return {};
    // 100 ℃ uses the last segment with t = 1 instead of an index past the table.
    const int i = std::min(int(celsius / step), 9);
    // With either end of the segment missing, only an exact tabulated temperature answers: 20 ℃
    // returns grams[2], 25 ℃ returns none.
    if (!grams[size_t(i)] || !grams[size_t(i + 1)]) {
        const double point = std::round(celsius / step);
        return point * step == celsius ? grams[size_t(point)] : std::nullopt;
    }
    const double y0 = *grams[size_t(i)], y1 = *grams[size_t(i + 1)];
    const double m0 = slope(*this, i), m1 = slope(*this, i + 1);
    // Hermite basis on t in 0..1; the tangents are scaled by the 10 ℃ step.
    const double t = (celsius - i * step) / step, t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * step * m0 + (-2 * t3 + 3 * t2) * y1 +
           (t3 - t2) * step * m1;
}

double SolubilityCurve::highest() const
{
    double high = 0;
    // Missing points count as 0.
    for (const std::optional<double> &g : grams)
        high = std::max(high, g.value_or(0));
    return high;
}

QList<Crossing> crossings(const SolubilityCurve &a, const SolubilityCurve &b)
{
    QList<Crossing> found;
    const auto difference = [&](double t) -> std::optional<double> {
        const auto ya = a.at(t), yb = b.at(t);
        if (!ya || !yb)
            return {};
        return *ya - *yb;
    };
    // Sampled each degree, then halved down to 0.01 ℃ where the sign changes.
    std::optional<double> previous = difference(0);
    for (int t = 1; t <= 100; ++t) {
        const std::optional<double> current = difference(t);
        // A difference of exactly zero ends a crossing; the next step starts from zero, which is
        // neither sign, so one crossing is never counted twice.
        if (previous && current && ((*previous < 0 && *current >= 0) || (*previous > 0 && *current <= 0))) {
            double low = t - 1, high = t;
            // Halving stops at a width of 0.005 ℃, so the midpoint lies within 0.0025 ℃ of the
            // bracketed change.
            while (high - low > 0.005) {
                const double mid = (low + high) / 2;
                if ((*difference(mid) < 0) == (*previous < 0))
                    low = mid;
                else
                    high = mid;
            }
            const double celsius = (low + high) / 2;
            found << Crossing{celsius, *a.at(celsius)};
        }
        previous = current;
    }
    return found;
}

} // namespace Chem
