#pragma once

#include <QString>

// Starting other programs, with what the platform offers for their first window.
namespace Processes {
// Starts `program` without arguments as a process of its own and returns at once. Its
// window starts minimised where the system lets a parent ask for that (Windows); the
// outcome is not reported.
void startMinimised(const QString &program);
}
