#include "viewerparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "data/recordset.h"
#include "shell/twips.h"

namespace {

// How much of a value a box or tooltip shows: far more than fits, yet laying out a
// value of 100,000 characters would hold the window for seconds.
constexpr qsizetype lineShown = 100;
constexpr qsizetype multiLineShown = 1000;

// `value` whole, or its first `limit` characters and how long it is.
QString shownPart(const QString &value, qsizetype limit)
{
    if (value.size() <= limit)
        return value;
    if (value[limit - 1].isHighSurrogate())
        --limit;
    return value.left(limit) + QString("……（共 %1 字，只显示前 %2 字）").arg(value.size()).arg(limit);
}

QWidget *createBox(QWidget *parent, const BoxMapping &mapping)
{
    QWidget *box;
    if (mapping.multiLine) {
        auto *edit = new QPlainTextEdit(parent);
        edit->setReadOnly(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box = edit;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setReadOnly(true);
        box = edit;
    }
    box->setObjectName(mapping.box);
    box->setGeometry(mapping.place);
    // Text in the colour of an active window's title bar.
    ViewerParts::setTextColour(box, box->palette().color(QPalette::Active, QPalette::Highlight));
    return box;
}

}

void PickList::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    if (selectedItems().isEmpty())
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

namespace ViewerParts {

QList<QWidget *> createBoxes(QWidget *parent, std::span<const BoxMapping> mappings)
{
    QList<QWidget *> boxes;
    for (const BoxMapping &mapping : mappings) {
        auto *label = new QLabel(QString::fromUtf8(mapping.caption), parent);
        label->setObjectName(mapping.label);
        label->move(mapping.labelAt);
        label->adjustSize();
        boxes << createBox(parent, mapping);
    }
    return boxes;
}

void fillBoxes(const QList<QWidget *> &boxes, std::span<const BoxMapping> mappings, const Recordset &row)
{
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QString text = row.value(mappings[i].column);
        if (auto *line = qobject_cast<QLineEdit *>(boxes[i])) {
            line->setText(shownPart(text, lineShown));
            line->setCursorPosition(0); // a long value shows its beginning
        } else if (auto *multi = qobject_cast<QPlainTextEdit *>(boxes[i])) {
            multi->setPlainText(shownPart(text, multiLineShown));
        }
    }
}

QString elementName(const Recordset &element)
{
    enum { ElementSymbol = 1, ElementName = 2 };
    return element.isNull(ElementName) ? element.value(ElementSymbol) : element.value(ElementName);
}

bool failed(QWidget *window, const Recordset &set)
{
    if (set.isOpen())
        return false;
    QMessageBox::warning(window, "Kelvora", set.lastError());
    return true;
}

void addRow(QListWidget *list, const QString &text)
{
    // Made whole before it joins the list, which then lays it out once.
    auto *row = new QListWidgetItem(text);
    row->setSizeHint(QSize(0, tw(210)));
    row->setToolTip(shownPart(text, lineShown)); // a narrow row shows the beginning of a long value
    list->addItem(row);
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    widget->setPalette(pal);
}

void pick(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> rows = list->findItems(text, Qt::MatchExactly);
    if (!rows.isEmpty())
        list->setCurrentItem(rows.first());
}

}
