#include "danzhi_mod.h"

#include "data/queries.h"

namespace {

// Boxes 0 to 10 have their labels beside them on the left; 11 to 13 are tall boxes
// with their labels at the top left.
constexpr QRect beside(int y)
{
    return {0, y, 1500, 345};
}

constexpr QRect above(int y)
{
    return {3360, y, 0, 345};
}

const EditorBox boxes[] = {
    {0, "中文名称：", beside(1545), {1560, 1545, 1575, 345}, false, "element_name"},
    {1, "英文名称：", beside(1920), {1560, 1920, 1575, 345}, false, "english_name"},
    {3, "分子式：", beside(2265), {1560, 2265, 1575, 345}, false, "chemical_formula"},
    {4, "溶解性（冷水）：", beside(2625), {1560, 2625, 1575, 345}, false, "solubility_cold_water"},
    {9, "溶解性（热水）：", beside(2985), {1560, 2985, 1575, 345}, false, "solubility_hot_water"},
    {8, "  其他溶剂：", beside(3345), {1560, 3345, 1575, 345}, false, "solubility_other_solvents"},
    {5, "熔点：", beside(3705), {1560, 3705, 1575, 345}, false, "melting_point"},
    {6, "沸点：", beside(4065), {1560, 4065, 1575, 345}, false, "boiling_point"},
    {7, "密度：", beside(4440), {1560, 4440, 1575, 345}, false, "density"},
    {10, "状态：", beside(4800), {1560, 4800, 1575, 345}, false, "physical_state"},
    {11, "来源：", above(1200), {4080, 1200, 3255, 825}, true, "source"},
    {12, "用途：", above(2040), {4080, 2040, 3255, 945}, true, "uses"},
    {13, "备注：", above(3000), {4080, 3000, 3255, 1545}, true, "remarks"},
};

const EditorDef editor{
    .name = "danzhi_mod",
    .caption = "后台单质数据管理",
    .client = {7620, 6285},
    .frame = {240, 120, 3135, 855},
    .option1 = {240, 360, 735, 375},
    .option2 = {960, 360, 1815, 375},
    .label6 = "请选择库中物品名称：",
    .label6Place = {3600, 480, 1815, 300},
    .combo2 = {5400, 480, 1815, 300},
    .label1Place = {600, 1290, 0, 180},
    .combo1 = {1560, 1200, 1575, 300},
    .label17 = {3720, 4800, 3615, 255},
    .command1 = {1800, 5400, 975, 375},
    .command2 = {4800, 5400, 975, 375},
    .command4 = {3300, 5400, 975, 375},
    .boxes = boxes,
    .table = Schema::danzhiTable,
    .nameColumn = "element_name",
    .elementColumn = "atomic_number",
    .appendTarget = Queries::allSubstances,
    .noElement = "请选择此单质所属元素",
    .askAdd = "是否添加新单质记录？",
    .askModify = "是否修改单质记录？",
    .askDelete = "是否删除单质记录“%1”？",
    .duplicate = "已有相同单质",
    .added = "增加单质记录成功",
    .modified = "修改单质记录成功",
    .deleted = "删除单质记录成功",
    .nothingToModify = "库中还没有单质记录，无法修改。",
    .notFound = "库中已没有名为“%1”的单质记录。",
    .pickMarksEdited = true,
};
}

danzhi_mod::danzhi_mod(QWidget *parent)
    : RecordEditor(editor, parent)
{
}
