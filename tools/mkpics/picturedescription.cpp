#include "picturedescription.h"

#include <QRegularExpression>
#include <QSet>

#include "data/recordfile.h"
#include "picturepainter.h"

namespace {

const QStringList kColumns = {"picture_file", "folder",  "name",   "formula", "shape",
                              "colour",       "colour2", "lustre", "mark"};

// File and folder names become paths: plain ASCII names only, so that a record can
// never write outside the picture folder.
const QRegularExpression kFileName("^[A-Za-z0-9][A-Za-z0-9_-]*\\.(png|jpg)$");
const QRegularExpression kFolderName("^[a-z]+$");
const QRegularExpression kColour("^#[0-9a-fA-F]{6}$");

QString text(const SourceRecord &record, const QString &column)
{
    const QString *value = record.value(column);
    return value ? *value : QString();
}

// Checks one record and fills `picture`; returns the reason when the record is unsound.
QString readDescription(const SourceRecord &record, PictureDescription &picture)
{
    for (const auto &field : record.fields) {
        if (!kColumns.contains(field.first))
            return QString("unknown column '%1'").arg(field.first);
    }
    picture.file = text(record, "picture_file");
    if (!kFileName.match(picture.file).hasMatch())
        return QString("picture_file '%1' is not a plain .png or .jpg file name").arg(picture.file);
    picture.folder = record.value("folder") ? text(record, "folder") : QString("danzhi");
    if (!kFolderName.match(picture.folder).hasMatch())
        return QString("folder '%1' is not a plain lower-case name").arg(picture.folder);
    picture.name = text(record, "name");
    if (picture.name.isEmpty())
        return "no name";
    picture.formula = text(record, "formula");
    picture.shape = text(record, "shape");
    if (!pictureShapes().contains(picture.shape))
        return QString("unknown shape '%1'").arg(picture.shape);
    picture.lustre = text(record, "lustre");
    if (!pictureLustres().contains(picture.lustre))
        return QString("unknown lustre '%1'").arg(picture.lustre);
    const QString colour = text(record, "colour");
    if (!kColour.match(colour).hasMatch())
        return QString("colour '%1' is not #rrggbb").arg(colour);
    picture.colour = QColor(colour);
    if (record.value("colour2")) {
        const QString colour2 = text(record, "colour2");
        if (!kColour.match(colour2).hasMatch())
            return QString("colour2 '%1' is not #rrggbb").arg(colour2);
        picture.colour2 = QColor(colour2);
    }
    const QString mark = text(record, "mark");
    if (!mark.isEmpty() && mark != "radioactive")
        return QString("unknown mark '%1'").arg(mark);
    picture.radioactive = !mark.isEmpty();
    return {};
}

} // namespace

PictureList readPictureList(const QString &path)
{
    PictureList list;
    const SourceFile file = readSourceFile(path);
    if (!file.error.isEmpty()) {
        list.error = file.error;
        return list;
    }
    QSet<QString> seen;
    for (const SourceRecord &record : file.records) {
        PictureDescription picture;
        QString reason = readDescription(record, picture);
        const QString target = picture.folder + '/' + picture.file;
        if (reason.isEmpty() && seen.contains(target))
            reason = QString("%1 is described twice").arg(target);
        if (!reason.isEmpty()) {
            list.error = QString("%1:%2: %3").arg(path).arg(record.line).arg(reason);
            list.pictures.clear();
            return list;
        }
        seen.insert(target);
        list.pictures.append(picture);
    }
    return list;
}
