#include "frmAmount.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "chem/molarmass.h"
#include "common/application.h"
#include "common/twips.h"
#include "tools/toolparts.h"

namespace {

using Kind = ToolControl::Kind;
using ToolParts::control;

const ToolControl controls[] = {
    {Kind::Label, "Label1", "化学式：", {240, 285, 1200, 330}, ""},
    {Kind::Edit, "txtFormula", "如 NaCl、CO2", {1320, 240, 3000, 420}, "化学式"},
    {Kind::Label, "lblMolarMass", "", {4440, 285, 2640, 330}, "摩尔质量"},
    {Kind::Option, "optTextbook", "课本近似值", {7200, 150, 2040, 300}, "用课本近似值计算"},
    {Kind::Option, "optStandard", "元素周期表值", {7200, 480, 2040, 300}, "用元素周期表值计算"},
    {Kind::Message, "lblError", "", {1320, 720, 8940, 360}, "输入有误"},

    {Kind::Label, "Label2", "填写其中一个量，其余的随之算出：", {240, 1170, 5400, 330}, ""},
    {Kind::Label, "Label3", "质量 m", {240, 1590, 2160, 330}, ""},
    {Kind::Edit, "txtMass", "", {2400, 1545, 1800, 420}, "质量 m，单位克"},
    {Kind::Label, "Label4", "g", {4320, 1590, 900, 330}, ""},
    {Kind::Label, "Label5", "物质的量 n", {240, 2070, 2160, 330}, ""},
    {Kind::Edit, "txtAmount", "", {2400, 2025, 1800, 420}, "物质的量 n，单位摩尔"},
    {Kind::Label, "Label6", "mol", {4320, 2070, 900, 330}, ""},
    {Kind::Label, "Label7", "粒子数 N", {240, 2550, 2160, 330}, ""},
    {Kind::Edit, "txtParticles", "", {2400, 2505, 1800, 420}, "粒子数 N"},
    {Kind::Label, "Label8", "个", {4320, 2550, 900, 330}, ""},
    {Kind::Label, "Label9", "气体体积 V", {240, 3030, 2160, 330}, ""},
    {Kind::Edit, "txtGasVolume", "", {2400, 2985, 1800, 420}, "气体体积 V，标准状况，单位升"},
    {Kind::Label, "Label10", "L（标准状况）", {4320, 3030, 1560, 330}, ""},

    {Kind::Label, "Label11", "溶液：", {240, 3630, 5400, 330}, ""},
    {Kind::Label, "Label12", "溶液体积 V", {240, 4050, 2160, 330}, ""},
    {Kind::Edit, "txtSolutionVolume", "", {2400, 4005, 1800, 420}, "溶液体积，单位毫升"},
    {Kind::Label, "Label13", "mL", {4320, 4050, 900, 330}, ""},
    {Kind::Label, "Label14", "物质的量浓度 c", {240, 4530, 2160, 330}, ""},
    {Kind::Edit, "txtConcentration", "", {2400, 4485, 1800, 420}, "物质的量浓度，单位摩尔每升"},
    {Kind::Label, "Label15", "mol/L", {4320, 4530, 900, 330}, ""},
    {Kind::Label, "Label16", "溶液质量", {240, 5010, 2160, 330}, ""},
    {Kind::Edit, "txtSolutionMass", "", {2400, 4965, 1800, 420}, "溶液质量，单位克"},
    {Kind::Label, "Label17", "g", {4320, 5010, 900, 330}, ""},
    {Kind::Label, "Label18", "溶质质量分数", {240, 5490, 2160, 330}, ""},
    {Kind::Edit, "txtMassFraction", "", {2400, 5445, 1800, 420}, "溶质质量分数，百分数"},
    {Kind::Label, "Label19", "%", {4320, 5490, 900, 330}, ""},

    {Kind::Working, "txtWorking", "", {6000, 1545, 4260, 4320}, "计算过程"},
    {Kind::Label,
     "lblConstants",
     "N_A 取 6.02 × 10²³ /mol（精确值 6.02214076 × 10²³ /mol）；V_m 取 22.4 L/mol（标准状况）",
     {240, 6060, 10020, 330},
     ""},
    {Kind::Button, "cmdCopy", "复制结果", {7260, 6540, 1400, 420}, ""},
    {Kind::Button, "cmdClose", "关闭", {8860, 6540, 1400, 420}, ""},
};

// The boxes of m, n, N and V, in the order of Chem::Quantity.
const char *const quantityBoxes[] = {"txtMass", "txtAmount", "txtParticles", "txtGasVolume"};

} // namespace

frmAmount::frmAmount(QWidget *owner)
    : QWidget(owner, Qt::Tool)
{
    setObjectName("frmAmount");
    setWindowTitle("物质的量");
    setFixedSize(tw(10500), tw(7200));
    m_controls = ToolParts::build(this, controls);
    closesOnEscape(this);

    ToolParts::offerWeightSets(control<QRadioButton>(m_controls, "optStandard"),
                               control<QRadioButton>(m_controls, "optTextbook"), [this] { recalculate(); });
    connect(control<QLineEdit>(m_controls, "txtFormula"), &QLineEdit::textChanged, this,
            &frmAmount::recalculate);
    for (int q = 0; q < 4; ++q) {
        connect(control<QLineEdit>(m_controls, quantityBoxes[q]), &QLineEdit::textEdited, this,
                [this, q] { quantityEdited(Chem::Quantity(q)); });
    }
    for (const char *box : {"txtSolutionVolume", "txtConcentration", "txtSolutionMass", "txtMassFraction"})
        connect(control<QLineEdit>(m_controls, box), &QLineEdit::textEdited, this, &frmAmount::recalculate);
    connect(control<QPushButton>(m_controls, "cmdCopy"), &QPushButton::clicked, this,
            [this] { ToolParts::copy(m_copyText); });
    connect(control<QPushButton>(m_controls, "cmdClose"), &QPushButton::clicked, this, &QWidget::close);
}

void frmAmount::load()
{
    m_weights = ToolParts::loadWeights(this);
    recalculate();
}

void frmAmount::quantityEdited(Chem::Quantity given)
{
    m_given = given;
    recalculate();
}

std::optional<Chem::Measured> frmAmount::molarMass()
{
    const QString text = control<QLineEdit>(m_controls, "txtFormula")->text();
    auto *error = control<QLabel>(m_controls, "lblError");
    auto *shown = control<QLabel>(m_controls, "lblMolarMass");
    error->clear();
    shown->clear();
    if (text.trimmed().isEmpty())
        return std::nullopt;
    Chem::FormulaError mistake;
    const Chem::Formula formula = Chem::parseFormula(text, m_weights, mistake);
    if (mistake.isError()) {
        error->setText(ToolParts::pointAt(mistake.message, text, mistake.position));
        return std::nullopt;
    }
    const Chem::Weights::Set set = ToolParts::weightSet();
    const Chem::MolarMass mass = Chem::molarMass(formula, m_weights, set);
    if (!mass.error.isEmpty()) {
        error->setText(mass.error.toHtmlEscaped());
        return std::nullopt;
    }
    const QString total = Chem::totalText(mass, set);
    shown->setText(QString("M = %1 g/mol").arg(total));
    return Chem::exact(total.toDouble());
}

void frmAmount::recalculate()
{
    QStringList working;
    const std::optional<Chem::Measured> molar = molarMass();
    const auto read = [this](const char *box) {
        return Chem::parseMeasured(control<QLineEdit>(m_controls, box)->text());
    };

    // m, n, N, V from the one typed; the others are written over
    std::optional<Chem::Measured> n;
    if (m_given) {
        QLineEdit *givenBox = control<QLineEdit>(m_controls, quantityBoxes[int(*m_given)]);
        const std::optional<Chem::Measured> value = read(quantityBoxes[int(*m_given)]);
        const bool needsM = *m_given == Chem::Quantity::Mass || *m_given == Chem::Quantity::Amount;
        for (int q = 0; q < 4; ++q) {
            if (Chem::Quantity(q) != *m_given)
                control<QLineEdit>(m_controls, quantityBoxes[q])->clear();
        }
        if (value && (molar || !needsM)) {
            const Chem::Amounts a = Chem::amountsFrom(*m_given, *value, molar.value_or(Chem::exact(0)));
            const Chem::Measured results[] = {a.mass, a.amount, a.particles, a.gasVolume};
            for (int q = 0; q < 4; ++q) {
                if (Chem::Quantity(q) != *m_given && (molar || q != int(Chem::Quantity::Mass)))
                    control<QLineEdit>(m_controls, quantityBoxes[q])->setText(Chem::measuredText(results[q]));
            }
            for (const QString &line : a.working) {
                if (molar || !line.startsWith("m ="))
                    working << line;
            }
            n = a.amount;
        } else if (!givenBox->text().trimmed().isEmpty() && !value) {
            working << QString("“%1”不是一个正数").arg(givenBox->text().trimmed());
        }
    }

    // a solution: its solute for a volume and concentration, or c = n / V
    const std::optional<Chem::Measured> millilitres = read("txtSolutionVolume");
    const std::optional<Chem::Measured> c = read("txtConcentration");
    if (millilitres) {
        const Chem::Measured litres = Chem::quotient(*millilitres, Chem::exact(1000));
        if (c && molar) {
            working << Chem::soluteForConcentration(litres, *c, *molar).working;
        } else if (n && !c) {
            const Chem::Measured concentration = Chem::quotient(*n, litres);
            working << QString("c = n ÷ V = %1 mol ÷ %2 L = %3 mol/L")
                           .arg(Chem::measuredText(*n), Chem::measuredText(litres),
                                Chem::measuredText(concentration));
        }
    }
    const std::optional<Chem::Measured> grams = read("txtSolutionMass");
    const std::optional<Chem::Measured> percent = read("txtMassFraction");
    if (grams && percent)
        working << Chem::soluteForMassFraction(*grams, *percent).working;

    control<QPlainTextEdit>(m_controls, "txtWorking")->setPlainText(working.join('\n'));
    const QString formula = control<QLineEdit>(m_controls, "txtFormula")->text().trimmed();
    m_copyText =
        working.isEmpty() ? QString() : (formula.isEmpty() ? QString() : formula + "\n") + working.join('\n');
    control<QPushButton>(m_controls, "cmdCopy")->setEnabled(!m_copyText.isEmpty());
}
