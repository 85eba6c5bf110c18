#include "compound_modify.h"

#include "data/queries.h"

namespace {

// Labels sit at their own places, sized to their text.
constexpr QRect at(int x, int y)
{
    return {x, y, 0, 180};
}

// In the order of the screen, which the Tab key follows: the left column top to bottom
// (状态 above 类型), then the right one headed by 式量.
const EditorBox boxes[] = {
    {0, "中文名称：", at(240, 1545), {1200, 1440, 1575, 345}, false, "compound_name"},
    {1, "英文名称：", at(240, 1920), {1200, 1800, 1575, 345}, false, "english_name"},
    {3, "分子式：", at(360, 2280), {1200, 2160, 1575, 345}, false, "chemical_formula"},
    {4, "溶解性：", at(360, 2640), {1200, 2520, 1575, 345}, false, "solubility"},
    {5, "熔点：", at(600, 3000), {1200, 2880, 1575, 345}, false, "melting_point"},
    {6, "沸点：", at(600, 3360), {1200, 3240, 1575, 345}, false, "boiling_point"},
    {7, "密度：", at(600, 3720), {1200, 3600, 1575, 345}, false, "density"},
    {8, "俗名：", at(600, 4080), {1200, 3960, 1575, 345}, false, "common_name"},
    {10, "状态：", at(600, 4440), {1200, 4320, 1575, 345}, false, "physical_state"},
    {9, "类型：", at(600, 4800), {1200, 4680, 1575, 345}, false, "compound_type"},
    {2, "式量：", at(3240, 1200), {3840, 1080, 1335, 345}, false, "formula_weight"},
    {11, "来源：", at(3240, 1560), {3840, 1440, 3255, 825}, true, "source"},
    {12, "用途：", at(3240, 2400), {3840, 2280, 3255, 945}, true, "uses"},
    {13, "备注：", at(3240, 3360), {3840, 3240, 3255, 1545}, true, "remarks"},
};

const EditorDef editor{
    .name = "compound_modify",
    .caption = "后台化合物管理",
    .client = {7335, 6255},
    .frame = {240, 120, 3015, 855}, // 120 wider than drawn, so that Option2's caption fits
    .option1 = {480, 480, 735, 375},
    .option2 = {1200, 480, 1815, 375},
    .label6 = "库中物品名称：",
    .label6Place = at(3480, 420),
    .combo2 = {4680, 360, 1815, 300},
    .label1Place = at(240, 1185),
    .combo1 = {1200, 1095, 1575, 300},
    .label17 = {3360, 4920, 3615, 255},
    .command1 = {2160, 5400, 975, 375},
    .command2 = {4560, 5400, 975, 375},
    .command4 = {3360, 5400, 975, 375},
    .boxes = boxes,
    .table = Schema::compoundTable,
    .nameColumn = "compound_name",
    .elementColumn = "element_class",
    .appendTarget = Queries::allCompounds,
    .noElement = "请选择此化合物所属元素",
    .askAdd = "是否添加新化合物记录？",
    .askModify = "是否修改化合物记录？",
    .askDelete = "是否删除化合物记录“%1”？",
    .duplicate = "已有相同化合物",
    .added = "增加记录成功",
    .modified = "修改记录成功",
    .deleted = "删除记录成功",
    .nothingToModify = "库中还没有化合物记录，无法修改。",
    .notFound = "库中已没有名为“%1”的化合物记录。",
    .pickMarksEdited = false,
};
}

compound_modify::compound_modify(QWidget *parent)
    : RecordEditor(editor, parent)
{
}
