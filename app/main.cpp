#include <QApplication>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "shell/FrmBook.h"
#include "shell/mainform.h"

int main(int argc, char *argv[])
{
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
