#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include "data/queries.h"

// Everything that passes between windows of the program. A window that needs the
// chosen element or experiment reads these when it loads; none passes arguments.
namespace Module1 {
inline QSqlDatabase db_connection;   // opened by mainform's load, closed when it closes
inline QString database_path;        // program folder + "element.mdb", or the server of kelvora.ini
inline QString flash_folder;         // program folder + "flash/"
inline QString pic_folder;           // program folder + "pic/"
inline QString labs_folder;          // program folder + "labs/"
inline qint16 current_atomic_number = 0; // the element clicked last
inline bool record_edited = false;   // the editors' edited flag
inline QString experiment_title;     // the experiment being opened
inline QString experiment_path;      // its file name, then its full path
// The periodic table shown, chosen in the menu 查看.
inline Queries::Edition edition = Queries::Edition::Classic;

// The name of db_connection among the program's database connections.
inline constexpr auto connectionName = "kelvora";

// `folder` with a separator at its end; a folder that already ends in one (a drive or
// file-system root) keeps it as it is.
QString withTrailingSeparator(const QString &folder);

// The row of an element in the periodic table shown: element_table_list's, or in today's
// table its row there with its remarks and pinyin (Queries::remarksColumn, pinyinColumn).
Recordset elementRow(int atomicNumber);

// The folder of the running program, ending in a separator.
QString program_folder();

// The user's own data folder ($XDG_DATA_HOME/kelvora): where the teacher's copy of the
// database lives when the program folder may not be written.
QString user_data_folder();
}
