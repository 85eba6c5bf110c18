#pragma once

class QApplication;

// Fonts, names and icon shared by every window of the program.
void configureApplication(QApplication &app);
