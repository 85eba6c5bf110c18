/*
 * Turns a typed equation into an Equation and works on it. parseEquation finds the arrow, lifts
 * off the condition and splits each side into species read by parseFormula. balance builds a
 * matrix with one row per element (and one for charge) and one signed column per species,
 * row-reduces it in exact 64-bit integers, and reads coefficients off its null space, explaining
 * in Chinese when there is no single answer. check sums a student's written coefficients through
 * the same matrix. equationText and sideText write an Equation back out, and addCustomaryMarks
 * adds ↑, ↓, 稀 and 浓 from fixed tables of gases, precipitates and acids.
 */
#include "equation.h"

#include <numeric>

#include <QRegularExpression>
#include <QSet>
#include <QtNumeric>

#include "weights.h"

namespace Chem {

namespace {

// Arrows other than a lone =, in the order they are looked for.
const QStringList arrows{"══", "⇌", "⇋", "→", "->", "==", "═", "↔"};
// Notes in brackets that belong to a species, not to the reaction.
const QSet<QString> states{"稀", "浓", "s", "l", "g", "aq", "固", "液", "气", "熔融", "胶体"};

// Covers CJK Extension A and the Unified Ideographs; a run holding such a character is read as a
// condition word rather than a formula.
bool isCjk(QChar c)
{
    return c.unicode() >= 0x3400 && c.unicode() <= 0x9fff;
}

// The index of the arrow in `text` and its length; -1 where there is none.
QPair<qsizetype, qsizetype> findArrow(const QString &text)
{
    // The list order matters: "══" is tried before "═" and "==", so a doubled arrow is taken whole
    // rather than as its first half.
    for (const QString &arrow : arrows) {
        if (const qsizetype at = text.indexOf(arrow); at >= 0)
            return {at, arrow.size()};
    }
    // A spaced " = " wins over a bare =, so "C₂H₄ = CH₂=CH₂" splits at the spaced one; the arrow
    // is the = itself, one past the blank.
    if (const qsizetype spaced = text.indexOf(" = "); spaced >= 0)
        return {spaced + 1, 1};
    // The last resort is the first bare =, which is -1 where the text has none; parseEquation
    // reports that as a missing arrow.
    return {text.indexOf('='), 1};
}

// A condition as textbooks print it: the counts of a formula in it (MnO2) as subscripts.
QString formulaDigits(QString condition)
{
    // Converts in place, so a converted digit makes the next one count too: "C12" gives C₁, and
    // then the 2 after ₁ becomes ₂. Digits after a CJK character or a degree sign, as in 500℃,
    // stay as typed.
    for (int i = 1; i < condition.size(); ++i) {
        const QChar before = condition[i - 1];
        const bool counts = (before.isLetter() && before.unicode() < 0x80) || before == ')' ||
                            (before.unicode() >= 0x2080 && before.unicode() <= 0x2089);
        if (counts && condition[i] >= '0' && condition[i] <= '9')
            condition[i] = QChar(0x2080 + condition[i].unicode() - '0');
    }
    return condition;
}

// Where a further arrow stands in the products; -1 where none (= there is a bond).
qsizetype secondArrow(const QString &products)
{
    for (const QString &arrow : arrows) {
        if (const qsizetype at = products.indexOf(arrow); at >= 0)
            return at;
    }
    // Only a spaced " = " counts here; a bare = left in the products is a bond, as in CH₂=CH₂.
    return products.indexOf(" = ");
}

QString printedArrow(const QString &typed)
{
    // Every other arrow (=, ==, ═, ══) prints as ══.
    if (typed == "⇌" || typed == "⇋" || typed == "↔")
        return "⇌";
    if (typed == "→" || typed == "->")
        return "→";
    return "══";
}

// A bracketed note at the start of `text` (after blanks): its content and length.
QPair<QString, qsizetype> leadingNote(const QString &text)
{
    // The lookahead needs a blank, the end, or an arrow half after the closing bracket, so a group
    // such as (OH)₂ at the front of a species is never taken as a note.
    static const QRegularExpression note("^\\s*[(（]([^()（）]*)[)）](?=\\s|$|[═=])");
    const QRegularExpressionMatch m = note.match(text);
    return m.hasMatch() ? qMakePair(m.captured(1), m.capturedLength()) : qMakePair(QString(), qsizetype(0));
}

// Takes the condition off the products' text: a note right after the arrow, a bare word
// there (高温, △), or a note after the last species.
QString takeCondition(QString &products, qsizetype &takenFromFront)
{
    const qsizetype before = products.size();
    QString condition;
    // A note at the front is taken whatever it holds; a bare word is only taken if it has a CJK
    // character or △, so a leading formula is left alone.
    if (const auto [note, length] = leadingNote(products); length > 0) {
        condition = note.trimmed();
        products.remove(0, length);
    } else {
        // The word stops at a blank, an ASCII letter or digit, an opening bracket or an arrow
        // character.
        static const QRegularExpression word("^\\s*([^\\sA-Za-z0-9(（\\[=═→]+)\\s*");
        if (const QRegularExpressionMatch m = word.match(products); m.hasMatch()) {
            const QString w = m.captured(1);
            if (std::any_of(w.begin(), w.end(), [](QChar c) { return isCjk(c) || c == u'△'; })) {
                condition = w;
                products.remove(0, m.capturedLength());
            }
        }
    }
    // a second half of the arrow after the condition: =点燃=, ═高温═
    static const QRegularExpression arrowEnd("^\\s*(══|═|==|=|→|->)");
    // The closing half of a split arrow is only removed after a condition, so a plain "= 2H₂O"
    // keeps its text.
    if (!condition.isEmpty())
        products.remove(arrowEnd);
    // Counted before the trailing note comes off; a chop at the end does not move where the
    // species start, and parseEquation uses this count to place error positions.
    takenFromFront = before - products.size();
    static const QRegularExpression trailing("\\s*[(（]([^()（）]*)[)）]\\s*$");
    if (const QRegularExpressionMatch m = trailing.match(products); m.hasMatch()) {
        const QString note = m.captured(1).trimmed();
        // full-width brackets close a formula only where students type them for a group
        const bool fullWidth = m.captured().trimmed().front() == u'（';
        const bool spaced = m.captured().front().isSpace();
        const bool words =
            std::any_of(note.begin(), note.end(), [](QChar c) { return isCjk(c) || c == u'△'; });
        if (!states.contains(note) && (spaced || words || fullWidth)) {
            condition = condition.isEmpty() ? note : condition + "、" + note;
            products.chop(m.capturedLength());
        }
    }
    return condition;
}

// The species of one side, each with whether a minus stands before it: " + " and " − "
// between blanks join them; where no + stands between blanks, every + that is not a
// charge does (a + at the end or before another +).
struct Piece
{
    QString text;
    int at = 0;
    bool subtracted = false;
};

QList<Piece> splitSide(const QString &side, int offset)
{
    QList<Piece> pieces;
    // If any spaced separator is present, only spaced ones split; this keeps the + of a charge
    // like Fe³⁺ inside its species.
    const bool spaced = side.contains(" + ") || side.contains(" − ") || side.contains("）+ ");
    int start = 0;
    bool subtracted = false;
    for (int i = 0; i < side.size(); ++i) {
        const bool plus = side[i] == '+' || side[i] == u'＋';
        if (!plus && side[i] != u'−')
            continue;
        // a full-width bracket brings its own blank: H₂SiO₃（胶体）+ 2NaCl
        const bool between = i > 0 && (side[i - 1] == ' ' || side[i - 1] == u'）') && i + 1 < side.size() &&
                             side[i + 1] == ' ';
        // Without blanks, a + splits only when something stands before it since the last split and
        // it is followed by neither another + nor a blank nor the end: "Fe3++OH-" splits at the
        // second +, giving "Fe3+" and "OH-". A − never splits without blanks.
        const bool joins =
            spaced ? between
                   : plus && i + 1 < side.size() && side[i + 1] != '+' && side[i + 1] != ' ' && i > start;
        if (joins) {
            pieces << Piece{side.mid(start, i - start), offset + start, subtracted};
            // The sign of the separator belongs to the piece after it, so "2H₂O − 4e⁻" marks e⁻ as
            // subtracted.
            subtracted = !plus;
            start = i + 1;
        }
    }
    // The text after the last separator is always a piece, even if empty, so a dangling + yields
    // an empty piece that fails below.
    pieces << Piece{side.mid(start), offset + start, subtracted};
    return pieces;
}

bool parseSide(const QString &side, int offset, const Weights &weights, Equation &e, FormulaError &error)
{
    for (const Piece &piece : splitSide(side, offset)) {
        const Formula f = parseFormula(piece.text, weights, error);
        if (error.isError()) {
            // parseFormula reports positions within the piece; adding the piece's start makes them
            // positions in the whole equation.
            error.position += piece.at;
            if (piece.text.trimmed().isEmpty())
                error.message = "“+”两边都要有化学式";
            return false;
        }
        e.species << f;
        e.subtracted << piece.subtracted;
    }
    return true;
}

// ---- exact elimination ---------------------------------------------------------

using Row = QList<qint64>;

bool reduce(Row &row)
{
    // std::gcd ignores signs and gives 0 for an all-zero row, which is then left unchanged.
    qint64 g = 0;
    for (qint64 v : row)
        g = std::gcd(g, v);
    if (g > 1) {
        for (qint64 &v : row)
            v /= g;
    }
    return true;
}

// Row-reduces `m` in place with integers only; the pivot column of each row in `pivots`.
// False where a number outgrows 64 bits.
bool rowReduce(QList<Row> &m, QList<int> &pivots)
{
    const int columns = m.isEmpty() ? 0 : int(m[0].size());
    int r = 0;
    // Fraction-free Gauss–Jordan: each pivot column is cleared in every other row, above and
    // below, so afterwards a row's pivot is the only pivot column it touches.
    for (int c = 0; c < columns && r < m.size(); ++c) {
        int p = r;
        while (p < m.size() && m[p][c] == 0)
            ++p;
        if (p == m.size())
            continue;
        m.swapItemsAt(r, p);
        for (int i = 0; i < m.size(); ++i) {
            if (i == r || m[i][c] == 0)
                continue;
            const qint64 a = m[r][c], b = m[i][c];
            for (int k = 0; k < columns; ++k) {
                qint64 x, y, z;
                // row_i ← row_i·a − row_r·b zeroes column c in row i. Each product and the
                // difference are checked, and any 64-bit overflow aborts the whole reduction.
                if (qMulOverflow(m[i][k], a, &x) || qMulOverflow(m[r][k], b, &y) || qSubOverflow(x, y, &z))
                    return false;
                m[i][k] = z;
            }
            // Dividing by the row's gcd after each step keeps entries from growing with every
            // column.
            reduce(m[i]);
        }
        reduce(m[r]);
        pivots << c;
        ++r;
    }
    // The rows left below the rank are all zero and are dropped, so row r's pivot column is
    // pivots[r].
    m.resize(r);
    return true;
}

// The solution of the reduced system with `free` set and every other free column 0, in
// whole numbers with no common factor.
QList<int> nullVector(const QList<Row> &m, const QList<int> &pivots, int columns, int free)
{
    // scale is the lcm of the pivots in rows that touch the free column, so each pivot value below
    // divides exactly. For 2H₂ + O₂ = 2H₂O the reduced rows are [1,0,−1] and [0,2,−1] with pivots
    // 0 and 1; free column 2 gets scale lcm(1,2) = 2, then x₀ = 2 and x₁ = 1, giving 2, 1, 2.
    qint64 scale = 1;
    for (int r = 0; r < m.size(); ++r) {
        if (m[r][free] != 0)
            scale = std::lcm(scale, std::abs(m[r][pivots[r]]));
    }
    QList<qint64> x(columns, 0);
    x[free] = scale;
    for (int r = 0; r < m.size(); ++r)
        x[pivots[r]] = -m[r][free] * (scale / m[r][pivots[r]]);
    // x[free] is at least 1, so g is positive and the division is safe.
    qint64 g = 0;
    for (qint64 v : x)
        g = std::gcd(g, v);
    QList<int> result;
    for (qint64 v : x)
        result << int(v / g);
    return result;
}

struct Matrix
{
    QStringList elements;
    QList<Row> rows; // elements, then the charge where any species is charged
    bool charged = false;
};

Matrix matrixOf(const Equation &e, bool withCharge)
{
    Matrix m;
    for (const Formula &f : e.species) {
        // Elements are listed in order of first appearance across the species, which fixes the row
        // order and the order of messages in check.
        for (const QString &s : f.elementOrder()) {
            if (!m.elements.contains(s))
                m.elements << s;
        }
        m.charged = m.charged || f.charged;
    }
    for (const QString &s : m.elements) {
        Row row;
        for (int i = 0; i < e.species.size(); ++i)
            row << qint64(e.species[i].atoms().value(s)) * e.sign(i);
        m.rows << row;
    }
    // The charge row is added only when some species is charged and the caller asks for it.
    if (m.charged && withCharge) {
        Row row;
        for (int i = 0; i < e.species.size(); ++i)
            row << qint64(e.species[i].charge) * e.sign(i);
        m.rows << row;
    }
    return m;
}

// The null space of the equation's matrix; false where the numbers outgrow 64 bits.
bool nullSpace(const Equation &e, bool withCharge, QList<QList<int>> &basis)
{
    Matrix m = matrixOf(e, withCharge);
    QList<int> pivots;
    if (!rowReduce(m.rows, pivots))
        return false;
    const int columns = int(e.species.size());
    // Each non-pivot column gives one basis vector, so the basis has as many vectors as the
    // species count minus the rank.
    for (int c = 0; c < columns; ++c) {
        if (!pivots.contains(c))
            basis << nullVector(m.rows, pivots, columns, c);
    }
    return true;
}

bool allPositive(QList<int> &v)
{
    // An all-negative vector is the same reaction written backwards and is flipped; a zero
    // anywhere, or mixed signs, is not positive.
    if (std::all_of(v.begin(), v.end(), [](int x) { return x < 0; })) {
        for (int &x : v)
            x = -x;
    }
    return std::all_of(v.begin(), v.end(), [](int x) { return x > 0; });
}

QString speciesName(const Formula &f)
{
    return f.display;
}

// Why no balance exists, in the words of a lesson.
QString noBalanceReason(const Equation &e, const QList<QList<int>> &basis)
{
    const Matrix m = matrixOf(e, false);
    // An element seen only on one side can never balance; this is checked first because it is the
    // plainest reason to give.
    for (int r = 0; r < m.elements.size(); ++r) {
        bool left = false, right = false;
        for (int i = 0; i < e.species.size(); ++i) {
            left = left || m.rows[r][i] > 0;
            right = right || m.rows[r][i] < 0;
        }
        if (left != right)
            return QString("无法配平：%1 只出现在方程式的%2").arg(m.elements[r], left ? "左边" : "右边");
    }
    // Atoms alone balance but charge cannot, because adding the charge row removed every solution.
    if (m.charged) {
        QList<QList<int>> atomsOnly;
        if (nullSpace(e, false, atomsOnly) && !atomsOnly.isEmpty())
            return "无法配平：原子数和电荷不能同时配平";
    }
    // With one vector, a zero entry means that species cannot take part, and otherwise the
    // minority sign marks the species written on the wrong side.
    if (basis.size() == 1) {
        const QList<int> &v = basis[0];
        for (int i = 0; i < v.size(); ++i) {
            if (v[i] == 0)
                return QString("无法配平：要使原子数相等，%1 的系数只能是 0（它不参加这个反应）")
                    .arg(speciesName(e.species[i]));
        }
        // If more than half the entries are negative, the positive ones are taken as misplaced
        // instead.
        const bool flip = std::count_if(v.begin(), v.end(), [](int x) { return x < 0; }) * 2 > v.size();
        for (int i = 0; i < v.size(); ++i) {
            if ((v[i] < 0) != flip)
                return QString("无法配平：要使原子数相等，%1 应写在方程式的另一边")
                    .arg(speciesName(e.species[i]));
        }
    }
    return "无法配平：各元素的原子数不能同时相等";
}

// A vector of the null space as a reaction: positive entries on their own side, negative
// ones moved across, zeros left out.
QString reactionText(const Equation &e, const QList<int> &v)
{
    QStringList sides[2];
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == 0)
            continue;
        // A vector entry times the species' side sign decides which side it is printed on, so a
        // negative entry crosses over.
        const bool left = e.sign(i) * v[i] > 0;
        const int n = std::abs(v[i]);
        sides[left ? 0 : 1] << (n > 1 ? QString::number(n) : QString()) + e.species[i].display;
    }
    return sides[0].join(" + ") + " " + e.arrow + " " + sides[1].join(" + ");
}

bool isGas(const Formula &f)
{
    static const QSet<QString> gases{"H₂",    "O₂",  "N₂",  "Cl₂", "F₂",   "CO₂",  "CO",   "SO₂",     "NO",
                                     "NO₂",   "NH₃", "H₂S", "HCl", "HF",   "CH₄",  "C₂H₄", "CH₂=CH₂", "C₂H₂",
                                     "CH≡CH", "O₃",  "N₂O", "PH₃", "SiH₄", "SiF₄", "C₂H₆", "C₃H₈"};
    // ↑ and ↓ are stripped before the lookup; any other note such as (浓) keeps a species out of
    // the table.
    QString bare = f.display;
    bare.remove(QChar(0x2191)).remove(QChar(0x2193));
    return gases.contains(bare);
}

bool isPrecipitate(const Formula &f)
{
    static const QSet<QString> solids{
        "CaCO₃",   "BaCO₃",   "BaSO₄",   "AgCl",   "AgBr",   "AgI",  "Cu(OH)₂", "Fe(OH)₃", "Fe(OH)₂",
        "Mg(OH)₂", "Al(OH)₃", "Zn(OH)₂", "CuS",    "PbS",    "Ag₂S", "ZnS",     "PbSO₄",   "Ag₂CO₃",
        "MgCO₃",   "CaSO₃",   "BaSO₃",   "Ag₂SO₄", "H₂SiO₃", "PbI₂", "CaF₂"};
    // The display must match exactly, so a species that already carries a mark or note is not
    // found.
    return solids.contains(f.display);
}

} // namespace

Equation parseEquation(const QString &text, const Weights &weights, FormulaError &error)
{
    error = {};
    Equation e;
    // error is cleared first, so a caller sees only this equation's first fault.
    if (text.trimmed().isEmpty()) {
        error = {"请输入化学方程式", 0};
        return e;
    }
    const auto [at, length] = findArrow(text);
    if (at < 0) {
        error = {"缺少“=”或“→”：左边写反应物，右边写生成物", int(text.size())};
        return e;
    }
    QString products = text.mid(at + length);
    e.arrow = printedArrow(text.mid(at, length));
    qsizetype taken = 0;
    e.condition = formulaDigits(takeCondition(products, taken));
    // start is where the remaining product text begins in the original text, after the arrow and
    // any leading condition, and is used to place errors found on the right side.
    const int start = int(at + length + taken);
    if (const qsizetype second = secondArrow(products); second >= 0) {
        error = {"一个方程式只能有一个箭头：这是几步反应，请分开输入", int(start + second)};
        return e;
    }
    if (!parseSide(text.left(at), 0, weights, e, error))
        return e;
    e.reactants = int(e.species.size());
    // A fault on the right side is left in error for the caller to test; the species read before
    // it stay in e.
    parseSide(products, start, weights, e, error);
    return e;
}

Balance balance(const Equation &e)
{
    Balance result;
    QList<QList<int>> basis;
    // nullSpace includes the charge row, so a charged equation must balance atoms and charge
    // together.
    if (!nullSpace(e, true, basis)) {
        result.reason = "无法配平：系数太大，超出了计算范围";
        return result;
    }
    // A single basis vector whose entries all share one sign is the unique balance up to scale;
    // allPositive may flip it in place.
    if (basis.size() == 1 && allPositive(basis[0])) {
        result.outcome = Balance::Outcome::Balanced;
        result.coefficients = basis[0];
        return result;
    }
    // With several basis vectors any positive combination balances, so each independent reaction
    // is listed instead of one answer.
    if (basis.size() > 1) {
        result.outcome = Balance::Outcome::Several;
        result.independent = basis;
        QStringList reactions;
        for (const QList<int> &v : basis)
            reactions << reactionText(e, v);
        result.reason =
            QString("有多种配平方式：这是几个反应的组合（%1 个独立的反应：%2），任意倍数相加都能配平")
                .arg(basis.size())
                .arg(reactions.join("；"));
        return result;
    }
    result.reason = noBalanceReason(e, basis);
    return result;
}

Check check(const Equation &e)
{
    Check result;
    QList<int> written;
    // A coefficient of 0 means none was written and counts as 1.
    for (const Formula &f : e.species)
        written << std::max(1, f.coefficient);
    const Matrix m = matrixOf(e, true);
    QStringList names = m.elements;
    if (m.charged)
        names << "电荷";
    for (int r = 0; r < m.rows.size(); ++r) {
        qint64 left = 0, right = 0;
        // Element rows add |entry| × coefficient to the side given by the entry's sign, which
        // already includes any subtraction.
        for (int i = 0; i < written.size(); ++i)
            (m.rows[r][i] > 0 ? left : right) += std::abs(m.rows[r][i]) * written[i];
        // Charges can be negative, so the charge row is summed again from the signed charges
        // rather than from absolute values.
        if (r == m.elements.size()) // the charge row keeps its signs
            left = right = 0;
        for (int i = 0; r == m.elements.size() && i < written.size(); ++i)
            (e.sign(i) > 0 ? left : right) += e.species[i].charge * written[i];
        if (left == right)
            continue;
        if (r < m.elements.size())
            result.differences << QString("%1：左边 %2 个，右边 %3 个，相差 %4")
                                      .arg(names[r])
                                      .arg(left)
                                      .arg(right)
                                      .arg(std::abs(left - right));
        else
            result.differences << QString("电荷：左边 %1，右边 %2，相差 %3")
                                      .arg(left > 0 ? "+" + QString::number(left) : QString::number(left))
                                      .arg(right > 0 ? "+" + QString::number(right) : QString::number(right))
                                      .arg(std::abs(left - right));
    }
    // Only a balanced equation goes on to the common-factor test. For 4H₂ + 2O₂ = 4H₂O both H and
    // O balance, gcd(4, 2, 4) = 2, and the verdict is NotSimplest with commonFactor 2.
    if (!result.differences.isEmpty())
        return result;
    int g = 0;
    for (int c : written)
        g = std::gcd(g, c);
    result.commonFactor = g;
    result.verdict = g > 1 ? Check::Verdict::NotSimplest : Check::Verdict::Balanced;
    return result;
}

QString sideText(const Equation &e, const QList<int> &coefficients, bool reactants)
{
    QString text;
    for (int i = 0; i < e.species.size(); ++i) {
        if (e.isReactant(i) != reactants)
            continue;
        if (!text.isEmpty())
            text += e.subtracted.value(i) ? " − " : " + ";
        // A missing entry defaults to 1, so an empty list prints the species as written with no
        // coefficients.
        const int n = coefficients.value(i, 1);
        text += (n > 1 ? QString::number(n) : QString()) + e.species[i].display;
    }
    return text;
}

QString equationText(const Equation &e, const QList<int> &coefficients)
{
    const QString text =
        sideText(e, coefficients, true) + " " + e.arrow + " " + sideText(e, coefficients, false);
    return e.condition.isEmpty() ? text : text + "（" + e.condition + "）";
}

void addCustomaryMarks(Equation &e)
{
    // If the student wrote any mark or state, nothing is added, so the equation is not marked
    // twice.
    const auto marked = [](const Formula &f) { return !f.mark.isEmpty() || !f.state.isEmpty(); };
    if (std::any_of(e.species.begin(), e.species.end(), marked))
        return;
    // which acid a product shows: HNO₃ giving NO is dilute, giving NO₂ concentrated …
    struct AcidRule
    {
        const char *acid, *product, *state;
    };
    static const AcidRule acids[] = {
        {"HNO₃", "NO", "稀"}, {"HNO₃", "NO₂", "浓"}, {"H₂SO₄", "SO₂", "浓"}, {"HCl", "Cl₂", "浓"}};
    bool gasReactant = false, solidReactant = false;
    // A reactant that is a gas, or a solid (a listed precipitate, or a single uncharged element
    // that is not a gas such as Fe or S), means a product of the same kind gets no mark.
    for (int i = 0; i < e.reactants; ++i) {
        const Formula &f = e.species[i];
        // hydrochloric and hydrofluoric acid react as solutions
        gasReactant = gasReactant || (isGas(f) && f.display != "HCl" && f.display != "HF");
        solidReactant =
            solidReactant || isPrecipitate(f) || (f.atoms().size() == 1 && !isGas(f) && !f.charged);
    }
    for (int i = 0; i < e.species.size(); ++i) {
        Formula &f = e.species[i];
        if (e.isReactant(i)) {
            // Appending the state changes the acid's display, so after the first rule that
            // matches, the later rules for that acid no longer match.
            for (const AcidRule &rule : acids) {
                if (f.display != QString::fromUtf8(rule.acid))
                    continue;
                for (int j = e.reactants; j < e.species.size(); ++j) {
                    if (e.species[j].display == QString::fromUtf8(rule.product)) {
                        f.state = QString::fromUtf8(rule.state);
                        f.display += "(" + f.state + ")";
                    }
                }
            }
        } else if (!gasReactant && isGas(f)) {
            f.mark = QChar(0x2191);
        } else if (!solidReactant && isPrecipitate(f) && e.condition.isEmpty()) {
            f.mark = QChar(0x2193);
        }
        // Reactants reach this line with an empty mark, as the early return guarantees, so only
        // the marked products change.
        f.display += f.mark;
    }
}

} // namespace Chem
