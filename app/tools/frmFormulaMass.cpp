/*
 * Builds the relative formula mass window and recomputes on every edit and on every change of
 * weight set. Each pass parses the formula and computes its mass with the chosen set. It then
 * either marks the input's mistake or shows Mr with the working, and the working also becomes the
 * clipboard text. The textbook weights can be edited in a modal dialog, after which they are read
 * again and the result is redone.
 */
#include "frmFormulaMass.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "chem/molarmass.h"
#include "common/application.h"
#include "common/twips.h"
#include "tools/frmTextbookWeights.h"
#include "tools/toolparts.h"

namespace {

using Kind = ToolControl::Kind;
using ToolParts::control;

const ToolControl controls[] = {
    {Kind::Label, "Label1", "化学式：", {240, 285, 1200, 330}, ""},
    {Kind::Edit, "txtFormula", "如 CuSO4·5H2O、Ca(OH)2、(NH4)2SO4", {1320, 240, 5160, 420}, "化学式"},
    {Kind::Option, "optTextbook", "课本近似值", {6720, 150, 2040, 300}, "用课本近似值计算"},
    {Kind::Option, "optStandard", "元素周期表值", {6720, 480, 2040, 300}, "用元素周期表值计算"},
    {Kind::Message, "lblError", "", {1320, 720, 7440, 360}, "输入有误"},
    {Kind::Result, "lblResult", "", {240, 1140, 8520, 600}, "相对分子质量"},
    {Kind::Working, "txtWorking", "", {240, 1800, 8520, 3210}, "计算过程"},
    {Kind::Button, "cmdWeights", "修改课本近似值…", {240, 5220, 2400, 420}, ""},
    {Kind::Button, "cmdCopy", "复制结果", {5760, 5220, 1400, 420}, ""},
    {Kind::Button, "cmdClose", "关闭", {7360, 5220, 1400, 420}, ""},
};

} // namespace

frmFormulaMass::frmFormulaMass(QWidget *owner)
    : QWidget(owner, Qt::Tool)
{
    setObjectName("frmFormulaMass");
    setWindowTitle("相对分子质量");
    setFixedSize(tw(9000), tw(5880));
    m_controls = ToolParts::build(this, controls);
    closesOnEscape(this);

    // The saved choice is checked first. After that, each change of option is stored for every
    // calculator window and the formula is recomputed.
    ToolParts::offerWeightSets(control<QRadioButton>(m_controls, "optStandard"),
                               control<QRadioButton>(m_controls, "optTextbook"),
                               [this] { txtFormula_Change(); });
    connect(control<QLineEdit>(m_controls, "txtFormula"), &QLineEdit::textChanged, this,
            &frmFormulaMass::txtFormula_Change);
    connect(control<QPushButton>(m_controls, "cmdCopy"), &QPushButton::clicked, this,
            [this] { ToolParts::copy(m_copyText); });
    connect(control<QPushButton>(m_controls, "cmdWeights"), &QPushButton::clicked, this,
            &frmFormulaMass::cmdWeights_Click);
    connect(control<QPushButton>(m_controls, "cmdClose"), &QPushButton::clicked, this, &QWidget::close);
}

void frmFormulaMass::load()
{
    m_weights = ToolParts::loadWeights(this);
    txtFormula_Change();
}

void frmFormulaMass::txtFormula_Change()
{
    const QString text = control<QLineEdit>(m_controls, "txtFormula")->text();
    // The set follows optStandard; any other state, including neither option checked, means
    // textbook weights.
    const Chem::Weights::Set set = control<QRadioButton>(m_controls, "optStandard")->isChecked()
                                       ? Chem::Weights::Set::Standard
                                       : Chem::Weights::Set::Textbook;
    auto *error = control<QLabel>(m_controls, "lblError");
    auto *result = control<QLabel>(m_controls, "lblResult");
    auto *working = control<QPlainTextEdit>(m_controls, "txtWorking");
    m_copyText.clear();
    error->clear();
    result->clear();
    working->clear();
    // Copy is enabled only at the end of this method, once a complete result is shown.
    control<QPushButton>(m_controls, "cmdCopy")->setEnabled(false);
    if (text.trimmed().isEmpty())
        return;
    Chem::FormulaError mistake;
    const Chem::Formula formula = Chem::parseFormula(text, m_weights, mistake);
    if (mistake.isError()) {
        error->setText(ToolParts::pointAt(mistake.message, text, mistake.position));
        return;
    }
    const Chem::MolarMass mass = Chem::molarMass(formula, m_weights, set);
    const QStringList lines = Chem::massReport(formula, mass, set);
    // A formula that parsed can still have no mass, and that reason replaces the result.
    if (!mass.error.isEmpty()) {
        error->setText(mass.error.toHtmlEscaped());
        return;
    }
    const QString total = Chem::totalText(mass, set);
    // Textbook weights always give "=". With standard weights, "=" appears only when the shown
    // total, parsed back, equals the computed total exactly; otherwise the rounded figure gets
    // "≈".
    const bool exact = set == Chem::Weights::Set::Textbook || Chem::Decimal::parse(total) == mass.total;
    // A leading coefficient is shown only when it is above 1, so coefficient 2 and H2O give
    // Mr(2H2O).
    const QString shown =
        (formula.coefficient > 1 ? QString::number(formula.coefficient) : QString()) + formula.display;
    result->setText(
        QString("M<sub>r</sub>(%1) %2 <b>%3</b>").arg(shown.toHtmlEscaped(), exact ? "=" : "≈", total));
    working->setPlainText(lines.join('\n'));
    m_copyText = lines.join('\n');
    control<QPushButton>(m_controls, "cmdCopy")->setEnabled(true);
}

void frmFormulaMass::cmdWeights_Click()
{
    frmTextbookWeights editor(m_weights, this);
    // load() both rereads the weights and recomputes; a cancelled dialog leaves them as they were.
    if (editor.exec() == QDialog::Accepted)
        load();
}
