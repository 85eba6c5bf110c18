#pragma once

#include <QString>
#include <QStringList>

// kelvora.ini, written once by a school's IT and the same on every computer:
//   [database]
//   connection=postgresql://kelvora@schoolserver/kelvora
//   editor_connection=postgresql://kelvora_teacher@schoolserver/kelvora
// Without it the program uses element.mdb in its own folder.
namespace Settings {
// Where the settings of a program in `programFolder` are looked for, the first found
// applying: kelvora.ini in the program folder, then, for the package's program folder
// /opt/kelvora, /etc/kelvora/kelvora.ini.
inline constexpr auto packageFolder = "/opt/kelvora";
inline constexpr auto systemFile = "/etc/kelvora/kelvora.ini";
QStringList places(const QString &programFolder);
// The settings file that applies to a program in `programFolder`, or the empty text.
QString file(const QString &programFolder);

struct Database
{
    QString connection;       // every query; empty: element.mdb
    QString editorConnection; // the two editors; empty: the same as connection
    QString error;            // why the file cannot be used
};

// The [database] section of the settings file. A password in it is refused: the file
// lies on every computer, and libpq takes passwords from safer places.
Database database(const QString &programFolder);
} // namespace Settings
