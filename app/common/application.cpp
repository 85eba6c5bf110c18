#include "application.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTranslator>

#include "common/artwork.h"
#include "data/engine.h"

namespace {

// A click or save waiting for a database that another program holds shows the busy
// pointer until its handler returns to the event loop.
void showWaiting()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, [] { QApplication::restoreOverrideCursor(); });
}

// Return and the keypad's Enter press the focused command button, as Space does, in
// every window: Qt leaves them to a dialog's default button only.
class EnterPressesButton final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QPushButton *>(watched);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (!button || !enter || !plain || !button->hasFocus() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

}

void configureApplication(QApplication &app)
{
    // Windows designed with 宋体 get the CJK serif face on systems that lack it; the
    // sans face also carries the names of elements 104-112 outside GB2312.
    QFont::insertSubstitutions("宋体", {"Noto Serif CJK SC", "Noto Sans CJK SC"});
    QFont::insertSubstitution("Noto Serif CJK SC", "Noto Sans CJK SC");
    app.setFont(QFont("Noto Sans CJK SC", 9));
    app.setApplicationName("Kelvora");
    app.setApplicationVersion(KELVORA_VERSION);
    // Docks and task bars find the program's desktop entry, its name and icon, by this.
    app.setDesktopFileName("org.kelvora.Kelvora");
    app.setWindowIcon(Artwork::windowIcon());
    Engine::setWaitingNotice(showWaiting);

    // Qt's own texts (message box buttons, the text boxes' context menu) in simplified
    // Chinese, whatever the system's language: the program speaks nothing else.
    auto *qtTexts = new QTranslator(&app);
    if (qtTexts->load("qt_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
    app.installEventFilter(new EnterPressesButton(&app));
}

void closesOnEscape(QWidget *window)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

QFont songti(qreal points)
{
    QFont font("宋体");
    font.setPointSizeF(points);
    return font;
}
