#include <QApplication>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "shell/FrmBook.h"
#include "shell/mainform.h"

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // The web engine of the experiment windows (here and in kelvora-web, which inherits
    // this) refuses to start as root inside its sandbox; root runs it without, as
    // `make run` does, instead of showing experiments that cannot load.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
    QApplication app(argc, argv);
    configureApplication(app);

    mainform main;
    FrmBook splash(main);
    if (!splash.load())
        return 1;
    splash.show();
    const int code = app.exec();
    if (Module1::db_connection.isOpen())
        Database::close(Module1::db_connection);
    return code;
}
