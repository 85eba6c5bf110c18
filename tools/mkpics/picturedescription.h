#pragma once

#include <QColor>
#include <QList>
#include <QString>

// What one picture shows: a record of data/pictures.txt.
struct PictureDescription
{
    QString file;   // file name inside its folder; the suffix picks the format
    QString folder; // sub-folder of pic/
    QString name;
    QString formula; // may hold the subscripts ₀-₉ and ₙ
    QString shape;
    QColor colour;
    QColor colour2; // invalid when the record has none
    QString lustre;
    bool radioactive = false;
};

struct PictureList
{
    QList<PictureDescription> pictures;
    QString error; // "file:line: reason", empty when every record is sound
};

PictureList readPictureList(const QString &path);
