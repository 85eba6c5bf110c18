#pragma once

#include <QImage>
#include <QStringList>

struct PictureDescription;

// Pictures are drawn at twice the size of the viewer's picture box, which stretches them.
inline constexpr int kPictureWidth = 322;
inline constexpr int kPictureHeight = 162;

// The shapes and lustres a picture can ask for.
const QStringList &pictureShapes();
const QStringList &pictureLustres();

// The font families the captions need.
QStringList picturePainterFonts();

// Draws the substance as it looks, with its name and formula beside it. The same picture
// always gives the same image.
QImage paintPicture(const PictureDescription &picture);
