#pragma once

#include <span>

#include <QColor>
#include <QList>

#include "data/queries.h"

// The cells of the periodic table: where each element stands and the category it is
// coloured by, in the classic table of 112 elements and in today's of 118.
namespace ElementCells {

enum Category {
    Alkali,
    AlkalineEarth,
    MainGroupMetal,
    NonMetal,
    Halogen,
    NobleGas,
    Transition,
    Lanthanide,
    Actinide,
};

struct CategoryDef
{
    const char *label;
    QColor colour;
};

// The categories' labels and colours, by Category.
extern const CategoryDef categories[9];

// Rows 1-7 are the periods of the main body, 8 and 9 the lanthanide and actinide rows
// below it; the column counts from 1 within the row.
struct ElementCell
{
    int number;
    const char *name; // empty for 104-112, which have no Chinese name
    const char *symbol;
    int row;
    int column;
    Category category;
};

inline constexpr int classicLast = 112;

// The classic table's cells, by atomic number; today's cells of 104-118, which stand in
// for the classic ones from 104 on.
std::span<const ElementCell> classicCells();
std::span<const ElementCell> todayCells();
// Every cell of an edition, by ascending atomic number.
QList<ElementCell> cellsOf(Queries::Edition edition);

} // namespace ElementCells
