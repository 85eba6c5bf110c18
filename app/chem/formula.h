#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace Chem {

class Weights;

// An atom or a bracketed group of a formula, with how many times it stands there.
struct FormulaPart
{
    QString symbol;           // empty for a group
    QList<FormulaPart> parts; // a group's contents
    int count = 1;
    QChar open; // a group's bracket as written: '(' or '['
};

// One piece of a formula between its middle dots: CuSO₄ and 5H₂O of CuSO₄·5H₂O.
struct FormulaComponent
{
    int multiplier = 1;
    QList<FormulaPart> parts;
};

// A formula as students type it and as the database stores it, read into its structure.
struct Formula
{
    int coefficient = 0; // written before it (2H₂O); 0 where none is written
    QList<FormulaComponent> components;
    int charge = 0;
    bool charged = false;
    bool electron = false; // e⁻, which carries a charge and no atom
    QString state;         // a note in brackets after it, as written: 稀, 浓, s, aq
    QString mark;          // ↑ or ↓ where written
    QString display;       // the formula as textbooks print it, without its coefficient

    // Atoms of every element in one formula unit, coefficient not counted.
    QMap<QString, int> atoms() const;
    // The elements in the order they first stand in the formula: Ca, O, H for Ca(OH)₂.
    QStringList elementOrder() const;
};

// Where and why a text is not a formula: `position` counts characters from 0.
struct FormulaError
{
    QString message; // in Chinese, for the user
    int position = -1;
    bool isError() const { return !message.isEmpty(); }
};

// Reads one formula. Digits after a symbol or bracket count it (ASCII or subscript);
// digits at the start are a coefficient, after a middle dot (·, ., *) the multiplier of
// that piece (2CaSO₄·H₂O, 熟石膏, and 2PbCO₃·Pb(OH)₂, 铅白, are read as one unit). A trailing charge is read
// in superscripts (SO₄²⁻, Fe³⁺) or ASCII (SO4 2-, Fe3+, MnO4-, CO32-): a single digit before the sign charges
// a lone atom (Fe3+) and counts anything else (NH4+). Bonds of condensed formulas (=, ≡, —, ←) are passed
// over. Symbols are those `weights` knows.
Formula parseFormula(const QString &text, const Weights &weights, FormulaError &error);

// 2 -> "₂", "2-" charge -> "²⁻": the marks textbooks print.
QString subscript(int number);
QString chargeText(int charge);

} // namespace Chem
