// mkpics PICTURES PIC_DIR: draws every picture that PICTURES (data/pictures.txt)
// describes into PIC_DIR/<folder>/<picture_file>.
#include <cstdio>

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>

#include "picturedescription.h"
#include "picturepainter.h"

int main(int argc, char *argv[])
{
    // A build step: never needs a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: mkpics PICTURES PIC_DIR\n");
        return 2;
    }
    // Without the CJK fonts the names would come out as empty boxes.
    const QStringList families = QFontDatabase::families();
    for (const QString &family : picturePainterFonts()) {
        if (!families.contains(family)) {
            std::fprintf(stderr, "mkpics: font '%s' is not installed (fonts-noto-cjk)\n", qPrintable(family));
            return 1;
        }
    }
    const PictureList list = readPictureList(args[1]);
    if (!list.error.isEmpty()) {
        std::fprintf(stderr, "mkpics: %s\n", qPrintable(list.error));
        return 1;
    }
    const QDir picDir(args[2]);
    for (const PictureDescription &picture : list.pictures) {
        if (!picDir.mkpath(picture.folder)) {
            std::fprintf(stderr, "mkpics: cannot create %s\n", qPrintable(picDir.filePath(picture.folder)));
            return 1;
        }
        const QString path = picDir.filePath(picture.folder + '/' + picture.file);
        // For PNG the quality is the compression level: keep the default there.
        const int quality = picture.file.endsWith(".jpg") ? 92 : -1;
        if (!paintPicture(picture).save(path, nullptr, quality)) {
            std::fprintf(stderr, "mkpics: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
