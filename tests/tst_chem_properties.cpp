/*
 * Checks how Chem turns a property's raw column text into a value, a display text and a place on a
 * colour scale, and how it decides an element's phase at a temperature. read_data supplies a
 * property name, the raw text and the expected known flag, number and display text, and read looks
 * the property up and compares all three. The scale tests build a PropertyScale over read values
 * and check its bounds, its 0-to-1 positions and its labels: linear for the discovery year,
 * logarithmic for density. phaseAt_data pairs optional melting, boiling and sublimation points
 * with a temperature and the phase expected there.
 */
#include <cmath>

#include <QTest>

#include "chem/properties.h"

// Reading the properties of the periodic law from their columns' text, placing them on a
// colour scale, and the state of an element at a temperature.
class tst_chem_properties : public QObject
{
    Q_OBJECT

  private slots:
    void read_data();
    void read();
    void scalePlacesKnownValuesOnly();
    void logarithmicScale();
    void phaseAt_data();
    void phaseAt();
};

namespace {

// Finds a property by comparing the name with the UTF-8 name of each entry in Chem::properties();
// qFatal ends the run when nothing matches, so the loop is the only way out with a result.
const Chem::Property &named(const QString &name)
{
    for (const Chem::Property &p : Chem::properties()) {
        if (name == QString::fromUtf8(p.name))
            return p;
    }
    qFatal("no property %s", qPrintable(name));
}

} // namespace

void tst_chem_properties::read_data()
{
    // The expected number is compared only when known is true, and "—" is the display text for no
    // data.
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("radius with its unit") << "原子半径"
                                          << "152 pm" << true << 152.0 << "152";
    QTest::newRow("weight in brackets") << "相对原子质量"
                                        << "[226]" << true << 226.0 << "226";
    QTest::newRow("weight with decimals") << "相对原子质量"
                                          << "6.94" << true << 6.94 << "6.94";
    QTest::newRow("negative as stored") << "熔点"
                                        << "-38.83" << true << -38.83 << "-38.83";
    // 495.8 keeps its exact number but is shown as 496, so only the display is rounded to the
    // property's decimals.
    QTest::newRow("rounded to its decimals") << "第一电离能"
                                             << "495.8" << true << 495.8 << "496";
    // An empty text must read as unknown, not as the 0 that a plain number conversion of it would
    // give.
    QTest::newRow("empty is no data, not zero") << "熔点"
                                                << "" << false << 0.0 << "—";
    QTest::newRow("text is no data") << "电负性（鲍林）"
                                     << "未知" << false << 0.0 << "—";
    // Several valences are separated by 、: the highest positive takes the maximum (+7 of +1, +5,
    // +7, -1) and shows its sign, and the lowest negative takes the minimum (-4 of +2, +4, -4).
    QTest::newRow("highest of several") << "最高正化合价"
                                        << "+1、+5、+7、-1" << true << 7.0 << "+7";
    QTest::newRow("lowest of several") << "最低负化合价"
                                       << "+2、+4、-4" << true << -4.0 << "-4";
    // A list with no positive entry gives no highest positive valence, and a lone 0 gives neither.
    // A 0 beside positive entries is passed over, so 0、+2、+4、+6 gives +6.
    QTest::newRow("no positive valence") << "最高正化合价"
                                         << "-2" << false << 0.0 << "—";
    QTest::newRow("noble gas 0 has neither") << "最低负化合价"
                                             << "0" << false << 0.0 << "—";
    QTest::newRow("noble gas with compounds") << "最高正化合价"
                                              << "0、+2、+4、+6" << true << 6.0 << "+6";
    // Years lose their trailing 年, only the first of two counts, and a leading 约 is dropped.
    QTest::newRow("year") << "发现年代"
                          << "1766年" << true << 1766.0 << "1766";
    QTest::newRow("first of two years") << "发现年代"
                                        << "1964年、1969年" << true << 1964.0 << "1964";
    QTest::newRow("about a year") << "发现年代"
                                  << "约1000年" << true << 1000.0 << "1000";
}

void tst_chem_properties::read()
{
    QFETCH(QString, property);
    QFETCH(QString, text);
    QFETCH(bool, known);
    QFETCH(double, number);
    QFETCH(QString, shown);
    const Chem::Value v = Chem::read(named(property), text);
    QCOMPARE(v.known, known);
    // For an unknown value the test makes no demand on number.
    if (known)
        QCOMPARE(v.number, number);
    QCOMPARE(v.text, shown);
}

void tst_chem_properties::scalePlacesKnownValuesOnly()
{
    const Chem::Property &year = named("发现年代");
    const QList<Chem::Value> values{Chem::read(year, "古代已知"), Chem::read(year, "1669年"),
                                    Chem::read(year, "1800年"), Chem::read(year, "2010年"),
                                    Chem::read(year, "")};
    const Chem::PropertyScale scale(year, values);
    // Antiquity stands before every year, at the low end, but does not stretch the scale.
    QVERIFY(values[0].known && std::isinf(values[0].number));
    QCOMPARE(values[0].text, QString("古代"));
    // Only finite known values set the bounds, 1669 and 2010 with a span of 341. The infinite
    // antiquity value and the empty text do not widen them.
    QCOMPARE(scale.minimum(), 1669.0);
    QCOMPARE(scale.maximum(), 2010.0);
    // Positions run linearly from 0 at the minimum to 1 at the maximum, and the infinite value
    // sits at 0. For example, 1800 falls at (1800 − 1669) / 341 ≈ 0.384.
    QCOMPARE(*scale.position(values[0]), 0.0);
    QCOMPARE(*scale.position(values[1]), 0.0);
    QCOMPARE(*scale.position(values[3]), 1.0);
    QVERIFY(qAbs(*scale.position(values[2]) - (1800 - 1669) / 341.0) < 1e-12);
    // An unknown value gets no position, so the result is empty.
    QVERIFY(!scale.position(values[4]));
    QCOMPARE(scale.label(2010), QString("2010 年"));

    // With no known values at all, the scale is empty and places nothing, not even a plain year.
    const Chem::PropertyScale none(year, {Chem::read(year, "")});
    QVERIFY(none.empty());
    QVERIFY(!none.position(Chem::read(year, "1800年")));
}

void tst_chem_properties::logarithmicScale()
{
    const Chem::Property &density = named("密度");
    const QList<Chem::Value> values{Chem::read(density, "0.000082"), Chem::read(density, "0.534"),
                                    Chem::read(density, "22.59")};
    const Chem::PropertyScale scale(density, values);
    // On the log scale lithium's 0.534 lies at (−0.272 + 4.086) / (1.354 + 4.086) ≈ 0.70.
    const double expected =
        (std::log10(0.534) - std::log10(0.000082)) / (std::log10(22.59) - std::log10(0.000082));
    QVERIFY(qAbs(*scale.position(values[1]) - expected) < 1e-12);
    // On a linear scale lithium would lie next to hydrogen, at 0.02.
    QVERIFY(*scale.position(values[1]) > 0.6);
    // A label is the value followed by the property's unit.
    QCOMPARE(scale.label(22.59), QString("22.59 g/cm³"));
}

void tst_chem_properties::phaseAt_data()
{
    using P = std::optional<double>;
    QTest::addColumn<P>("melting");
    QTest::addColumn<P>("boiling");
    QTest::addColumn<P>("sublimation");
    QTest::addColumn<double>("celsius");
    QTest::addColumn<int>("phase");
    // Phases are carried as ints in the data table and compared as ints in phaseAt.
    const int solid = int(Chem::Phase::Solid), liquid = int(Chem::Phase::Liquid), gas = int(Chem::Phase::Gas),
              unknown = int(Chem::Phase::Unknown);
    QTest::newRow("bromine at 25 ℃") << P(-7.2) << P(58.8) << P() << 25.0 << liquid;
    // Each transition point belongs to the higher phase: exactly −7.2 is already liquid and
    // exactly 58.8 already gas, while −7.21 is still solid.
    QTest::newRow("melts at its melting point") << P(-7.2) << P(58.8) << P() << -7.2 << liquid;
    QTest::newRow("just below it") << P(-7.2) << P(58.8) << P() << -7.21 << solid;
    QTest::newRow("boils at its boiling point") << P(-7.2) << P(58.8) << P() << 58.8 << gas;
    // With only a sublimation point, the element is solid below it and gas at or above it.
    QTest::newRow("arsenic below its sublimation") << P() << P() << P(616.0) << 615.9 << solid;
    QTest::newRow("arsenic at it") << P() << P() << P(616.0) << 616.0 << gas;
    // With only a boiling point, the element is gas above it but unknown below it, because solid
    // and liquid cannot be told apart without a melting point. In the same way, with only a
    // melting point it is solid below and unknown above.
    QTest::newRow("helium above its boiling point") << P() << P(-268.93) << P() << 25.0 << gas;
    QTest::newRow("helium below it: unknown") << P() << P(-268.93) << P() << -270.0 << unknown;
    QTest::newRow("melting point only, above it") << P(860.0) << P() << P() << 1000.0 << unknown;
    QTest::newRow("melting point only, below it") << P(860.0) << P() << P() << 25.0 << solid;
    QTest::newRow("no data") << P() << P() << P() << 25.0 << unknown;
}

void tst_chem_properties::phaseAt()
{
    using P = std::optional<double>;
    QFETCH(P, melting);
    QFETCH(P, boiling);
    QFETCH(P, sublimation);
    QFETCH(double, celsius);
    QFETCH(int, phase);
    // The three optional points are passed in the order melting, boiling, sublimation.
    QCOMPARE(int(Chem::phaseAt({melting, boiling, sublimation}, celsius)), phase);
}

QTEST_APPLESS_MAIN(tst_chem_properties)
#include "tst_chem_properties.moc"
