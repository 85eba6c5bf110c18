/*
 * Prepares in-process benchmarks and times pointer moves. The platform variable and the message
 * handler must be set before the QApplication exists. The Module1 connection is opened before the
 * main window is shown.
 */
#include "support.h"

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "common/Module1.h"
#include "data/database.h"
#include "shell/mainform.h"

namespace Bench {

void startOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
        // Messages with this prefix are dropped; everything else goes to stderr.
        if (!message.startsWith("This plugin does not support"))
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

bool showMainWindow(mainform &main, const QString &database)
{
    const QString error = Database::open(Module1::db_connection, database, Module1::connectionName);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    main.show();
    return QTest::qWaitForWindowExposed(&main);
}

double hover(QPushButton *button, int step)
{
    // x cycles through 10..29; e.g. step 25 gives x = 15, so consecutive steps differ.
    const QPointF at(10 + step % 20, 20);
    QMouseEvent move(QEvent::MouseMove, at, button->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QElapsedTimer timer;
    timer.start();
    QApplication::sendEvent(button, &move);
    // sendEvent delivers the move synchronously, and processEvents runs the paints it posted, so
    // both are inside the measured time.
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace Bench
