#pragma once

#include <QString>

// The teacher's own copy of the element database. An installed program folder belongs to
// the system: where its element.mdb may not be written, the program works on a copy in
// the user's data folder, made from the shipped file the first time and brought up to
// date when a newer release ships a changed one. Every row the teacher added, changed or
// deleted stays as the teacher left it.
namespace UserCopy {
struct Location
{
    QString path; // the database to open; never empty
    // For the status bar, empty when all is well: why the new release is not merged yet,
    // or why records cannot be saved, naming the file and what to do.
    QString note;
};

// The database the program opens: `shipped` itself when the user may write it (and the
// journal beside it) and has no copy of their own, otherwise userCopy().
Location databaseFor(const QString &shipped, const QString &folder);

// element.mdb in `folder`: copied from `shipped` the first time; when `shipped` changed
// since, its changes are merged in first. Beside it, shipped.mdb holds each shipped row
// of the copy as it was shipped, under the copy's address, and the checksum of the
// shipped file it came from: what tells the teacher's changes from the release's.
//
// No start is kept from opening a database: where the copy cannot be brought up to date
// it is opened as it is, where it cannot be made the shipped file is, each with a note.
// Two programs starting at once take turns (element.mdb.lock). Nothing is written through
// a link: a link at any of the copy's files is refused, and named in the note.
Location userCopy(const QString &shipped, const QString &folder);
} // namespace UserCopy
