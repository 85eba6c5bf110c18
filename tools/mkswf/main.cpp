// mkswf FLASH_DIR: draws Kelvora's own Flash movies into FLASH_DIR.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include "scene.h"

namespace {

struct MovieFile
{
    const char *name;
    QByteArray (*draw)();
};

const MovieFile kMovies[] = {
    {"water-electrolysis.swf", waterElectrolysisMovie},
    {"sodium-atom.swf", sodiumAtomMovie},
    {"hydrogen-chlorine.swf", hydrogenChlorineMovie},
};

}

int main(int argc, char *argv[])
{
    // A build step: never needs a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mkswf FLASH_DIR\n");
        return 2;
    }
    // The lettering is taken from this font; without it every text would be empty.
    if (!QFontDatabase::families().contains(lettering::kFamily)) {
        std::fprintf(stderr, "mkswf: font '%s' is not installed (fonts-noto-cjk)\n", lettering::kFamily);
        return 1;
    }
    const QDir folder(args[1]);
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "mkswf: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    for (const MovieFile &movie : kMovies) {
        QFile file(folder.filePath(movie.name));
        if (!file.open(QIODevice::WriteOnly) || file.write(movie.draw()) < 0) {
            std::fprintf(stderr, "mkswf: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
