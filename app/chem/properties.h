#pragma once

#include <cmath>
#include <optional>
#include <span>

#include <QList>
#include <QString>

// The properties of the elements the periodic law is shown by, each a row of data: one
// reader turns any row's text into numbers, and one scale turns the numbers into places
// on a colour scale and a legend. Unknown is its own state, never zero.
namespace Chem {

// How the text of a column becomes a number.
enum class Reader {
    Number,          // "2.2", "-38.83"
    LeadingNumber,   // the first number in the text: "152 pm", "[226]"
    HighestPositive, // of the valences "+1、+5、+7、-1": 7; none without a positive one
    LowestNegative,  // of the same: -1; none without a negative one
    Year,            // of the discovery time "1766年", "约1000年"; 古代 for "古代已知"
};

enum class Spacing { Linear, Logarithmic };

struct Property
{
    const char *name;   // as textbooks print it
    const char *column; // "table.column" the value is read from
    Reader reader;
    const char *unit; // empty: none
    int decimals;     // as the value is written in a cell; -1: as stored
    Spacing spacing;
    const char *source;
};

// Every numeric property, in the order a user chooses among them.
std::span<const Property> properties();

// A value read from a column's text. `known` false: no data. An ancient discovery is
// known, with the year minus infinity: it stands before every year and at the low end
// of the scale.
struct Value
{
    bool known = false;
    double number = 0;
    QString text; // as a cell shows it
};

inline constexpr auto noData = "—";
inline constexpr auto ancient = "古代";

Value read(const Property &property, const QString &text);

// Places values on a scale from the lowest known value (0) to the highest (1).
class PropertyScale
{
  public:
    PropertyScale(const Property &property, const QList<Value> &values);

    // 0..1, or none for a value without data. Values outside the range are clamped.
    std::optional<double> position(const Value &value) const;
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // A bound as the legend writes it, with the unit.
    QString label(double bound) const;
    bool empty() const { return !m_any; }

  private:
    double transformed(double v) const;

    const Property &m_property;
    double m_minimum = 0, m_maximum = 0;
    bool m_any = false;
};

// The state of an element at a temperature, from its melting and boiling points (℃)
// or the point where it sublimes at normal pressure.
enum class Phase { Solid, Liquid, Gas, Unknown };

struct PhasePoints
{
    std::optional<double> melting, boiling, sublimation;
};

Phase phaseAt(const PhasePoints &points, double celsius);

// The year an element was discovered, from the element window's discovery time;
// none for an unknown one, -infinity for one known since antiquity.
std::optional<double> discoveryYear(const QString &text);

} // namespace Chem
