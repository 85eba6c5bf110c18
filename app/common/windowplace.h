#pragma once

class QWidget;

// A resizable window's size and place, kept in the user's settings under `key` and
// given back the next time the window is built.
namespace WindowPlace {
void restore(QWidget *window, const char *key);
void keep(const QWidget *window, const char *key);
} // namespace WindowPlace
