#pragma once

class QWidget;

// Shows the program's first window in the state the starting program asked for. Windows hands
// that state over itself; elsewhere Kelvora asks through the environment variable
// KELVORA_SHOW_WINDOW ("minimised"), which is taken once, so that the programs started from
// here (wine, the help page's browser) do not inherit it. Started on its own, the window
// shows normal.
void showFirstWindow(QWidget &window);
