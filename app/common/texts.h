#pragma once

#include <QString>

// The fixed texts shipped with the program (data/text/, built in as resources).
namespace Texts {
// The text of data/text/NAME.txt, without the line break that ends the file.
QString read(const QString &name);
}
