#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

// The program's own pictures, drawn in code so that they are the same on every build.
namespace Artwork {
QPixmap mainBackground(const QSize &size);
QPixmap splashPicture(const QSize &size);
// The about box: its background and the picture beside its contact text.
QPixmap aboutBackground(const QSize &size);
QPixmap aboutPicture(const QSize &size);
QIcon windowIcon();
// The program's icon, a flask, drawn into a square of `size` pixels from the painter's
// origin: the window icon, and the desktop icons of an installed copy.
void paintIcon(QPainter &painter, qreal size);
// The menu pictures Im(0)..Im(5), then those of 查找 and 现行元素周期表.
QPixmap menuPicture(int index);
}
