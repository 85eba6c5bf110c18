#include <cstdio>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>

#include "common/application.h"
#include "periodic/frmPeriodicLaw.h"
#include "shell/mainform.h"
#include "support.h"

// Times on the shipped database, each until the window has painted again: 周期律 opened
// from its menu item, a change of the property (every cell, the legend and the chart), a
// step of the temperature slider, and the window maximised to 1920 x 1080 and back.
namespace {

void report(const char *what, const std::vector<double> &ms, const char *goal)
{
    std::printf("%-44s n=%-4zu median %.2f ms   p90 %.2f ms   max %.2f ms   %s\n", what, ms.size(),
                Bench::percentile(ms, 0.5), Bench::percentile(ms, 0.9), Bench::percentile(ms, 1.0), goal);
}

// `change`, the events it causes handled (the chart lays out on them), then the window
// painted whole; the milliseconds that took.
template <class Change> double untilPainted(QWidget *window, Change change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    QCoreApplication::processEvents();
    window->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::startOffscreen();
    QApplication app(argc, argv);
    configureApplication(app);
    mainform main;
    if (!Bench::showMainWindow(main, KELVORA_PROGRAM_DIR "/element.mdb"))
        return 1;
    QAction *open = main.findChild<QAction *>("ME_PERIODIC_LAW");

    std::vector<double> opened;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        open->trigger();
        auto *window = main.findChild<frmPeriodicLaw *>();
        if (!QTest::qWaitForWindowExposed(window))
            return 1;
        window->repaint();
        opened.push_back(double(timer.nsecsElapsed()) / 1e6);
        delete window;
        QCoreApplication::processEvents();
    }
    report("周期律: opened until painted", opened, "goal: < 150 ms");

    open->trigger();
    auto *window = main.findChild<frmPeriodicLaw *>();
    QTest::qWaitForWindowExposed(window);
    auto *property = window->findChild<QComboBox *>("cboProperty");
    const int numeric = int(Chem::properties().size());
    std::vector<double> changed;
    for (int i = 1; i <= 5 * numeric; ++i)
        changed.push_back(untilPainted(window, [&] { property->setCurrentIndex(i % numeric); }));
    report("周期律: property changed until repainted", changed, "goal: median < 16.7 ms");

    property->setCurrentIndex(property->findText("状态（指定温度）"));
    auto *slider = window->findChild<QSlider *>("sldTemperature");
    std::vector<double> steps;
    for (int i = 0; i < 100; ++i)
        steps.push_back(untilPainted(
            window, [&] { QTest::keyClick(slider, i < 50 ? Qt::Key_PageUp : Qt::Key_PageDown); }));
    report("周期律: temperature slider step until repainted", steps, "goal: < 16.7 ms");

    property->setCurrentIndex(0);
    std::vector<double> maximised;
    for (int i = 0; i < 10; ++i) {
        maximised.push_back(untilPainted(window, [&] { window->resize(1920, 1080); }));
        untilPainted(window, [&] { window->resize(1200, 740); });
    }
    report("周期律: 1920 x 1080 until repainted", maximised, "goal: < 33 ms");
    return 0;
}
