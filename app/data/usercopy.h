#pragma once

#include <QString>

// The teacher's own copy of the element database. An installed program folder belongs to
// the system: where its element.mdb may not be written, the program works on a copy in
// the user's data folder, made from the shipped file the first time and brought up to
// date when a newer release ships a changed one. Every row the teacher added or changed
// stays as the teacher left it.
namespace UserCopy {
struct Location
{
    QString path;  // the database to open
    QString error; // why there is none, naming the file
};

// The database the program opens: `shipped` itself when the user may write it (and the
// journal beside it), otherwise userCopy().
Location databaseFor(const QString &shipped, const QString &folder);

// element.mdb in `folder`: copied from `shipped` the first time; when `shipped` changed
// since, its changes are merged in first. Beside it, shipped.mdb holds each shipped row
// of the copy as it was shipped, under the copy's rowid, and the checksum of the shipped
// file it came from: what tells the teacher's changes from the release's.
Location userCopy(const QString &shipped, const QString &folder);
} // namespace UserCopy
