// mkicon FOLDER: writes the program's icon into FOLDER as an icon theme lays it out:
// scalable/apps/kelvora.svg and NxN/apps/kelvora.png, all from the window icon's drawing.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include "common/artwork.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: mkicon FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const auto fail = [](const QString &path) {
        QTextStream(stderr) << "mkicon: cannot write " << path << "\n";
        return 1;
    };

    const QString svgPath = folder.filePath("scalable/apps/kelvora.svg");
    folder.mkpath("scalable/apps");
    QFile::remove(svgPath);
    if (!QFile::copy(":/art/icon.svg", svgPath))
        return fail(svgPath);
    QFile::setPermissions(svgPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QString("%1x%1/apps").arg(size);
        folder.mkpath(dir);
        const QString path = folder.filePath(dir + "/kelvora.png");
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Artwork::paint(painter, "icon", image.rect());
        painter.end();
        if (!image.save(path))
            return fail(path);
    }
    return 0;
}
