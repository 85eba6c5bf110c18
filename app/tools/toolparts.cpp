/*
 * Holds the pieces the calculator windows share. It builds a window's controls from a table and
 * keeps the user's choice of weight set in the application's settings. It also loads both weight
 * sets, marks a mistake in typed text and copies to the clipboard. A window calls build() once,
 * then finds its widgets by name in the returned hash.
 */
#include "toolparts.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "common/Module1.h"
#include "common/twips.h"
#include "tools/atomicweights.h"

namespace ToolParts {

namespace {

// Settings key holding "standard" or "textbook".
constexpr auto weightSetSetting = "tools/weights";

QWidget *make(QWidget *window, const ToolControl &c)
{
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
    case ToolControl::Kind::Label:
        return new QLabel(text, window);
    case ToolControl::Kind::Edit: {
        auto *edit = new QLineEdit(window);
        edit->setPlaceholderText(text);
        edit->setClearButtonEnabled(true);
        return edit;
    }
    case ToolControl::Kind::Option:
        return new QRadioButton(text, window);
    case ToolControl::Kind::Button:
        return new QPushButton(text, window);
    // Message labels take rich text so that pointAt's markup shows.
    case ToolControl::Kind::Message: {
        auto *label = new QLabel(window);
        label->setTextFormat(Qt::RichText);
        label->setStyleSheet("color: rgb(192, 0, 0);");
        label->setWordWrap(true);
        return label;
    }
    case ToolControl::Kind::Result: {
        auto *label = new QLabel(window);
        label->setTextFormat(Qt::RichText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 1.6);
        label->setFont(font);
        return label;
    }
    case ToolControl::Kind::Working: {
        auto *working = new QPlainTextEdit(window);
        working->setReadOnly(true);
        working->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        return working;
    }
    }
    return nullptr;
}

} // namespace

QHash<QString, QWidget *> build(QWidget *window, std::span<const ToolControl> controls)
{
    QHash<QString, QWidget *> built;
    for (const ToolControl &c : controls) {
        QWidget *w = make(window, c);
        w->setObjectName(c.name);
        w->setGeometry(twRect(c.place.x(), c.place.y(), c.place.width(), c.place.height()));
        const QString accessible = QString::fromUtf8(c.accessible);
        w->setAccessibleName(accessible.isEmpty() ? QString::fromUtf8(c.text) : accessible);
        // Keyed by object name; a repeated name keeps only the later widget.
        built.insert(c.name, w);
    }
    return built;
}

Chem::Weights::Set weightSet()
{
    const QString set = QSettings("Kelvora", "Kelvora").value(weightSetSetting).toString();
    // Anything but "standard", including no value yet, means textbook weights.
    return set == "standard" ? Chem::Weights::Set::Standard : Chem::Weights::Set::Textbook;
}

void offerWeightSets(QRadioButton *standard, QRadioButton *textbook, const std::function<void()> &changed)
{
    (weightSet() == Chem::Weights::Set::Standard ? standard : textbook)->setChecked(true);
    // The saved option is checked before this connection, so opening a window stores nothing. Only
    // standard's toggled signal is needed, because it fires on both a check and an uncheck.
    QObject::connect(standard, &QRadioButton::toggled, standard, [changed](bool on) {
        QSettings("Kelvora", "Kelvora").setValue(weightSetSetting, on ? "standard" : "textbook");
        changed();
    });
}

Chem::Weights loadWeights(QWidget *window)
{
    QString error;
    Chem::Weights weights = AtomicWeights::load(Module1::db_connection, error);
    // The warning does not stop the weights from being returned.
    if (!error.isEmpty())
        QMessageBox::warning(window, window->windowTitle(), error);
    return weights;
}

QString pointAt(const QString &message, const QString &text, int position)
{
    // A position outside 0 to the text's length shows the message alone.
    if (position < 0 || position > text.size())
        return message.toHtmlEscaped();
    // A position at the very end marks a space after the text. For example, text Ca(OH)2 with
    // position 2 gives Ca, then an underlined ( on pink, then OH)2.
    const QString marked = position < text.size() ? text.mid(position, 1).toHtmlEscaped() : QString("&nbsp;");
    return QString("%1　<span style=\"color: black;\">%2<u style=\"background: rgb(255, 210, "
                   "210);\">%3</u>%4</span>")
        .arg(message.toHtmlEscaped(), text.left(position).toHtmlEscaped(), marked,
             text.mid(position + 1).toHtmlEscaped());
}

void copy(const QString &text)
{
    QApplication::clipboard()->setText(text);
}

} // namespace ToolParts
