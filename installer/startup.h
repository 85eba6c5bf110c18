#pragma once

class QApplication;

// What the installer's windows need of the application before the first is made: the
// font the window was designed with, and Qt's own texts (message box buttons) in
// simplified Chinese, as the rest of the installer speaks.
void prepareApplication(QApplication &application);
