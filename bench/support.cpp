#include "support.h"

#include <cstdio>

#include <QTest>

#include "data/database.h"
#include "shell/Module1.h"
#include "shell/mainform.h"

namespace Bench {

void startOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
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

} // namespace Bench
