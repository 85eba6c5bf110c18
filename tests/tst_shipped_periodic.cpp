/*
 * Checks the shipped element properties, phase points, densities and solubility curves against the
 * bodr elements file, the mendeleev CSV files and the open aqueous-solubility set, and against
 * trends textbooks teach. initTestCase reads everything once from element.mdb into three caches:
 * property text by atomic number and column, classic-edition radius text, and the solubility
 * curves. The tests read only those caches, through optional(), value() and curve(), or reread the
 * reference files. Only solubilityTableHasEveryCell queries the open connection again, and
 * cleanupTestCase closes it.
 */
#include <cmath>

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QTest>
#include <QXmlStreamReader>

#include "chem/properties.h"
#include "chem/solubility.h"
#include "data/database.h"
#include "data/queries.h"
#include "data/schema.h"

// The shipped data of the periodic law and the solubility curves, against the open
// sources they were taken from and the facts textbooks teach with them.
class tst_shipped_periodic : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyElementHasItsRow();
    void propertiesAgreeWithBodr_data();
    void propertiesAgreeWithBodr();
    void phasePointsAndDensityAgreeWithMendeleev();
    void trendsTextbooksTeach();
    void statesAtRoomTemperature_data();
    void statesAtRoomTemperature();

    void curvesAreTheTextbooksWithinTheOpenSet();
    void curvesTextbooksAskAbout();
    void solubilityTableHasEveryCell();

  private:
    double value(int atomicNumber, const char *column) const;
    std::optional<double> optional(int atomicNumber, const char *column) const;
    const Chem::SolubilityCurve &curve(const QString &formula) const;

    QSqlDatabase m_db;
    // A null cell leaves its column out of the inner hash, so optional() reports it as absent.
    QHash<int, QHash<QString, QString>> m_properties; // by atomic number, column
    // Radius text exactly as the classic edition's column 15 holds it, parsed later by Chem::read.
    QHash<int, QString> m_radius;
    // Curves in the order the query returns them; grams[i] is the value at i × 10 ℃.
    QList<Chem::SolubilityCurve> m_curves;
};

namespace {

const QString kData(KELVORA_SOURCE_DIR "/tests/data/");
// Turns a per-atom value in eV into kJ/mol: 1 eV becomes 96.48533, so 5.0 eV compares as 482.43.
constexpr double kJPerEv = 96.48533;

// Atomic numbers of only the elements the tests name, so loops like Na..Cl walk real numbers.
enum Symbol {
    H = 1,
    He = 2,
    Li = 3,
    F = 9,
    Na = 11,
    Mg = 12,
    Al = 13,
    P = 15,
    S = 16,
    Cl = 17,
    Ar = 18,
    K = 19,
    Ga = 31,
    Br = 35,
    Rb = 37,
    Cs = 55,
    Hg = 80,
    Fr = 87
};

// Per atomic number, the bodr field's number (ionisation and affinity in eV).
QHash<int, QHash<QString, double>> readBodr()
{
    // An element or field that is missing stays out of the map, and callers read it as 0. If the
    // file cannot be opened, the map stays empty.
    QHash<int, QHash<QString, double>> found;
    QFile file("/usr/share/bodr/elements.xml");
    if (!file.open(QIODevice::ReadOnly))
        return found;
    QXmlStreamReader xml(&file);
    int number = 0;
    // Each field is filed under the atomic number read most recently, so the number must come
    // before the element's other fields in the XML. A field read before any number goes under 0.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QString ref = xml.attributes().value("dictRef").toString();
        if (ref == "bo:atomicNumber")
            number = xml.readElementText().toInt();
        else if (ref == "bo:electronegativityPauling" || ref == "bo:ionization" ||
                 ref == "bo:electronAffinity")
            found[number].insert(ref, xml.readElementText().toDouble());
    }
    return found;
}

// Splits on every comma with no quoting, so a cell must not contain a comma. Each line is trimmed
// first, which also drops its line ending.
QList<QStringList> readCsv(const QString &path)
{
    QList<QStringList> rows;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd())
            rows << QString::fromUtf8(file.readLine()).trimmed().split(',');
    }
    return rows;
}

} // namespace

void tst_shipped_periodic::initTestCase()
{
    // An empty string means the open succeeded; any other text is the error, and QCOMPARE shows
    // it.
    QCOMPARE(Database::open(m_db, KELVORA_PROGRAM_DIR "/element.mdb", "shipped-periodic"), QString());
    Recordset rows = Queries::elementProperties(m_db);
    QVERIFY2(rows.isOpen(), qPrintable(rows.lastError()));
    const QStringList columns = Schema::elementPropertyTable().columns;
    // Column 0 is the atomic number and the key; columns 1 and up are named by the schema list in
    // the same order.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        for (int i = 1; i < columns.size(); ++i) {
            if (!rows.isNull(i))
                m_properties[rows.value(0).toInt()].insert(columns[i], rows.value(i));
        }
    }
    Recordset elements = Queries::elements(m_db, Queries::Edition::Classic);
    for (elements.moveFirst(); !elements.eof(); elements.moveNext())
        m_radius.insert(elements.value(0).toInt(), elements.value(15));
    Recordset curves = Queries::solubilityCurves(m_db);
    for (curves.moveFirst(); !curves.eof(); curves.moveNext()) {
        // The first two query columns go in as they are; the eleven that follow are the grams at
        // 0, 10, … 100 ℃.
        Chem::SolubilityCurve c{curves.value(0), curves.value(1), {}};
        for (int i = 0; i < 11; ++i) {
            // A null cell leaves its std::optional empty, which
            // curvesAreTheTextbooksWithinTheOpenSet rejects.
            if (!curves.isNull(2 + i))
                c.grams[size_t(i)] = curves.value(2 + i).toDouble();
        }
        m_curves << c;
    }
}

void tst_shipped_periodic::cleanupTestCase()
{
    Database::close(m_db);
}

std::optional<double> tst_shipped_periodic::optional(int atomicNumber, const char *column) const
{
    // An unknown atomic number or column gives an empty string, which fails to parse and comes
    // back as nullopt.
    const QString text = m_properties.value(atomicNumber).value(column);
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double tst_shipped_periodic::value(int atomicNumber, const char *column) const
{
    // NaN makes every comparison false, so a missing value fails any QVERIFY that uses it.
    return optional(atomicNumber, column).value_or(NAN);
}

const Chem::SolubilityCurve &tst_shipped_periodic::curve(const QString &formula) const
{
    for (const Chem::SolubilityCurve &c : m_curves) {
        if (c.formula == formula)
            return c;
    }
    // qFatal ends the whole test run, not just the current test, so the function never returns
    // without a curve.
    qFatal("no curve of %s", qPrintable(formula));
}

void tst_shipped_periodic::everyElementHasItsRow()
{
    // Exactly 118 keys, and all of 1..118 present, so no number is skipped or doubled.
    QCOMPARE(m_properties.size(), 118);
    for (int n = 1; n <= 118; ++n) {
        QVERIFY2(m_properties.contains(n), qPrintable(QString::number(n)));
        // Every value is a number; no value is written as a zero for "unknown".
        for (auto it = m_properties[n].begin(); it != m_properties[n].end(); ++it) {
            bool ok = false;
            const double v = it.value().toDouble(&ok);
            QVERIFY2(ok, qPrintable(QString("%1 %2: %3").arg(n).arg(it.key(), it.value())));
            // Only columns ending in _point may hold 0, since a temperature of exactly 0 can be
            // real.
            QVERIFY2(v != 0 || it.key().endsWith("_point"),
                     qPrintable(QString("%1 %2").arg(n).arg(it.key())));
        }
    }
}

void tst_shipped_periodic::propertiesAgreeWithBodr_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("factor");
    // The shipped values are rounded, so shipped and bodr may differ by up to half of the last
    // digit kept. For ionisation, a shipped 482 against bodr 482.43 differs by 0.43, which is
    // within 0.5.
    QTest::addColumn<double>("rounding"); // half a unit of the last digit kept
    QTest::newRow("electronegativity") << "electronegativity"
                                       << "bo:electronegativityPauling" << 1.0 << 0.005;
    QTest::newRow("ionisation") << "ionization_energy"
                                << "bo:ionization" << kJPerEv << 0.5;
    QTest::newRow("affinity") << "electron_affinity"
                              << "bo:electronAffinity" << kJPerEv << 0.05;
}

void tst_shipped_periodic::propertiesAgreeWithBodr()
{
    QFETCH(QString, column);
    QFETCH(QString, field);
    QFETCH(double, factor);
    QFETCH(double, rounding);
    // The file is read again for each data row. At least 100 entries proves it was found and
    // parsed, since a failed open gives an empty map.
    const auto bodr = readBodr();
    QVERIFY(bodr.size() >= 100);
    int compared = 0;
    for (int n = 1; n <= 118; ++n) {
        const std::optional<double> shipped = optional(n, qPrintable(column));
        // An element or field bodr lacks comes out as 0 and is handled as "none" below.
        const double source = bodr.value(n).value(field, 0) * factor;
        // bodr's 0 means "none": an unbound anion, an unmeasured value.
        if (source <= 0) {
            // Where bodr has none, shipped must have none too. Electronegativity is exempt: the
            // shipped data may give one that bodr does not.
            QVERIFY2(!shipped || column == "electronegativity",
                     qPrintable(QString("%1 has %2").arg(n).arg(*shipped)));
            continue;
        }
        QVERIFY2(shipped, qPrintable(QString("%1 lacks %2").arg(n).arg(column)));
        // The 1e-9 absorbs floating-point error in the factor, so a difference of exactly the
        // rounding still passes.
        QVERIFY2(qAbs(*shipped - source) <= rounding + 1e-9,
                 qPrintable(QString("%1: %2, bodr %3").arg(n).arg(*shipped).arg(source)));
        ++compared;
    }
    // Guards against a pass where almost nothing was compared.
    QVERIFY(compared > 60);
}

void tst_shipped_periodic::phasePointsAndDensityAgreeWithMendeleev()
{
    // Any of an element's rows (one per allotrope) may be the one taken.
    const QList<QStringList> transitions = readCsv(kData + "mendeleev/phasetransitions.csv");
    // The header row plus more than 100 allotrope rows.
    QVERIFY(transitions.size() > 100);
    const QStringList header = transitions[0];
    // Columns are found by header name, so the CSV's column order does not matter.
    const int number = header.indexOf("atomic_number"), melting = header.indexOf("melting_point"),
              boiling = header.indexOf("boiling_point"), sublimes = header.indexOf("is_sublimation_point");
    for (int n = 1; n <= 118; ++n) {
        const std::optional<double> m = optional(n, "melting_point"), b = optional(n, "boiling_point"),
                                    s = optional(n, "sublimation_point");
        // Elements with no shipped phase point have nothing to match.
        if (!m && !b && !s)
            continue;
        bool matched = false;
        for (const QStringList &row : transitions.mid(1)) {
            if (row.value(number).toInt() != n)
                continue;
            const auto celsius = [&](int column) {
                // The CSV is in kelvin and the shipped data in ℃: 1811 K becomes 1537.85 ℃. An
                // empty cell stays absent.
                return row.value(column).isEmpty()
                           ? std::nullopt
                           : std::optional<double>(row.value(column).toDouble() - 273.15);
            };
            const auto same = [](std::optional<double> a, std::optional<double> b) {
                // Equal only if both values are absent, or both present and within 0.0051 ℃, which
                // is half of the 0.01 ℃ kept plus slack.
                return a.has_value() == b.has_value() && (!a || qAbs(*a - *b) < 0.0051);
            };
            // On a sublimation row the boiling column holds the sublimation temperature. That
            // element must then ship only a sublimation point, with no melting or boiling point.
            if (row.value(sublimes) == "1")
                matched |= same(s, celsius(boiling)) && !m && !b;
            else
                matched |= same(m, celsius(melting)) && same(b, celsius(boiling)) && !s;
        }
        QVERIFY2(matched, qPrintable(QString("element %1").arg(n)));
        if (m && b)
            QVERIFY(*m < *b);
    }
    for (const QStringList &row : readCsv(kData + "mendeleev/density.csv").mid(1)) {
        const double source = row.value(1).toDouble();
        const std::optional<double> shipped = optional(row.value(0).toInt(), "density");
        // A density of 0 or an empty cell in the CSV means none may be shipped.
        QCOMPARE(shipped.has_value(), source > 0);
        if (shipped)
            QVERIFY2(qAbs(*shipped / source - 1) < 5e-4, qPrintable(row.join(" ")));
    }
}

void tst_shipped_periodic::trendsTextbooksTeach()
{
    const Chem::Property *radius = &Chem::properties()[0];
    // The test relies on entry 0 of Chem::properties() being this one; the name check catches a
    // reordering.
    QCOMPARE(QString::fromUtf8(radius->name), QString("原子半径"));
    const auto r = [&](int n) { return Chem::read(*radius, m_radius.value(n)).number; };
    // Across period 3 the radius shrinks at each step, from Na 11 through Cl 17.
    for (int n = Na; n < Cl; ++n)
        QVERIFY2(r(n) > r(n + 1), qPrintable(QString("radius %1 ≤ %2").arg(n).arg(n + 1)));
    const int alkali[] = {Li, Na, K, Rb, Cs};
    // Down the alkali metals the radius grows at each step.
    for (int i = 0; i + 1 < 5; ++i)
        QVERIFY(r(alkali[i]) < r(alkali[i + 1]));

    // The exceptions every exam asks about: a filled 3s, a half-filled 3p.
    QVERIFY(value(Mg, "ionization_energy") > value(Al, "ionization_energy"));
    QVERIFY(value(P, "ionization_energy") > value(S, "ionization_energy"));
    QVERIFY(value(Na, "ionization_energy") < value(Ar, "ionization_energy"));

    // An exact compare, so the shipped value must be stored as exactly 3.98.
    QCOMPARE(value(F, "electronegativity"), 3.98);
    for (int n = 1; n <= 118; ++n) {
        if (n != F)
            QVERIFY(optional(n, "electronegativity").value_or(0) < 3.98);
    }
}

void tst_shipped_periodic::statesAtRoomTemperature_data()
{
    QTest::addColumn<double>("celsius");
    QTest::addColumn<QList<int>>("liquids");
    QTest::newRow("25 ℃") << 25.0 << QList<int>{Br, Hg};
    QTest::newRow("30 ℃") << 30.0 << QList<int>{Ga, Br, Cs, Hg};
}

void tst_shipped_periodic::statesAtRoomTemperature()
{
    QFETCH(double, celsius);
    QFETCH(QList<int>, liquids);
    // Filled in atomic-number order, so the expected lists must be sorted the same way.
    QList<int> found;
    for (int n = 1; n <= 118; ++n) {
        const Chem::PhasePoints points{optional(n, "melting_point"), optional(n, "boiling_point"),
                                       optional(n, "sublimation_point")};
        if (Chem::phaseAt(points, celsius) == Chem::Phase::Liquid)
            found << n;
    }
    QCOMPARE(found, liquids);
    // Helium with only a boiling point must be a gas at both temperatures.
    QCOMPARE(Chem::phaseAt({{}, optional(He, "boiling_point"), {}}, celsius), Chem::Phase::Gas);
    // With francium's shipped points, phaseAt must answer Unknown rather than guess a state.
    QCOMPARE(Chem::phaseAt({optional(Fr, "melting_point"), optional(Fr, "boiling_point"), {}}, celsius),
             Chem::Phase::Unknown);
}

void tst_shipped_periodic::curvesAreTheTextbooksWithinTheOpenSet()
{
    // Formulas of the open set, without subscripts; columns 0, 10, 20, 25, 30, … 100 ℃.
    QHash<QString, QStringList> set;
    for (const QStringList &row : readCsv(kData + "aqueous-solubility/solubilities.csv").mid(1))
        set.insert(row.value(0), row);
    // The ten subscript digits in order, so plain[d] is the subscript of digit d.
    const QString plain = "₀₁₂₃₄₅₆₇₈₉";
    // The nine shipped curves; each must have a row in the open set.
    QCOMPARE(m_curves.size(), 9);
    int compared = 0;
    for (const Chem::SolubilityCurve &c : std::as_const(m_curves)) {
        QString formula = c.formula;
        for (int d = 0; d < 10; ++d)
            formula.replace(plain[d], QChar('0' + d));
        QVERIFY2(set.contains(formula), qPrintable(formula));
        for (int i = 0; i <= 10; ++i) {
            // Index i maps to source column 2 + i for 0–20 ℃ and 2 + i + 1 from 30 ℃ on. For i = 3
            // (30 ℃) that is column 6, past the 25 ℃ column 5.
            const QString source =
                set[formula].value(2 + (i < 3 ? i : i + 1)); // after two formulas; skip 25 ℃
            // Checks that the std::optional is set: every shipped curve must have all eleven
            // points, even where the open set has none.
            QVERIFY2(c.grams[size_t(i)], qPrintable(QString("%1 at %2 ℃").arg(c.formula).arg(i * 10)));
            if (source.isEmpty())
                continue;
            const double open = source.toDouble();
            // Within 3 % of the open set.
            QVERIFY2(qAbs(*c.grams[size_t(i)] / open - 1) < 0.03,
                     qPrintable(QString("%1 at %2 ℃: %3, open set %4")
                                    .arg(c.formula)
                                    .arg(i * 10)
                                    .arg(*c.grams[size_t(i)])
                                    .arg(open)));
            ++compared;
        }
    }
    // Of the 99 cells, at least 80 must have had an open-set value to compare.
    QVERIFY(compared >= 80);
}

void tst_shipped_periodic::curvesTextbooksAskAbout()
{
    const Chem::SolubilityCurve &nitre = curve("KNO₃"), &salt = curve("NaCl");
    // Exact compares: these are the figures textbooks print, stored without rounding.
    QCOMPARE(*nitre.at(20), 31.6);
    QCOMPARE(*nitre.at(60), 110.0);
    QCOMPARE(*salt.at(20), 36.0);
    const QList<Chem::Crossing> crossings = Chem::crossings(nitre, salt);
    // The two curves cross exactly once, somewhere between 20 and 30 ℃.
    QCOMPARE(crossings.size(), 1);
    QVERIFY(crossings[0].celsius > 20 && crossings[0].celsius < 30);
    // Limewater: the one that dissolves less when warm.
    const Chem::SolubilityCurve &lime = curve("Ca(OH)₂");
    // Strictly falling at each of the ten steps from 0 to 100 ℃.
    for (int i = 0; i < 10; ++i)
        QVERIFY(*lime.grams[size_t(i)] > *lime.grams[size_t(i + 1)]);
    QVERIFY(lime.highest() < 1);
}

void tst_shipped_periodic::solubilityTableHasEveryCell()
{
    Recordset table = Queries::solubilityTable(m_db);
    QCOMPARE(table.recordCount(), 14);
    // Every cell must be one of these five marks, with nothing else and no spaces.
    const QStringList words{"溶", "微", "不", "溶、挥", "—"};
    QStringList cations;
    for (table.moveFirst(); !table.eof(); table.moveNext()) {
        cations << table.value(0);
        for (int i = 1; i <= 5; ++i)
            QVERIFY2(words.contains(table.value(i)), qPrintable(table.value(0) + " " + table.value(i)));
    }
    // The fixed row order the table is shown in.
    QCOMPARE(cations, QStringList({"H⁺", "NH₄⁺", "K⁺", "Na⁺", "Ba²⁺", "Ca²⁺", "Mg²⁺", "Al³⁺", "Mn²⁺", "Zn²⁺",
                                   "Fe²⁺", "Fe³⁺", "Cu²⁺", "Ag⁺"}));
}

QTEST_APPLESS_MAIN(tst_shipped_periodic)
#include "tst_shipped_periodic.moc"
