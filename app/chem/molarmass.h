#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "formula.h"
#include "weights.h"

namespace Chem {

// One element's share of a formula: its atoms and their mass in one formula unit.
struct ElementShare
{
    QString symbol;
    int atoms = 0;
    Decimal mass;
};

// The relative formula mass of a formula, worked as textbooks write it.
struct MolarMass
{
    QString error;              // an element without a weight in either set; empty when computed
    Decimal total;              // exact, the coefficient counted
    QString working;            // "40 + (16 + 1) × 2"
    QStringList borrowed;       // elements without a textbook value, which took the standard one
    QList<ElementShare> shares; // in the order the elements first stand in the formula
};

MolarMass molarMass(const Formula &formula, const Weights &weights, Weights::Set set);

// The result shown to the user: the total as the set gives it (textbook values exact,
// 58.5; standard values rounded to two decimals as the compound viewer's 式量, 74.09).
QString totalText(const MolarMass &mass, Weights::Set set);

// What a lesson writes out, one line each: the working, 元素质量比, each element's 质量分数
// (three significant figures), and a note on borrowed weights and an ignored charge.
QStringList massReport(const Formula &formula, const MolarMass &mass, Weights::Set set);

} // namespace Chem
