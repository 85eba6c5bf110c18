#include "text.h"

#include <QRegularExpression>

namespace Text {

double leadingNumber(const QString &text)
{
    static const QRegularExpression number("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)");
    return number.match(text).captured().trimmed().toDouble();
}

}
