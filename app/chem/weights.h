#pragma once

#include <optional>

#include <QHash>
#include <QString>
#include <QStringList>

namespace Chem {

// A decimal held exactly, in units of 10⁻⁹: weights and their sums never drift.
struct Decimal
{
    qint64 units = 0;

    // "35.5", "55.845", "12" -> the value; anything else (empty, "[98]", "1e3") -> none.
    static std::optional<Decimal> parse(const QString &text);
    // Every digit that is not a trailing zero: 58.5, 74.093, 60.
    QString toString() const;
    // Rounded half-up to `decimals` places, the zeros kept: 74.09, 250.00.
    QString rounded(int decimals) const;

    Decimal operator+(Decimal other) const { return {units + other.units}; }
    Decimal operator*(qint64 times) const { return {units * times}; }
    bool operator==(const Decimal &) const = default;
};

// The two sets of atomic weights a lesson uses. Every element symbol is known, with or
// without a weight: Tc has no standard atomic weight, most elements no textbook value.
class Weights
{
  public:
    enum class Set { Textbook, Standard };

    // `standard` and `textbook` as stored ("55.845", "56"); an empty or bracketed text
    // (a mass number such as "[98]") is no weight.
    void add(const QString &symbol, const QString &standard, const QString &textbook);

    bool knows(const QString &symbol) const { return m_weights.contains(symbol); }
    QStringList symbols() const { return m_order; }
    // The weight of `symbol` in `set`; none where the set has no value for it.
    std::optional<Decimal> weight(const QString &symbol, Set set) const;

  private:
    struct Pair
    {
        std::optional<Decimal> standard, textbook;
    };
    QHash<QString, Pair> m_weights;
    QStringList m_order;
};

} // namespace Chem
