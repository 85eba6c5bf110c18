/*
 * Shows every element's standard and textbook atomic weight in a grid where only the textbook
 * column can be edited, and writes back the rows whose values changed. m_symbols fixes the row
 * order. m_shown keeps each row's textbook text as last loaded or saved, and an edit is compared
 * against it. Saving first validates every changed row, then writes the rows one by one. The
 * dialog is accepted only when every write succeeded.
 */
#include "frmTextbookWeights.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include "common/Module1.h"
#include "common/twips.h"
#include "data/database.h"
#include "data/settings.h"
#include "tools/atomicweights.h"

namespace {

// Grid column indexes, in the order of the header labels.
enum Column { Symbol, Standard, Textbook };

const struct
{
    const char *name;
    const char *caption;
    QRect place; // twips
} buttons[] = {
    {"cmdSave", "保存", {2760, 6120, 1200, 420}},
    {"cmdCancel", "取消", {4080, 6120, 1200, 420}},
};

// A missing weight appears as an empty cell.
QString text(const std::optional<Chem::Decimal> &weight)
{
    return weight ? weight->toString() : QString();
}

} // namespace

frmTextbookWeights::frmTextbookWeights(const Chem::Weights &weights, QWidget *parent)
    : QDialog(parent)
    , m_grid(new QTableWidget(this))
    , m_symbols(weights.symbols())
{
    setObjectName("frmTextbookWeights");
    setWindowTitle("课本近似值");
    setFixedSize(tw(5400), tw(6660));
    m_grid->setObjectName("grdWeights");
    m_grid->setAccessibleName("相对原子质量：元素、元素周期表值、课本近似值");
    m_grid->setGeometry(twRect(120, 120, 5160, 5880));
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({"元素", "元素周期表值", "课本近似值"});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setRowCount(int(m_symbols.size()));
    for (int row = 0; row < m_symbols.size(); ++row) {
        const QString &symbol = m_symbols[row];
        const QString shown = text(weights.weight(symbol, Chem::Weights::Set::Textbook));
        m_shown << shown;
        const QString cells[] = {symbol, text(weights.weight(symbol, Chem::Weights::Set::Standard)), shown};
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            // Symbol and standard cells are read-only; only the textbook cell accepts edits.
            if (column != Textbook)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(row, column, item);
        }
    }
    for (const auto &b : buttons) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(b.name);
        button->setAccessibleName(b.caption);
        button->setGeometry(twRect(b.place.x(), b.place.y(), b.place.width(), b.place.height()));
    }
    // The buttons are found by the object names set from the table above, so those names must
    // match.
    connect(findChild<QPushButton *>("cmdSave"), &QPushButton::clicked, this,
            &frmTextbookWeights::cmdSave_Click);
    connect(findChild<QPushButton *>("cmdCancel"), &QPushButton::clicked, this, &QDialog::reject);
}

// Writes the textbook values of `rows` as the record editors write: through kelvora.ini's
// editor_connection where it gives one (a role that may write), else through the
// program's connection. The error's text, or the empty text.
QString frmTextbookWeights::save(const QList<int> &rows)
{
    const QString editorConnection = Settings::database(Module1::program_folder()).editorConnection;
    QSqlDatabase editor;
    QString error;
    if (!editorConnection.isEmpty())
        error = Database::open(editor, editorConnection, "kelvora-textbook-weights");
    // Stops at the first failure. Rows written before it keep their new m_shown value, so a later
    // save skips them.
    for (int i = 0; error.isEmpty() && i < rows.size(); ++i) {
        const int row = rows[i];
        const QString value = m_grid->item(row, Textbook)->text().trimmed();
        error = AtomicWeights::saveTextbookWeight(
            editorConnection.isEmpty() ? Module1::db_connection : editor, m_symbols[row], value);
        if (error.isEmpty())
            m_shown[row] = value;
    }
    // Only a connection that was actually opened is closed.
    if (editor.isValid())
        Database::close(editor);
    return error;
}

// Only the rows changed are written; a value that is not a plain decimal is refused
// before anything is saved.
void frmTextbookWeights::cmdSave_Click()
{
    QList<int> changed;
    for (int row = 0; row < m_symbols.size(); ++row) {
        const QString value = m_grid->item(row, Textbook)->text().trimmed();
        // Trimmed text equal to what was loaded is unchanged and skipped. An emptied cell counts
        // as a change and is saved empty.
        if (value == m_shown[row])
            continue;
        if (!value.isEmpty() && !Chem::Decimal::parse(value)) {
            // The offending cell is selected and nothing is written, so a bad value in any row
            // blocks the whole save.
            m_grid->setCurrentCell(row, Textbook);
            QMessageBox::warning(this, windowTitle(),
                                 QString("%1 的课本近似值“%2”不是数值").arg(m_symbols[row], value));
            return;
        }
        changed << row;
    }
    // On a failed write the dialog stays open with the error shown.
    if (const QString error = save(changed); !error.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    accept();
}
