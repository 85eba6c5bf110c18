#include "Module1.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace Module1 {

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith('/') || folder.endsWith('\\'))
        return folder;
    return folder + (folder.contains('\\') ? '\\' : '/');
}

QString program_folder()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString user_data_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kelvora";
}

}
