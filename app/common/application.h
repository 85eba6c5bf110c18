#pragma once

#include <QFont>

class QApplication;

// Fonts, names and icon shared by every window of the program.
void configureApplication(QApplication &app);

// The windows' design face 宋体 at `points` (substituted where the system lacks it).
QFont songti(qreal points);

class QWidget;
// Esc closes `window` as its close button does.
void closesOnEscape(QWidget *window);
