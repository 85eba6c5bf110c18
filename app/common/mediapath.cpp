#include "mediapath.h"

#include <QDir>
#include <QFileInfo>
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
    if (!path.startsWith(root + '/'))
        return {};
    // A link inside the folder may not lead out of it either.
    const QFileInfo file(path);
    if (file.exists() && !file.canonicalFilePath().startsWith(QFileInfo(root).canonicalFilePath() + '/'))
        return {};
    return path;
}
