/*
 * Builds the balancing window from a table of controls and redoes the whole result on every edit
 * of the equation and on every switch of mode. Each pass parses the text against the loaded
 * element symbols. A mistake is marked in the input; otherwise Chem::check judges the coefficients
 * as written, or Chem::balance finds them. One local lambda fills the result, the coloured
 * verdict, the working and the clipboard text together. load() reads the symbols and then
 * recalculates.
 */
#include "frmBalance.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "chem/equation.h"
#include "common/application.h"
#include "common/twips.h"
#include "tools/toolparts.h"

namespace {

using Kind = ToolControl::Kind;
using ToolParts::control;

// Places are in twips. The names are how control<T>() finds each widget later, so each name and
// its kind here must match the type asked for there.
const ToolControl controls[] = {
    {Kind::Label, "Label1", "化学方程式：", {240, 285, 1500, 330}, ""},
    {Kind::Edit, "txtEquation", "如 Cu + HNO3 = Cu(NO3)2 + NO + H2O", {1740, 240, 8520, 420}, "化学方程式"},
    {Kind::Option, "optBalance", "配平", {1740, 750, 1200, 300}, "配平方程式"},
    {Kind::Option, "optCheck", "检查我的配平", {3060, 750, 2400, 300}, "检查我写的系数"},
    {Kind::Message, "lblError", "", {1740, 1110, 8520, 360}, "输入有误"},
    {Kind::Result, "lblResult", "", {240, 1560, 10020, 1320}, "配平的方程式"},
    {Kind::Label, "lblVerdict", "", {240, 2970, 10020, 420}, "结论"},
    {Kind::Working, "txtWorking", "", {240, 3480, 10020, 1800}, "说明"},
    {Kind::Button, "cmdCopy", "复制结果", {7260, 5460, 1400, 420}, ""},
    {Kind::Button, "cmdClose", "关闭", {8860, 5460, 1400, 420}, ""},
};

// A side of the equation in rich text.
QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

// The equation as textbooks print it: the condition over the arrow.
QString equationHtml(const Chem::Equation &e, const QList<int> &coefficients)
{
    // sideText is called once for each side, with true for the left, and the text is escaped
    // before it goes into rich text.
    const QString left = html(Chem::sideText(e, coefficients, true));
    const QString right = html(Chem::sideText(e, coefficients, false));
    if (e.condition.isEmpty())
        return QString("%1 %2 %3").arg(left, e.arrow, right);
    // With a condition, a one-row table sets the two sides beside a middle cell. That cell holds
    // the condition in small type above the arrow string, which is written twice so it is longer
    // than one arrow.
    return QString("<table cellspacing=\"0\" cellpadding=\"0\"><tr><td valign=\"middle\">%1&nbsp;</td>"
                   "<td align=\"center\"><span style=\"font-size: small;\">%2</span><br>%3%3</td>"
                   "<td valign=\"middle\">&nbsp;%4</td></tr></table>")
        .arg(left, html(e.condition), e.arrow, right);
}

// A verdict's wording and the CSS colour it is shown in.
struct Verdict
{
    const char *text;
    const char *colour;
};

} // namespace

frmBalance::frmBalance(QWidget *owner)
    : QWidget(owner, Qt::Tool)
{
    setObjectName("frmBalance");
    setWindowTitle("配平化学方程式");
    setFixedSize(tw(10500), tw(6120));
    m_controls = ToolParts::build(this, controls);
    closesOnEscape(this);
    auto *result = control<QLabel>(m_controls, "lblResult");
    result->setWordWrap(true);
    QFont verdictFont = control<QLabel>(m_controls, "lblVerdict")->font();
    verdictFont.setBold(true);
    verdictFont.setPointSizeF(verdictFont.pointSizeF() * 1.3);
    control<QLabel>(m_controls, "lblVerdict")->setFont(verdictFont);

    // This option is checked before the toggled signal is connected, so building the window
    // triggers no recalculation.
    control<QRadioButton>(m_controls, "optBalance")->setChecked(true);
    // Only optCheck is connected. Between two auto-exclusive options, its toggled signal fires on
    // both a check and an uncheck, so a click on either option recalculates once.
    connect(control<QRadioButton>(m_controls, "optCheck"), &QRadioButton::toggled, this,
            &frmBalance::txtEquation_Change);
    connect(control<QLineEdit>(m_controls, "txtEquation"), &QLineEdit::textChanged, this,
            &frmBalance::txtEquation_Change);
    connect(control<QPushButton>(m_controls, "cmdCopy"), &QPushButton::clicked, this,
            [this] { ToolParts::copy(m_copyText); });
    connect(control<QPushButton>(m_controls, "cmdClose"), &QPushButton::clicked, this, &QWidget::close);
}

void frmBalance::load()
{
    m_weights = ToolParts::loadWeights(this);
    // Recalculates at once, so any text already typed is judged against the symbols just read.
    txtEquation_Change();
}

void frmBalance::txtEquation_Change()
{
    const QString text = control<QLineEdit>(m_controls, "txtEquation")->text();
    const bool checking = control<QRadioButton>(m_controls, "optCheck")->isChecked();
    auto *error = control<QLabel>(m_controls, "lblError");
    auto *result = control<QLabel>(m_controls, "lblResult");
    auto *verdict = control<QLabel>(m_controls, "lblVerdict");
    auto *working = control<QPlainTextEdit>(m_controls, "txtWorking");
    // Everything is cleared first, so an empty line, a mistake or a new verdict never leaves the
    // previous result or copy text behind.
    for (QLabel *label : {error, result, verdict})
        label->clear();
    working->clear();
    m_copyText.clear();
    control<QPushButton>(m_controls, "cmdCopy")->setEnabled(false);
    if (text.trimmed().isEmpty())
        return;
    Chem::FormulaError mistake;
    Chem::Equation e = Chem::parseEquation(text, m_weights, mistake);
    if (mistake.isError()) {
        error->setText(ToolParts::pointAt(mistake.message, text, mistake.position));
        return;
    }
    // The copy text is the plain equation when there are coefficients, then the verdict, then the
    // working, one item per line.
    const auto show = [&](const QList<int> &coefficients, const Verdict &said, const QStringList &lines) {
        result->setText(coefficients.isEmpty() ? QString() : equationHtml(e, coefficients));
        verdict->setText(QString::fromUtf8(said.text));
        verdict->setStyleSheet(QString("color: %1;").arg(said.colour));
        working->setPlainText(lines.join('\n'));
        QStringList copied;
        if (!coefficients.isEmpty())
            copied << Chem::equationText(e, coefficients);
        copied << QString::fromUtf8(said.text) << lines;
        m_copyText = copied.join('\n');
        control<QPushButton>(m_controls, "cmdCopy")->setEnabled(true);
    };
    if (checking) {
        QList<int> written;
        for (const Chem::Formula &f : e.species)
            written << std::max(1, f.coefficient);
        const Chem::Check c = Chem::check(e);
        switch (c.verdict) {
        case Chem::Check::Verdict::Balanced:
            show(written, {"已配平", "rgb(0, 128, 0)"}, {});
            break;
        case Chem::Check::Verdict::NotSimplest: {
            QList<int> simplest;
            // For example, 4 H2 + 2 O2 = 4 H2O has common factor 2 and becomes 2, 1, 2.
            for (int n : written)
                simplest << n / c.commonFactor;
            show(written, {"没有化简", "rgb(192, 96, 0)"},
                 {QString("各系数有公约数 %1，应化简为：%2")
                      .arg(c.commonFactor)
                      .arg(Chem::equationText(e, simplest))});
            break;
        }
        case Chem::Check::Verdict::Unbalanced:
            show(written, {"没有配平", "rgb(192, 0, 0)"}, c.differences);
            break;
        }
        return;
    }
    // The customary marks are added only when balancing, so check mode judges the equation exactly
    // as written.
    Chem::addCustomaryMarks(e);
    const Chem::Balance b = Chem::balance(e);
    switch (b.outcome) {
    case Chem::Balance::Outcome::Balanced:
        show(b.coefficients, {"配平结果", "rgb(0, 0, 160)"}, {});
        break;
    // Several and None show no equation; the reason goes to the working instead.
    case Chem::Balance::Outcome::Several:
        show({}, {"有多种配平方式", "rgb(192, 96, 0)"}, {b.reason});
        break;
    case Chem::Balance::Outcome::None:
        show({}, {"无法配平", "rgb(192, 0, 0)"}, {b.reason});
        break;
    }
}
