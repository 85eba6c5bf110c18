/*
 * Text helpers for the data layer: a leading-number reader built on one shared regular expression,
 * and a bound past every text with a given head, worked on code points.
 */
#include "text.h"

#include <QRegularExpression>

namespace Text {

double leadingNumber(const QString &text)
{
    static const QRegularExpression number("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)");
    return number.match(text).captured().trimmed().toDouble();
}

QString pastEvery(const QString &head)
{
    QList<uint> codes = head.toUcs4();
    while (!codes.isEmpty() && codes.last() == 0x10FFFF)
        codes.removeLast();
    if (codes.isEmpty())
        return {};
    // For example, "ab" gives "ac".
    codes.last() = codes.last() == 0xD7FF ? 0xE000 : codes.last() + 1; // no surrogates
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(codes.constData()), codes.size());
}

}
