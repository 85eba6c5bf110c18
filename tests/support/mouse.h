#pragma once

#include <optional>
#include <source_location>

#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

// The mouse as a user aims it: at a point of a window (the target's centre, or `at` in
// the target's own coordinates), delivered to the widget that the window shows there,
// window->childAt(point). A control covered by another cannot be clicked: the test then
// fails, naming what lies over the target, and nothing is clicked.
namespace Mouse {
void click(QWidget *target, std::optional<QPoint> at = std::nullopt, Qt::MouseButton button = Qt::LeftButton,
           std::source_location caller = std::source_location::current());
void doubleClick(QWidget *target, std::optional<QPoint> at = std::nullopt,
                 std::source_location caller = std::source_location::current());
void move(QWidget *target, std::optional<QPoint> at = std::nullopt,
          std::source_location caller = std::source_location::current());
// The tooltip shown where the mouse rests on the target, as plain text; empty: none.
QString tip(QWidget *target, std::source_location caller = std::source_location::current());
}
