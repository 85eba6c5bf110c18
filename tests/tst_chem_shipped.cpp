#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "chem/equation.h"
#include "data/database.h"
#include "support/shippedequations.h"
#include "tools/atomicweights.h"

// Every equation the program ships — in the remarks and other texts of substances and
// compounds, and on the lab pages — balances to the coefficients printed with it.
class tst_chem_shipped : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyShippedEquationBalancesToItsPrintedCoefficients();
    void theEquationsThatAreNotOneReactionAreWhatTheySeem();

  private:
    using Found = ShippedEquations::Found;
    QList<Found> m_equations;
    QList<Found> m_chains; // A → B → C: several steps in one line
    QSqlDatabase m_db;
    Chem::Weights m_weights;
};

namespace {

QList<int> printedCoefficients(const Chem::Equation &e)
{
    QList<int> printed;
    for (const Chem::Formula &f : e.species)
        printed << std::max(1, f.coefficient);
    return printed;
}

// The shipped equations that do not balance to one set of coefficients, by where they
// stand, and how each is checked instead.
enum class Kind {
    Polymer,     // n monomers to a chain of n units: with n = 1 it balances as printed
    Several,     // two independent reactions combined, or isomers: the printed coefficients are one balance
    Substituted, // a general formula (R) or a variable (x): balanced with a value put in
    Electrode,   // written with the other electrode's electrons: balanced, not in lowest terms
    Nuclear      // nuclides: mass numbers add up in every step, and so do atomic numbers
                 // but for a β decay whose electron is not written (a rise of one)
};

struct Exception
{
    const char *where;
    const char *text;
    Kind kind;
    const char *instead = nullptr; // Substituted: the equation with the value put in
};

const Exception exceptions[] = {
    {"乙烯", "nCH₂=CH₂ → [CH₂—CH₂]ₙ（催化剂）", Kind::Polymer},
    {"聚乙烯", "nCH₂=CH₂ → [CH₂—CH₂]ₙ（催化剂）", Kind::Polymer},
    {"1,3-丁二烯", "nCH₂=CHCH=CH₂ → [CH₂—CH=CH—CH₂]ₙ（顺丁橡胶）", Kind::Polymer},
    {"苯乙烯", "nC₆H₅CH=CH₂ → [CH₂—CH(C₆H₅)]ₙ", Kind::Polymer},
    {"聚苯乙烯", "nC₆H₅CH=CH₂ → [CH₂—CH(C₆H₅)]ₙ（催化剂）", Kind::Polymer},
    {"氯乙烯", "nCH₂=CHCl → [CH₂—CHCl]ₙ（催化剂）", Kind::Polymer},
    {"聚氯乙烯", "nCH₂=CHCl → [CH₂—CHCl]ₙ（催化剂）", Kind::Polymer},
    {"聚丙烯", "nCH₂=CHCH₃ → [CH₂—CH(CH₃)]ₙ（催化剂）", Kind::Polymer},
    {"聚四氟乙烯", "nCF₂=CF₂ → [CF₂—CF₂]ₙ（催化剂）", Kind::Polymer},
    {"聚甲基丙烯酸甲酯", "nCH₂=C(CH₃)COOCH₃ → [CH₂—C(CH₃)(COOCH₃)]ₙ（催化剂）", Kind::Polymer},
    {"淀粉", "(C₆H₁₀O₅)ₙ + nH₂O → nC₆H₁₂O₆（酸或酶）", Kind::Polymer},
    {"二氯二氟甲烷", "Cl + O₃ → ClO + O₂", Kind::Several},
    {"二氯二氟甲烷", "ClO + O → Cl + O₂", Kind::Several},
    {"五水合硫代硫酸钠", "Na₂S₂O₃ + H₂SO₄ = Na₂SO₄ + S↓ + SO₂↑ + H₂O", Kind::Several},
    {"二氧化氯", "2NaClO₃ + 4HCl = 2ClO₂↑ + Cl₂↑ + 2NaCl + 2H₂O", Kind::Several},
    {"二硫化亚铁铜", "8CuFeS₂ + 21O₂ = 8Cu + 4FeO + 2Fe₂O₃ + 16SO₂（高温）", Kind::Several},
    {"氢氧化钡", "Ba²⁺ + 2OH⁻ + 2H⁺ + SO₄²⁻ = BaSO₄↓ + 2H₂O", Kind::Several},
    // glucose and fructose share one formula: any split between them balances
    {"蔗糖", "C₁₂H₂₂O₁₁（蔗糖）+ H₂O → C₆H₁₂O₆（葡萄糖）+ C₆H₁₂O₆（果糖）", Kind::Several},
    {"钴酸锂", "LiCoO₂ − xe⁻ = Li₁₋ₓCoO₂ + xLi⁺", Kind::Substituted, "LiCoO₂ − e⁻ = CoO₂ + Li⁺"},
    {"氢氧化二氨合银", "RCHO + 2[Ag(NH₃)₂]OH → RCOONH₄ + 2Ag↓ + 3NH₃ + H₂O（水浴加热）", Kind::Substituted,
     "CH₃CHO + 2[Ag(NH₃)₂]OH → CH₃COONH₄ + 2Ag↓ + 3NH₃ + H₂O"},
    {"water-electrolysis.html", "4H₂O + 4e⁻ = 2H₂↑ + 4OH⁻", Kind::Electrode},
    {"二氧化钛", "TiCl₄ + (x+2)H₂O = TiO₂·xH₂O↓ + 4HCl", Kind::Substituted,
     "TiCl₄ + 3H₂O = TiO₂·H₂O↓ + 4HCl"},
    {"四氯化锡", "SnCl₄ + (x+2)H₂O = SnO₂·xH₂O↓ + 4HCl", Kind::Substituted,
     "SnCl₄ + 3H₂O = SnO₂·H₂O↓ + 4HCl"},
    {"氚气", "⁶Li + n → ³H + ⁴He", Kind::Nuclear},
    {"钋", "²⁰⁹Bi + n → ²¹⁰Bi → ²¹⁰Po + β⁻", Kind::Nuclear},
    {"钚", "²³⁸U + n → ²³⁹U → ²³⁹Np → ²³⁹Pu", Kind::Nuclear},
};

// The sums of mass numbers and atomic numbers on each side of a nuclear equation's
// arrows; empty where they agree, else where they do not.
QString nuclearBalance(const QString &text, const Chem::Weights &weights)
{
    QStringList elements = weights.symbols();
    elements.removeAll("D"); // by atomic number from here
    static const QRegularExpression nuclide("^([⁰¹²³⁴⁵⁶⁷⁸⁹]*)([A-Z][a-z]?|n|β⁻)$");
    QList<QPair<int, int>> sums; // mass number, atomic number, per side of each arrow
    for (const QString &step : text.split(QRegularExpression(" (?:=|→) "))) {
        QPair<int, int> sum;
        for (const QString &name : step.split(" + ")) {
            const QRegularExpressionMatch m = nuclide.match(name);
            if (!m.hasMatch())
                return name + " 不是核素";
            QString digits = m.captured(1);
            for (int d = 0; d < 10; ++d)
                digits.replace(QString("⁰¹²³⁴⁵⁶⁷⁸⁹")[d], QChar('0' + d));
            const QString symbol = m.captured(2);
            sum.first += symbol == "n" ? 1 : digits.toInt();
            sum.second += symbol == "n" ? 0 : symbol == "β⁻" ? -1 : int(elements.indexOf(symbol)) + 1;
        }
        sums << sum;
    }
    for (int i = 1; i < sums.size(); ++i) {
        const int rise = sums[i].second - sums[i - 1].second;
        if (sums[i].first != sums[i - 1].first || rise < 0 || rise > 1)
            return QString("第 %1 步质量数或核电荷数不守恒").arg(i);
    }
    return {};
}

const Exception *exceptionFor(const QString &where, const QString &text)
{
    for (const Exception &x : exceptions) {
        if (where == QString::fromUtf8(x.where) && text == QString::fromUtf8(x.text))
            return &x;
    }
    return nullptr;
}

// What is wrong with `text` as an exception of its kind; empty where it is what it seems.
QString checkedOtherwise(const Exception &x, const Chem::Weights &weights)
{
    QString text = QString::fromUtf8(x.text);
    if (x.kind == Kind::Nuclear)
        return nuclearBalance(text, weights);
    if (x.kind == Kind::Polymer)
        text.remove(QRegularExpression("(?<![A-Za-z])n(?=[A-Z(\\[])")).remove(u'ₙ');
    if (x.kind == Kind::Substituted)
        text = QString::fromUtf8(x.instead);
    Chem::FormulaError error;
    const Chem::Equation e = Chem::parseEquation(text, weights, error);
    if (error.isError())
        return error.message;
    const Chem::Check check = Chem::check(e);
    switch (x.kind) {
    case Kind::Polymer:
    case Kind::Substituted:
        return Chem::balance(e).coefficients == printedCoefficients(e) ? QString() : "不按所印的系数配平";
    case Kind::Several:
        return Chem::balance(e).outcome == Chem::Balance::Outcome::Several &&
                       check.verdict == Chem::Check::Verdict::Balanced
                   ? QString()
                   : "不是两个反应的组合，或所印的系数没有配平";
    case Kind::Electrode:
        return check.verdict == Chem::Check::Verdict::NotSimplest ? QString() : "不是配平而未化简的";
    case Kind::Nuclear:
        break;
    }
    return {};
}

} // namespace

void tst_chem_shipped::initTestCase()
{
    QCOMPARE(Database::open(m_db, QDir(KELVORA_PROGRAM_DIR).filePath("element.mdb"), "chem-shipped"),
             QString());
    QString error;
    m_weights = AtomicWeights::load(m_db, error);
    QCOMPARE(error, QString());
    const QList<ShippedEquations::Found> all =
        ShippedEquations::read(m_db, QString(KELVORA_SOURCE_DIR) + "/data/labs", error);
    QCOMPARE(error, QString());
    for (const ShippedEquations::Found &found : all)
        (found.chain ? m_chains : m_equations) << found;
    qInfo("%lld equations, %lld chains", qlonglong(m_equations.size()), qlonglong(m_chains.size()));
    QVERIFY(m_equations.size() > 500);
}

void tst_chem_shipped::cleanupTestCase()
{
    Database::close(m_db);
}

void tst_chem_shipped::everyShippedEquationBalancesToItsPrintedCoefficients()
{
    QStringList failures;
    for (const Found &found : m_equations) {
        if (exceptionFor(found.where, found.text))
            continue;
        Chem::FormulaError error;
        const Chem::Equation e = Chem::parseEquation(found.text, m_weights, error);
        const QString where = found.where + "：" + found.text;
        if (error.isError()) {
            failures << where + " — " + error.message;
            continue;
        }
        const Chem::Balance b = Chem::balance(e);
        if (b.coefficients != printedCoefficients(e))
            failures << where + " — " +
                            (b.reason.isEmpty() ? Chem::equationText(e, b.coefficients) : b.reason);
    }
    for (const QString &failure : failures)
        qWarning("%s", qPrintable(failure));
    QVERIFY2(failures.isEmpty(), qPrintable(QString("%1 of %2 do not balance to their printed coefficients")
                                                .arg(failures.size())
                                                .arg(m_equations.size())));
}

void tst_chem_shipped::theEquationsThatAreNotOneReactionAreWhatTheySeem()
{
    QStringList failures;
    QSet<const Exception *> met;
    for (const Found &found : m_equations + m_chains) {
        if (const Exception *x = exceptionFor(found.where, found.text)) {
            met << x;
            if (const QString wrong = checkedOtherwise(*x, m_weights); !wrong.isEmpty())
                failures << found.where + "：" + found.text + " — " + wrong;
        }
    }
    for (const Exception &x : exceptions) {
        if (!met.contains(&x))
            failures << QString::fromUtf8(x.where) + "：" + QString::fromUtf8(x.text) + " — 不再出现在数据中";
    }
    // A → B → C: each step balances to its printed coefficients.
    static const QRegularExpression arrow(" (?:=|⇌|→) ");
    for (const Found &chain : m_chains) {
        if (exceptionFor(chain.where, chain.text))
            continue;
        const QStringList steps =
            QString(chain.text).remove(QRegularExpression("（[^（）]*）$")).split(arrow);
        for (int i = 0; i + 1 < steps.size(); ++i) {
            Chem::FormulaError error;
            const Chem::Equation e = Chem::parseEquation(steps[i] + " = " + steps[i + 1], m_weights, error);
            if (error.isError() || Chem::balance(e).coefficients != printedCoefficients(e))
                failures << chain.where + "：" + steps[i] + " = " + steps[i + 1];
        }
    }
    QVERIFY(!m_chains.isEmpty());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

QTEST_GUILESS_MAIN(tst_chem_shipped)
#include "tst_chem_shipped.moc"
