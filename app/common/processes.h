#pragma once

#include <QString>

// Starting other programs, with what the platform offers for their first window.
namespace Processes {
// Starts `program` without arguments as a process of its own and returns at once. Its
// first window starts minimised: on Windows through the start-up information, elsewhere
// through KELVORA_SHOW_WINDOW=minimised, which Kelvora's own programs honour. The outcome
// is not reported.
void startMinimised(const QString &program);
}
