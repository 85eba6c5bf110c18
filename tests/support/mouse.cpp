#include "mouse.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QWidget>

namespace {

QString describe(const QWidget *widget)
{
    const QString name = widget->objectName().isEmpty() ? QString("(unnamed)") : widget->objectName();
    return QString("%1 %2").arg(widget->metaObject()->className(), name);
}

// The widget the window shows at the target's point, and that point in its coordinates;
// null, with the test failed, when it is neither the target nor inside it.
QWidget *aim(QWidget *target, std::optional<QPoint> at, QPoint &local, const std::source_location &caller)
{
    QWidget *window = target->window();
    const QPoint point = target->mapTo(window, at.value_or(target->rect().center()));
    QWidget *shown = window->childAt(point);
    if (!shown)
        shown = window;
    if (shown != target && !target->isAncestorOf(shown)) {
        const QString message = QString("%1 is covered by %2 at %3,%4 of the window")
                                    .arg(describe(target), describe(shown))
                                    .arg(point.x())
                                    .arg(point.y());
        QTest::qFail(qPrintable(message), caller.file_name(), int(caller.line()));
        return nullptr;
    }
    local = shown->mapFrom(window, point);
    return shown;
}

}

namespace Mouse {

void click(QWidget *target, std::optional<QPoint> at, Qt::MouseButton button, std::source_location caller)
{
    QPoint local;
    if (QWidget *shown = aim(target, at, local, caller))
        QTest::mouseClick(shown, button, {}, local);
}

void doubleClick(QWidget *target, std::optional<QPoint> at, std::source_location caller)
{
    QPoint local;
    if (QWidget *shown = aim(target, at, local, caller))
        QTest::mouseDClick(shown, Qt::LeftButton, {}, local);
}

void move(QWidget *target, std::optional<QPoint> at, std::source_location caller)
{
    QPoint local;
    if (QWidget *shown = aim(target, at, local, caller))
        QTest::mouseMove(shown, local);
}

QString tip(QWidget *target, std::source_location caller)
{
    QPoint local;
    QWidget *shown = aim(target, std::nullopt, local, caller);
    if (!shown)
        return {};
    QHelpEvent rest(QEvent::ToolTip, local, shown->mapToGlobal(local));
    QApplication::sendEvent(shown, &rest);
    const QString text =
        QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText() : QString();
    // The mouse moves on: the tip is gone, and deleted, before the next one is asked for.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        QTest::qFail("the tooltip stays", caller.file_name(), int(caller.line()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return text;
}
}
