// Prints the time from "走进实验室" to a lab page's load and to a Flash movie's first
// frame, the first time (cold: the web engine starts) and after (warm); for a movie also
// the time from "开始实验" to its first frame when the user presses it a few seconds
// after the window opened.
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "element/formelement.h"
#include "support/fixture.h"

namespace {

const QString experiments = R"(experiment: 钠与水的反应
experiment_file: na-water.html
experiment_type: 1
element_number: 11

experiment: 演示影片
experiment_file: tiny.swf
experiment_type: 2
element_number: 11
)";

// True once the movie's first frame shows: the middle of the view has the tiny movie's
// background colour.
bool firstFrameShown(QWidget *view)
{
    const QImage shown = view->grab().toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(0x10, 0x80, 0x30);
}

// What one opening measures: the lab page until it has loaded, or the movie until its first
// frame shows after "开始实验" is pressed, at once or after the user has looked at the
// window for a while.
enum class Opening { LabPage, MovieAtOnce, MovieLater };
constexpr int lookingMs = 3000;

// Presses "走进实验室" for `title` and returns the milliseconds from that press (or, for
// MovieLater, from the press of "开始实验") until the content shows.
// The bench does not link the web engine: the first opening loads it, as in the program.
double open(formelement &window, const QString &title, Opening opening)
{
    auto *combo = window.findChild<QComboBox *>("Combo1");
    combo->setCurrentIndex(combo->findText(title));
    QElapsedTimer clock;
    double ms = -1;
    Fixture::whenModal([&](QWidget *modal) {
        QWidget *view = modal->findChild<QWidget *>(opening == Opening::LabPage ? "brwWebBrowser" : "Sf1");
        bool shown = false;
        if (opening == Opening::LabPage) {
            QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
            shown = loaded.wait(30000);
        } else {
            if (opening == Opening::MovieLater) {
                QTest::qWait(lookingMs);
                clock.restart();
            }
            QTest::mouseClick(modal->findChild<QPushButton *>("Command1"), Qt::LeftButton);
            shown = QTest::qWaitFor([&] { return firstFrameShown(view); }, 30000);
        }
        if (shown)
            ms = clock.nsecsElapsed() / 1e6;
        modal->close();
    });
    clock.start();
    QTest::mouseClick(window.findChild<QPushButton *>("GotoLab"), Qt::LeftButton);
    return ms;
}

}

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    configureApplication(app);

    QHash<QString, QString> tables = Fixture::standard();
    tables["lab_table"] = experiments;
    if (!Fixture::install(tables))
        return 1;
    const QString folder = Module1::program_folder();
    Database::open(Module1::db_connection, folder + "element.mdb", Module1::connectionName);
    Module1::labs_folder = folder + "labs/";
    Module1::flash_folder = folder + "flash/";
    QDir().mkpath(Module1::labs_folder);
    QDir().mkpath(Module1::flash_folder);
    QFile::remove(Module1::labs_folder + "na-water.html");
    QFile::copy(QString(KELVORA_PROGRAM_DIR) + "/labs/na-water.html", Module1::labs_folder + "na-water.html");
    QFile movie(Module1::flash_folder + "tiny.swf");
    movie.open(QIODevice::WriteOnly);
    movie.write(Fixture::tinyMovie());
    movie.close();

    Module1::current_atomic_number = 11;
    formelement window;
    window.load();
    window.show();
    const struct
    {
        Opening opening;
        const char *title;
        const char *what;
    } rows[] = {
        {Opening::LabPage, "钠与水的反应", "lab page, loaded:"},
        {Opening::MovieAtOnce, "演示影片", "movie, started at once:"},
        {Opening::MovieLater, "演示影片", "movie, started after 3 s:"},
    };
    for (const auto &row : rows) {
        const double cold = open(window, row.title, row.opening);
        double warm = 0;
        const int runs = 5;
        for (int i = 0; i < runs; ++i)
            warm += open(window, row.title, row.opening) / runs;
        std::printf("%-28s first %7.1f ms   then %7.1f ms (mean of %d)\n", row.what, cold, warm, runs);
    }
    return 0;
}
