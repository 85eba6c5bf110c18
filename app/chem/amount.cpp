#include "amount.h"

#include <cmath>

#include <QRegularExpression>

namespace Chem {

namespace {

const QString superscriptDigits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");

int figuresOf(const QString &mantissa)
{
    QString digits = mantissa;
    digits.remove('.');
    while (digits.startsWith('0') && digits.size() > 1)
        digits.remove(0, 1);
    return int(digits.size());
}

QString superscript(int number)
{
    QString text = QString::number(number);
    QString result;
    for (QChar c : text)
        result += c == '-' ? QStringLiteral("⁻") : QString(superscriptDigits[c.unicode() - '0']);
    return result;
}

// Decimals after the point of a value of `figures` figures.
int decimalsFor(double value, int figures)
{
    if (value <= 0)
        return 0;
    return std::max(0, figures - 1 - int(std::floor(std::log10(value))));
}

Measured withFigures(double value, int figures)
{
    return {value, figures, figures ? decimalsFor(value, figures) : 0};
}

} // namespace

std::optional<Measured> parseMeasured(const QString &input)
{
    QString text = input.trimmed();
    for (int d = 0; d < 10; ++d)
        text.replace(superscriptDigits[d], QChar('0' + d));
    text.replace(QStringLiteral("⁻"), "-");
    static const QRegularExpression number(
        "^(\\d+(?:\\.\\d*)?|\\.\\d+)(?:\\s*(?:[×xX*]\\s*10\\s*\\^?\\s*(-?\\d+)|[eE](-?\\d+)))?$");
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString mantissa = m.captured(1);
    const QString power = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    const double value = mantissa.toDouble() * std::pow(10.0, power.toInt());
    if (!(value > 0) || !std::isfinite(value))
        return std::nullopt;
    const int point = int(mantissa.indexOf('.'));
    const int written = point < 0 ? 0 : int(mantissa.size()) - point - 1;
    return Measured{value, figuresOf(mantissa), std::max(0, written - power.toInt())};
}

QString measuredText(const Measured &m)
{
    if (m.isExact()) {
        QString text = QString::number(m.value, 'f', 4);
        while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
            text.chop(1);
        return text;
    }
    const int exponent = m.value > 0 ? int(std::floor(std::log10(m.value))) : 0;
    if (exponent >= 6 || exponent < -3) {
        double mantissa = m.value / std::pow(10.0, exponent);
        int shown = exponent;
        QString digits = QString::number(mantissa, 'f', m.figures - 1);
        if (digits.startsWith("10")) { // 9.996 rounded up to 10.0
            ++shown;
            digits = QString::number(mantissa / 10, 'f', m.figures - 1);
        }
        return digits + " × 10" + superscript(shown);
    }
    return QString::number(m.value, 'f', decimalsFor(m.value, m.figures));
}

Measured product(const Measured &a, const Measured &b)
{
    const int figures = a.isExact() ? b.figures : b.isExact() ? a.figures : std::min(a.figures, b.figures);
    return withFigures(a.value * b.value, figures);
}

Measured quotient(const Measured &a, const Measured &b)
{
    const int figures = a.isExact() ? b.figures : b.isExact() ? a.figures : std::min(a.figures, b.figures);
    return withFigures(a.value / b.value, figures);
}

Measured difference(const Measured &a, const Measured &b)
{
    const double value = a.value - b.value;
    if (a.isExact() && b.isExact())
        return exact(value);
    const int decimals = a.isExact()   ? b.decimals
                         : b.isExact() ? a.decimals
                                       : std::min(a.decimals, b.decimals);
    const int figures = value > 0 ? std::max(1, decimals + 1 + int(std::floor(std::log10(value)))) : 1;
    return {value, figures, decimals};
}

Measured exact(double value)
{
    return {value, 0, 0};
}

Amounts amountsFrom(Quantity given, const Measured &value, const Measured &molarMass)
{
    Amounts a;
    const QString M = measuredText(molarMass) + " g/mol";
    switch (given) {
    case Quantity::Mass:
        a.mass = value;
        a.amount = quotient(value, molarMass);
        a.working
            << QString("n = m ÷ M = %1 g ÷ %2 = %3 mol").arg(measuredText(value), M, measuredText(a.amount));
        break;
    case Quantity::Amount:
        a.amount = value;
        break;
    case Quantity::Particles:
        a.particles = value;
        a.amount = quotient(value, avogadro);
        a.working << QString("n = N ÷ N_A = %1 ÷ (6.02 × 10²³ /mol) = %2 mol")
                         .arg(measuredText(value), measuredText(a.amount));
        break;
    case Quantity::GasVolume:
        a.gasVolume = value;
        a.amount = quotient(value, molarVolume);
        a.working << QString("n = V ÷ V_m = %1 L ÷ 22.4 L/mol = %2 mol")
                         .arg(measuredText(value), measuredText(a.amount));
        break;
    }
    // the others from n, each with the figures n carries
    const Measured n = a.amount;
    if (given != Quantity::Mass) {
        a.mass = product(n, molarMass);
        a.working << QString("m = n × M = %1 mol × %2 = %3 g").arg(measuredText(n), M, measuredText(a.mass));
    }
    if (given != Quantity::Particles) {
        a.particles = product(n, avogadro);
        a.working << QString("N = n × N_A = %1 mol × 6.02 × 10²³ /mol = %2")
                         .arg(measuredText(n), measuredText(a.particles));
    }
    if (given != Quantity::GasVolume) {
        a.gasVolume = product(n, molarVolume);
        a.working << QString("V = n × V_m = %1 mol × 22.4 L/mol = %2 L（气体，标准状况）")
                         .arg(measuredText(n), measuredText(a.gasVolume));
    }
    return a;
}

Preparation soluteForConcentration(const Measured &litres, const Measured &concentration,
                                   const Measured &molarMass)
{
    Preparation p;
    const Measured n = product(litres, concentration);
    p.solute = product(n, molarMass);
    p.working << QString("n = c × V = %1 mol/L × %2 L = %3 mol")
                     .arg(measuredText(concentration), measuredText(litres), measuredText(n))
              << QString("m = n × M = %1 mol × %2 g/mol = %3 g")
                     .arg(measuredText(n), measuredText(molarMass), measuredText(p.solute));
    return p;
}

Preparation soluteForMassFraction(const Measured &grams, const Measured &percent)
{
    Preparation p;
    p.solute = product(grams, {percent.value / 100, percent.figures, percent.decimals + 2});
    p.water = difference(grams, p.solute);
    p.working << QString("m(溶质) = m(溶液) × w = %1 g × %2% = %3 g")
                     .arg(measuredText(grams), measuredText(percent), measuredText(p.solute))
              << QString("m(水) = %1 g − %2 g = %3 g")
                     .arg(measuredText(grams), measuredText(p.solute), measuredText(p.water));
    return p;
}

} // namespace Chem
