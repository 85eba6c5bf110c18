#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "formula.h"

namespace Chem {

class Weights;

// A chemical equation as textbooks write it: species joined by +, the sides by an
// arrow, a condition over the arrow.
struct Equation
{
    QList<Formula> species; // the reactants, then the products
    QList<bool> subtracted; // written after a minus (LiFePO₄ − e⁻): it counts for the other side
    int reactants = 0;
    QString arrow;     // as printed: ══, ⇌ or →
    QString condition; // 点燃, △, MnO₂ …; empty where none is written

    bool isReactant(int i) const { return i < reactants; }
    // +1 where species i counts on the left, -1 on the right.
    int sign(int i) const { return (isReactant(i) ? 1 : -1) * (subtracted.value(i) ? -1 : 1); }
};

// Reads an equation: the sides joined by =, ══, →, ->, ⇌; a condition in brackets after
// the arrow or after the last species ((点燃), （MnO₂ 作催化剂）), or a bare word after
// the arrow (高温, 通电). A species after " − " is taken away from its side, as electrode
// equations write it (2H₂O − 4e⁻ = O₂↑ + 4H⁺). An = inside an organic formula (CH₂=CH₂) is a bond.
// Coefficients as written are kept in each formula's coefficient.
Equation parseEquation(const QString &text, const Weights &weights, FormulaError &error);

// The outcome of balancing, found by exact integer elimination on the matrix of
// elements (and charge) by species.
struct Balance
{
    enum class Outcome { Balanced, None, Several };
    Outcome outcome = Outcome::None;
    QList<int> coefficients;       // Balanced: the smallest whole numbers, species order
    QString reason;                // None and Several: why, in Chinese
    QList<QList<int>> independent; // Several: independent balances; a negative goes to the other side
};

Balance balance(const Equation &equation);

// A student's own coefficients judged: written coefficients, 1 where none is written.
struct Check
{
    enum class Verdict { Balanced, Unbalanced, NotSimplest };
    Verdict verdict = Verdict::Unbalanced;
    QStringList differences; // Unbalanced: "O：左边 4 个，右边 3 个，相差 1", the charge likewise
    int commonFactor = 1;    // NotSimplest: what every coefficient shares
};

Check check(const Equation &equation);

// The equation in textbook form with `coefficients` (1 is not written), the condition
// after it in brackets as the database writes it: "2H₂O ══ 2H₂↑ + O₂↑（通电）".
QString equationText(const Equation &equation, const QList<int> &coefficients);
// One side of it: "3Cu + 8HNO₃(稀)".
QString sideText(const Equation &equation, const QList<int> &coefficients, bool reactants);

// Adds the marks textbooks print where the student wrote none: ↑ on a gas formed where
// no reactant is a gas, ↓ on a precipitate formed in solution, 稀 or 浓 on the nitric,
// sulphuric or hydrochloric acid where the product shows which acid it was.
void addCustomaryMarks(Equation &equation);

} // namespace Chem
