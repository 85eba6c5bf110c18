#pragma once

#include <QString>

// The full path of `name` inside `folder` (which ends in a separator), or the empty text
// when `name` is empty or would lead outside the folder: an absolute path, a drive, a
// ".." step, a link that points out. File names come from the database, which may come
// from anywhere.
QString mediaFile(const QString &folder, const QString &name);
