#pragma once

#include <array>
#include <optional>

#include <QList>
#include <QString>

// Solubility curves: grams of a substance in 100 g of water, tabulated at 0, 10, … 100 ℃.
namespace Chem {

struct SolubilityCurve
{
    QString formula;
    QString name;
    std::array<std::optional<double>, 11> grams; // at 0, 10, … 100 ℃; none where not tabulated

    // The value at `celsius` (0..100) on a smooth curve through the tabulated points that
    // never overshoots them (monotone cubic Hermite); none outside the tabulated range.
    std::optional<double> at(double celsius) const;
    // Of the tabulated points, the highest value.
    double highest() const;
};

struct Crossing
{
    double celsius;
    double grams;
};

// Where two curves cross between 0 and 100 ℃, in rising temperature, within 0.01 ℃.
QList<Crossing> crossings(const SolubilityCurve &a, const SolubilityCurve &b);

} // namespace Chem
