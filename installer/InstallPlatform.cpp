#include "InstallPlatform.h"

#include <QCoreApplication>

QString InstallPlatform::executablePath() const
{
    return QCoreApplication::applicationFilePath();
}
