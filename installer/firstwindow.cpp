#include "firstwindow.h"

#include <QWidget>

void showFirstWindow(QWidget &window)
{
    const bool minimised = qEnvironmentVariable("KELVORA_SHOW_WINDOW") == QLatin1String("minimised");
    qunsetenv("KELVORA_SHOW_WINDOW");
    // A minimised first show asks the window system for an iconic start (X11's initial state).
    if (minimised)
        window.showMinimized();
    else
        window.show();
}
