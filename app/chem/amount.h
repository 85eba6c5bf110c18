#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "weights.h"

namespace Chem {

// A measured value with the significant figures its text carried: "1.00" has 3, "50" 2,
// "6" 1. A value computed from measured ones keeps the fewest figures among its factors
// (products and quotients) or the fewest decimals (differences). figures 0: exact.
struct Measured
{
    double value = 0;
    int figures = 0;
    int decimals = 0; // places after the point as written, where written

    bool isExact() const { return figures == 0; }
};

// "5.85", "100", "0.100", "6.02×10²³", "6.02e23", "1.5 x 10^23"; none for anything else
// or a value that is not positive.
std::optional<Measured> parseMeasured(const QString &text);
// Written with its figures: 0.100, 5.85, 3, 1.20 × 10²⁴ (powers of ten from 10⁶ and
// below 10⁻³). An exact value is written with up to four decimals.
QString measuredText(const Measured &m);

Measured product(const Measured &a, const Measured &b);
Measured quotient(const Measured &a, const Measured &b);
Measured difference(const Measured &a, const Measured &b);
// M of a formula: exact, it limits no figure.
Measured exact(double value);

// The constants as textbooks use them: N_A = 6.02 × 10²³ /mol, V_m = 22.4 L/mol at
// 标准状况, each with three figures. The exact N_A is shown beside.
inline const Measured avogadro{6.02e23, 3, 0};
inline const Measured molarVolume{22.4, 3, 1};
inline constexpr auto exactAvogadroText = "6.02214076 × 10²³";

// m, n, N and a gas's V of one substance, from whichever of them is given.
enum class Quantity { Mass, Amount, Particles, GasVolume };
struct Amounts
{
    Measured mass, amount, particles, gasVolume;
    QStringList working; // the lines a lesson writes: "n = m / M = 5.85 g ÷ 58.5 g/mol = 0.100 mol"
};
Amounts amountsFrom(Quantity given, const Measured &value, const Measured &molarMass);

// 配制溶液: the solute for a volume (L) of a concentration (mol/L), and the solute and
// water for a mass (g) of a mass fraction (%).
struct Preparation
{
    Measured solute, water; // g; water only for a mass fraction
    QStringList working;
};
Preparation soluteForConcentration(const Measured &litres, const Measured &concentration,
                                   const Measured &molarMass);
Preparation soluteForMassFraction(const Measured &grams, const Measured &percent);

} // namespace Chem
