/*
 * Stores decimal numbers as 64-bit integer units of 10⁻⁹ so weights add and multiply exactly, and
 * maps element symbols to an optional standard and textbook weight in first-added order.
 */
#include "weights.h"

#include <QRegularExpression>

namespace Chem {

namespace {
constexpr int places = 9;
constexpr qint64 one = 1'000'000'000;
} // namespace

std::optional<Decimal> Decimal::parse(const QString &text)
{
    // Up to nine digits either side, no sign: "12.01" gives 12 × 10⁹ + 010000000 = 12010000000
    // units.
    static const QRegularExpression decimal("^(\\d{1,9})(?:\\.(\\d{1,9}))?$");
    const QRegularExpressionMatch m = decimal.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    return Decimal{m.captured(1).toLongLong() * one + m.captured(2).leftJustified(places, '0').toLongLong()};
}

QString Decimal::toString() const
{
    const qint64 magnitude = units < 0 ? -units : units;
    // Trailing zeros go: 12010000000 units prints "12.01", 40000000000 prints "40".
    QString fraction = QString::number(magnitude % one).rightJustified(places, '0');
    while (fraction.endsWith('0'))
        fraction.chop(1);
    const QString whole = (units < 0 ? "-" : "") + QString::number(magnitude / one);
    return fraction.isEmpty() ? whole : whole + '.' + fraction;
}

QString Decimal::rounded(int decimals) const
{
    qint64 step = 1;
    for (int i = decimals; i < places; ++i)
        step *= 10;
    // Rounds half up on the magnitude: 74093000000 plus 5000000 gives 74 and 9 steps of 10⁷,
    // written "74.09".
    const qint64 magnitude = (units < 0 ? -units : units) + step / 2;
    const qint64 whole = magnitude / one;
    const QString sign = units < 0 ? "-" : "";
    if (decimals == 0)
        return sign + QString::number(whole);
    const QString fraction = QString::number(magnitude % one / step).rightJustified(decimals, '0');
    return sign + QString::number(whole) + '.' + fraction;
}

void Weights::add(const QString &symbol, const QString &standard, const QString &textbook)
{
    // Adding a symbol again replaces its weights but keeps its first place.
    if (!m_weights.contains(symbol))
        m_order << symbol;
    // Text that does not parse is stored as no weight in that set.
    m_weights.insert(symbol, {Decimal::parse(standard), Decimal::parse(textbook)});
}

std::optional<Decimal> Weights::weight(const QString &symbol, Set set) const
{
    const auto it = m_weights.constFind(symbol);
    if (it == m_weights.constEnd())
        return std::nullopt;
    return set == Set::Standard ? it->standard : it->textbook;
}

} // namespace Chem
