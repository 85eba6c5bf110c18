#include "RecordEditor.h"

#include <algorithm>
#include <limits>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextDocument>

#include "common/Module1.h"
#include "common/application.h"
#include "common/twips.h"
#include "data/database.h"
#include "data/namelist.h"
#include "data/queries.h"
#include "data/search.h"
#include "data/settings.h"

namespace {

const QString editorConnectionName = "kelvora-editor";

const QString reloadOffer = "要载入保存在数据库中的这条记录吗？\n"
                            "选“是”会用数据库中的内容替换你输入的内容；"
                            "选“否”保留你输入的内容（可以先把它复制下来）。";

QRect twips(const QRect &place)
{
    return twRect(place.x(), place.y(), place.width(), place.height());
}

const QColor requiredColour(255, 0, 0);
const QColor activeCaptionColour(10, 36, 106); // the element list is drawn in it

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(role, colour);
    widget->setPalette(pal);
}

// A label keeps the centre line of its place: the fonts here are taller than the
// places were drawn for. Without a width it is as wide as its text.
QLabel *makeLabel(QWidget *parent, const QString &text, const QRect &place,
                  Qt::Alignment alignment = Qt::AlignLeft, const QFont &font = QFont())
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QRect r = twips(place);
    const QSize hint = label->sizeHint();
    if (r.width() == 0)
        r.setWidth(hint.width());
    const int height = std::max(r.height(), hint.height());
    label->setGeometry(r.x(), r.center().y() + 1 - height / 2, r.width(), height);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

// A drop-down list to pick from. Its list drops below the box, a few entries high, as
// on Windows: the style's own popup would lay out every entry before it opens.
QComboBox *makeList(QWidget *parent, const char *name, const QRect &place)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setGeometry(twips(place));
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list->setStyleSheet("combobox-popup: 0;");
    // With a scroll bar, which the style's popup had switched off: there is more below.
    list->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

// A "请注意" box at least as wide as a window manager needs to show its whole title:
// a short message alone makes it narrower.
int notice(QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::NoIcon, "请注意", text, buttons, parent);
    auto *grid = static_cast<QGridLayout *>(box.layout());
    grid->addItem(new QSpacerItem(tw(3000), 0), grid->rowCount(), 0, 1, grid->columnCount());
    return box.exec();
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(twips(place));
    button->setAutoDefault(false); // Enter in a box never saves
    return button;
}

}

RecordEditor::RecordEditor(const EditorDef &def, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , m_def(def)
{
    const TableSchema &table = def.table();
    for (const EditorBox &box : def.boxes)
        m_columns << int(table.columns.indexOf(box.column));
    m_nameBox = int(m_columns.indexOf(table.columns.indexOf(def.nameColumn)));
    m_elementColumn = int(table.columns.indexOf(def.elementColumn));
    build();
    m_editorConnection = Settings::database(Module1::program_folder()).editorConnection;
    load();
}

RecordEditor::~RecordEditor()
{
    if (m_editorDb.isValid())
        Database::close(m_editorDb);
}

// The editors write through editor_connection where kelvora.ini gives one (a role that
// may write, the primary of replicated servers); else through the program's connection.
// One that cannot be opened is told and tried again at the next action: the editor
// never falls back to the program's connection, whose role may only read.
bool RecordEditor::connected()
{
    if (m_editorConnection.isEmpty() || m_editorDb.isValid())
        return true;
    if (const QString error = Database::open(m_editorDb, m_editorConnection, editorConnectionName);
        !error.isEmpty()) {
        tell(error);
        return false;
    }
    if (m_combo1->count() <= 1) // the elements could not be listed before
        listElements();
    return true;
}

const QSqlDatabase &RecordEditor::db() const
{
    return m_editorConnection.isEmpty() ? Module1::db_connection : m_editorDb;
}

void RecordEditor::build()
{
    setObjectName(m_def.name);
    setWindowTitle(m_def.caption);
    setFixedSize(tw(m_def.client.width()), tw(m_def.client.height()));
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());

    auto *frame = new QGroupBox("管理功能选择", this);
    frame->setObjectName("Frame1");
    frame->setGeometry(twips(m_def.frame));
    m_option1 = new QRadioButton("新增", frame);
    m_option1->setObjectName("Option1");
    m_option1->setGeometry(twips(m_def.option1));
    m_option1->setChecked(true);
    m_option2 = new QRadioButton("修改原有数据信息", frame);
    m_option2->setObjectName("Option2");
    m_option2->setGeometry(twips(m_def.option2));

    m_label6 = makeLabel(this, m_def.label6, m_def.label6Place);
    m_label6->setObjectName("Label6");
    m_combo2 = makeList(this, "Combo2", m_def.combo2);
    // The name list may stand for every name of a large table: it reads them as they
    // are scrolled to, and never measures its entries one by one.
    m_names = new NameList(m_def.table(), m_def.nameColumn, m_combo2);
    m_combo2->setModel(m_names);
    static_cast<QListView *>(m_combo2->view())->setUniformItemSizes(true);
    connect(m_names, &NameList::failed, this, &RecordEditor::tell);
    // The arrow keys, too, read on at the last name held.
    connect(m_combo2, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index == m_names->rowCount() - 1 && m_names->canFetchMore({}))
            m_names->fetchMore({});
    });
    m_label6->hide();
    m_combo2->hide();

    QLabel *label1 = makeLabel(this, "所属元素：", m_def.label1Place);
    label1->setObjectName("Label1");
    setTextColour(label1, requiredColour);
    m_combo1 = makeList(this, "Combo1", m_def.combo1);
    setTextColour(m_combo1, activeCaptionColour);

    for (const EditorBox &def : m_def.boxes) {
        const bool besideBox = def.labelPlace.width() > 0;
        QLabel *label = makeLabel(this, def.label, def.labelPlace,
                                  besideBox ? Qt::AlignRight : Qt::AlignLeft);
        if (m_boxes.size() == m_nameBox)
            setTextColour(label, requiredColour);
        QWidget *box;
        if (def.multiLine) {
            auto *edit = new QPlainTextEdit(this);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setTabChangesFocus(true);
            connect(edit, &QPlainTextEdit::textChanged, this, &RecordEditor::boxChanged);
            box = edit;
        } else {
            auto *edit = new QLineEdit(this);
            edit->setMaxLength(std::numeric_limits<int>::max()); // any length is stored
            connect(edit, &QLineEdit::textChanged, this, &RecordEditor::boxChanged);
            box = edit;
        }
        box->setObjectName(QString("Text1_%1").arg(def.index));
        box->setGeometry(twips(def.place));
        box->setFont(songti(10.5));
        m_boxes << box;
    }

    auto *label17 = makeLabel(this, "请注意：红色的为必须填写的项目。", m_def.label17,
                              Qt::AlignLeft, songti(10.5));
    label17->setObjectName("Label17");
    setTextColour(label17, requiredColour);

    m_command1 = makeButton(this, "Command1", "添加(&A)", m_def.command1);
    m_command3 = makeButton(this, "Command3", "修改(&C)", m_def.command1);
    m_command3->hide();
    m_command4 = makeButton(this, "Command4", "删除(&D)", m_def.command4);
    m_command4->hide();
    QPushButton *command2 = makeButton(this, "Command2", "关闭(&Q)", m_def.command2);

    auto *stb1 = new QStatusBar(this);
    stb1->setObjectName("stb1");
    stb1->setSizeGripEnabled(false);
    stb1->setGeometry(0, height() - tw(375), width(), tw(375));
    m_status = new QLabel(stb1);
    m_status->setObjectName("Panel1");
    m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    stb1->addWidget(m_status, 1);

    connect(m_option1, &QRadioButton::toggled, this, [this](bool on) { if (on) addMode(); });
    connect(m_option2, &QRadioButton::toggled, this, [this](bool on) { if (on) modifyMode(); });
    connect(m_combo2, &QComboBox::activated, this, &RecordEditor::loadPicked);
    connect(m_command1, &QPushButton::clicked, this, [this] { confirm(false); });
    connect(m_command3, &QPushButton::clicked, this, [this] { confirm(true); });
    connect(m_command4, &QPushButton::clicked, this, &RecordEditor::deletePicked);
    connect(command2, &QPushButton::clicked, this, &QDialog::close);
}

void RecordEditor::load()
{
    setButtonsEnabled(false);
    m_combo1->addItem("请选择元素");
    if (connected())
        listElements();
    m_combo1->setCurrentIndex(0);
    Module1::record_edited = false;
    setButtonsEnabled(false);
}

// Each entry carries its atomic number: a record selects its element by number.
void RecordEditor::listElements()
{
    Recordset elements = Queries::elementList(db());
    for (elements.moveFirst(); !elements.eof(); elements.moveNext()) {
        if (!elements.isNull(1))
            m_combo1->addItem(elements.value(1), elements.value(0).trimmed().toInt());
    }
    if (!elements.lastError().isEmpty())
        tell(elements.lastError());
}

void RecordEditor::keyPressEvent(QKeyEvent *event)
{
    // Only "关闭(&Q)" and the close box close the window: a stray Esc loses nothing typed.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

void RecordEditor::addMode()
{
    m_loaded = {};
    emptyBoxes();
    m_command1->show();
    m_command3->hide();
    m_command4->hide();
    m_combo2->hide();
    m_label6->hide();
    Module1::record_edited = false;
    m_combo1->setCurrentIndex(0);
}

void RecordEditor::modifyMode()
{
    m_loaded = {};
    clearForm();
    m_combo2->show();
    if (connected()) {
        if (const QString error = m_names->fill(db()); !error.isEmpty())
            tell(error);
        if (m_combo2->count() > 0)
            m_combo2->setCurrentIndex(0);
    }
    showSelected();
    m_label6->show();
    m_command1->hide();
    m_command3->show();
    m_command4->show();
}

// Loads the entry the name list stands on, as not yet edited. Over an empty table
// nothing is loaded: the form stays empty.
void RecordEditor::showSelected()
{
    if (m_combo2->currentIndex() >= 0)
        loadPicked();
    Module1::record_edited = false;
    m_command3->setEnabled(false);
}

// Loads the very row the picked entry stands for, so that rows of one name are each
// reached.
void RecordEditor::loadPicked()
{
    emptyBoxes();
    const QString name = m_combo2->currentText();
    m_loaded = Queries::listedRecord(db(), m_def.table(), m_names->rowIdAt(m_combo2->currentIndex()), name,
                                     Recordset::Lock::Optimistic);
    const Recordset &row = m_loaded;
    if (row.recordCount() == 0) {
        // The row went or was renamed since the list was filled (here or elsewhere):
        // the form is left empty and unedited, with a word on why.
        m_combo1->setCurrentIndex(0);
        Module1::record_edited = false;
        setButtonsEnabled(false);
        tell(row.isOpen() ? QString(m_def.notFound).arg(name) : row.lastError());
        return;
    }
    m_command4->setEnabled(true);
    selectElement(row.value(m_elementColumn));
    for (int box = 0; box < m_boxes.size(); ++box) {
        if (!row.isNull(m_columns[box]))
            setBoxText(box, row.value(m_columns[box]));
    }
    if (!m_def.pickMarksEdited) {
        Module1::record_edited = false;
        setButtonsEnabled(false);
    }
}

void RecordEditor::boxChanged()
{
    Module1::record_edited = true;
    setButtonsEnabled(true);
}

void RecordEditor::confirm(bool modify)
{
    if (!connected())
        return;
    if (boxText(m_nameBox).trimmed().isEmpty())
        return tell("中文名信息不能为空");
    if (m_combo1->currentIndex() <= 0)
        return tell(m_def.noElement);
    if (!Module1::record_edited)
        return;
    if (modify && m_combo2->currentIndex() < 0)
        return tell(m_def.nothingToModify);
    // A failed write keeps what was typed, to try again.
    if (!ask(modify ? m_def.askModify : m_def.askAdd) || (modify ? this->modify() : add()))
        clearForm();
}

namespace {
const QString notAdded = "无法添加记录", notModified = "无法修改记录", notDeleted = "无法删除记录";
}

// Whether the form is done with: the record was added, or refused as a duplicate. The
// name is checked as the row is stored, so that two programs never both add it.
bool RecordEditor::add()
{
    Recordset row = m_def.appendTarget(db());
    if (!row.isOpen())
        return refuse(notAdded, notAdded + "\n" + row.lastError());
    row.addNew();
    const QString error = write(row);
    if (row.errorKind() == DataError::Kind::Duplicate)
        return !refuse(notAdded, m_def.duplicate);
    if (!error.isEmpty())
        return refuse(notAdded, notAdded + "\n" + error);
    setStatus(m_def.added);
    return true;
}

// Changes the row picked last, even where box 0 now holds a new name; where another
// program changed or removed that row since, or the new name is taken, nothing is
// written. Whether the form is done with.
bool RecordEditor::modify()
{
    if (m_loaded.eof())
        return refuse(notModified, notModified + "\n" + QString(m_def.notFound).arg(m_combo2->currentText()));
    const QString error = write(m_loaded);
    if (error.isEmpty()) {
        setStatus(m_def.modified);
        return true;
    }
    m_loaded.cancelUpdate(); // the next try writes what the boxes hold then
    // A record changed elsewhere is loaded again only if the user says so.
    if (m_loaded.errorKind() == DataError::Kind::Changed) {
        setStatus(notModified);
        if (ask(notModified + "\n" + error + "\n" + reloadOffer))
            loadPicked();
        return false;
    }
    return refuse(notModified, m_loaded.errorKind() == DataError::Kind::Duplicate
                                   ? QString(m_def.duplicate)
                                   : notModified + "\n" + error);
}

// Deletes the row picked last, where no other program changed it since, and shows the
// entry that takes its place in the list.
void RecordEditor::deletePicked()
{
    if (!connected())
        return;
    const QString name = m_loaded.value(m_columns[m_nameBox]);
    if (m_loaded.eof() || !ask(QString(m_def.askDelete).arg(name)))
        return;
    if (!m_loaded.remove()) {
        refuse(notDeleted, notDeleted + "\n" + m_loaded.lastError());
        return;
    }
    Search::catchUp(db());
    setStatus(m_def.deleted);
    m_names->removeEntry(m_combo2->currentIndex());
    clearForm();
    showSelected();
}

// Fills the current row of `row` from the form and saves it as one whole. An empty box
// leaves its column as it is: Null in a new row, the stored value in a changed one.
QString RecordEditor::write(Recordset &row)
{
    const QString elementName = m_combo1->currentText();
    Recordset element = Queries::elementByName(db(), elementName);
    if (!element.isOpen())
        return element.lastError();
    if (element.recordCount() == 0)
        return QString("元素表中已没有“%1”。").arg(elementName);
    row.setValue(m_elementColumn, element.value(0));
    for (int box = 0; box < m_boxes.size(); ++box) {
        // A name is stored without blanks around it: they are easily typed, never seen.
        const QString text = box == m_nameBox ? boxText(box).trimmed() : boxText(box);
        if (!text.isEmpty())
            row.setValue(m_columns[box], text);
    }
    if (!row.update())
        return row.lastError();
    // The saved row is searchable at once, also where the classrooms' connections may
    // only read. The row is saved either way; what fails here is done by the next search
    // or save that may write.
    Search::catchUp(db());
    return {};
}

QString RecordEditor::boxText(int box) const
{
    if (auto *line = qobject_cast<QLineEdit *>(m_boxes[box]))
        return line->text();
    // The raw text keeps every character typed (non-breaking blanks too); only the
    // editor's own paragraph and line breaks become '\n'.
    QString text = static_cast<QPlainTextEdit *>(m_boxes[box])->document()->toRawText();
    return text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
}

// Like typing, setting a box to the text it holds is no change.
void RecordEditor::setBoxText(int box, const QString &text)
{
    if (boxText(box) == text)
        return;
    if (auto *line = qobject_cast<QLineEdit *>(m_boxes[box])) {
        line->setText(text);
        line->setCursorPosition(0); // a long value shows its beginning
    } else {
        static_cast<QPlainTextEdit *>(m_boxes[box])->setPlainText(text);
    }
}

void RecordEditor::emptyBoxes()
{
    for (int box = 0; box < m_boxes.size(); ++box)
        setBoxText(box, {});
}

// Also 删除 waits for a record to be picked again.
void RecordEditor::clearForm()
{
    emptyBoxes();
    m_combo1->setCurrentIndex(0);
    m_command4->setEnabled(false);
}

// A Null element, or one the list lacks, leaves the prompt selected: the user chooses.
void RecordEditor::selectElement(const QString &atomicNumber)
{
    bool ok = false;
    const int number = atomicNumber.trimmed().toInt(&ok);
    m_combo1->setCurrentIndex(ok ? std::max(m_combo1->findData(number), 0) : 0);
}

void RecordEditor::setButtonsEnabled(bool enabled)
{
    m_command1->setEnabled(enabled);
    m_command3->setEnabled(enabled);
}

void RecordEditor::setStatus(const QString &text)
{
    m_status->setText(text);
}

// Tells why nothing was written, in the status bar first; false.
bool RecordEditor::refuse(const QString &outcome, const QString &text)
{
    setStatus(outcome);
    tell(text);
    return false;
}

void RecordEditor::tell(const QString &text)
{
    notice(this, text, QMessageBox::Ok);
}

bool RecordEditor::ask(const QString &text)
{
    return notice(this, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}
