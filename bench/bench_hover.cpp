#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support.h"

// Times on the shipped database: an element hover (query, five status panels, tooltip)
// over 10,000 moves across all elements, 200 more while another program holds the
// database locked, and a click until the element window has painted itself.
namespace {

constexpr int hovers = 10000;
constexpr int clicks = 200;
constexpr int lockedHovers = 200;

void report(const char *what, const std::vector<double> &ms)
{
    std::printf("%-44s n=%-6zu median %.3f ms   p99 %.3f ms   max %.3f ms\n", what, ms.size(),
                Bench::percentile(ms, 0.5), Bench::percentile(ms, 0.99), Bench::percentile(ms, 1.0));
}

// Notes when the element window paints for the first time.
class PaintWatch final : public QObject
{
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Not the window drawn off the screen for a click to come: the one shown.
        const auto *window = qobject_cast<formelement *>(watched);
        if (event->type() == QEvent::Paint && window && window->isVisible())
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    Bench::startOffscreen();
    QApplication app(argc, argv);
    configureApplication(app);

    mainform main;
    if (!Bench::showMainWindow(main, KELVORA_PROGRAM_DIR "/element.mdb"))
        return 1;
    std::vector<QPushButton *> elements;
    for (int n = 1; n <= 112; ++n)
        elements.push_back(main.findChild<QPushButton *>(QString("Command1_%1").arg(n)));

    std::vector<double> handler, withRepaint;
    QElapsedTimer timer;
    for (int i = 0; i < hovers; ++i) {
        QPushButton *button = elements[size_t(i % 112)];
        const QPointF at(10 + i % 20, 20);
        QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        timer.start();
        QApplication::sendEvent(button, &move);
        handler.push_back(double(timer.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents(); // the status bar repaints
        withRepaint.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    report("hover: mouse-move handler", handler);
    report("hover: handler and status bar repaint", withRepaint);

    // Another program holds the database locked: a hover says so at once.
    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(KELVORA_PROGRAM_DIR "/element.mdb");
    if (!holder.open() || !QSqlQuery(holder).exec("BEGIN EXCLUSIVE"))
        return 1;
    std::vector<double> locked;
    for (int i = 0; i < lockedHovers; ++i)
        locked.push_back(Bench::hover(elements[size_t(i % 112)], i));
    QSqlQuery(holder).exec("ROLLBACK");
    holder.close();
    report("hover over a locked database, with repaint", locked);

    PaintWatch watch;
    app.installEventFilter(&watch);
    std::vector<double> shown;
    for (int i = 0; i < clicks; ++i) {
        watch.painted = false;
        timer.start();
        QTest::mouseClick(elements[size_t(i * 37 % 112)], Qt::LeftButton);
        while (!watch.painted && timer.elapsed() < 5000)
            QCoreApplication::processEvents();
        shown.push_back(double(timer.nsecsElapsed()) / 1e6);
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (qobject_cast<formelement *>(window) && window->isVisible())
                window->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(); // the program prepares the next click's windows meanwhile
    }
    report("click until formelement has painted", shown);

    main.close();
    return 0;
}
