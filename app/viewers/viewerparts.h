#pragma once

#include <functional>
#include <span>

#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QRect>
#include <QString>

class QColor;
class QWidget;
class Recordset;

// One read-only box of a viewer: its caption label, their places and the column of the
// row it shows. A viewer's detail display is one table of these.
struct BoxMapping
{
    const char *box;     // object name of the box
    const char *label;   // object name of its caption label
    const char *caption;
    QPoint labelAt;      // the label is sized to its text
    QRect place;
    bool multiLine;      // multi-line, with a vertical scroll bar
    int column;          // position in the row
};

// The list a viewer's entry is picked from, which may hold thousands of entries: filled
// in one step (addItems), its rows as tall as ViewerParts::addRow's and their tooltips
// made only when shown. Until something is picked no entry is current, so that the
// first Down picks the first entry (Qt makes the first entry current when the list takes
// the focus, and Down would then pick the second).
class PickList final : public QListWidget
{
public:
    explicit PickList(QWidget *parent);

    // `rest` gives the entries after those added so far. It is asked once, when the
    // list is scrolled to its end, searched by typing or picked from by name, so that a
    // window shows without waiting for thousands of entries nobody has looked at yet.
    void setRest(std::function<QStringList()> rest);

    // Selects the entry `text`, which runs the list's click handler.
    void pick(const QString &text);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    void addRest();

    std::function<QStringList()> m_rest;
};

// What the substance and compound viewers have in common.
namespace ViewerParts {
// Puts the labels and boxes of `mappings` on `parent`; returns the boxes in table order.
QList<QWidget *> createBoxes(QWidget *parent, std::span<const BoxMapping> mappings);

// Shows the current row of `row` in `boxes`: each box gets its column's text, so a Null
// column, or no row at all, leaves the box empty and nothing of an earlier row stays.
// A value longer than any box can show (thousands of characters) shows its beginning
// and its length.
void fillBoxes(const QList<QWidget *> &boxes, std::span<const BoxMapping> mappings, const Recordset &row);

// The element's name for a caption: element_name of the element's row, or its symbol
// where that is Null.
QString elementName(const Recordset &element);

// True when the query of `set` failed; its error's text has then been shown over
// `window`, so that a failure does not pass for a query without rows.
bool failed(QWidget *window, const Recordset &set);

// Adds a row to one of the viewers' list boxes: rows are as tall as the designed font's,
// so that a list shows as many rows as it was laid out for. The row keeps the whole
// text; its tooltip shows what a box would.
void addRow(QListWidget *list, const QString &text);

// Text of a label, frame, list or box in `colour`.
void setTextColour(QWidget *widget, const QColor &colour);

// A column of a viewer's table for a spreadsheet: its heading and its position in the row.
struct CsvColumn
{
    QString heading;
    int column;
};
// The boxes' columns, headed by their captions without the colon.
QList<CsvColumn> csvColumns(std::span<const BoxMapping> mappings);
// Every row of `rows` as CSV: a line of headings, then a line a row; a field holding a
// comma, a quote or a line break is quoted.
QString csvText(Recordset &rows, const QList<CsvColumn> &columns);
// Puts 导出为 CSV into `window`'s context menu: it asks for a file, proposing the window's
// title, and writes `csv()` there in UTF-8 with a byte-order mark, so that a spreadsheet
// reads the Chinese text.
void addCsvExport(QWidget *window, std::function<QString()> csv);
}
