#pragma once

#include <QString>
#include <QStringList>

// kelvora.ini, written once by a school's IT and the same on every computer:
//   [database]
//   connection=postgresql://kelvora_reader@schoolserver/kelvora
//   editor_connection=postgresql://kelvora_teacher@schoolserver/kelvora
// Without it the program uses element.mdb in its own folder. A file that is there is
// read strictly: what it cannot mean exactly stops the start, so that a misspelt file
// never leaves a computer on its own element.mdb unnoticed.
namespace Settings {
// Where the settings of a program in `programFolder` are looked for, the first found
// applying: kelvora.ini in the program folder, then, for the package's program folder
// /opt/kelvora, /etc/kelvora/kelvora.ini.
inline constexpr auto packageFolder = "/opt/kelvora";
inline constexpr auto systemFile = "/etc/kelvora/kelvora.ini";
QStringList places(const QString &programFolder);
// The settings file that applies to a program in `programFolder`, or the empty text.
QString file(const QString &programFolder);
// A settings file is a few lines; anything larger is not one.
inline constexpr int maxBytes = 64 * 1024;

struct Database
{
    QString connection;       // every query; empty: element.mdb
    QString editorConnection; // the two editors; empty: the same as connection
    QString error;            // why the file cannot be used: its path, line and fix
};

// The [database] section of the settings file. A password in it is refused: the file
// lies on every computer, and libpq takes passwords from safer places. Refused too: an
// unreadable, oversized or non-UTF-8 file, one without settings, another section or key
// (names are lower case), a key or section given twice, an empty value, and an
// editor_connection without a connection.
Database database(const QString &programFolder);
} // namespace Settings
