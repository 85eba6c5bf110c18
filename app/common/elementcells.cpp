/*
 * Holds the periodic table's fixed layout in static arrays and hands them out. The classic array
 * lists elements 1-112 by ascending number, each with its row, column and category; the today
 * array lists only 104-118. cellsOf builds an edition's list by cutting the classic list just
 * before the first today cell and appending the today cells. Both arrays must therefore stay
 * sorted, one entry per atomic number with no gaps, for that cut to fall in the right place.
 */
#include "elementcells.h"

namespace ElementCells {

// Indexed by Category, so these entries follow the enum's order: categories[Halogen] is the fifth,
// "卤族元素". A new category means growing the enum and this array's size together.
const CategoryDef categories[9] = {
    {"碱金属", {128, 128, 255}},   {"碱土金属", {192, 192, 255}}, {"主族金属", {255, 192, 128}},
    {"非金属", {0, 255, 0}},       {"卤族元素", {255, 192, 255}}, {"惰性气体", {224, 224, 224}},
    {"过渡金属", {255, 255, 192}}, {"镧系金属", {255, 224, 192}}, {"锕系金属", {192, 255, 255}},
};

namespace {

// Entry n-1 is element n, and cellsOf counts on that when it keeps the first 103. Lanthanides
// 57-71 and actinides 89-103 stand in rows 8 and 9, columns 1-15, while 72 and 104 carry on the
// main body at column 4 of periods 6 and 7.
const ElementCell classic[] = {
    {1, "氢", "H", 1, 1, NonMetal},          {2, "氦", "He", 1, 18, NobleGas},
    {3, "锂", "Li", 2, 1, Alkali},           {4, "铍", "Be", 2, 2, AlkalineEarth},
    {5, "硼", "B", 2, 13, NonMetal},         {6, "碳", "C", 2, 14, NonMetal},
    {7, "氮", "N", 2, 15, NonMetal},         {8, "氧", "O", 2, 16, NonMetal},
    {9, "氟", "F", 2, 17, Halogen},          {10, "氖", "Ne", 2, 18, NobleGas},
    {11, "钠", "Na", 3, 1, Alkali},          {12, "镁", "Mg", 3, 2, AlkalineEarth},
    {13, "铝", "Al", 3, 13, MainGroupMetal}, {14, "硅", "Si", 3, 14, NonMetal},
    {15, "磷", "P", 3, 15, NonMetal},        {16, "硫", "S", 3, 16, NonMetal},
    {17, "氯", "Cl", 3, 17, Halogen},        {18, "氩", "Ar", 3, 18, NobleGas},
    {19, "钾", "K", 4, 1, Alkali},           {20, "钙", "Ca", 4, 2, AlkalineEarth},
    {21, "钪", "Sc", 4, 3, Transition},      {22, "钛", "Ti", 4, 4, Transition},
    {23, "钒", "V", 4, 5, Transition},       {24, "铬", "Cr", 4, 6, Transition},
    {25, "锰", "Mn", 4, 7, Transition},      {26, "铁", "Fe", 4, 8, Transition},
    {27, "钴", "Co", 4, 9, Transition},      {28, "镍", "Ni", 4, 10, Transition},
    {29, "铜", "Cu", 4, 11, Transition},     {30, "锌", "Zn", 4, 12, Transition},
    {31, "镓", "Ga", 4, 13, MainGroupMetal}, {32, "锗", "Ge", 4, 14, MainGroupMetal},
    {33, "砷", "As", 4, 15, NonMetal},       {34, "硒", "Se", 4, 16, NonMetal},
    {35, "溴", "Br", 4, 17, Halogen},        {36, "氪", "Kr", 4, 18, NobleGas},
    {37, "铷", "Rb", 5, 1, Alkali},          {38, "锶", "Sr", 5, 2, AlkalineEarth},
    {39, "钇", "Y", 5, 3, Transition},       {40, "锆", "Zr", 5, 4, Transition},
    {41, "铌", "Nb", 5, 5, Transition},      {42, "钼", "Mo", 5, 6, Transition},
    {43, "锝", "Tc", 5, 7, Transition},      {44, "钌", "Ru", 5, 8, Transition},
    {45, "铑", "Rh", 5, 9, Transition},      {46, "钯", "Pd", 5, 10, Transition},
    {47, "银", "Ag", 5, 11, Transition},     {48, "镉", "Cd", 5, 12, Transition},
    {49, "铟", "In", 5, 13, MainGroupMetal}, {50, "锡", "Sn", 5, 14, MainGroupMetal},
    {51, "锑", "Sb", 5, 15, MainGroupMetal}, {52, "碲", "Te", 5, 16, NonMetal},
    {53, "碘", "I", 5, 17, Halogen},         {54, "氙", "Xe", 5, 18, NobleGas},
    {55, "铯", "Cs", 6, 1, Alkali},          {56, "钡", "Ba", 6, 2, AlkalineEarth},
    {57, "镧", "La", 8, 1, Lanthanide},      {58, "铈", "Ce", 8, 2, Lanthanide},
    {59, "镨", "Pr", 8, 3, Lanthanide},      {60, "钕", "Nd", 8, 4, Lanthanide},
    {61, "钷", "Pm", 8, 5, Lanthanide},      {62, "钐", "Sm", 8, 6, Lanthanide},
    {63, "铕", "Eu", 8, 7, Lanthanide},      {64, "钆", "Gd", 8, 8, Lanthanide},
    {65, "铽", "Tb", 8, 9, Lanthanide},      {66, "镝", "Dy", 8, 10, Lanthanide},
    {67, "钬", "Ho", 8, 11, Lanthanide},     {68, "铒", "Er", 8, 12, Lanthanide},
    {69, "铥", "Tm", 8, 13, Lanthanide},     {70, "镱", "Yb", 8, 14, Lanthanide},
    {71, "镥", "Lu", 8, 15, Lanthanide},     {72, "铪", "Hf", 6, 4, Transition},
    {73, "钽", "Ta", 6, 5, Transition},      {74, "钨", "W", 6, 6, Transition},
    {75, "铼", "Re", 6, 7, Transition},      {76, "锇", "Os", 6, 8, Transition},
    {77, "铱", "Ir", 6, 9, Transition},      {78, "铂", "Pt", 6, 10, Transition},
    {79, "金", "Au", 6, 11, Transition},     {80, "汞", "Hg", 6, 12, Transition},
    {81, "铊", "Tl", 6, 13, MainGroupMetal}, {82, "铅", "Pb", 6, 14, MainGroupMetal},
    {83, "铋", "Bi", 6, 15, MainGroupMetal}, {84, "钋", "Po", 6, 16, MainGroupMetal},
    {85, "砹", "At", 6, 17, Halogen},        {86, "氡", "Rn", 6, 18, NobleGas},
    {87, "钫", "Fr", 7, 1, Alkali},          {88, "镭", "Ra", 7, 2, AlkalineEarth},
    {89, "锕", "Ac", 9, 1, Actinide},        {90, "钍", "Th", 9, 2, Actinide},
    {91, "镤", "Pa", 9, 3, Actinide},        {92, "铀", "U", 9, 4, Actinide},
    {93, "镎", "Np", 9, 5, Actinide},        {94, "钚", "Pu", 9, 6, Actinide},
    {95, "镅", "Am", 9, 7, Actinide},        {96, "锔", "Cm", 9, 8, Actinide},
    {97, "锫", "Bk", 9, 9, Actinide},        {98, "锎", "Cf", 9, 10, Actinide},
    {99, "锿", "Es", 9, 11, Actinide},       {100, "镄", "Fm", 9, 12, Actinide},
    {101, "钔", "Md", 9, 13, Actinide},      {102, "锘", "No", 9, 14, Actinide},
    {103, "铹", "Lr", 9, 15, Actinide},      {104, "", "Rf", 7, 4, Transition},
    {105, "", "Db", 7, 5, Transition},       {106, "", "Sg", 7, 6, Transition},
    {107, "", "Bh", 7, 7, Transition},       {108, "", "Hs", 7, 8, Transition},
    {109, "", "Mt", 7, 9, Transition},       {110, "", "Uun", 7, 10, Transition},
    {111, "", "Uuu", 7, 11, Transition},     {112, "", "Uub", 7, 12, Transition},
};

// Today's table: 104-118 with the names fixed in 2017 and today's symbols; the other
// elements stand as in the classic table.
const ElementCell today[] = {
    {104, "𬬻", "Rf", 7, 4, Transition},    {105, "𬭊", "Db", 7, 5, Transition},
    {106, "𬭳", "Sg", 7, 6, Transition},    {107, "𬭛", "Bh", 7, 7, Transition},
    {108, "𬭶", "Hs", 7, 8, Transition},    {109, "鿏", "Mt", 7, 9, Transition},
    {110, "𫟼", "Ds", 7, 10, Transition},     {111, "𬬭", "Rg", 7, 11, Transition},
    {112, "鿔", "Cn", 7, 12, Transition},     {113, "鿭", "Nh", 7, 13, MainGroupMetal},
    {114, "𫓧", "Fl", 7, 14, MainGroupMetal}, {115, "镆", "Mc", 7, 15, MainGroupMetal},
    {116, "𫟷", "Lv", 7, 16, MainGroupMetal}, {117, "鿬", "Ts", 7, 17, Halogen},
    {118, "鿫", "Og", 7, 18, NobleGas},
};

} // namespace

// The span views the static array itself, so it stays valid for the program's whole run; it holds
// 112 cells.
std::span<const ElementCell> classicCells()
{
    return classic;
}

// 15 cells, 104 to 118, also valid for the whole run.
std::span<const ElementCell> todayCells()
{
    return today;
}

QList<ElementCell> cellsOf(Queries::Edition edition)
{
    // A copy of all 112 classic cells, which any edition other than Today gets unchanged.
    QList<ElementCell> cells(std::begin(classic), std::end(classic));
    if (edition == Queries::Edition::Today) {
        // today[0].number - 1 is 103, so entries 0-102 (elements 1-103) are kept. The classic
        // 104-112 are dropped, and the 15 cells appended after them bring no duplicate numbers:
        // 118 in all.
        cells.resize(today[0].number - 1);
        cells.append(QList<ElementCell>(std::begin(today), std::end(today)));
    }
    return cells;
}

} // namespace ElementCells
