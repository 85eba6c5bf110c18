/*
 * Keeps a window's geometry under windows/KEY in the program's settings; with nothing stored,
 * restore leaves the window as built.
 */
#include "windowplace.h"

#include <QSettings>
#include <QWidget>

namespace WindowPlace {

void restore(QWidget *window, const char *key)
{
    window->restoreGeometry(
        QSettings("Kelvora", "Kelvora").value(QString("windows/%1").arg(key)).toByteArray());
}

void keep(const QWidget *window, const char *key)
{
    QSettings("Kelvora", "Kelvora").setValue(QString("windows/%1").arg(key), window->saveGeometry());
}

} // namespace WindowPlace
