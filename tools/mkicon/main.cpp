// mkicon FOLDER: writes the program's icon into FOLDER as an icon theme lays it out:
// scalable/apps/kelvora.svg and NxN/apps/kelvora.png, all from the window icon's drawing.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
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

    const int drawnSize = 32; // the drawing's own units
    const QString svgPath = folder.filePath("scalable/apps/kelvora.svg");
    folder.mkpath("scalable/apps");
    QSvgGenerator svg;
    svg.setFileName(svgPath);
    svg.setSize({drawnSize, drawnSize});
    svg.setViewBox(QRect(0, 0, drawnSize, drawnSize));
    svg.setTitle("Kelvora");
    QPainter painter(&svg);
    Artwork::paintIcon(painter, drawnSize);
    if (!painter.end()) {
        QTextStream(stderr) << "mkicon: cannot write " << svgPath << "\n";
        return 1;
    }

    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString dir = QString("%1x%1/apps").arg(size);
        folder.mkpath(dir);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        Artwork::paintIcon(p, size);
        p.end();
        const QString path = folder.filePath(dir + "/kelvora.png");
        if (!image.save(path)) {
            QTextStream(stderr) << "mkicon: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
