/*
 * Reads a built-in UTF-8 text; a missing one gives the empty text, and one final newline is
 * dropped.
 */
#include "texts.h"

#include <QFile>

namespace Texts {

QString read(const QString &name)
{
    QFile file(":/text/" + name + ".txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

}
