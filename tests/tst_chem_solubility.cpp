/*
 * Checks Chem::SolubilityCurve, which holds a formula and eleven optional gram values at 0, 10, …,
 * 100 ℃. Its at() method interpolates between these points and gives no value outside 0–100 ℃ or
 * in an interval with a missing end. curve() builds the fixtures from plain lists, where NaN marks
 * a missing point. The tests check that each curve passes through its points and never leaves the
 * range of an interval's two ends. They also check that crossings() finds each meeting of two
 * curves in the expected interval, where both heights agree to within 0.05 g.
 */
#include <QTest>

#include "chem/solubility.h"

// Solubility curves through tabulated points, and where two of them cross.
class tst_chem_solubility : public QObject
{
    Q_OBJECT

  private slots:
    void curvePassesThroughItsPoints();
    void curveNeverOvershoots_data();
    void curveNeverOvershoots();
    void untabulatedRangeHasNoValue();
    void crossings_data();
    void crossings();
};

namespace {

// Copies the first 11 list entries into grams by index, where index i means i·10 ℃. A NaN entry is
// left unset, and the list must hold at least 11 values.
Chem::SolubilityCurve curve(const QString &formula, const QList<double> &grams)
{
    Chem::SolubilityCurve c{formula, {}, {}};
    for (int i = 0; i < 11; ++i) {
        if (!std::isnan(grams[i]))
            c.grams[size_t(i)] = grams[i];
    }
    return c;
}

const Chem::SolubilityCurve nitre =
    curve("KNO₃", {13.3, 20.9, 31.6, 45.8, 63.9, 85.5, 110, 138, 169, 202, 246});
const Chem::SolubilityCurve salt =
    curve("NaCl", {35.7, 35.8, 36.0, 36.3, 36.6, 37.0, 37.3, 37.8, 38.4, 39.0, 39.8});
// Rises to a peak and falls: the turn must not bulge past the peak's value.
const Chem::SolubilityCurve glauber =
    curve("Na₂SO₄", {4.9, 9.1, 19.2, 41.3, 47.8, 46.1, 44.7, 43.7, 42.9, 42.4, 42.2});
const Chem::SolubilityCurve lime =
    curve("Ca(OH)₂", {0.185, 0.176, 0.165, 0.153, 0.141, 0.128, 0.116, 0.106, 0.094, 0.085, 0.077});
// A constant 45 g. Glauber's curve rises above it between 30 and 40 ℃, peaking at 47.8, and falls
// back below it between 50 and 60 ℃, where it drops from 46.1 to 44.7.
const Chem::SolubilityCurve flat45 = curve("45", QList<double>(11, 45));
constexpr double none = std::numeric_limits<double>::quiet_NaN();

} // namespace

void tst_chem_solubility::curvePassesThroughItsPoints()
{
    for (const Chem::SolubilityCurve *c : {&nitre, &salt, &glauber, &lime}) {
        for (int i = 0; i <= 10; ++i)
            QVERIFY(qAbs(*c->at(i * 10) - *c->grams[size_t(i)]) < 1e-9);
    }
    QCOMPARE(nitre.highest(), 246.0);
}

void tst_chem_solubility::curveNeverOvershoots_data()
{
    QTest::addColumn<const Chem::SolubilityCurve *>("c");
    QTest::newRow("rising") << &nitre;
    QTest::newRow("nearly flat") << &salt;
    QTest::newRow("peak") << &glauber;
    QTest::newRow("falling") << &lime;
}

void tst_chem_solubility::curveNeverOvershoots()
{
    QFETCH(const Chem::SolubilityCurve *, c);
    for (double t = 0; t <= 100; t += 0.5) {
        // i is the interval that holds t. It is capped at 9 so that t = 100 uses the 90–100
        // interval, because index 10 has no point after it.
        const int i = std::min(int(t / 10), 9);
        const double a = *c->grams[size_t(i)], b = *c->grams[size_t(i + 1)];
        const double v = *c->at(t);
        // The value must lie between the two ends of its interval, with 1e-9 of slack. For
        // example, glauber at 45 ℃ must stay within 46.1 to 47.8.
        QVERIFY2(v >= std::min(a, b) - 1e-9 && v <= std::max(a, b) + 1e-9,
                 qPrintable(QString("%1 ℃: %2").arg(t).arg(v)));
    }
}

void tst_chem_solubility::untabulatedRangeHasNoValue()
{
    const Chem::SolubilityCurve partial =
        curve("partial", {none, none, 19.2, 41.3, 47.8, 46.1, 44.7, 43.7, 42.9, 42.4, 42.2});
    // With 0 and 10 ℃ missing, there is no value below 20 ℃, even at 10. At 25 ℃ both neighbouring
    // points are known.
    QVERIFY(!partial.at(5));
    QVERIFY(!partial.at(10));
    QCOMPARE(*partial.at(20), 19.2);
    QVERIFY(partial.at(25));
    // Just outside 0–100 ℃ there is no value.
    QVERIFY(!nitre.at(-0.1));
    QVERIFY(!nitre.at(100.1));
    // partial never comes down to 10 g where it is defined, so the two curves do not cross.
    QVERIFY(Chem::crossings(partial, curve("low", QList<double>(11, 10))).isEmpty());
}

void tst_chem_solubility::crossings_data()
{
    QTest::addColumn<const Chem::SolubilityCurve *>("a");
    QTest::addColumn<const Chem::SolubilityCurve *>("b");
    QTest::addColumn<QList<double>>("between"); // pairs of bounds, ℃
    // At 20 ℃ KNO₃ (31.6) lies below NaCl (36.0), and at 30 ℃ it lies above (45.8 against 36.3),
    // so they cross once.
    QTest::newRow("KNO₃ and NaCl once, 20-30 ℃") << &nitre << &salt << QList<double>{20, 30};
    QTest::newRow("either order") << &salt << &nitre << QList<double>{20, 30};
    QTest::newRow("a peak crosses twice") << &glauber << &flat45 << QList<double>{30, 40, 50, 60};
    QTest::newRow("apart: none") << &salt << &lime << QList<double>{};
}

void tst_chem_solubility::crossings()
{
    QFETCH(const Chem::SolubilityCurve *, a);
    QFETCH(const Chem::SolubilityCurve *, b);
    QFETCH(QList<double>, between);
    const QList<Chem::Crossing> found = Chem::crossings(*a, *b);
    // between holds two bounds per crossing, so the expected count is half its length.
    QCOMPARE(found.size(), between.size() / 2);
    for (int i = 0; i < found.size(); ++i) {
        QVERIFY(found[i].celsius > between[2 * i] && found[i].celsius < between[2 * i + 1]);
        // Both curves meet there, to the accuracy asked for.
        QVERIFY(qAbs(*a->at(found[i].celsius) - *b->at(found[i].celsius)) < 0.05);
        // grams is the height at the crossing, checked against curve b.
        QVERIFY(qAbs(found[i].grams - *b->at(found[i].celsius)) < 0.05);
    }
}

QTEST_APPLESS_MAIN(tst_chem_solubility)
#include "tst_chem_solubility.moc"
