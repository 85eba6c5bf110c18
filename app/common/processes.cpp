#include "processes.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace Processes {

void startMinimised(const QString &program)
{
    QProcess process;
    process.setProgram(program);
#ifdef Q_OS_WIN
    // Minimised and active, as the window state handed to the new process.
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWMINIMIZED;
    });
#else
    // No other system hands a window state to a new process: Kelvora's own programs take it
    // from the environment (see installer/firstwindow.h).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELVORA_SHOW_WINDOW", "minimised");
    process.setProcessEnvironment(environment);
#endif
    process.startDetached();
}

}
