/*
 * Lists the element properties a user can choose and turns each column's text into a `Value` with
 * a number and the cell text. `read` picks a parser by the property's reader, and `written`
 * formats the number for a cell or a legend. `PropertyScale` takes the lowest and highest usable
 * values and maps any value to 0..1, linearly or on a log10 scale. `phaseAt` and `discoveryYear`
 * are standalone helpers used for state and discovery-year views.
 */
#include "properties.h"

#include <algorithm>
#include <limits>

#include <QRegularExpression>

namespace Chem {
namespace {

// The order here is the order `properties()` returns; `decimals` 0 writes whole numbers, -1 keeps
// the stored text.
const Property all[] = {
    {"原子半径", "element_table_list.atomic_radius", Reader::LeadingNumber, "pm", -1, Spacing::Linear,
     "元素资料（金属半径与共价半径）"},
    {"电负性（鲍林）", "element_property.electronegativity", Reader::Number, "", -1, Spacing::Linear,
     "BODR（Blue Obelisk），MIT"},
    {"第一电离能", "element_property.ionization_energy", Reader::Number, "kJ/mol", 0, Spacing::Linear,
     "BODR（Blue Obelisk），MIT"},
    {"电子亲和能", "element_property.electron_affinity", Reader::Number, "kJ/mol", 0, Spacing::Linear,
     "BODR（Blue Obelisk），MIT"},
    {"熔点", "element_property.melting_point", Reader::Number, "℃", -1, Spacing::Linear, "mendeleev，MIT"},
    {"沸点", "element_property.boiling_point", Reader::Number, "℃", -1, Spacing::Linear, "mendeleev，MIT"},
    // From hydrogen's 0.00008 to osmium's 22.6: only a logarithmic scale tells the gases apart.
    {"密度", "element_property.density", Reader::Number, "g/cm³", -1, Spacing::Logarithmic, "mendeleev，MIT"},
    {"相对原子质量", "element_table_list.atomic_weight", Reader::LeadingNumber, "", -1, Spacing::Linear,
     "IUPAC 2021 标准原子量"},
    {"最高正化合价", "element_table_list.valence", Reader::HighestPositive, "", 0, Spacing::Linear,
     "元素资料（化合价）"},
    {"最低负化合价", "element_table_list.valence", Reader::LowestNegative, "", 0, Spacing::Linear,
     "元素资料（化合价）"},
    {"发现年代", "element_table_list.discovery_time", Reader::Year, "年", 0, Spacing::Linear,
     "元素资料（发现时间）"},
};

std::optional<double> leadingNumber(const QString &text)
{
    // The first signed number anywhere in the text: "152 pm" gives 152 and "[226]" gives 226.
    static const QRegularExpression number(R"([-+]?\d+(?:\.\d+)?)");
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return {};
    return m.captured().toDouble();
}

// The valences of the text, as signed integers ("0" counts as neither sign).
QList<int> valences(const QString &text)
{
    QList<int> found;
    // Entries separated by 、 that do not read as integers are skipped.
    for (const QString &part : text.split("、", Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (ok)
            found << v;
    }
    return found;
}

// A number as a cell writes it: with the property's decimals, else as stored (`text`)
// or in its shortest form.
QString written(const Property &property, double number, const QString &text = {})
{
    // Infinity only arises from an ancient discovery, written 古代 rather than a number.
    if (std::isinf(number))
        return ancient;
    if (property.decimals >= 0)
        return QString::number(number, 'f', property.decimals);
    // A plain number keeps its stored text ("-38.83"); otherwise six significant digits.
    if (property.reader == Reader::Number && !text.isEmpty())
        return text;
    return QString::number(number, 'g', 6);
}

} // namespace

std::span<const Property> properties()
{
    return all;
}

Value read(const Property &property, const QString &text)
{
    std::optional<double> number;
    const QString trimmed = text.trimmed();
    switch (property.reader) {
    case Reader::Number: {
        bool ok = false;
        const double v = trimmed.toDouble(&ok);
        if (ok)
            number = v;
        break;
    }
    case Reader::LeadingNumber:
        number = leadingNumber(trimmed);
        break;
    case Reader::HighestPositive:
    case Reader::LowestNegative: {
        const QList<int> v = valences(trimmed);
        const bool positive = property.reader == Reader::HighestPositive;
        // Starting from the first matching valence, keeps the largest positive or smallest
        // negative: "+1、+5、+7、-1" gives 7 and -1.
        for (int n : v) {
            if ((positive && n > 0) || (!positive && n < 0))
                number = positive ? std::max(number.value_or(n), double(n))
                                  : std::min(number.value_or(n), double(n));
        }
        break;
    }
    case Reader::Year:
        number = discoveryYear(trimmed);
        break;
    }
    // Without a number the value is unknown and shows "—", never 0.
    if (!number)
        return {false, 0, noData};
    // The highest positive valence is shown with its sign, "+7"; negative ones carry their own.
    const QString sign = property.reader == Reader::HighestPositive ? "+" : "";
    return {true, *number, sign + written(property, *number, trimmed)};
}

PropertyScale::PropertyScale(const Property &property, const QList<Value> &values)
    : m_property(property)
{
    for (const Value &v : values) {
        // Unknown values and -infinity (ancient) are left out of the range; on a log scale so are
        // values at or below zero, where log10 is undefined.
        if (!v.known || !std::isfinite(v.number))
            continue;
        if (property.spacing == Spacing::Logarithmic && v.number <= 0)
            continue;
        m_minimum = m_any ? std::min(m_minimum, v.number) : v.number;
        m_maximum = m_any ? std::max(m_maximum, v.number) : v.number;
        m_any = true;
    }
}

double PropertyScale::transformed(double v) const
{
    return m_property.spacing == Spacing::Logarithmic ? std::log10(v) : v;
}

std::optional<double> PropertyScale::position(const Value &value) const
{
    if (!value.known || !m_any)
        return {};
    // Ancient years and values at or below the minimum sit at 0. When minimum equals maximum every
    // value returns here or below, so the division never meets zero.
    if (value.number <= m_minimum || (m_property.spacing == Spacing::Logarithmic && value.number <= 0))
        return 0.0;
    if (value.number >= m_maximum)
        return 1.0;
    const double low = transformed(m_minimum), high = transformed(m_maximum);
    // Log scale from 1 to 100: 10 lies at (1 − 0) ÷ (2 − 0) = 0.5.
    return (transformed(value.number) - low) / (high - low);
}

QString PropertyScale::label(double bound) const
{
    const QString number = written(m_property, bound);
    // An empty unit string has '\0' as its first character and adds nothing.
    return *m_property.unit ? number + " " + QString::fromUtf8(m_property.unit) : number;
}

Phase phaseAt(const PhasePoints &points, double celsius)
{
    // A sublimation point overrides the melting and boiling points.
    if (points.sublimation)
        return celsius < *points.sublimation ? Phase::Solid : Phase::Gas;
    if (points.boiling && celsius >= *points.boiling)
        return Phase::Gas;
    if (points.melting && celsius < *points.melting)
        return Phase::Solid;
    // Liquid needs both points; with only a melting point and a temperature above it, the phase is
    // unknown.
    if (points.melting && points.boiling)
        return Phase::Liquid;
    return Phase::Unknown;
}

std::optional<double> discoveryYear(const QString &text)
{
    if (text.startsWith("古代"))
        return -std::numeric_limits<double>::infinity();
    return leadingNumber(text);
}

} // namespace Chem
