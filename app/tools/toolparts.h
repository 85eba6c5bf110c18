#pragma once

#include <functional>
#include <span>

#include <QHash>
#include <QRect>
#include <QString>

#include "chem/weights.h"

class QRadioButton;
class QWidget;

// One control of a calculator window: a window's controls are a table of these.
struct ToolControl
{
    enum class Kind {
        Label,  // a caption
        Edit,   // a line the user types in; `text` is its placeholder
        Option, // a choice among the window's options (the weights, a mode)
        Button,
        Message, // where a mistake in the input is pointed out, in red
        Result,  // the answer, large, in rich text
        Working  // the lines of the working, read-only and selectable
    };
    Kind kind;
    const char *name;
    const char *text;
    QRect place;            // in twips
    const char *accessible; // what a screen reader says; the text where empty
};

// What the calculator windows have in common.
namespace ToolParts {
// Builds `controls` on `window`; returns them by name.
QHash<QString, QWidget *> build(QWidget *window, std::span<const ToolControl> controls);

// The control `name` of a table built by build().
template <class T> T *control(const QHash<QString, QWidget *> &controls, const char *name)
{
    return static_cast<T *>(controls.value(name));
}

// The user's choice of atomic weights, the same in every calculator window: shown in the
// options `standard` and `textbook`, kept when one is clicked, then `changed` is called.
Chem::Weights::Set weightSet();
void offerWeightSets(QRadioButton *standard, QRadioButton *textbook, const std::function<void()> &changed);

// Both sets of weights from the program's database; a failure is shown over `window`.
Chem::Weights loadWeights(QWidget *window);

// `text` as rich text with the character at `position` marked, after `message`.
QString pointAt(const QString &message, const QString &text, int position);

// Puts `text` on the clipboard.
void copy(const QString &text);
} // namespace ToolParts
