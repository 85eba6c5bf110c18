#include <QApplication>

#include "TForm1.h"
#include "firstwindow.h"
#include "startup.h"
#ifdef Q_OS_WIN
#include "Win32Platform.h"
#else
#include "WinePlatform.h"
#endif

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    prepareApplication(application);
#ifdef Q_OS_WIN
    Win32Platform platform;
#else
    WinePlatform platform(WinePlatform::defaultPrefix());
#endif
    TForm1 Form1(platform);
    showFirstWindow(Form1);
    return application.exec();
}
