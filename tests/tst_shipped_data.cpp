/*
 * Checks the shipped element.mdb and the generated lab pages against fixed facts, the IUPAC
 * standard atomic weights and two open element data sets. initTestCase opens the database and
 * reads every element, lab, substance and compound row into member lists in element order, and
 * each test slot works only on those lists, on the files beside the program or on the source tree.
 * Parsing helpers in the anonymous namespace turn the text formats of shells, orbitals, weights,
 * temperatures and solubilities into numbers. The slots need no order among themselves, but all of
 * them need initTestCase to have run first.
 */
#include <algorithm>
#include <cmath>
#include <optional>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QStringDecoder>
#include <QTest>
#include <QXmlStreamReader>

#include "chem/molarmass.h"
#include "data/database.h"
#include "data/queries.h"
#include "data/recordfile.h"
#include "tools/atomicweights.h"

// The database as shipped: the element.mdb that the build generates from data/, with
// the lab pages beside it, checked against the facts it must hold and against two
// open element data sets. The substances and their pictures have a test of their own.
class tst_shipped_data : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyElementIsThereAsTheGridNamesIt();
    void shellsAddUpToTheAtomicNumber();
    void elementColumnsAreFilledAndReadable();
    void elementsAgreeWithTheSources_data();
    void elementsAgreeWithTheSources();
    void radiiAreTheOnesTextbooksPrint_data();
    void radiiAreTheOnesTextbooksPrint();

    void compoundsBelongToAnElementUnderAUniqueName();
    void weightsAreTheStandardAtomicWeightsRounded();
    void formulaWeightsAreTheRoundedSumOfStandardWeights_data();
    void formulaWeightsAreTheRoundedSumOfStandardWeights();
    void calculatorWeightsAreTheStandardAtomicWeights();
    void solubilityWordsFitTheirFigures_data();
    void solubilityWordsFitTheirFigures();
    void compoundsMeltBelowTheirBoilingPoint();
    void hydratesAreNamedByTheirWater();
    void equationsCarryTheirArrowsAndConditions();

    void experimentsOpenTheirOwnPage();
    void labPagesNeedNothingFromOutside();
    void labPagesAgreeWithTheRecords();

    void textsAreCleanUnicode();

  private:
    using Row = QStringList; // values by column position; Null is a null QString

    // Opened once in initTestCase under the connection name "shipped-data" and closed in
    // cleanupTestCase; every query helper takes it explicitly.
    QSqlDatabase m_db;
    QList<Row> m_elements; // index: atomic number − 1
    // The next three lists are filled element by element, so their rows come in the order of
    // atomic number and then in the order each per-element query returns.
    QList<Row> m_labs;
    QList<Row> m_substances;
    QList<Row> m_compounds;
};

namespace {

namespace ElementColumn {
// Column positions within an element Row. Count is the number of leading columns readRows copies,
// so a column at or past Count never reaches a test; the gaps are columns no test reads.
enum {
    Number = 0,
    Symbol = 1,
    Name = 2,
    EnglishName = 3,
    Weight = 4,
    ShellCount = 5,
    Shells = 6,
    Valence = 7,
    NameOrigin = 11,
    Discoverer = 12,
    DiscoveryTime = 13,
    DiscoveryPlace = 14,
    Radius = 15,
    Orbital = 17,
    Count = 18
};
}
namespace LabColumn {
// Column positions within a lab Row; Count limits how many columns readRows copies, as above.
enum { Title = 1, File = 2, Type = 3, ElementNumber = 4, Count = 5 };
}
// The substance query is read as 16 columns, but only the name, melting point and cold-water
// solubility are used.
constexpr int kSubstanceColumns = 16;
constexpr int kSubstanceName = 3, kSubstanceMelting = 7, kSubstanceColdWater = 10;
namespace CompoundColumn {
// Column positions within a compound Row; ElementClass holds the atomic number the compound is
// filed under, as text.
enum {
    ElementClass = 0,
    Name = 1,
    FormulaWeight = 2,
    EnglishName = 3,
    Formula = 4,
    Solubility = 6,
    MeltingPoint = 7,
    BoilingPoint = 8,
    PhysicalState = 11,
    CompoundType = 12,
    Source = 13,
    Remarks = 18,
    Count = 19
};
}

// Both paths come from build-time macros: the program directory holds element.mdb, labs/ and
// flash/, and the source directory holds data/ and tests/data/.
const QDir kProgramDir(KELVORA_PROGRAM_DIR);
const QString kSourceDir(KELVORA_SOURCE_DIR);
// Read only when the file exists; elementsAgreeWithTheSources skips its bodr row otherwise.
const QString kBodr("/usr/share/bodr/elements.xml");

// The captions of the periodic table's buttons, name and symbol, element 1 first.
const QStringList kGrid =
    QString("氢H 氦He 锂Li 铍Be 硼B 碳C 氮N 氧O 氟F 氖Ne 钠Na 镁Mg 铝Al 硅Si 磷P 硫S 氯Cl 氩Ar "
            "钾K 钙Ca 钪Sc 钛Ti 钒V 铬Cr 锰Mn 铁Fe 钴Co 镍Ni 铜Cu 锌Zn 镓Ga 锗Ge 砷As 硒Se 溴Br 氪Kr "
            "铷Rb 锶Sr 钇Y 锆Zr 铌Nb 钼Mo 锝Tc 钌Ru 铑Rh 钯Pd 银Ag 镉Cd 铟In 锡Sn 锑Sb 碲Te 碘I 氙Xe "
            "铯Cs 钡Ba 镧La 铈Ce 镨Pr 钕Nd 钷Pm 钐Sm 铕Eu 钆Gd 铽Tb 镝Dy 钬Ho 铒Er 铥Tm 镱Yb 镥Lu "
            "铪Hf 钽Ta 钨W 铼Re 锇Os 铱Ir 铂Pt 金Au 汞Hg 铊Tl 铅Pb 铋Bi 钋Po 砹At 氡Rn "
            "钫Fr 镭Ra 锕Ac 钍Th 镤Pa 铀U 镎Np 钚Pu 镅Am 锔Cm 锫Bk 锎Cf 锿Es 镄Fm 钔Md 锘No 铹Lr "
            "Rf Db Sg Bh Hs Mt Uun Uuu Uub")
        .split(' ');

// Mt, Ds, Rg and Cn: no compound of them has been characterised, so no valence.
const QSet<int> kWithoutValence{109, 110, 111, 112};

// The metals whose atomic radius is their metallic radius (12-coordination), as textbooks
// print it; every other element has its single-bond covalent radius.
const QSet<QString> kMetallicRadius{"Li", "Be", "Na", "Mg", "Al", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn",
                                    "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo",
                                    "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn", "Cs", "Ba", "La", "Ce",
                                    "Pr", "Nd", "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb",
                                    "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg", "Tl", "Pb"};

// IUPAC 2021 standard atomic weights in full, the conventional value where IUPAC gives an
// interval (H, Li, B, C, N, O, Mg, Si, S, Cl, Ar, Br, Tl, Pb); D for heavy water.
const QList<QPair<QString, QString>> kStandardAtomicWeights{
    {"H", "1.008"},      {"D", "2.01410178"},   {"He", "4.002602"},     {"Li", "6.94"},
    {"Be", "9.0121831"}, {"B", "10.81"},        {"C", "12.011"},        {"N", "14.007"},
    {"O", "15.999"},     {"F", "18.998403162"}, {"Ne", "20.1797"},      {"Na", "22.98976928"},
    {"Mg", "24.305"},    {"Al", "26.9815384"},  {"Si", "28.085"},       {"P", "30.973761998"},
    {"S", "32.06"},      {"Cl", "35.45"},       {"Ar", "39.95"},        {"K", "39.0983"},
    {"Ca", "40.078"},    {"Sc", "44.955907"},   {"Ti", "47.867"},       {"V", "50.9415"},
    {"Cr", "51.9961"},   {"Mn", "54.938043"},   {"Fe", "55.845"},       {"Co", "58.933194"},
    {"Ni", "58.6934"},   {"Cu", "63.546"},      {"Zn", "65.38"},        {"Ga", "69.723"},
    {"Ge", "72.630"},    {"As", "74.921595"},   {"Se", "78.971"},       {"Br", "79.904"},
    {"Kr", "83.798"},    {"Rb", "85.4678"},     {"Sr", "87.62"},        {"Y", "88.905838"},
    {"Zr", "91.222"},    {"Nb", "92.90637"},    {"Mo", "95.95"},        {"Ru", "101.07"},
    {"Rh", "102.90549"}, {"Pd", "106.42"},      {"Ag", "107.8682"},     {"Cd", "112.414"},
    {"In", "114.818"},   {"Sn", "118.710"},     {"Sb", "121.760"},      {"Te", "127.60"},
    {"I", "126.90447"},  {"Xe", "131.293"},     {"Cs", "132.90545196"}, {"Ba", "137.327"},
    {"La", "138.90547"}, {"Ce", "140.116"},     {"Pr", "140.90766"},    {"Nd", "144.242"},
    {"Sm", "150.36"},    {"Eu", "151.964"},     {"Gd", "157.249"},      {"Tb", "158.925354"},
    {"Dy", "162.500"},   {"Ho", "164.930329"},  {"Er", "167.259"},      {"Tm", "168.934219"},
    {"Yb", "173.045"},   {"Lu", "174.96669"},   {"Hf", "178.486"},      {"Ta", "180.94788"},
    {"W", "183.84"},     {"Re", "186.207"},     {"Os", "190.23"},       {"Ir", "192.217"},
    {"Pt", "195.084"},   {"Au", "196.966570"},  {"Hg", "200.592"},      {"Tl", "204.38"},
    {"Pb", "207.2"},     {"Bi", "208.98040"},   {"Th", "232.0377"},     {"Pa", "231.03588"},
    {"U", "238.02891"}};

// A weight in units of 10⁻⁹, so that sums and roundings are exact: "55.845" -> 55845000000.
qint64 nanoUnits(const QString &decimal)
{
    // Works in the integer units of Chem::Decimal; a string that does not parse falls back to the
    // units of Chem::Decimal{-1} instead of failing.
    return Chem::Decimal::parse(decimal).value_or(Chem::Decimal{-1}).units;
}

// Rounded half-up to `figures` significant figures, in units of 10⁻⁹.
qint64 roundedToFigures(qint64 units, int figures)
{
    // The first loop makes step the power of ten of the leading digit: 55845000000 (55.845) has 11
    // digits, so step becomes 10¹⁰.
    qint64 step = 1;
    for (qint64 v = units; v >= 10; v /= 10)
        step *= 10;
    // Each further significant figure moves the step one digit right; for 4 figures, 10¹⁰ becomes
    // 10⁷.
    for (int i = 1; i < figures; ++i)
        step /= 10;
    // Adding half a step and truncating rounds half-up: (55845000000 + 5000000) / 10⁷ = 5585,
    // times 10⁷ is 55850000000, that is 55.85.
    return (units + step / 2) / step * step;
}

// Copies every record of a query into rows of exactly `columns` strings, keeping SQL NULL as a
// null QString so tests can tell a missing value from an empty one (element names past 103,
// formula weights of polymers).
QList<QStringList> readRows(Recordset rs, int columns)
{
    QList<QStringList> rows;
    // Recordset is taken by value and walked from its first record to eof.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
            row << (rs.isNull(i) ? QString() : rs.value(i));
        rows << row;
    }
    return rows;
}

// Maps each superscript digit to its ASCII digit by its position in the table, so "¹⁰" becomes
// "10" and other characters pass through.
QString superscriptsToDigits(QString text)
{
    static const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    for (int digit = 0; digit < 10; ++digit)
        text.replace(superscripts[digit], QChar('0' + digit));
    return text;
}

// "  2  8 18  2" -> {2, 8, 18, 2}
QList<int> shellList(const QString &shellElectrons)
{
    QList<int> shells;
    // The shell column is fixed-width, three characters per shell; a trailing part shorter than
    // three characters is dropped.
    for (int i = 0; i + 3 <= shellElectrons.size(); i += 3)
        shells << shellElectrons.mid(i, 3).trimmed().toInt();
    return shells;
}

// Electrons per subshell: "3d¹⁰4s²" -> {3d: 10, 4s: 2}
QMap<QString, int> orbitalSubshells(const QString &orbital)
{
    // Only subshells with a superscript count match; a subshell written twice keeps the later
    // count.
    static const QRegularExpression subshell("([1-7][spdf])([⁰¹²³⁴⁵⁶⁷⁸⁹]+)");
    QMap<QString, int> subshells;
    for (const QRegularExpressionMatch &m : subshell.globalMatch(orbital))
        subshells[m.captured(1)] = superscriptsToDigits(m.captured(2)).toInt();
    return subshells;
}

// Sums subshell counts per principal quantum number, the key's first digit: {3d: 10, 4s: 2} gives
// {0, 0, 10, 2}. The list's size is the highest shell present, and lower shells not named stay
// zero.
QList<int> shellsOf(const QMap<QString, int> &subshells)
{
    QList<int> shells;
    for (auto it = subshells.begin(); it != subshells.end(); ++it) {
        const int n = it.key().left(1).toInt();
        // Growing on demand keeps every index below n valid when shells arrive out of numeric
        // order in the map's key order.
        if (shells.size() < n)
            shells.resize(n);
        shells[n - 1] += it.value();
    }
    return shells;
}

// Counts the digits left after removing the point and leading zeros, so "55.85" gives 4 and
// "0.0120" gives 3; trailing zeros count. A bracketed mass number must not be passed in.
int significantFigures(const QString &decimal)
{
    QString digits = decimal;
    digits.remove('.');
    while (digits.startsWith('0'))
        digits.remove(0, 1);
    return int(digits.size());
}

// ---- the two open data sets --------------------------------------------------------

struct SourceElement
{
    QString symbol;
    double weight = 0;
    double uncertainty = 0; // 0 where the source gives none
    QString configuration;  // "[Kr] 4d10 5s" or "Kr 4d10 5s1"; empty where it gives none
    double radius = 0;      // single-bond covalent radius in pm; 0 where it gives none
};

// One data set read into memory, with an atomic number lookup by symbol so that noble-gas cores in
// configurations can be expanded.
struct ElementSource
{
    QString name;
    QHash<int, SourceElement> elements; // by atomic number
    // A symbol that appears twice keeps the number added last.
    QHash<QString, int> numbers;        // by symbol

    // Both maps are filled together so that elements and numbers stay in step.
    void add(int number, const SourceElement &element)
    {
        elements.insert(number, element);
        numbers.insert(element.symbol, number);
    }

    // The source's configuration of `number` as electrons per subshell, its noble-gas
    // core taken from the source's own row; false for a token it cannot read.
    bool subshells(int number, QMap<QString, int> &result) const
    {
        // A subshell token with no count, such as "5s", is read as one electron.
        static const QRegularExpression subshell("^([1-7][spdf])(\\d*)$");
        for (QString token : elements.value(number).configuration.split(' ', Qt::SkipEmptyParts)) {
            // Brackets are stripped so that "[Kr]" and "Kr" both become a symbol to look up.
            token.remove('[').remove(']');
            const QRegularExpressionMatch m = subshell.match(token);
            if (m.hasMatch()) {
                // Counts are added, not set, so the caller must pass an empty map; a core's
                // subshells and the element's own accumulate in it.
                result[m.captured(1)] += m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
                continue;
            }
            // The core is expanded by recursion into its own configuration. Requiring core <
            // number makes each step go to a lower element, so the recursion ends; an unknown
            // symbol gives 0 and fails.
            const int core = numbers.value(token);
            if (core == 0 || core >= number || !subshells(core, result))
                return false;
        }
        return true;
    }
};

// The extract of mendeleev's elements.csv kept in tests/data (MIT, see its LICENSE).
ElementSource readMendeleev(const QString &path)
{
    // A file that cannot be opened yields a source with no elements, which the caller reports as
    // unreadable.
    ElementSource source{"mendeleev"};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return source;
    // The header line fixes column positions by name, so the extract's column order does not
    // matter.
    const QStringList header = QString::fromUtf8(file.readLine()).trimmed().split(',');
    const auto column = [&header](const char *name) { return header.indexOf(name); };
    while (!file.atEnd()) {
        const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(',');
        // Fields are split on every comma with no quoting, so a line whose field count differs
        // from the header's is skipped as a whole.
        if (f.size() != header.size())
            continue;
        source.add(f[column("atomic_number")].toInt(),
                   {f[column("symbol")], f[column("atomic_weight")].toDouble(),
                    f[column("atomic_weight_uncertainty")].toDouble(), f[column("electronic_configuration")],
                    f[column("covalent_radius_pyykko")].toDouble()});
    }
    return source;
}

// Debian's bodr elements.xml. Its uncertainties count units of the value's last digit.
ElementSource readBodr(const QString &path)
{
    // An unreadable file yields a source with no elements; its covalent radius stays 0 for every
    // element, so the radius check runs only for mendeleev.
    ElementSource source{"bodr"};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return source;
    QXmlStreamReader xml(&file);
    int number = 0;
    SourceElement element;
    // A state machine over the XML stream: an atom start clears the current element, child
    // elements fill it by their dictRef, and the atom's end adds it.
    while (!xml.atEnd()) {
        xml.readNext();
        // An atom without an atomic number is never added.
        if (xml.isEndElement() && xml.name() == u"atom" && number > 0)
            source.add(number, element);
        if (!xml.isStartElement())
            continue;
        // Resetting here keeps fields from the previous atom out of one whose source omits them.
        if (xml.name() == u"atom") {
            number = 0;
            element = {};
            continue;
        }
        const auto attributes = xml.attributes();
        const QStringView dictRef = attributes.value("dictRef");
        if (dictRef == u"bo:symbol") {
            element.symbol = attributes.value("value").toString();
        } else if (dictRef == u"bo:atomicNumber") {
            number = xml.readElementText().toInt();
        } else if (dictRef == u"bo:mass") {
            // errorValue counts units of the value's last printed digit, so its size depends on
            // how many decimals the value has.
            const int error = attributes.value("errorValue").toInt();
            const QString value = xml.readElementText().trimmed();
            const qsizetype point = value.indexOf('.');
            // "157.25" with errorValue 3 has 2 decimals, so the uncertainty is 3 × 10⁻² = 0.03.
            const int decimals = point < 0 ? 0 : int(value.size() - point - 1);
            element.weight = value.toDouble();
            element.uncertainty = error * std::pow(10.0, -decimals);
        } else if (dictRef == u"bo:electronicConfiguration") {
            element.configuration = xml.readElementText().trimmed();
        }
    }
    return source;
}

// Our atomic weight agrees with a source's when it is the source's value rounded half-up
// to as many significant figures as ours has, or lies within the source's uncertainty.
// "[226]", the mass number of the longest-lived isotope, agrees with the isotope's mass.
bool weightAgrees(const QString &ours, double source, double uncertainty)
{
    // A bracketed mass number compares as an integer: "[226]" loses its brackets and must equal
    // the source's mass rounded to the nearest whole number.
    if (ours.startsWith('['))
        return ours.mid(1, ours.size() - 2).toInt() == qRound(source);
    const double value = ours.toDouble();
    // The scale puts our last significant figure in the units place: "55.85" has 4 figures and
    // log10(55.845) floors to 1, so the scale is 10².
    const double scale = std::pow(10.0, significantFigures(ours) - 1 - std::floor(std::log10(source)));
    // 55.845 × 100 + 0.5 = 5585.0, floored and divided back gives 55.85; the 1e-9 nudge keeps a
    // half that is stored just below .5 rounding up.
    const double rounded = std::floor(source * scale + 0.5 + 1e-9) / scale;
    // The first test is relative so that it holds for heavy and light elements alike; the second
    // accepts any value inside the source's stated uncertainty.
    return std::abs(value - rounded) < 1e-9 * value || std::abs(value - source) <= uncertainty + 1e-9;
}

enum class Fact { Configuration, Weight };

// Where a source is wrong or out of date, and our row keeps the right fact, or where
// the row follows the textbooks on purpose.
struct KnownFault
{
    const char *source;
    const char *symbol; // as the source writes it
    Fact fact;
    const char *reason;
};

// Each entry excuses one disagreement of one source on one fact for one symbol;
// elementsAgreeWithTheSources also fails when an entry is never used, so the list cannot keep
// stale excuses.
const KnownFault kKnownFaults[] = {
    {"bodr", "Nb", Fact::Configuration, "\"Kr 4d4\" counts 40 electrons; niobium is [Kr]4d⁴5s¹"},
    {"bodr", "Tc", Fact::Configuration, "4d⁶5s¹; technetium is [Kr]4d⁵5s²"},
    {"bodr", "Tc", Fact::Weight, "⁹⁷Tc; it lives as long as ⁹⁸Tc, and textbooks print [98]"},
    {"bodr", "Gd", Fact::Weight, "157.25(3), before the 2019 revision to 157.249(2)"},
    {"bodr", "Yb", Fact::Weight, "173.054(5), before the 2015 revision to 173.045(10)"},
    {"bodr", "Lr", Fact::Weight, "²⁶²Lr; ²⁶⁶Lr lives longer"},
    {"bodr", "Lr", Fact::Configuration,
     "7s²7p¹, calculated and borne out by the ionisation energy (2015); textbooks print 6d¹7s²"},
    {"bodr", "Db", Fact::Weight, "²⁷⁰Db; ²⁶⁸Db lives longer"},
    {"bodr", "Sg", Fact::Weight, "²⁷¹Sg; ²⁶⁹Sg lives longer"},
    {"bodr", "Hs", Fact::Weight, "²⁷⁷Hs is an unconfirmed isomer"},
    {"bodr", "Mt", Fact::Weight, "²⁷⁶Mt; ²⁷⁸Mt lives longer"},
    {"mendeleev", "Gd", Fact::Weight, "157.25(3), before the 2019 revision to 157.249(2)"},
    {"mendeleev", "Lr", Fact::Weight, "²⁶²Lr; ²⁶⁶Lr lives longer"},
    {"mendeleev", "Lr", Fact::Configuration,
     "7s²7p¹, calculated and borne out by the ionisation energy (2015); textbooks print 6d¹7s²"},
    {"mendeleev", "Sg", Fact::Weight, "²⁷¹Sg; ²⁶⁹Sg lives longer"},
    {"mendeleev", "Bh", Fact::Weight, "²⁷⁴Bh; ²⁷⁰Bh lives longer"},
    {"mendeleev", "Hs", Fact::Weight, "²⁶⁹Hs; ²⁷¹Hs lives longer"},
    {"mendeleev", "Mt", Fact::Weight, "²⁷⁶Mt; ²⁷⁸Mt lives longer"},
    {"mendeleev", "Rg", Fact::Weight, "²⁸¹Rg; ²⁸²Rg lives longer"},
    {"mendeleev", "Ds", Fact::Configuration,
     "6d⁹7s¹ by analogy with Pt; relativistic calculation gives 6d⁸7s²"},
    {"mendeleev", "Rg", Fact::Configuration,
     "6d¹⁰7s¹ by analogy with Au; relativistic calculation gives 6d⁹7s²"},
};

// Returns a pointer into kKnownFaults itself, so the pointer can serve as the entry's identity in
// a set.
const KnownFault *knownFault(const QString &source, const QString &symbol, Fact fact)
{
    for (const KnownFault &fault : kKnownFaults) {
        if (source == fault.source && symbol == fault.symbol && fact == fault.fact)
            return &fault;
    }
    return nullptr;
}

// ---- compounds ---------------------------------------------------------------------

// The leading number of "801℃", "-114.1℃", "约 825℃（分解）"; nothing for words.
std::optional<double> leadingTemperature(const QString &text)
{
    // An optional "约" and spaces may come first; both the ASCII hyphen and U+2212 count as a minus
    // sign.
    static const QRegularExpression number("^(约\\s*)?([-−]?\\d+(\\.\\d+)?)");
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(2).replace(u'−', u'-').toDouble();
}

// A melting or boiling point that is not one at normal pressure.
bool marksAnotherChange(const QString &text)
{
    // Any of these marks anywhere in the text counts, not only at its end.
    for (const char *mark : {"分解", "升华", "加压", "kPa", "MPa", "三相点"}) {
        if (text.contains(QString::fromUtf8(mark)))
            return true;
    }
    return false;
}

// The figure of a solubility text in g per 100 g (or mL) of water: the one at 20 ℃, else one
// without a temperature, else one at 25 ℃; nothing when there is none of these.
std::optional<double> solubilityFigure(const QString &text)
{
    // The lookbehind keeps a figure from starting after a digit, a point or a slash, so the "100
    // g" of "g/100 g" is never read as a figure.
    static const QRegularExpression figure(
        "(?:(\\d+)℃时)?(?:无水物 )?约? ?(?<![/\\d.])(\\d+(?:\\.\\d+)?)(?:×10([⁻⁰¹²³⁴⁵⁶⁷⁸⁹]+))? g");
    std::optional<double> grams;
    int rank = 0; // 3 at 20 ℃, 2 without a temperature, 1 at 25 ℃
    for (const QRegularExpressionMatch &m : figure.globalMatch(text)) {
        const QString at = m.captured(1);
        // A temperature other than 20 or 25 ranks 0 and is never taken, since rank starts at 0.
        // "0℃时 35.7 g，20℃时 36.0 g" skips 35.7 and returns 36.0.
        const int r = at.isEmpty() ? 2 : at == "20" ? 3 : at == "25" ? 1 : 0;
        if (r <= rank)
            continue;
        rank = r;
        // "1.5×10⁻³ g" gives "⁻3", then "-3", so the figure is 1.5 × 10⁻³; without a power the
        // capture is empty, the exponent 0 and the factor 1.
        const int exponent = superscriptsToDigits(m.captured(3)).replace(u'⁻', u'-').toInt();
        grams = m.captured(2).toDouble() * std::pow(10.0, exponent);
    }
    return grams;
}

// Decodes the whole file as UTF-8 and sets *valid to whether decoding met no error; a file that
// cannot be opened gives an empty string and false.
QString readUtf8(const QString &path, bool *valid)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *valid = false;
        return {};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(file.readAll());
    *valid = !utf8.hasError();
    return text;
}

} // namespace

void tst_shipped_data::initTestCase()
{
    // Opening must return an empty message; a failure here aborts every test of the class.
    QCOMPARE(Database::open(m_db, kProgramDir.filePath("element.mdb"), "shipped-data"), QString());
    // Elements 1 to 112 are read one by one; the row check below makes m_elements hold exactly one
    // row per element, so element z sits at index z − 1.
    for (int element = 1; element <= 112; ++element) {
        const QList<Row> rows = readRows(Queries::elementByNumber(m_db, element), ElementColumn::Count);
        QVERIFY2(rows.size() == 1,
                 qPrintable(QString("element %1 has %2 rows").arg(element).arg(rows.size())));
        m_elements += rows;
        m_labs += readRows(Queries::experimentsOfElement(m_db, element), LabColumn::Count);
        m_substances += readRows(Queries::substancesOfElement(m_db, element), kSubstanceColumns);
        m_compounds += readRows(Queries::compoundsOfElement(m_db, element), CompoundColumn::Count);
    }
}

// Closes the connection opened in initTestCase after every slot has run.
void tst_shipped_data::cleanupTestCase()
{
    Database::close(m_db);
}

void tst_shipped_data::everyElementIsThereAsTheGridNamesIt()
{
    // The editors' element lists rely on the order: element n at entry n.
    Recordset list = Queries::elementList(m_db);
    // The list must hold 112 records numbered 1, 2, 3, … in that order, with no gap or repeat.
    QCOMPARE(list.recordCount(), 112);
    int expected = 1;
    for (list.moveFirst(); !list.eof(); list.moveNext())
        QCOMPARE(list.value(0), QString::number(expected++));

    // A caption is an optional Han character for the name followed by a symbol of one to three
    // letters, so "Uun" still matches.
    static const QRegularExpression caption("^(\\p{Han}?)([A-Z][a-z]{0,2})$");
    for (const Row &row : m_elements) {
        const int z = row[ElementColumn::Number].toInt();
        const QRegularExpressionMatch grid = caption.match(kGrid[z - 1]);
        QVERIFY(grid.hasMatch());
        QCOMPARE(row[ElementColumn::Symbol], grid.captured(2));
        // Only the first 103 elements have a name on their button; past that the name column must
        // be SQL NULL, not merely empty.
        if (z <= 103)
            QCOMPARE(row[ElementColumn::Name], grid.captured(1));
        else
            QVERIFY2(row[ElementColumn::Name].isNull(), qPrintable(row[ElementColumn::Symbol]));
    }
}

void tst_shipped_data::shellsAddUpToTheAtomicNumber()
{
    // Each three-character slot must hold a positive number padded with spaces; an empty or zero
    // shell is rejected.
    static const QRegularExpression slot("^ *[1-9]\\d*$");
    for (const Row &row : m_elements) {
        const int z = row[ElementColumn::Number].toInt();
        const QString what = row[ElementColumn::Symbol] + ": '" + row[ElementColumn::Shells] + "'";
        bool ok = false;
        const int count = row[ElementColumn::ShellCount].toInt(&ok);
        QVERIFY2(ok && count >= 1 && count <= 7, qPrintable(what));
        const QString &shells = row[ElementColumn::Shells];
        // With three characters per shell, iron's 4 shells need a column of exactly 12 characters,
        // "  2  8 14  2", which sums to 26.
        QVERIFY2(shells.size() == 3 * count, qPrintable(what));
        int sum = 0;
        for (int n = 1; n <= count; ++n) {
            const QString text = shells.mid(3 * (n - 1), 3);
            QVERIFY2(slot.match(text).hasMatch(), qPrintable(what));
            const int electrons = text.trimmed().toInt();
            QVERIFY2(electrons <= 2 * n * n, qPrintable(what)); // a shell holds 2n² at most
            sum += electrons;
        }
        QVERIFY2(sum == z, qPrintable(what));

        // The outer arrangement ends in the outermost shell and fits into the shells.
        const QList<int> outer = shellsOf(orbitalSubshells(row[ElementColumn::Orbital]));
        // The highest shell in the orbital must be the last shell: Fe's 3d⁶4s² reaches shell 4,
        // and Fe has 4 shells.
        QVERIFY2(outer.size() == count,
                 qPrintable(row[ElementColumn::Symbol] + ": " + row[ElementColumn::Orbital]));
        for (int n = 1; n <= count; ++n)
            QVERIFY2(outer[n - 1] <= shellList(shells)[n - 1], qPrintable(row[ElementColumn::Orbital]));
    }
}

// Every element row must have its descriptive columns, and each formatted column must match its
// pattern.
void tst_shipped_data::elementColumnsAreFilledAndReadable()
{
    using namespace ElementColumn;
    // A weight is either a decimal or a two- or three-digit mass number in brackets.
    static const QRegularExpression weight("^(\\d+\\.\\d+|\\[\\d{2,3}\\])$");
    // noble gases "0", or "0" and the states of their compounds (Xe "0、+2、+4、+6")
    static const QRegularExpression valence("^(0(、\\+[1-8])*|[+-][1-8](、[+-][1-8])*)$");
    // A radius is a positive integer without leading zero followed by " pm".
    static const QRegularExpression radius("^[1-9]\\d* pm$");
    static const QRegularExpression orbital("^([1-7][spdf][⁰¹²³⁴⁵⁶⁷⁸⁹]+)+$");
    for (const Row &row : m_elements) {
        const int z = row[Number].toInt();
        const QString &symbol = row[Symbol];
        for (int column :
             {EnglishName, Weight, NameOrigin, Discoverer, DiscoveryTime, DiscoveryPlace, Radius, Orbital})
            QVERIFY2(!row[column].isEmpty(), qPrintable(QString("%1: column %2").arg(symbol).arg(column)));
        // Valence is empty exactly for the elements listed in kWithoutValence and filled for all
        // others.
        QVERIFY2(row[Valence].isEmpty() == kWithoutValence.contains(z), qPrintable(symbol));

        QVERIFY2(weight.match(row[Weight]).hasMatch(), qPrintable(symbol + ": " + row[Weight]));
        // four significant figures as textbooks print them; Li's conventional value has three
        if (!row[Weight].startsWith('['))
            QVERIFY2(significantFigures(row[Weight]) == (symbol == "Li" ? 3 : 4),
                     qPrintable(symbol + ": " + row[Weight]));
        if (!row[Valence].isNull())
            QVERIFY2(valence.match(row[Valence]).hasMatch(), qPrintable(symbol + ": " + row[Valence]));
        QVERIFY2(radius.match(row[Radius]).hasMatch(), qPrintable(symbol + ": " + row[Radius]));
        QVERIFY2(orbital.match(row[Orbital]).hasMatch(), qPrintable(symbol + ": " + row[Orbital]));
        // A state that is no more names today's country after it, as 瑞典（今芬兰）; a
        // continent is no place.
        static const QRegularExpression formerState("(苏联|俄国|普鲁士|新格拉纳达|奥匈帝国)(?!（今)|洲");
        // The pattern forbids a listed state not followed by "（今", and any place containing 洲.
        QVERIFY2(!formerState.match(row[DiscoveryPlace]).hasMatch(),
                 qPrintable(symbol + ": " + row[DiscoveryPlace]));
    }
}

void tst_shipped_data::elementsAgreeWithTheSources_data()
{
    // One row per source; both run the same checks.
    QTest::addColumn<QString>("source");
    QTest::newRow("mendeleev") << "mendeleev";
    QTest::newRow("bodr") << "bodr";
}

void tst_shipped_data::elementsAgreeWithTheSources()
{
    QFETCH(QString, source);
    // Missing bodr is a skip, not a failure; the mendeleev extract ships with the tests and must
    // read.
    if (source == "bodr" && !QFile::exists(kBodr))
        QSKIP("Debian's bodr is not installed");
    const ElementSource data =
        source == "bodr" ? readBodr(kBodr) : readMendeleev(kSourceDir + "/tests/data/mendeleev/elements.csv");
    // A source with fewer than 112 elements is taken as unread, whichever reader failed.
    QVERIFY2(data.elements.size() >= 112, qPrintable(source + " could not be read"));

    QSet<const KnownFault *> seen;
    // Returns true and records the entry when the disagreement is listed; otherwise it records a
    // failure and returns false, and the caller then returns, so the first unlisted disagreement
    // ends this row.
    const auto disagree = [&](const QString &symbol, Fact fact, const QString &what) {
        if (const KnownFault *fault = knownFault(source, symbol, fact)) {
            seen.insert(fault);
            return true;
        }
        QTest::qFail(qPrintable(source + " disagrees on " + what), __FILE__, __LINE__);
        return false;
    };

    for (const Row &row : m_elements) {
        const int z = row[ElementColumn::Number].toInt();
        QVERIFY2(data.elements.contains(z), qPrintable(QString("%1 lacks element %2").arg(source).arg(z)));
        const SourceElement &theirs = data.elements[z];

        // The weight check never stops at a listed fault; it only marks the fault as seen and goes
        // on.
        if (!weightAgrees(row[ElementColumn::Weight], theirs.weight, theirs.uncertainty) &&
            !disagree(theirs.symbol, Fact::Weight,
                      QString("the weight of %1: ours %2, theirs %3 ± %4")
                          .arg(theirs.symbol, row[ElementColumn::Weight])
                          .arg(theirs.weight)
                          .arg(theirs.uncertainty)))
            return;

        if (!theirs.configuration.isEmpty()) {
            QMap<QString, int> subshells;
            // The source configuration must expand fully, cores included, before it can be
            // compared.
            QVERIFY2(data.subshells(z, subshells), qPrintable(theirs.configuration));
            const QMap<QString, int> outer = orbitalSubshells(row[ElementColumn::Orbital]);
            // Two conditions: the source's electrons per shell must equal our whole shell column,
            // and each subshell of our outer arrangement must have the same count in the source.
            bool same = shellsOf(subshells) == shellList(row[ElementColumn::Shells]);
            for (auto it = outer.begin(); it != outer.end(); ++it)
                same = same && subshells.value(it.key()) == it.value();
            if (!same && !disagree(theirs.symbol, Fact::Configuration,
                                   QString("the configuration of %1: ours '%2' %3, theirs %4")
                                       .arg(theirs.symbol, row[ElementColumn::Shells],
                                            row[ElementColumn::Orbital], theirs.configuration)))
                return;
        }

        // Covalent radii are Pyykkö's as mendeleev carries them; a metallic radius
        // (12-coordination) is never shorter than the single-bond covalent one.
        if (theirs.radius > 0) {
            const QString &radius = row[ElementColumn::Radius];
            // A metallic radius may be at most 2 pm below the rounded covalent one; any other
            // element must equal it exactly, as "N pm".
            if (kMetallicRadius.contains(row[ElementColumn::Symbol]))
                QVERIFY2(radius.chopped(3).toInt() >= qRound(theirs.radius) - 2,
                         qPrintable(theirs.symbol + ": " + radius));
            else
                QVERIFY2(radius == QString("%1 pm").arg(qRound(theirs.radius)),
                         qPrintable(theirs.symbol + ": " + radius));
        }
    }

    // A listed fault that the source no longer has must leave the list.
    for (const KnownFault &fault : kKnownFaults) {
        // Runs only after every element agreed or was excused, so an entry never matched for this
        // source fails here.
        if (source == fault.source)
            QVERIFY2(seen.contains(&fault),
                     qPrintable(source + " agrees now on " + fault.symbol + ": " + fault.reason));
    }
}

void tst_shipped_data::compoundsBelongToAnElementUnderAUniqueName()
{
    using namespace CompoundColumn;
    // Rows under anything but an element's number (such as "08") would never be listed.
    Recordset names = Queries::compoundNames(m_db);
    // The total from the all-compounds query must equal the sum of the per-element queries, so no
    // compound sits under a value the per-element queries never return.
    QCOMPARE(names.recordCount(), m_compounds.size());
    QSet<QString> seen;
    for (const Row &row : m_compounds) {
        const QString &name = row[Name];
        QVERIFY2(!name.isEmpty(), qPrintable(row[Formula]));
        // Compound names are unique, which also keeps the data rows of
        // formulaWeightsAreTheRoundedSumOfStandardWeights apart.
        QVERIFY2(!seen.contains(name), qPrintable(name + " is there twice"));
        seen.insert(name);
        // what every compound has; uses, points and density only where they exist
        for (int column : {EnglishName, Formula, Solubility, PhysicalState, CompoundType, Source, Remarks})
            QVERIFY2(!row[column].isEmpty(), qPrintable(QString("%1: column %2").arg(name).arg(column)));
        // filed under an element of its formula (heavy water's D is hydrogen)
        const QString symbol = m_elements[row[ElementClass].toInt() - 1][ElementColumn::Symbol];
        // The lookahead stops one symbol matching the start of another: "C" does not match in
        // "CaCl₂", since the next letter is lower case.
        const QRegularExpression element(symbol + "(?![a-z])");
        QVERIFY2(element.match(row[Formula]).hasMatch() || (symbol == "H" && row[Formula].contains('D')),
                 qPrintable(name + " " + row[Formula] + " under " + symbol));
    }
}

void tst_shipped_data::radiiAreTheOnesTextbooksPrint_data()
{
    // Each row gives an atomic number and the exact radius text its element row must hold.
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("radius");
    // metals by their metallic radius, non-metals by their covalent one
    QTest::newRow("Na") << 11 << "186 pm";
    QTest::newRow("Mg") << 12 << "160 pm";
    QTest::newRow("Al") << 13 << "143 pm";
    QTest::newRow("K") << 19 << "227 pm";
    QTest::newRow("Fe") << 26 << "126 pm";
    QTest::newRow("Eu, as large as the lanthanide contraction leaves it") << 63 << "204 pm";
    QTest::newRow("Si") << 14 << "116 pm";
    QTest::newRow("Cl") << 17 << "99 pm";
}

void tst_shipped_data::radiiAreTheOnesTextbooksPrint()
{
    QFETCH(int, element);
    QFETCH(QString, radius);
    // Indexes by atomic number minus one, as laid out in initTestCase.
    QCOMPARE(m_elements[element - 1][ElementColumn::Radius], radius);
}

void tst_shipped_data::weightsAreTheStandardAtomicWeightsRounded()
{
    for (const auto &[symbol, weight] : kStandardAtomicWeights) {
        // D is no element row; it is in the list only for formula weights.
        if (symbol == "D")
            continue;
        const auto row = std::find_if(m_elements.cbegin(), m_elements.cend(),
                                      [&](const Row &r) { return r[ElementColumn::Symbol] == symbol; });
        QVERIFY2(row != m_elements.cend(), qPrintable(symbol));
        const QString &ours = (*row)[ElementColumn::Weight];
        // Both sides in units of 10⁻⁹: Fe's "55.85" has 4 figures, and IUPAC's 55.845 rounds
        // half-up to 55.85 at 4 figures, so they are equal.
        QVERIFY2(nanoUnits(ours) == roundedToFigures(nanoUnits(weight), significantFigures(ours)),
                 qPrintable(QString("%1: ours %2, IUPAC %3").arg(symbol, ours, weight)));
    }
}

void tst_shipped_data::formulaWeightsAreTheRoundedSumOfStandardWeights_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("printed"); // Null for polymers and general formulas
    // One data row per compound, named after the compound, carrying its formula and printed
    // formula weight (NULL where there is none).
    for (const Row &row : m_compounds)
        QTest::newRow(qPrintable(row[CompoundColumn::Name]))
            << row[CompoundColumn::Formula] << row[CompoundColumn::FormulaWeight];
}

void tst_shipped_data::formulaWeightsAreTheRoundedSumOfStandardWeights()
{
    QFETCH(QString, formula);
    QFETCH(QString, printed);
    // polymers (…)ₙ and general formulas have no formula weight
    const bool indefinite = formula.contains(u'ₙ') || formula.contains("通式");
    // A NULL weight is required exactly for polymers and general formulas; every other compound
    // must have one.
    QCOMPARE(printed.isNull(), indefinite);
    if (indefinite)
        return;
    static const QRegularExpression twoDecimals("^\\d+\\.\\d\\d$");
    QVERIFY2(twoDecimals.match(printed).hasMatch(), qPrintable(printed));

    // The weights table here holds only the IUPAC list, so the computed mass never depends on the
    // database's own weights.
    Chem::Weights weights;
    for (const auto &[symbol, weight] : kStandardAtomicWeights)
        weights.add(symbol, weight, {});
    Chem::FormulaError error;
    const Chem::Formula f = Chem::parseFormula(formula, weights, error);
    QVERIFY2(!error.isError(), qPrintable(formula + ": " + error.message));
    const Chem::MolarMass mass = Chem::molarMass(f, weights, Chem::Weights::Set::Standard);
    QCOMPARE(mass.error, QString());
    // The text the calculator would print must equal the two-decimal figure in the record.
    QCOMPARE(Chem::totalText(mass, Chem::Weights::Set::Standard), printed);
}

// The calculators' 元素周期表值 are these weights in full; elements without a standard
// atomic weight have none.
void tst_shipped_data::calculatorWeightsAreTheStandardAtomicWeights()
{
    QString error;
    const Chem::Weights shipped = AtomicWeights::load(m_db, error);
    QCOMPARE(error, QString());
    QHash<QString, QString> standard;
    for (const auto &[symbol, weight] : kStandardAtomicWeights)
        standard.insert(symbol, weight);
    // Each symbol the shipped table has must carry the same Standard weight as the list, or none
    // where the list has none; -1 stands for absent on both sides.
    for (const QString &symbol : shipped.symbols()) {
        const std::optional<Chem::Decimal> ours = shipped.weight(symbol, Chem::Weights::Set::Standard);
        QCOMPARE(ours ? ours->units : -1, standard.contains(symbol) ? nanoUnits(standard[symbol]) : -1);
        // Matched symbols are removed so that what is left afterwards is list symbols missing from
        // the shipped table.
        standard.remove(symbol);
    }
    QCOMPARE(standard.keys(), QStringList());
}

void tst_shipped_data::solubilityWordsFitTheirFigures_data()
{
    QTest::addColumn<QString>("text");
    // Only texts in which solubilityFigure finds a figure become rows, so the test slot can always
    // dereference it.
    const auto add = [](const QString &name, const QString &text) {
        if (solubilityFigure(text))
            QTest::newRow(qPrintable(name)) << text;
    };
    for (const Row &row : m_compounds)
        add(row[CompoundColumn::Name], row[CompoundColumn::Solubility]);
    for (const Row &row : m_substances)
        add(row[kSubstanceName], row[kSubstanceColdWater]);
}

void tst_shipped_data::solubilityWordsFitTheirFigures()
{
    QFETCH(QString, text);
    // The lookahead makes a solubility word count only before "于水", "于冷水" or a comma.
    const double grams = *solubilityFigure(text);
    // the word for (cold) water: "可溶于冷水", "易溶于水", or a column's own "微溶，…"
    static const QRegularExpression word("(极易溶|易溶|可溶|微溶|极难溶|难溶|不溶)(?=于冷?水|，)");
    const QString said = word.match(text).captured(1);
    if (said.isEmpty())
        return; // only a figure ("溶解度不大（约 9.3 g/100 g 水）")
    struct Class
    {
        const char *word;
        double from, below; // g per 100 g water at 20 ℃
    };
    // Upper bounds are exclusive: 10 g counts as 易溶, not 可溶, and 0.01 g counts as 微溶.
    static const Class classes[] = {{"易溶", 10, 1e9}, {"可溶", 1, 10}, {"微溶", 0.01, 1}, {"难溶", 0, 0.01}};
    // Stronger words fall into the nearest class: 极易溶 into 易溶, 极难溶 and 不溶 into 难溶.
    const QString plain = said == "极易溶" ? "易溶" : said == "极难溶" || said == "不溶" ? "难溶" : said;
    // A word whose class holds the figure passes; 36 g under 易溶 does, since 10 ≤ 36 < 10⁹.
    for (const Class &c : classes) {
        if (plain == c.word)
            QVERIFY2(grams >= c.from && grams < c.below,
                     qPrintable(QString("%1 g, %2").arg(grams).arg(text)));
    }
}

void tst_shipped_data::compoundsMeltBelowTheirBoilingPoint()
{
    using namespace CompoundColumn;
    for (const Row &row : m_compounds) {
        const QString &melting = row[MeltingPoint];
        const QString &boiling = row[BoilingPoint];
        const std::optional<double> mp = leadingTemperature(melting);
        const std::optional<double> bp = leadingTemperature(boiling);
        const QString what = row[Name] + ": " + melting + " / " + boiling;
        // A solid that sublimes below its melting point melts only under pressure, and says so.
        if (mp && bp && *mp >= *bp && boiling.contains("升华"))
            QVERIFY2(marksAnotherChange(melting), qPrintable(what));
        if (marksAnotherChange(melting) || marksAnotherChange(boiling))
            continue;
        // A point that is words, not a number, leaves nothing to compare.
        if (mp && bp)
            QVERIFY2(*mp < *bp, qPrintable(what));
    }
}

// Hydrates are named by their water, as their formulas are written: CuSO₄·5H₂O is
// 五水合硫酸铜, 2CaSO₄·H₂O 半水合硫酸钙.
void tst_shipped_data::hydratesAreNamedByTheirWater()
{
    using namespace CompoundColumn;
    static const QRegularExpression hydrate("^(2?)[^·]+·(\\d*)H2O$");
    static const QStringList numbers{"",   "一", "二", "三", "四",   "五",  "六",
                                     "七", "八", "九", "十", "十一", "十二"};
    int hydrates = 0;
    for (const Row &row : m_compounds) {
        QString formula = row[Formula];
        // Subscript digits U+2080 to U+2089 become ASCII so that the pattern can read the water
        // count.
        for (int digit = 0; digit < 10; ++digit)
            formula.replace(QChar(0x2080 + digit), QChar('0' + digit));
        const QRegularExpressionMatch m = hydrate.match(formula);
        if (!m.hasMatch())
            continue;
        ++hydrates;
        // No count before H2O means one water; a leading "2" with one water gives 半, as 2CaSO₄·H₂O
        // gives 半水合硫酸钙.
        const int water = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
        // numbers holds names up to twelve; value() returns an empty string beyond that, which
        // then fails the check.
        const QString prefix = m.captured(1) == "2" && water == 1 ? "半" : numbers.value(water);
        QVERIFY2(!prefix.isEmpty() && row[Name].startsWith(prefix + "水合"),
                 qPrintable(row[Name] + " " + row[Formula]));
    }
    // More than ten hydrates must be found, so a pattern that silently stopped matching fails
    // instead of passing on no rows.
    QVERIFY(hydrates > 10);
}

// Equations as textbooks write them, wherever they stand (records and lab pages): the
// solid that precipitates from a solution with its arrow, a catalyst after the equation.
void tst_shipped_data::equationsCarryTheirArrowsAndConditions()
{
    struct Rule
    {
        const char *pattern;
        const char *what;
    };
    static const Rule rules[] = {
        {"(SO₂ \\+ 2H₂S|2H₂S \\+ SO₂) = 3S(?!↓)", "sulfur precipitates"},
        {"2SO₂ \\+ (2H₂O|H₂O) = Se(?!↓)", "selenium precipitates"},
        {"2H₂O₂ = 2H₂O \\+ O₂↑(?![（，]\\s*MnO₂)", "hydrogen peroxide decomposes over MnO₂"},
        {"焰色反应", "the textbooks' name is 焰色试验"},
    };
    QStringList texts;
    // Every field of every table row is checked, element and substance texts too, not only
    // compounds.
    for (const QList<Row> *rows : {&m_elements, &m_labs, &m_substances, &m_compounds}) {
        for (const Row &row : *rows)
            texts << row;
    }
    const QDir labs(kProgramDir.filePath("labs"));
    bool utf8 = false;
    // The lab pages come from the program's labs folder, so these are the pages as built; their
    // UTF-8 flag is not checked here.
    for (const QString &name : labs.entryList({"*.html"}, QDir::Files))
        texts << readUtf8(labs.filePath(name), &utf8);
    for (const Rule &rule : rules) {
        const QRegularExpression pattern(rule.pattern);
        for (const QString &text : texts) {
            const QRegularExpressionMatch m = pattern.match(text);
            // None of the rule patterns may match anywhere; the message shows 40 characters from
            // where it matched.
            QVERIFY2(!m.hasMatch(),
                     qPrintable(QString("%1: %2").arg(rule.what, text.mid(m.capturedStart(), 40))));
        }
    }
}

void tst_shipped_data::experimentsOpenTheirOwnPage()
{
    using namespace LabColumn;
    // Rows under anything but an element's number would never be listed.
    const SourceFile records = readSourceFile(kSourceDir + "/data/lab_table.txt");
    // Reads data/lab_table.txt from the source tree; its record count must match the rows read per
    // element.
    QCOMPARE(records.error, QString());
    QCOMPARE(m_labs.size(), records.records.size());

    static const QRegularExpression plainName("^[A-Za-z0-9_-]+\\.[a-z]+$");
    static const QRegularExpression titleTag("<title>([^<]*)</title>");
    static const QRegularExpression charset("<meta charset=\"?utf-8\"?>",
                                            QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> fileOfTitle;
    for (const Row &row : m_labs) {
        const QString what = row[Title] + ": " + row[File];
        QVERIFY2(!row[Title].isEmpty(), qPrintable(what));
        // Type 1 is an HTML page in labs/, type 2 a file in flash/; no other type is accepted.
        QVERIFY2(row[Type] == "1" || row[Type] == "2", qPrintable(what + ", type " + row[Type]));
        QVERIFY2(plainName.match(row[File]).hasMatch(), qPrintable(what));
        // An experiment is opened by its title alone.
        QVERIFY2(fileOfTitle.value(row[Title], row[File]) == row[File], qPrintable(what));
        fileOfTitle.insert(row[Title], row[File]);

        const QString folder = row[Type] == "1" ? "labs/" : "flash/";
        QVERIFY2(QFile::exists(kProgramDir.filePath(folder + row[File])), qPrintable(what + " is missing"));
        if (row[Type] == "1") {
            bool utf8 = false;
            const QString page = readUtf8(kProgramDir.filePath(folder + row[File]), &utf8);
            QVERIFY2(utf8, qPrintable(what + " is not UTF-8"));
            QVERIFY2(charset.match(page).hasMatch(), qPrintable(what + " does not say it is UTF-8"));
            // The page's own <title> must equal the record's title, spaces trimmed.
            QCOMPARE(titleTag.match(page).captured(1).trimmed(), row[Title]);
        }
    }

    // every page in data/labs is one that an element lists
    const QSet<QString> listed(fileOfTitle.cbegin(), fileOfTitle.cend());
    // Looks in the source tree's data/labs, not the built labs/, so a page that no row lists
    // fails.
    for (const QString &page : QDir(kSourceDir + "/data/labs").entryList({"*.html"}, QDir::Files))
        QVERIFY2(listed.contains(page), qPrintable(page + " is in no lab_table row"));
}

void tst_shipped_data::labPagesNeedNothingFromOutside()
{
    struct Outside
    {
        const char *pattern;
        const char *what;
    };
    // The lookaheads let links and styles point to an anchor in the page or to a data: URI;
    // anything else is outside.
    static const Outside outside[] = {
        {"https?:", "a web address"},
        {"\\b(src|href)\\s*=\\s*[\"']?(?!#|data:)", "a link to another file"},
        {"url\\(\\s*[\"']?(?!#|data:)", "a style that loads a file"},
        {"@import", "an imported style sheet"},
        {"<(link|iframe|object|embed)\\b", "an outside resource"},
        {"\\b(fetch|XMLHttpRequest|WebSocket|EventSource|importScripts)\\b", "a request from a script"},
        {"<!--\\s*include\\b", "an include of data/labs/common left unwritten"},
    };
    const QDir labs(kProgramDir.filePath("labs"));
    const QStringList pages = labs.entryList({"*.html"}, QDir::Files);
    // At least one page must exist, so an empty or missing folder fails.
    QVERIFY(!pages.isEmpty());
    for (const QString &name : pages) {
        bool utf8 = false;
        const QString page = readUtf8(labs.filePath(name), &utf8);
        QVERIFY2(utf8, qPrintable(name));
        for (const Outside &o : outside) {
            // Matching ignores case, so SRC, HTTP: and the like are found as well.
            const QRegularExpression pattern(o.pattern, QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = pattern.match(page);
            QVERIFY2(!m.hasMatch(),
                     qPrintable(QString("%1 has %2: %3").arg(name, o.what, page.mid(m.capturedStart(), 60))));
        }
    }
}

// What a lab page says of a substance is what its record says: the colour of each flame
// in the table and in the drawing, the melting point of sulfur.
void tst_shipped_data::labPagesAgreeWithTheRecords()
{
    bool utf8 = false;
    const QString flames = readUtf8(kProgramDir.filePath("labs/flame-test.html"), &utf8);
    // Each table row yields a symbol and its colour name; the symbol is taken from the first cell
    // after a Han character and a space.
    static const QRegularExpression tableRow(
        "<td>\\p{Han} ([A-Z][a-z]?)</td><td>[^<]*</td><td><span[^>]*></span>(\\p{Han}+)");
    // The dot does not cross a line break, so one drawing is read per line.
    static const QRegularExpression drawn("sym: '([A-Z][a-z]?)'.*text: '(\\p{Han}+)'");
    QHash<QString, QString> colours;
    for (const QRegularExpressionMatch &m : tableRow.globalMatch(flames))
        colours.insert(m.captured(1), m.captured(2));
    // A fixed check that the table parses at all.
    QCOMPARE(colours.value("K"), "紫色");
    int drawings = 0;
    for (const QRegularExpressionMatch &m : drawn.globalMatch(flames)) {
        ++drawings;
        // Both sides carry the symbol so that a failure names the element whose drawn colour
        // differs from its table entry.
        QCOMPARE(m.captured(1) + " " + m.captured(2), m.captured(1) + " " + colours.value(m.captured(1)));
    }
    // The counts must match, so the table has no entry left without a drawing.
    QCOMPARE(drawings, colours.size());

    const QString burning = readUtf8(kProgramDir.filePath("labs/s-oxygen.html"), &utf8);
    static const QRegularExpression melts("熔点低（约?\\s*([\\d.]+)℃）");
    const QRegularExpressionMatch said = melts.match(burning);
    QVERIFY(said.hasMatch());
    const auto sulfur =
        std::ranges::find_if(m_substances, [](const Row &row) { return row[kSubstanceName] == "斜方硫"; });
    QVERIFY(sulfur != m_substances.end());
    // The melting point the page prints must equal the record's leading temperature for 斜方硫; a
    // record without a number gives 0.
    QCOMPARE(said.captured(1).toDouble(), leadingTemperature((*sulfur)[kSubstanceMelting]).value_or(0));
}

void tst_shipped_data::textsAreCleanUnicode()
{
    // The source files of three tables must decode as UTF-8; the decoded text is not used.
    for (const char *file : {"element_table_list.txt", "lab_table.txt", "compound.txt"}) {
        bool utf8 = false;
        readUtf8(kSourceDir + "/data/" + file, &utf8);
        QVERIFY2(utf8, qPrintable(QString(file) + " is not UTF-8"));
    }
    // UTF-8 read as Latin-1 or Windows-1252 (Ã©, â€œ, ï»¿), as GBK (锟斤拷, 鈥, 锛, 銆)
    static const QStringList garbled{"Ã", "Â", "â€", "ï»¿", "锟斤拷", "鈥", "锛", "銆"};
    // The last member of each pair is only a label for failure messages.
    const QList<QPair<const QList<Row> *, QString>> tables{{&m_elements, "element_table_list"},
                                                           {&m_labs, "lab_table"},
                                                           {&m_substances, "danzhi"},
                                                           {&m_compounds, "compound"}};
    for (const auto &[rows, table] : tables) {
        for (const Row &row : *rows) {
            for (const QString &value : row) {
                const QString what = table + ": '" + value.left(60) + "'";
                QVERIFY2(value.isValidUtf16(), qPrintable(what));
                for (const QString &mark : garbled)
                    QVERIFY2(!value.contains(mark), qPrintable(what));
                for (const QChar c : value) {
                    const char16_t u = c.unicode();
                    // Control characters are rejected except newline; tab counts as control too,
                    // and so does the C1 range 0x7F to 0x9F.
                    const bool control = (u < 0x20 && u != '\n') || (u >= 0x7f && u <= 0x9f);
                    // U+FFFD, U+FEFF and the private use area U+E000 to U+F8FF are rejected as
                    // signs of text lost in conversion.
                    const bool lost = u == 0xfffd || u == 0xfeff || (u >= 0xe000 && u <= 0xf8ff);
                    QVERIFY2(!control && !lost,
                             qPrintable(what + QString(" has U+%1").arg(int(u), 4, 16, QChar('0'))));
                }
            }
        }
    }
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(tst_shipped_data)
#include "tst_shipped_data.moc"
