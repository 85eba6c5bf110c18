/*
 * Exercises the chemistry calculators against atomic weights loaded from the shipped element
 * database: formula parsing, charges, parse errors with their positions, molecular mass reports,
 * equation balancing and checking, measured values with significant figures, amount-of-substance
 * conversions and solution preparation. Most checks are Qt Test pairs, where the _data slot
 * declares columns and rows and the slot of the same name fetches one row and compares.
 * initTestCase opens the database and loads the weights into m_weights once, before any other slot
 * runs. Every parse then passes those weights, and cleanupTestCase closes the connection after the
 * last slot. Expected texts are compared exactly, character for character.
 */
#include <QTest>

#include "chem/amount.h"
#include "chem/equation.h"
#include "chem/formula.h"
#include "chem/molarmass.h"
#include "data/database.h"
#include "tools/atomicweights.h"

using Chem::Weights;

// The chemistry of the calculators, on the shipped atomic weights.
class tst_chem : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void formulasAsStudentsTypeThem_data();
    void formulasAsStudentsTypeThem();
    void chargesAreRead_data();
    void chargesAreRead();
    void badFormulasPointAtTheirPlace_data();
    void badFormulasPointAtTheirPlace();
    void massesAreWorkedAsTextbooksWriteThem_data();
    void massesAreWorkedAsTextbooksWriteThem();
    // A single case with no data table.
    void anElementWithoutATextbookValueTakesTheStandardOne();

    void hardEquationsBalance_data();
    void hardEquationsBalance();
    void equationsWithoutOneBalanceSayWhy_data();
    void equationsWithoutOneBalanceSayWhy();
    void textbookNotationIsRead_data();
    void textbookNotationIsRead();
    void customaryMarksAreAdded_data();
    void customaryMarksAreAdded();
    void studentsCoefficientsAreChecked_data();
    void studentsCoefficientsAreChecked();

    void measuredValuesKeepTheirFigures_data();
    void measuredValuesKeepTheirFigures();
    void amountsOfSubstance_data();
    void amountsOfSubstance();
    void solutionsArePrepared();

  private:
    // Opened in initTestCase and held open until cleanupTestCase; the weights are read from it
    // only once.
    QSqlDatabase m_db;
    // Weights for every symbol, shared read-only by all slots; they must be loaded before any
    // formula is parsed.
    Weights m_weights;
};

void tst_chem::initTestCase()
{
    // Open reports failure as a non-empty message, so comparing with an empty QString stops the
    // run before any slot uses the weights. The file is looked up in the directory given by the
    // KELVORA_PROGRAM_DIR build macro.
    QCOMPARE(Database::open(m_db, QDir(KELVORA_PROGRAM_DIR).filePath("element.mdb"), "chem"), QString());
    QString error;
    m_weights = AtomicWeights::load(m_db, error);
    QCOMPARE(error, QString());
    QCOMPARE(m_weights.symbols().size(), 119); // 118 elements and deuterium
}

void tst_chem::cleanupTestCase()
{
    // Runs once after the last slot; nothing reads m_db afterwards.
    Database::close(m_db);
}

void tst_chem::formulasAsStudentsTypeThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("atoms"); // symbol and count, in the order of first appearance
    // Zero here means no leading coefficient was split off; a split-off coefficient appears in
    // neither the display nor the atom counts.
    QTest::addColumn<int>("coefficient");

    // All three hydrate separators normalise to the middle dot and subscript digits, and the
    // water's atoms join the salt's: O is 4 + 5 × 1 = 9 and H is 5 × 2 = 10.
    QTest::newRow("middle dot") << "CuSO4·5H2O"
                                << "CuSO₄·5H₂O"
                                << "Cu1 S1 O9 H10" << 0;
    QTest::newRow("full stop") << "CuSO4.5H2O"
                               << "CuSO₄·5H₂O"
                               << "Cu1 S1 O9 H10" << 0;
    QTest::newRow("asterisk") << "CuSO4*5H2O"
                              << "CuSO₄·5H₂O"
                              << "Cu1 S1 O9 H10" << 0;
    QTest::newRow("subscripts") << "CuSO₄·5H₂O"
                                << "CuSO₄·5H₂O"
                                << "Cu1 S1 O9 H10" << 0;
    // Counts multiply through nesting: Fe is 4 + 1 × 3 = 7, and C and N are each 6 × 3 = 18.
    // Square brackets are kept in the display.
    QTest::newRow("square brackets") << "Fe4[Fe(CN)6]3"
                                     << "Fe₄[Fe(CN)₆]₃"
                                     << "Fe7 C18 N18" << 0;
    QTest::newRow("group first") << "(NH4)2SO4"
                                 << "(NH₄)₂SO₄"
                                 << "N2 H8 S1 O4" << 0;
    QTest::newRow("group last") << "CO(NH2)2"
                                << "CO(NH₂)₂"
                                << "C1 O1 N2 H4" << 0;
    QTest::newRow("coefficient") << "2H2O"
                                 << "H₂O"
                                 << "H2 O1" << 2;
    QTest::newRow("full-width brackets") << "Ca（OH）2"
                                         << "Ca(OH)₂"
                                         << "Ca1 O2 H2" << 0;
    // The leading 3 is taken as the coefficient of the whole hydrate, so N1 H5 O1 counts a single
    // NH₃·H₂O.
    QTest::newRow("coefficient of a hydrate") << "3NH3·H2O"
                                              << "NH₃·H₂O"
                                              << "N1 H5 O1" << 3;
    // Unlike the row above, the leading 2 stays in the display with coefficient 0 and multiplies
    // only CaSO₄: Ca2, S2 and O 2 × 4 + 1 = 9, while the water after the dot counts once.
    QTest::newRow("a mineral's own number") << "2CaSO₄·H₂O"
                                            << "2CaSO₄·H₂O"
                                            << "Ca2 S2 O9 H2" << 0;
    // The coefficient before a bracketed hydrate is removed but the brackets stay in the display;
    // inside, O is 4 + 2 = 6.
    QTest::newRow("hydrate in brackets") << "2(CaSO4·2H2O)"
                                         << "(CaSO₄·2H₂O)"
                                         << "Ca1 S1 O6 H4" << 2;
    // Bond marks stay in the display and add no atoms; the C of both halves merges to C2, listed
    // in order of first appearance.
    QTest::newRow("double bond") << "CH2=CH2"
                                 << "CH₂=CH₂"
                                 << "C2 H4" << 0;
    QTest::newRow("triple bond") << "CH≡CH"
                                 << "CH≡CH"
                                 << "C2 H2" << 0;
    // Multi-digit counts are read whole and repeated symbols are summed: C is 17 + 1 = 18 and H is
    // 35 + 1 = 36.
    QTest::newRow("two-digit counts") << "C17H35COOH"
                                      << "C₁₇H₃₅COOH"
                                      << "C18 H36 O2" << 0;
    // A gas mark or a state note in brackets survives in the display but contributes no atoms.
    QTest::newRow("state and gas mark") << "NO↑"
                                        << "NO↑"
                                        << "N1 O1" << 0;
    QTest::newRow("dilute") << "HNO3(稀)"
                            << "HNO₃(稀)"
                            << "H1 N1 O3" << 0;
}

void tst_chem::formulasAsStudentsTypeThem()
{
    QFETCH(QString, typed);
    QFETCH(QString, display);
    QFETCH(QString, atoms);
    QFETCH(int, coefficient);
    Chem::FormulaError error;
    const Chem::Formula f = Chem::parseFormula(typed, m_weights, error);
    QCOMPARE(error.message, QString());
    QCOMPARE(f.display, display);
    QStringList counted;
    const QMap<QString, int> all = f.atoms();
    // atoms() is a map ordered by key, so the order in the expected string comes from elementOrder
    // alone.
    for (const QString &symbol : f.elementOrder())
        counted << symbol + QString::number(all[symbol]);
    // Joining with single blanks makes each row's expected string exact, order included.
    QCOMPARE(counted.join(' '), atoms);
    QCOMPARE(f.coefficient, coefficient);
}

void tst_chem::chargesAreRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("charge");

    // Superscript input is kept as typed; ASCII input is converted to superscripts.
    QTest::newRow("superscripts") << "SO₄²⁻"
                                  << "SO₄²⁻" << -2;
    QTest::newRow("blank before the charge") << "SO4 2-"
                                             << "SO₄²⁻" << -2;
    // For a lone atom the digit before the sign is the charge, not a count.
    QTest::newRow("lone atom") << "Fe3+"
                               << "Fe³⁺" << 3;
    QTest::newRow("lone atom, superscript") << "Fe³⁺"
                                            << "Fe³⁺" << 3;
    // One digit before the sign is a count, so NH4+ has four H and charge +1; with two digits, as
    // in CO32-, the last one becomes the charge: count 3, charge 2-.
    QTest::newRow("group, one digit counts") << "NH4+"
                                             << "NH₄⁺" << 1;
    QTest::newRow("group, minus") << "MnO4-"
                                  << "MnO₄⁻" << -1;
    QTest::newRow("group, two digits") << "CO32-"
                                       << "CO₃²⁻" << -2;
    QTest::newRow("complex") << "Fe(CN)64-"
                             << "Fe(CN)₆⁴⁻" << -4;
    // Hg22+ splits the same way, count 2 and charge 2+.
    QTest::newRow("dimer") << "Hg22+"
                           << "Hg₂²⁺" << 2;
    QTest::newRow("electron") << "e-"
                              << "e⁻" << -1;
    QTest::newRow("proton") << "H+"
                            << "H⁺" << 1;
}

void tst_chem::chargesAreRead()
{
    QFETCH(QString, typed);
    QFETCH(QString, display);
    QFETCH(int, charge);
    Chem::FormulaError error;
    const Chem::Formula f = Chem::parseFormula(typed, m_weights, error);
    QCOMPARE(error.message, QString());
    QCOMPARE(f.display, display);
    // Both the flag and the value are checked, so a row passes only if the trailing sign was read
    // as a charge.
    QVERIFY(f.charged);
    QCOMPARE(f.charge, charge);
}

void tst_chem::badFormulasPointAtTheirPlace_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Positions are zero-based character indexes into the typed text, and one past the end is
    // allowed.
    QTest::addColumn<int>("position");

    // Blank-only input counts as empty and points at the start.
    QTest::newRow("empty") << "  "
                           << "请输入化学式" << 0;
    // The position is that of the unknown symbol: 2 is the X after Na.
    QTest::newRow("unknown symbol") << "NaXx"
                                    << "不认识的元素符号“Xx”" << 2;
    QTest::newRow("unknown letter") << "JO2"
                                    << "不认识的元素符号“J”" << 0;
    // A lower-case start that reads two ways names both; one reading gives the corrected symbol,
    // with the position at its letter, for example 2 for cl in Nacl.
    QTest::newRow("lower case, two meanings") << "co"
                                              << "元素符号以大写字母开头：“co”是 Co 还是 CO？" << 0;
    QTest::newRow("lower case, one meaning") << "Nacl"
                                             << "元素符号以大写字母开头：“cl”应写作 Cl" << 2;
    QTest::newRow("lower case alone") << "h2O"
                                      << "元素符号以大写字母开头：“h”应写作 H" << 0;
    // An unclosed bracket points at the opening bracket, index 2; an extra closing bracket points
    // at itself, index 4 in CaOH)2.
    QTest::newRow("unclosed bracket") << "Ca(OH2"
                                      << "括号“(”没有闭合" << 2;
    QTest::newRow("extra closing bracket") << "CaOH)2"
                                           << "多了一个“)”，它前面没有对应的左括号" << 4;
    QTest::newRow("empty brackets") << "Ca()2"
                                    << "括号里没有化学式" << 2;
    // A zero count points at the digit, index 1.
    QTest::newRow("zero atoms") << "H0"
                                << "原子个数不能是 0" << 1;
    // Position 9 is the subscript n after the closing bracket: [ is 0, the dash is 4 and ] is 8.
    QTest::newRow("polymer") << "[CH2—CH2]ₙ"
                             << "带 n 的是高分子的重复单元，没有确定的化学式" << 9;
    // With nothing after the separator the position is 6, the length of the text.
    QTest::newRow("nothing after the dot") << "CuSO4·"
                                           << "“·”后面缺少化学式" << 6;
    QTest::newRow("strange character") << "H2O!"
                                       << "不认识的字符“!”" << 3;
}

void tst_chem::badFormulasPointAtTheirPlace()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(int, position);
    Chem::FormulaError error;
    // The returned formula is discarded; only the error is examined.
    Chem::parseFormula(typed, m_weights, error);
    QCOMPARE(error.message, message);
    QCOMPARE(error.position, position);
}

void tst_chem::massesAreWorkedAsTextbooksWriteThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QStringList>("report"); // its first lines

    // The textbook set uses rounded values such as Ca 40, O 16 and H 1. The working keeps the
    // formula's brackets, and the ratio 40∶32∶2 is reduced by 2 to 20∶16∶1. Fractions show three
    // significant figures, so 2.70% keeps its trailing zero.
    QTest::newRow("Ca(OH)2") << "Ca(OH)2" << false
                             << QStringList{"Ca(OH)₂ 的相对分子质量 = 40 + (16 + 1) × 2 = 74",
                                            "元素质量比 Ca∶O∶H = 40∶32∶2 = 20∶16∶1",
                                            "w(Ca) = 40 ÷ 74 × 100% ≈ 54.1%", "w(O) = 32 ÷ 74 × 100% ≈ 43.2%",
                                            "w(H) = 2 ÷ 74 × 100% ≈ 2.70%"};
    // With standard weights the total is rounded, 40.078 + (15.999 + 1.008) × 2 = 74.092 ≈ 74.09,
    // and the ratio is shown to two decimals without being reduced.
    QTest::newRow("Ca(OH)2, standard weights")
        << "Ca(OH)2" << true
        << QStringList{"Ca(OH)₂ 的相对分子质量 = 40.078 + (15.999 + 1.008) × 2 ≈ 74.09",
                       "元素质量比 Ca∶O∶H = 40.08∶32.00∶2.02"};
    QTest::newRow("urea") << "CO(NH2)2" << false
                          << QStringList{"CO(NH₂)₂ 的相对分子质量 = 12 + 16 + (14 + 1 × 2) × 2 = 60",
                                         "元素质量比 C∶O∶N∶H = 12∶16∶28∶4 = 3∶4∶7∶1",
                                         "w(C) = 12 ÷ 60 × 100% ≈ 20.0%", "w(O) = 16 ÷ 60 × 100% ≈ 26.7%",
                                         "w(N) = 28 ÷ 60 × 100% ≈ 46.7%"};
    // A hydrate is worked as the salt plus five times the water: 64 + 32 + 64 + 5 × 18 = 250.
    QTest::newRow("blue vitriol")
        << "CuSO4.5H2O" << false
        << QStringList{"CuSO₄·5H₂O 的相对分子质量 = 64 + 32 + 16 × 4 + 5 × (1 × 2 + 16) = 250"};
    // Square brackets reappear in the working: 224 + (56 + 156) × 3 = 224 + 636 = 860.
    QTest::newRow("Prussian blue")
        << "Fe4[Fe(CN)6]3" << false
        << QStringList{"Fe₄[Fe(CN)₆]₃ 的相对分子质量 = 56 × 4 + [56 + (12 + 14) × 6] × 3 = 860"};
    // A half-integer weight is cleared when reducing: 23∶35.5 doubled gives 46∶71.
    QTest::newRow("half a chlorine") << "NaCl" << false
                                     << QStringList{"NaCl 的相对分子质量 = 23 + 35.5 = 58.5",
                                                    "元素质量比 Na∶Cl = 23∶35.5 = 46∶71"};
    // With a coefficient the heading changes and the whole formula is multiplied: 2 × 18 = 36.
    QTest::newRow("coefficient") << "2H2O" << false
                                 << QStringList{"2H₂O 的相对分子质量总和 = 2 × (1 × 2 + 16) = 36"};
    // A single element still gets its mass fraction line, 48 ÷ 48 = 100%.
    QTest::newRow("one element") << "O3" << false
                                 << QStringList{"O₃ 的相对分子质量 = 16 × 3 = 48",
                                                "w(O) = 48 ÷ 48 × 100% ≈ 100%"};
    // The charge stays in the heading's display but adds nothing to the mass, and a later line
    // notes that it was ignored.
    QTest::newRow("charge ignored") << "SO4 2-" << false
                                    << QStringList{"SO₄²⁻ 的相对分子质量 = 32 + 16 × 4 = 96",
                                                   "元素质量比 S∶O = 32∶64 = 1∶2",
                                                   "w(S) = 32 ÷ 96 × 100% ≈ 33.3%",
                                                   "w(O) = 64 ÷ 96 × 100% ≈ 66.7%",
                                                   "离子所带的电荷（²⁻）不影响相对质量，已忽略"};
    // An element without a standard weight turns the report into a line saying the mass cannot be
    // worked.
    QTest::newRow("no standard weight")
        << "Tc2O7" << true << QStringList{"Tc 没有标准原子量（它没有稳定同位素），无法计算"};
}

void tst_chem::massesAreWorkedAsTextbooksWriteThem()
{
    QFETCH(QString, typed);
    QFETCH(bool, standard);
    QFETCH(QStringList, report);
    // The same set must reach both molarMass and massReport so that the report's wording and
    // digits match the mass it was given.
    const Weights::Set set = standard ? Weights::Set::Standard : Weights::Set::Textbook;
    Chem::FormulaError error;
    const Chem::Formula f = Chem::parseFormula(typed, m_weights, error);
    QCOMPARE(error.message, QString());
    const QStringList lines = Chem::massReport(f, Chem::molarMass(f, m_weights, set), set);
    // Only the leading lines named by the row are compared, so further report lines cannot fail a
    // row.
    QCOMPARE(lines.mid(0, report.size()), report);
}

void tst_chem::anElementWithoutATextbookValueTakesTheStandardOne()
{
    Chem::FormulaError error;
    // Sc has no textbook value, so the textbook set borrows its standard weight and lists it in
    // borrowed.
    const Chem::Formula f = Chem::parseFormula("ScCl3", m_weights, error);
    const Chem::MolarMass mass = Chem::molarMass(f, m_weights, Weights::Set::Textbook);
    QCOMPARE(mass.borrowed, QStringList{"Sc"});
    // Worked: Sc's standard value plus 3 × 35.5 = 106.5 gives 151.455907, so all six decimals of
    // the borrowed value are kept.
    QCOMPARE(Chem::totalText(mass, Weights::Set::Textbook), QString("151.455907"));
    // The note about the borrowed element is the report's last line.
    QCOMPARE(Chem::massReport(f, mass, Weights::Set::Textbook).last(),
             QString("Sc 没有课本近似值，按元素周期表值计算"));
}

void tst_chem::hardEquationsBalance_data()
{
    QTest::addColumn<QString>("typed");
    // Coefficients follow species order from left to right across the arrow, in lowest terms.
    QTest::addColumn<QList<int>>("coefficients");

    // Check: N is 8 = 3 × 2 + 2, and O is 24 = 18 + 2 + 4.
    QTest::newRow("copper and dilute nitric acid")
        << "Cu + HNO3 = Cu(NO3)2 + NO + H2O" << QList<int>{3, 8, 3, 2, 4};
    QTest::newRow("permanganate and hydrochloric acid")
        << "KMnO4 + HCl = KCl + MnCl2 + Cl2 + H2O" << QList<int>{2, 16, 2, 2, 5, 8};
    // Ions must balance charge as well as atoms: on the left −1 + 10 + 8 = 17, on the right 2 + 15
    // = 17.
    QTest::newRow("permanganate and iron(II), ions")
        << "MnO4- + Fe2+ + H+ = Mn2+ + Fe3+ + H2O" << QList<int>{1, 5, 8, 1, 5, 4};
    // -> is accepted as an arrow.
    QTest::newRow("iron burns") << "Fe + O2 -> Fe3O4" << QList<int>{3, 2, 1};
    // Nine species in one system, with coefficients up to 299 and no common factor.
    QTest::newRow("nine species")
        << "K4Fe(CN)6 + KMnO4 + H2SO4 = KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O"
        << QList<int>{10, 122, 299, 162, 5, 122, 60, 60, 188};
    // The electron takes a coefficient like any species; the charge checks as 3 − 1 = 2.
    QTest::newRow("electrons") << "Fe3+ + e- = Fe2+" << QList<int>{1, 1, 1};
    QTest::newRow("half-reaction") << "MnO₄⁻ + H⁺ + e⁻ → Mn²⁺ + H₂O" << QList<int>{1, 8, 5, 1, 4};
    QTest::newRow("organic double bond") << "CH₂=CH₂ + Br₂ → CH₂BrCH₂Br" << QList<int>{1, 1, 1};
    // C is 16 = 16, H is 36 = 2 × 18, and O is 50 = 32 + 18.
    QTest::newRow("combustion") << "C8H18 + O2 = CO2 + H2O" << QList<int>{2, 25, 16, 18};
    // The water inside the hydrate counts with the species, so one CuSO4·5H2O yields five H2O.
    QTest::newRow("hydrate") << "CuSO4·5H2O = CuSO4 + H2O" << QList<int>{1, 1, 5};
}

void tst_chem::hardEquationsBalance()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, coefficients);
    Chem::FormulaError error;
    const Chem::Equation e = Chem::parseEquation(typed, m_weights, error);
    QCOMPARE(error.message, QString());
    // An empty reason marks a single balance; the coefficients are then compared as a whole list.
    const Chem::Balance b = Chem::balance(e);
    QCOMPARE(b.reason, QString());
    QCOMPARE(b.coefficients, coefficients);
}

void tst_chem::equationsWithoutOneBalanceSayWhy_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("several");
    QTest::addColumn<QString>("reason");

    QTest::newRow("element on one side") << "H2 + O2 = NaOH" << false << "无法配平：Na 只出现在方程式的右边";
    // Atoms force Fe3+ and Fe2+ to equal coefficients, which leaves charges of 3 and 2 that cannot
    // match.
    QTest::newRow("charge cannot balance")
        << "Fe3+ + Cu = Fe2+ + Cu" << false << "无法配平：原子数和电荷不能同时配平";
    // The only atom balance is 2CO₂ ══ 2CO + O₂, so the reason says O₂ belongs on the other side.
    QTest::newRow("wrong side") << "CO2 + O2 = CO" << false
                                << "无法配平：要使原子数相等，O₂ 应写在方程式的另一边";
    // Two independent reactions give outcome Several, and the reason spells out a basis of them.
    QTest::newRow("two reactions") << "H2 + O2 = H2O + H2O2" << true
                                   << "有多种配平方式：这是几个反应的组合（2 个独立的反应：2H₂ + O₂ ══ "
                                      "2H₂O；H₂ + O₂ ══ H₂O₂），任意倍数相加都能配平";
}

void tst_chem::equationsWithoutOneBalanceSayWhy()
{
    QFETCH(QString, typed);
    QFETCH(bool, several);
    QFETCH(QString, reason);
    Chem::FormulaError error;
    const Chem::Balance b = Chem::balance(Chem::parseEquation(typed, m_weights, error));
    QCOMPARE(error.message, QString());
    QCOMPARE(b.outcome, several ? Chem::Balance::Outcome::Several : Chem::Balance::Outcome::None);
    QCOMPARE(b.reason, reason);
    // Neither failure outcome offers coefficients.
    QVERIFY(b.coefficients.isEmpty());
}

void tst_chem::textbookNotationIsRead_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("balanced");

    // A condition written on the arrow moves to a bracket after the equation, and gas marks are
    // added to the products.
    QTest::newRow("condition after the arrow") << "H2O =(通电) H2 + O2"
                                               << "2H₂O ══ 2H₂↑ + O₂↑（通电）";
    QTest::newRow("condition after the equation") << "KClO₃ = KCl + O₂↑（MnO₂、△）"
                                                  << "2KClO₃ ══ 2KCl + 3O₂↑（MnO₂、△）";
    // A condition word before the arrow is read as a species and fails to parse; the empty
    // expected text stands for that.
    QTest::newRow("bare condition word") << "CaCO3 高温 = CaO + CO2"
                                         << "";
    QTest::newRow("word after the arrow") << "CaCO3 =高温= CaO + CO2"
                                          << "CaCO₃ ══ CaO + CO₂↑（高温）";
    QTest::newRow("formula in the condition") << "KClO3 =(MnO2) KCl + O2"
                                              << "2KClO₃ ══ 2KCl + 3O₂↑（MnO₂）";
    QTest::newRow("double line arrow") << "C + O2 ══ CO2"
                                       << "C + O₂ ══ CO₂";
    QTest::newRow("reversible") << "N2 + H2 ⇌ NH3"
                                << "N₂ + 3H₂ ⇌ 2NH₃";
    QTest::newRow("no blanks") << "H2+O2=H2O"
                               << "2H₂ + O₂ ══ 2H₂O";
    // Without blanks, the + after Ag is its charge and the next + separates species; a precipitate
    // mark is added to AgCl.
    QTest::newRow("ions without blanks") << "Ag++Cl-=AgCl"
                                         << "Ag⁺ + Cl⁻ ══ AgCl↓";
    // The state note is written back with ASCII brackets, while a trailing condition keeps its
    // full-width ones.
    QTest::newRow("full-width brackets, state kept") << "Cu + H2SO4（浓） = CuSO4 + SO2↑ + H2O"
                                                     << "Cu + 2H₂SO₄(浓) ══ CuSO₄ + SO₂↑ + 2H₂O";
    QTest::newRow("bond and arrow") << "CH3CH2OH → CH2=CH2↑ + H2O（浓硫酸，170℃）"
                                    << "CH₃CH₂OH → CH₂=CH₂↑ + H₂O（浓硫酸，170℃）";
}

void tst_chem::textbookNotationIsRead()
{
    QFETCH(QString, typed);
    QFETCH(QString, balanced);
    Chem::FormulaError error;
    Chem::Equation e = Chem::parseEquation(typed, m_weights, error);
    if (balanced.isEmpty()) { // a condition before the arrow is not a species
        // Only that some error is reported is checked, not which one.
        QVERIFY(error.isError());
        return;
    }
    QCOMPARE(error.message, QString());
    // Marks are added before printing so that equationText shows them; balance reads the same
    // equation.
    Chem::addCustomaryMarks(e);
    QCOMPARE(Chem::equationText(e, Chem::balance(e).coefficients), balanced);
}

void tst_chem::customaryMarksAreAdded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("balanced");

    // The dilute or concentrated note on nitric acid follows from whether NO or NO₂ is produced.
    QTest::newRow("the lesson's example") << "Cu + HNO3 = Cu(NO3)2 + NO + H2O"
                                          << "3Cu + 8HNO₃(稀) ══ 3Cu(NO₃)₂ + 2NO↑ + 4H₂O";
    QTest::newRow("concentrated nitric acid") << "Cu + HNO3 = Cu(NO3)2 + NO2 + H2O"
                                              << "Cu + 4HNO₃(浓) ══ Cu(NO₃)₂ + 2NO₂↑ + 2H₂O";
    // No ↑ is added to CO₂ when a reactant is already a gas.
    QTest::newRow("no mark where a reactant is a gas") << "C + O2 = CO2"
                                                       << "C + O₂ ══ CO₂";
    QTest::newRow("precipitate in solution") << "CuSO4 + NaOH = Cu(OH)2 + Na2SO4"
                                             << "CuSO₄ + 2NaOH ══ Cu(OH)₂↓ + Na₂SO₄";
    // No ↓ is added to Cu when a reactant is a solid.
    QTest::newRow("no precipitate from a solid") << "Fe + CuSO4 = FeSO4 + Cu"
                                                 << "Fe + CuSO₄ ══ FeSO₄ + Cu";
    QTest::newRow("hydrochloric acid is a solution") << "CaCO3 + HCl = CaCl2 + H2O + CO2"
                                                     << "CaCO₃ + 2HCl ══ CaCl₂ + H₂O + CO₂↑";
    // Marks already typed suppress any added ones.
    QTest::newRow("marks written: nothing added") << "Zn + H2SO4 = ZnSO4 + H2↑"
                                                  << "Zn + H₂SO₄ ══ ZnSO₄ + H₂↑";
}

void tst_chem::customaryMarksAreAdded()
{
    QFETCH(QString, typed);
    QFETCH(QString, balanced);
    Chem::FormulaError error;
    Chem::Equation e = Chem::parseEquation(typed, m_weights, error);
    QCOMPARE(error.message, QString());
    Chem::addCustomaryMarks(e);
    QCOMPARE(Chem::equationText(e, Chem::balance(e).coefficients), balanced);
}

void tst_chem::studentsCoefficientsAreChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QStringList>("differences");
    QTest::addColumn<int>("factor");

    using V = Chem::Check::Verdict;
    // The verdict travels through the table as an int and is compared as one.
    QTest::newRow("balanced") << "3Cu + 8HNO3 = 3Cu(NO3)2 + 2NO + 4H2O" << int(V::Balanced) << QStringList()
                              << 1;
    // The coefficients balance but share the factor 2, reported as commonFactor; other rows report
    // 1.
    QTest::newRow("not simplest") << "4H2 + 2O2 = 4H2O" << int(V::NotSimplest) << QStringList() << 2;
    // Each difference names the element, both counts and their gap; balanced elements such as H
    // are left out.
    QTest::newRow("one element off") << "H2 + O2 = H2O" << int(V::Unbalanced)
                                     << QStringList{"O：左边 2 个，右边 1 个，相差 1"} << 1;
    QTest::newRow("two elements off")
        << "Fe + O2 = Fe3O4" << int(V::Unbalanced)
        << QStringList{"Fe：左边 1 个，右边 3 个，相差 2", "O：左边 2 个，右边 4 个，相差 2"} << 1;
    // A charge difference is listed like an element's: +3 on the left, and 2 + 2 = +4 on the
    // right.
    QTest::newRow("charge off") << "Fe3+ + Cu = Fe2+ + Cu2+" << int(V::Unbalanced)
                                << QStringList{"电荷：左边 +3，右边 +4，相差 1"} << 1;
    QTest::newRow("ions balanced") << "2Fe3+ + Cu = 2Fe2+ + Cu2+" << int(V::Balanced) << QStringList() << 1;
}

void tst_chem::studentsCoefficientsAreChecked()
{
    QFETCH(QString, typed);
    QFETCH(int, verdict);
    QFETCH(QStringList, differences);
    QFETCH(int, factor);
    Chem::FormulaError error;
    // check judges the coefficients as typed instead of balancing anew.
    const Chem::Check c = Chem::check(Chem::parseEquation(typed, m_weights, error));
    QCOMPARE(error.message, QString());
    QCOMPARE(int(c.verdict), verdict);
    QCOMPARE(c.differences, differences);
    QCOMPARE(c.commonFactor, factor);
}

void tst_chem::measuredValuesKeepTheirFigures_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("figures");
    QTest::addColumn<QString>("written");

    // Trailing zeros after the point count; leading zeros never do.
    QTest::newRow("trailing zeros count") << "1.00" << 3 << "1.00";
    QTest::newRow("leading zeros do not") << "0.0250" << 3 << "0.0250";
    // Trailing zeros of a whole number count as figures, so 50 has 2.
    QTest::newRow("whole number") << "50" << 2 << "50";
    // Each exponent form, whether ×10 with superscripts, e notation or x with a caret, prints as ×
    // 10 with a superscript exponent.
    QTest::newRow("power of ten") << "6.02×10²³" << 3 << "6.02 × 10²³";
    QTest::newRow("e notation") << "1.5e23" << 2 << "1.5 × 10²³";
    QTest::newRow("caret") << "3.01 x 10^22" << 3 << "3.01 × 10²²";
    QTest::newRow("small") << "2.0e-5" << 2 << "2.0 × 10⁻⁵";
    // Zero figures stands for rejected input, both for text that is not a number and for zero
    // itself.
    QTest::newRow("not a number") << "abc" << 0 << "";
    QTest::newRow("zero") << "0" << 0 << "";
}

void tst_chem::measuredValuesKeepTheirFigures()
{
    QFETCH(QString, typed);
    QFETCH(int, figures);
    QFETCH(QString, written);
    const std::optional<Chem::Measured> m = Chem::parseMeasured(typed);
    // The optional is empty exactly when the row expects zero figures.
    QCOMPARE(m.has_value(), figures > 0);
    if (!m)
        return;
    QCOMPARE(m->figures, figures);
    QCOMPARE(Chem::measuredText(*m), written);
}

void tst_chem::amountsOfSubstance_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("molarMass");
    // Expected texts in order: mass, amount, particle count, gas volume.
    QTest::addColumn<QStringList>("mnNV");

    using Q = Chem::Quantity;
    // 5.85 ÷ 58.5 = 0.100 mol, × 6.02 × 10²³ gives 6.02 × 10²², and × 22.4 gives 2.24, all to
    // three figures like the given value.
    QTest::newRow("mass of salt") << int(Q::Mass) << "5.85" << 58.5
                                  << QStringList{"5.85", "0.100", "6.02 × 10²²", "2.24"};
    // The given 2.0 keeps two figures: 36, 2.0 × 6.02 × 10²³ ≈ 1.2 × 10²⁴, and 44.8 rounds to 45.
    QTest::newRow("amount of water") << int(Q::Amount) << "2.0" << 18.0
                                     << QStringList{"36", "2.0", "1.2 × 10²⁴", "45"};
    // 3.01 × 10²³ ÷ 6.02 × 10²³ = 0.500 mol, giving 22.0 and 11.2.
    QTest::newRow("particles") << int(Q::Particles) << "3.01×10²³" << 44.0
                               << QStringList{"22.0", "0.500", "3.01 × 10²³", "11.2"};
    // 11.2 ÷ 22.4 = 0.500 mol, so the mass is 0.500 × 32 = 16.0.
    QTest::newRow("gas volume") << int(Q::GasVolume) << "11.2" << 32.0
                                << QStringList{"16.0", "0.500", "3.01 × 10²³", "11.2"};
}

void tst_chem::amountsOfSubstance()
{
    QFETCH(int, given);
    QFETCH(QString, value);
    QFETCH(double, molarMass);
    QFETCH(QStringList, mnNV);
    const Chem::Amounts a =
        Chem::amountsFrom(Chem::Quantity(given), *Chem::parseMeasured(value), Chem::exact(molarMass));
    QCOMPARE((QStringList{Chem::measuredText(a.mass), Chem::measuredText(a.amount),
                          Chem::measuredText(a.particles), Chem::measuredText(a.gasVolume)}),
             mnNV);
}

void tst_chem::solutionsArePrepared()
{
    // 100 mL of 1.00 mol/L NaCl with the textbook's M = 58.5 g/mol
    const Chem::Preparation salt =
        Chem::soluteForConcentration(Chem::quotient(*Chem::parseMeasured("100"), Chem::exact(1000)),
                                     *Chem::parseMeasured("1.00"), Chem::exact(58.5));
    // By the whole-number rule 100 has three figures, so V = 0.100 L and n = 1.00 × 0.100 = 0.100
    // mol; then m = 0.100 × 58.5 = 5.85 g.
    QCOMPARE(Chem::measuredText(salt.solute), QString("5.85"));
    // working holds one line per step, with units, in the order they are calculated.
    QCOMPARE(salt.working, (QStringList{"n = c × V = 1.00 mol/L × 0.100 L = 0.100 mol",
                                        "m = n × M = 0.100 mol × 58.5 g/mol = 5.85 g"}));
    // 50 g of a 6 % solution
    const Chem::Preparation six =
        Chem::soluteForMassFraction(*Chem::parseMeasured("50"), *Chem::parseMeasured("6"));
    // The fraction 6 has one figure, so 50 × 6% gives 3, and the water is 50 − 3 = 47.
    QCOMPARE(Chem::measuredText(six.solute), QString("3"));
    QCOMPARE(Chem::measuredText(six.water), QString("47"));
}

// Runs without a GUI application object; no slot here uses widgets.
QTEST_GUILESS_MAIN(tst_chem)
#include "tst_chem.moc"
