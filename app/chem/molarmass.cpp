/*
 * Works out the relative formula mass of a parsed formula together with the sum a textbook writes
 * for it, then turns that result into report lines. `Working` carries the weights, the chosen set
 * and the result being filled, and `sum` recurses through groups while `atomWeight` looks up each
 * symbol. `molarMass` wraps every component as a group part, adds the coefficient last and then
 * fills the element shares. `massReport` only formats an already computed `MolarMass`; when it
 * holds an error, that error is the only line.
 */
#include "molarmass.h"

#include <cmath>
#include <numeric>

namespace Chem {

namespace {

struct Working
{
    const Weights &weights;
    // The set tried first for each symbol; the standard set is the fallback.
    Weights::Set set;
    // Filled as a side effect: `atomWeight` appends to `borrowed` and sets `error`.
    MolarMass &result;

    // The sum of `parts` and its working; `grouped` whether a sum of several terms it writes.
    Decimal sum(const QList<FormulaPart> &parts, QString &text, int &terms)
    {
        Decimal total;
        QStringList written;
        for (const FormulaPart &part : parts) {
            QString term;
            Decimal value;
            if (part.symbol.isEmpty()) {
                int inner = 0;
                QString innerText;
                value = sum(part.parts, innerText, inner);
                // A middle dot (0xb7) marks a component of a hydrate-like formula; its multiplier
                // is written before it ("5 × …"), while a bracket group's count is written after
                // it ("(16 + 1) × 2" for the OH of Ca(OH)₂).
                const QChar open = part.open == QChar(0xb7) ? QChar('(') : part.open;
                const QChar close = open == '[' ? QChar(']') : QChar(')');
                // Brackets are added only when a repeated group sums several terms, so a repeated
                // single term reads "16 × 2" and a group counted once stays bare.
                if (inner > 1 && part.count > 1)
                    innerText = open + innerText + close;
                if (part.open == QChar(0xb7))
                    term = part.count > 1 ? QString("%1 × %2").arg(part.count).arg(innerText) : innerText;
                else
                    term = part.count > 1 ? QString("%1 × %2").arg(innerText).arg(part.count) : innerText;
            } else {
                // On failure this gives a zero Decimal, so the sum goes on and the error is
                // reported instead.
                value = atomWeight(part.symbol);
                term = part.count > 1 ? QString("%1 × %2").arg(value.toString()).arg(part.count)
                                      : value.toString();
            }
            total = total + value * part.count;
            written << term;
        }
        // Only this level's terms are counted; `molarMass` also checks the text for " + " to catch
        // terms nested in a single group.
        terms = int(written.size());
        text = written.join(" + ");
        return total;
    }

    Decimal atomWeight(const QString &symbol)
    {
        if (std::optional<Decimal> w = weights.weight(symbol, set))
            return *w;
        // Falls back to the standard set and records the symbol once in `borrowed`, so a second
        // lookup from the share loop adds no duplicate.
        if (std::optional<Decimal> w = weights.weight(symbol, Weights::Set::Standard)) {
            if (!result.borrowed.contains(symbol))
                result.borrowed << symbol;
            return *w;
        }
        // Only the first failing symbol is reported.
        if (result.error.isEmpty())
            result.error = QString("%1 没有标准原子量（它没有稳定同位素），无法计算").arg(symbol);
        return {};
    }
};

// gcd(0, b) is b, so `massReport` can start its running divisor at 0.
qint64 gcd(qint64 a, qint64 b)
{
    return std::gcd(a, b);
}

// 28 of 60 as "46.7": three significant figures.
QString percent(Decimal part, Decimal whole)
{
    // Decimals are 2 minus the integer part of log10: 46.67 gives 1 decimal ("46.7"), 5.26 gives
    // 2, 100 gives 0; a value of zero or below returns "0" before the logarithm.
    const double value = 100.0 * double(part.units) / double(whole.units);
    if (value <= 0)
        return "0";
    const int decimals = std::max(0, 2 - int(std::floor(std::log10(value))));
    return QString::number(value, 'f', decimals);
}

} // namespace

MolarMass molarMass(const Formula &formula, const Weights &weights, Weights::Set set)
{
    MolarMass result;
    Working working{weights, set, result};
    QList<FormulaPart> pieces;
    // With one component the wrapper uses '(' so its multiplier, normally 1, acts like a bracket
    // count; with several, each gets the middle-dot marker.
    for (const FormulaComponent &c : formula.components)
        pieces << FormulaPart{
            {}, c.parts, c.multiplier, formula.components.size() > 1 ? QChar(0xb7) : QChar('(')};
    int terms = 0;
    QString text;
    Decimal unit = working.sum(pieces, text, terms);
    // A coefficient of 0 means none was written and counts as 1.
    const int coefficient = std::max(1, formula.coefficient);
    if (coefficient > 1) {
        // 2H₂O: one group, counted once, writes "1 × 2 + 16" with one term but a " + " inside, so
        // it becomes "2 × (1 × 2 + 16)".
        const bool several = terms > 1 || text.contains(" + ");
        text = QString("%1 × %2").arg(coefficient).arg(several ? "(" + text + ")" : text);
    }
    result.working = text;
    result.total = unit * coefficient;
    QMap<QString, int> atoms = formula.atoms();
    for (const QString &symbol : formula.elementOrder()) {
        // Shares use the same lookup as the sum, so their weights match the working line.
        const Decimal weight = working.atomWeight(symbol);
        // `atoms` counts one formula unit, so these masses leave out the coefficient.
        result.shares << ElementShare{symbol, atoms[symbol], weight * atoms[symbol]};
    }
    return result;
}

QString totalText(const MolarMass &mass, Weights::Set set)
{
    // Textbook values are written exactly; standard values are rounded to two decimals.
    return set == Weights::Set::Textbook ? mass.total.toString() : mass.total.rounded(2);
}

QStringList massReport(const Formula &formula, const MolarMass &mass, Weights::Set set)
{
    if (!mass.error.isEmpty())
        return {mass.error};
    const QString shown =
        formula.coefficient > 1 ? QString::number(formula.coefficient) + formula.display : formula.display;
    const QString total = totalText(mass, set);
    // "=" when the shown total equals the exact one, otherwise "≈": a standard total of 74.093
    // shown as 74.09 takes "≈".
    const bool exact = set == Weights::Set::Textbook || Decimal::parse(total) == mass.total;
    const QString what = formula.coefficient > 1 ? "的相对分子质量总和" : "的相对分子质量";
    QStringList lines{QString("%1 %2 = %3 %4 %5").arg(shown, what, mass.working, exact ? "=" : "≈", total)};

    // A mass ratio only makes sense with at least two elements.
    if (mass.shares.size() > 1) {
        QStringList symbols, masses;
        qint64 common = 0;
        for (const ElementShare &share : mass.shares) {
            symbols << share.symbol;
            masses << (set == Weights::Set::Textbook ? share.mass.toString() : share.mass.rounded(2));
            common = gcd(common, share.mass.units);
        }
        QString ratio = QString("元素质量比 %1 = %2").arg(symbols.join("∶"), masses.join("∶"));
        QStringList simplest;
        for (const ElementShare &share : mass.shares) {
            // Each mass is reduced by the common divisor; a reduced value over 10000 is left out,
            // which keeps the simplest ratio from being added.
            if (common > 0 && share.mass.units / common <= 10000)
                simplest << QString::number(share.mass.units / common);
        }
        // Added only for textbook values, only when every element reduced, and only when it
        // differs from the masses: H₂O's 2∶16 gains "= 1∶8".
        if (set == Weights::Set::Textbook && simplest.size() == mass.shares.size() && simplest != masses)
            ratio += " = " + simplest.join("∶");
        lines << ratio;
    }
    // The shares are per formula unit, so each fraction is taken of the total divided by the
    // coefficient.
    const Decimal unit{mass.total.units / std::max(1, formula.coefficient)};
    QStringList fractions;
    for (const ElementShare &share : mass.shares) {
        const QString part = set == Weights::Set::Textbook ? share.mass.toString() : share.mass.rounded(2);
        const QString whole = set == Weights::Set::Textbook ? unit.toString() : unit.rounded(2);
        fractions << QString("w(%1) = %2 ÷ %3 × 100% ≈ %4%")
                         .arg(share.symbol, part, whole, percent(share.mass, unit));
    }
    lines << fractions;
    if (!mass.borrowed.isEmpty())
        lines << QString("%1 没有课本近似值，按元素周期表值计算").arg(mass.borrowed.join("、"));
    if (formula.charged)
        lines << QString("离子所带的电荷（%1）不影响相对质量，已忽略").arg(chargeText(formula.charge));
    return lines;
}

} // namespace Chem
