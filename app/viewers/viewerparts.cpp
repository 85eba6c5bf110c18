/*
 * Builds the pieces shared by the substance and compound viewers. createBoxes turns a BoxMapping
 * table into captioned read-only boxes, and fillBoxes pairs those boxes with the same table by
 * index, so both calls need the same table. PickList keeps back the entries after the first ones
 * until the list is scrolled to its end, searched by typing or picked from by name. The CSV
 * functions turn a recordset and a column list into text, which addCsvExport writes out from a
 * context-menu action.
 */
#include "viewerparts.h"

#include <utility>

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "common/cuttext.h"
#include "common/twips.h"
#include "data/recordset.h"

namespace {

// How much of a value a box or tooltip shows: far more than fits, yet laying out a
// value of 100,000 characters would hold the window for seconds.
constexpr qsizetype lineShown = 100;
constexpr qsizetype multiLineShown = 1000;

// Rows are as tall as the designed font's, so that a list shows as many rows as it was
// laid out for.
const QSize rowSize(0, tw(210));

// `value` whole, or its first `limit` characters and how long it is.
QString shownPart(const QString &value, qsizetype limit)
{
    // The limit counts UTF-16 units: with a limit of 100, a 250-unit value gives its first 100
    // units plus a note giving 250 and 100.
    if (value.size() <= limit)
        return value;
    // A high surrogate as the last kept unit would split a pair, so one unit less is kept and the
    // note reports 99 rather than 100.
    if (value[limit - 1].isHighSurrogate())
        --limit;
    return value.left(limit) + QString("……（共 %1 字，只显示前 %2 字）").arg(value.size()).arg(limit);
}

QWidget *createBox(QWidget *parent, const BoxMapping &mapping)
{
    QWidget *box;
    // Only the single-line box gets tipWhenCut; the multi-line one scrolls instead.
    if (mapping.multiLine) {
        auto *edit = new QPlainTextEdit(parent);
        edit->setReadOnly(true);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box = edit;
    } else {
        auto *edit = new QLineEdit(parent);
        edit->setReadOnly(true);
        tipWhenCut(edit);
        box = edit;
    }
    box->setObjectName(mapping.box);
    box->setGeometry(mapping.place);
    // Text in the colour of an active window's title bar.
    ViewerParts::setTextColour(box, box->palette().color(QPalette::Active, QPalette::Highlight));
    return box;
}

// A pick list's rows: their size and tooltip come from here rather than from data held
// by each of thousands of rows.
class PickRows final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row gets the same size whatever its index, which with uniform item sizes spares the
    // view from measuring thousands of rows.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return rowSize; }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        // Other help events, such as What's This, keep the base behaviour.
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // The tooltip is made from the row's text only when it is asked for, cut like a box's
        // text.
        QToolTip::showText(event->globalPos(), shownPart(index.data().toString(), lineShown), view,
                           option.rect);
        return true;
    }
};

}

PickList::PickList(QWidget *parent)
    : QListWidget(parent)
{
    setItemDelegate(new PickRows(this));
    setUniformItemSizes(true);
    // Reaching the scroll bar's maximum asks for the rest; after the first time m_rest is empty
    // and this does nothing.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == verticalScrollBar()->maximum())
            addRest();
    });
}

void PickList::setRest(std::function<QStringList()> rest)
{
    m_rest = std::move(rest);
}

void PickList::addRest()
{
    // std::exchange empties m_rest before the old function runs, so a re-entry during the call or
    // during addItems (which can move the scroll bar to its maximum again) adds nothing twice.
    if (m_rest)
        addItems(std::exchange(m_rest, nullptr)());
}

void PickList::pick(const QString &text)
{
    // The rest is added first so that a name beyond the entries shown so far can be found; an
    // unknown name changes nothing.
    addRest();
    const QList<QListWidgetItem *> rows = findItems(text, Qt::MatchExactly);
    if (!rows.isEmpty())
        setCurrentItem(rows.first());
}

void PickList::keyboardSearch(const QString &search)
{
    addRest();
    QListWidget::keyboardSearch(search);
}

void PickList::focusInEvent(QFocusEvent *event)
{
    // The base handler may make a row current; with nothing selected the current index is cleared
    // with NoUpdate, which leaves the selection untouched.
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
    // Boxes and mappings are paired by index, so `mappings` must hold at least as many entries as
    // `boxes`.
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
    // An open set counts as success even when it holds no rows.
    if (set.isOpen())
        return false;
    QMessageBox::warning(window, "Kelvora", set.lastError());
    return true;
}

void addRow(QListWidget *list, const QString &text)
{
    // Made whole before it joins the list, which then lays it out once.
    auto *row = new QListWidgetItem(text);
    // Rows of a plain list get their size here; a PickList's rows take it from its delegate.
    row->setSizeHint(rowSize);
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

QList<CsvColumn> csvColumns(std::span<const BoxMapping> mappings)
{
    QList<CsvColumn> columns;
    for (const BoxMapping &mapping : mappings)
        columns.append({QString::fromUtf8(mapping.caption).remove("：").remove(':').trimmed(), mapping.column});
    return columns;
}

QString csvText(Recordset &rows, const QList<CsvColumn> &columns)
{
    const auto field = [](QString text) {
        // A field holding a comma, quote, CR or LF is quoted and its quotes doubled: a"b,c becomes
        // "a""b,c".
        if (!text.contains(QRegularExpression("[,\"\r\n]")))
            return text;
        return '"' + text.replace('"', "\"\"") + '"';
    };
    QStringList line;
    for (const CsvColumn &column : columns)
        line << field(column.heading);
    QString csv = line.join(',') + "\r\n";
    // This reads from the first row and leaves `rows` at its end, which is why it takes a
    // non-const set.
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        line.clear();
        for (const CsvColumn &column : columns)
            line << field(rows.value(column.column));
        csv += line.join(',') + "\r\n";
    }
    return csv;
}

void addCsvExport(QWidget *window, std::function<QString()> csv)
{
    auto *action = new QAction("导出为 CSV(&V)…", window);
    // `csv` runs only after a file has been chosen, so the query behind it runs only for an export
    // that goes ahead.
    QObject::connect(action, &QAction::triggered, window, [window, csv = std::move(csv)] {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString path = QFileDialog::getSaveFileName(window, "导出为 CSV", documents + "/" + window->windowTitle().simplified() + ".csv",
                                                          "CSV 文件 (*.csv)");
        if (path.isEmpty())
            return;
        QSaveFile file(path);
        // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves
        // an existing file as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF" + csv().toUtf8()) < 0 || !file.commit())
            QMessageBox::warning(window, "请注意", path + "：" + file.errorString());
    });
    window->addAction(action);
    // The window's context menu then lists its actions, the export among them.
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}
