/*
 * Reads one species such as 3NH₃·H₂O, SO₄²⁻, Fe³⁺ or 4e⁻ into a Formula. parseFormula first strips
 * trailing ↑/↓ and bracketed state notes, then a charge, then reads a coefficient and hands the
 * rest to Parser. Parser is a recursive-descent reader whose sequence builds a tree of FormulaPart
 * (atoms with counts, bracketed groups, dot-separated pieces) while appending normalised display
 * text. Only the first error is kept, in the caller's FormulaError, with its position in the
 * original text. atoms and elementOrder flatten the tree by multiplying counts down through the
 * groups.
 */
#include "formula.h"

#include <QRegularExpression>

#include "weights.h"

namespace Chem {

namespace {

const QString superscriptDigits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
const QString subscriptDigits = QStringLiteral("₀₁₂₃₄₅₆₇₈₉");
const QString fullWidthDigits = QStringLiteral("０１２３４５６７８９");
const QString dots = QStringLiteral("·.*•・⋅");
const QString bonds = QStringLiteral("=≡—–-←~");

// 0-9 for an ASCII, full-width or subscript digit, else -1.
int digitOf(QChar c)
{
    // Superscript digits are not digits here; they belong to a charge and are read by takeCharge.
    if (c >= '0' && c <= '9')
        return c.unicode() - '0';
    if (const int i = int(subscriptDigits.indexOf(c)); i >= 0)
        return i;
    return int(fullWidthDigits.indexOf(c));
}

// A null result means the character does not open a group, which sequence uses to tell an atom
// from a group.
QChar closing(QChar open)
{
    switch (open.unicode()) {
    case '(':
    case 0xff08:
        return ')';
    case '[':
    case 0xff3b:
        return ']';
    case '{':
        return '}';
    default:
        return {};
    }
}

bool isClosing(QChar c)
{
    return c == ')' || c == ']' || c == '}' || c == QChar(0xff09) || c == QChar(0xff3d);
}

// Full-width brackets are mapped to ASCII both for display and for matching, so （ may be closed by
// ) and the other way round.
QChar ascii(QChar bracket)
{
    if (bracket == QChar(0xff08))
        return '(';
    if (bracket == QChar(0xff09))
        return ')';
    if (bracket == QChar(0xff3b))
        return '[';
    if (bracket == QChar(0xff3d))
        return ']';
    return bracket;
}

void addAtoms(const QList<FormulaPart> &parts, int times, QMap<QString, int> &atoms, QStringList *order)
{
    for (const FormulaPart &part : parts) {
        if (part.symbol.isEmpty()) {
            // A part with no symbol is a group, or a dot piece whose count multiplies everything
            // inside it: Ca(OH)₂ adds O 2 and H 2.
            addAtoms(part.parts, times * part.count, atoms, order);
        } else {
            if (order && !order->contains(part.symbol))
                *order << part.symbol;
            atoms[part.symbol] += times * part.count;
        }
    }
}

class Parser
{
  public:
    // Holds a reference to the text, so the parser must not outlive it; m_offset shifts every
    // reported position into the caller's text.
    Parser(const QString &text, int offset, const Weights &weights, FormulaError &error)
        : m_text(text)
        , m_offset(offset)
        , m_weights(weights)
        , m_error(error)
    {
    }

    // The parts up to `close` (or the end where it is null); dot pieces become groups.
    QList<FormulaPart> sequence(QChar close, QString &display)
    {
        QList<FormulaPart> pieces;
        QList<FormulaPart> current;
        int multiplier = 1;
        bool dotted = false;
        // Each dot piece is wrapped as a group with · as its bracket and the multiplier read after
        // the previous dot as its count; the first piece's count is 1.
        auto endPiece = [&] {
            pieces << FormulaPart{{}, current, multiplier, QChar(0xb7)};
            current.clear();
        };
        while (!failed() && m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (isClosing(c)) {
                // The bracket is not consumed: the enclosing call checks and eats the expected
                // one, and at top level, where close is null, any closing bracket is an error.
                if (ascii(c) != close)
                    fail(QString("多了一个“%1”，它前面没有对应的左括号").arg(c), m_pos);
                break;
            }
            if (dots.contains(c)) {
                if (current.isEmpty())
                    return fail(QString("“%1”前面缺少化学式").arg(c), m_pos), pieces;
                endPiece();
                dotted = true;
                display += QChar(0xb7);
                ++m_pos;
                // The number after a dot is that piece's multiplier, as the 5 of CuSO₄·5H₂O; none
                // written, or 0, means 1.
                multiplier = number(display, false);
                if (multiplier == 0)
                    multiplier = 1;
                continue;
            }
            // Bond characters are kept in the display but do not change the atom counts; blanks
            // are dropped.
            if (c == ' ' || bonds.contains(c)) {
                if (c != ' ')
                    display += c;
                ++m_pos;
                continue;
            }
            if (closing(c).isNull()) {
                FormulaPart atom{symbol(display)};
                if (failed())
                    break;
                atom.count = count(display);
                current << atom;
                continue;
            }
            const int openedAt = m_pos;
            FormulaPart group{{}, {}, 1, ascii(c)};
            display += ascii(c);
            ++m_pos;
            group.parts = sequence(closing(c), display);
            if (failed())
                break;
            // Running off the end inside a group means its bracket was never closed; the error
            // points at the opening bracket.
            if (m_pos >= m_text.size())
                return fail(QString("括号“%1”没有闭合").arg(c), openedAt), pieces;
            if (group.parts.isEmpty())
                return fail("括号里没有化学式", openedAt), pieces;
            display += ascii(m_text[m_pos++]);
            group.count = count(display);
            current << group;
        }
        if (current.isEmpty() && dotted)
            fail("“·”后面缺少化学式", m_pos);
        // Without a dot, the parts come back flat; with one, every piece, the last included, comes
        // back as a · group.
        if (!dotted)
            return current;
        endPiece();
        return pieces;
    }

    int position() const { return m_pos; }
    bool failed() const { return m_error.isError(); }
    void fail(const QString &message, int at)
    {
        // Only the first failure is recorded; later ones are ignored, so the message always names
        // the earliest fault.
        if (!failed())
            m_error = {message, m_offset + at};
    }

    // Leading digits as a number (0 where none); `subscripts` whether ₂ counts as a digit.
    int number(QString &display, bool subscripts)
    {
        int value = 0, digits = 0;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            const int d = digitOf(c);
            // At most four digits are read, so a longer run leaves its remaining digits to be
            // reported as misplaced.
            if (d < 0 || (!subscripts && subscriptDigits.contains(c)) || digits == 4)
                break;
            value = value * 10 + d;
            ++digits;
            ++m_pos;
        }
        // The value is appended to the display as ASCII digits even if it was typed full-width;
        // subscript reads (counts) write their own display.
        if (digits && !subscripts)
            display += QString::number(value);
        return value;
    }

  private:
    // The count after an atom or group: 1 where none is written.
    int count(QString &display)
    {
        const int at = m_pos;
        QString ignored;
        const int value = number(ignored, true);
        // A subscript n after an atom or group marks a polymer's repeat unit and is refused.
        if (m_pos < m_text.size() && m_text[m_pos] == QChar(0x2099))
            fail("带 n 的是高分子的重复单元，没有确定的化学式", m_pos);
        if (m_pos == at)
            return 1;
        if (value == 0)
            fail("原子个数不能是 0", at);
        // The count is always displayed as subscripts, so "H2O" displays as H₂O.
        display += subscript(value);
        return value;
    }

    QString symbol(QString &display)
    {
        const int at = m_pos;
        const QChar c = m_text[m_pos];
        const QChar next = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : QChar();
        const bool nextLower = next >= 'a' && next <= 'z';
        if (c >= 'A' && c <= 'Z') {
            const QString two = nextLower ? QString(c) + next : QString();
            // A capital followed by a lowercase letter is read as a two-letter symbol only; if the
            // weights do not know it, that is an error, with no fallback to the capital alone.
            if (!two.isEmpty() && m_weights.knows(two)) {
                m_pos += 2;
                display += two;
                return two;
            }
            if (!two.isEmpty() || !m_weights.knows(c)) {
                fail(QString("不认识的元素符号“%1”").arg(two.isEmpty() ? QString(c) : two), at);
                return {};
            }
            ++m_pos;
            display += c;
            return c;
        }
        if (c >= 'a' && c <= 'z') {
            fail(lowerCaseSlip(c, nextLower ? next : QChar()), at);
            return {};
        }
        if (digitOf(c) >= 0)
            fail("数字应写在元素符号或括号的后面", at);
        else
            fail(QString("不认识的字符“%1”").arg(c), at);
        return {};
    }

    // "co": 是 Co 还是 CO？ — what the typed letters could have meant.
    QString lowerCaseSlip(QChar first, QChar second) const
    {
        // Offers the capital-first two-letter symbol and the two letters as two capitals where the
        // weights know them; for "co" with Co, C and O known, both are offered.
        const QChar upper = first.toUpper();
        QStringList meant;
        if (!second.isNull() && m_weights.knows(QString(upper) + second))
            meant << QString(upper) + second;
        if (!second.isNull() && m_weights.knows(upper) && m_weights.knows(second.toUpper()))
            meant << QString(upper) + second.toUpper();
        if (second.isNull() && m_weights.knows(upper))
            meant << upper;
        const QString typed = second.isNull() ? QString(first) : QString(first) + second;
        if (meant.isEmpty())
            return QString("元素符号以大写字母开头，“%1”不是元素符号").arg(typed);
        if (meant.size() == 1)
            return QString("元素符号以大写字母开头：“%1”应写作 %2").arg(typed, meant[0]);
        return QString("元素符号以大写字母开头：“%1”是 %2 还是 %3？").arg(typed, meant[0], meant[1]);
    }

    const QString &m_text;
    int m_offset;
    const Weights &m_weights;
    FormulaError &m_error;
    int m_pos = 0;
};

// Takes a trailing ↑/↓ and bracketed notes (稀, 浓, aq) off `body`, in any order.
void takeMarks(QString &body, Formula &formula)
{
    // A note holding a capital letter, such as (OH), is a group of the formula and is left in
    // place.
    static const QRegularExpression note("[(（]([^()（）A-Z]*)[)）]$");
    // The loop repeats until neither a mark nor a note is left at the end, so "(浓)↑" and "↑(浓)"
    // both come off.
    for (bool again = true; again;) {
        again = false;
        body = body.trimmed();
        if (body.endsWith(QChar(0x2191)) || body.endsWith(QChar(0x2193))) {
            formula.mark = body.right(1);
            body.chop(1);
            again = true;
        }
        if (const QRegularExpressionMatch m = note.match(body); m.hasMatch() && !m.captured(1).isEmpty()) {
            formula.state = m.captured(1).trimmed();
            body.chop(m.capturedLength());
            again = true;
        }
    }
}

// Takes a trailing charge off `body`: superscripts, or ASCII digits and a sign.
void takeCharge(QString &body, Formula &formula)
{
    static const QRegularExpression superscripts("([⁰¹²³⁴⁵⁶⁷⁸⁹]*)([⁺⁻])([⁰¹²³⁴⁵⁶⁷⁸⁹]*)$");
    static const QRegularExpression asciiCharge("(\\s*)(\\d*)([+\\-−])$");
    static const QRegularExpression loneAtom("^\\d*[A-Z][a-z]?$"); // after a coefficient
    int magnitude = 1;
    int sign = 0;
    if (const QRegularExpressionMatch m = superscripts.match(body); m.hasMatch()) {
        QString digits = m.captured(1) + m.captured(3);
        for (int d = 0; d < 10; ++d)
            digits.replace(superscriptDigits[d], QChar('0' + d));
        magnitude = digits.isEmpty() ? 1 : digits.toInt();
        sign = m.captured(2) == QStringLiteral("⁺") ? 1 : -1;
        body.chop(m.capturedLength());
    } else if (const QRegularExpressionMatch m = asciiCharge.match(body); m.hasMatch()) {
        QString digits = m.captured(2);
        QString rest = body.left(m.capturedStart());
        // Without a blank, a single digit before the sign is a count unless the rest is one atom:
        // "NH4+" gives NH4 with +1, and "Fe3+" gives Fe with +3. With two or more digits only the
        // last is the charge: "SO42-" gives SO4 with −2.
        if (m.captured(1).isEmpty() && digits.size() == 1 && !loneAtom.match(rest).hasMatch()) {
            rest += digits;
            digits.clear();
        } else if (m.captured(1).isEmpty() && digits.size() > 1) {
            rest += digits.chopped(1);
            digits = digits.right(1);
        }
        magnitude = digits.isEmpty() ? 1 : digits.toInt();
        // Only an ASCII + is positive; ASCII - and − are both negative.
        sign = m.captured(3) == "+" ? 1 : -1;
        body = rest;
    }
    if (sign == 0)
        return;
    formula.charged = true;
    formula.charge = sign * magnitude;
}

} // namespace

QMap<QString, int> Formula::atoms() const
{
    QMap<QString, int> atoms;
    for (const FormulaComponent &c : components)
        addAtoms(c.parts, c.multiplier, atoms, nullptr);
    return atoms;
}

QStringList Formula::elementOrder() const
{
    QMap<QString, int> atoms;
    QStringList order;
    for (const FormulaComponent &c : components)
        addAtoms(c.parts, c.multiplier, atoms, &order);
    return order;
}

Formula parseFormula(const QString &text, const Weights &weights, FormulaError &error)
{
    error = {};
    Formula formula;
    QString body = text.trimmed();
    // The index of the first non-blank character, so positions within body are positions in text;
    // marks and charge come off the end only and do not move them.
    const int offset = int(text.indexOf(body.isEmpty() ? QString() : body.left(1)));
    if (body.isEmpty()) {
        error = {"请输入化学式", 0};
        return formula;
    }
    takeMarks(body, formula);
    takeCharge(body, formula);
    static const QRegularExpression electron("^(\\d*)e$");
    // Only a lone e with charge −1, optionally after a coefficient, is an electron: "4e-" gives
    // coefficient 4; it has no atoms.
    if (const QRegularExpressionMatch m = electron.match(body); m.hasMatch() && formula.charge == -1) {
        formula.coefficient = m.captured(1).toInt();
        formula.electron = true;
        formula.display = "e" + chargeText(-1);
        return formula;
    }
    Parser parser(body, offset, weights, error);
    // The coefficient is read with its display, which is then cleared so that Formula::display
    // holds the formula alone.
    formula.coefficient = parser.number(formula.display, false);
    formula.display.clear();
    // An n directly before a capital letter, as in nCH₂=CH₂, marks a polymerisation and is
    // refused.
    if (parser.position() < body.size() && body[parser.position()] == 'n' &&
        parser.position() + 1 < body.size() && body[parser.position() + 1].isUpper()) {
        error = {"带 n 的是聚合反应，没有确定的系数", offset + parser.position()};
        return formula;
    }
    const QList<FormulaPart> parts = parser.sequence(QChar(), formula.display);
    // Any character sequence left unread is reported as extra.
    if (!error.isError() && parser.position() < body.size())
        parser.fail(QString("多了一个“%1”").arg(body[parser.position()]), parser.position());
    if (!error.isError() && parts.isEmpty())
        error = {"请输入化学式", offset};
    if (error.isError())
        return formula;
    // Digits before a formula are its coefficient (3NH₃·H₂O), but for the few minerals whose
    // formula begins with a number of its own: 熟石膏 2CaSO₄·H₂O is one unit of two CaSO₄.
    static const QStringList numbered{QStringLiteral("2CaSO₄·H₂O"), QStringLiteral("2PbCO₃·Pb(OH)₂")};
    const bool dotted = !parts.isEmpty() && parts[0].open == QChar(0xb7);
    if (dotted) {
        for (const FormulaPart &piece : parts)
            formula.components << FormulaComponent{piece.count, piece.parts};
        // For "2CaSO4·H2O" the coefficient 2 and the display CaSO₄·H₂O together match a listed
        // mineral, so the 2 becomes the first piece's multiplier and the coefficient is 0, meaning
        // none written.
        if (numbered.contains(QString::number(formula.coefficient) + formula.display)) {
            formula.components[0].multiplier = formula.coefficient;
            formula.display.prepend(QString::number(formula.coefficient));
            formula.coefficient = 0;
        }
    } else {
        formula.components << FormulaComponent{1, parts};
    }
    // The display gets the formula, then the charge, then the state in brackets, then the mark.
    if (formula.charged)
        formula.display += chargeText(formula.charge);
    if (!formula.state.isEmpty())
        formula.display += "(" + formula.state + ")";
    formula.display += formula.mark;
    return formula;
}

QString subscript(int number)
{
    QString text = QString::number(number);
    for (QChar &c : text)
        c = subscriptDigits[c.unicode() - '0'];
    return text;
}

QString chargeText(int charge)
{
    // A magnitude of 1 is shown as the sign alone: +1 gives ⁺ and −2 gives ²⁻.
    QString text = qAbs(charge) == 1 ? QString() : QString::number(qAbs(charge));
    for (QChar &c : text)
        c = superscriptDigits[c.unicode() - '0'];
    return text + (charge > 0 ? QStringLiteral("⁺") : QStringLiteral("⁻"));
}

} // namespace Chem
