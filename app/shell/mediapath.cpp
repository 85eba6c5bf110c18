#include "mediapath.h"

#include <QDir>
#include <QRegularExpression>

QString mediaFile(const QString &folder, const QString &name)
{
    // Names were written on Windows: a backslash separates folders there too.
    const QString relative = QString(name).replace('\\', '/');
    static const QRegularExpression drive("^[A-Za-z]:");
    if (relative.trimmed().isEmpty() || relative.startsWith('/') || relative.contains(drive))
        return {};
    if (relative.split('/').contains(".."))
        return {};
    const QString root = QDir::cleanPath(folder);
    const QString path = QDir::cleanPath(root + '/' + relative);
    return path.startsWith(root + '/') ? path : QString();
}
