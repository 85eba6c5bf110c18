// Prints the time from "走进实验室" to a lab page's load and to a Flash movie's first
// frame, the first time (cold: the web engine starts) and after (warm).
#include <cstdio>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QWebEngineView>

#include "data/database.h"
#include "element/formelement.h"
#include "shell/Module1.h"
#include "shell/application.h"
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

bool scriptTrue(QWebEngineView *view, const QString &script)
{
    bool answered = false, result = false;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v.toBool();
        answered = true;
    });
    QTest::qWaitFor([&] { return answered; }, 5000);
    return result;
}

// Presses "走进实验室" for `title` and waits, inside the modal window, until `ready` says
// the content shows; returns the milliseconds from the press.
double open(formelement &window, const QString &title, bool movie)
{
    auto *combo = window.findChild<QComboBox *>("Combo1");
    combo->setCurrentIndex(combo->findText(title));
    QElapsedTimer clock;
    double ms = -1;
    Fixture::whenModal([&](QWidget *modal) {
        if (movie)
            QTest::mouseClick(modal->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        auto *view = modal->findChild<QWebEngineView *>(movie ? "Sf1" : "brwWebBrowser");
        const QString ready = movie ? "typeof playerState == 'function' && JSON.parse(playerState()).playing"
                                    : "document.readyState == 'complete' && document.title.length > 0";
        if (QTest::qWaitFor([&] { return scriptTrue(view, ready); }, 30000))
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
    window.show();
    for (const bool isMovie : {false, true}) {
        const QString title = isMovie ? "演示影片" : "钠与水的反应";
        const double cold = open(window, title, isMovie);
        double warm = 0;
        const int runs = 5;
        for (int i = 0; i < runs; ++i)
            warm += open(window, title, isMovie) / runs;
        std::printf("%-24s first %7.1f ms   then %7.1f ms (mean of %d)\n",
                    isMovie ? "movie, first frame:" : "lab page, loaded:", cold, warm, runs);
    }
    return 0;
}
