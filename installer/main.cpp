#include <QApplication>
#include <QFont>

#include "TForm1.h"
#include "firstwindow.h"
#ifdef Q_OS_WIN
#include "Win32Platform.h"
#else
#include "WinePlatform.h"
#endif

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
#ifdef Q_OS_WIN
    Win32Platform platform;
#else
    WinePlatform platform(WinePlatform::defaultPrefix());
#endif
    TForm1 Form1(platform);
    showFirstWindow(Form1);
    return application.exec();
}
