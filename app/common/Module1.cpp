/*
 * Builds the shared folder paths from the running program and the user's data location, and reads
 * an element's row through db_connection in the chosen edition.
 */
#include "Module1.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace Module1 {

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith('/') || folder.endsWith('\\'))
        return folder;
    // A folder written with backslashes gets one more ("C:\k" gives "C:\k\"), any other a slash.
    return folder + (folder.contains('\\') ? '\\' : '/');
}

Recordset elementRow(int atomicNumber)
{
    return edition == Queries::Edition::Classic
               ? Queries::elementByNumber(db_connection, atomicNumber)
               : Queries::elementByNumber(db_connection, atomicNumber, edition);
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
