#include <algorithm>
#include <functional>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>
#include <QTextDocument>

#include "backoffice/compound_modify.h"
#include "backoffice/danzhi_mod.h"
#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "data/queries.h"
#include "data/schema.h"
#include "data/search.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"
#include "support/pgserver.h"

// The two back-office editors, driven through their windows and message boxes.
class tst_backoffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { Fixture::engines(); }
    void initTestCase();
    void init() { Fixture::fetchEngine(); }
    void cleanup();

    void layoutInBothModes_data() { editors(); }
    void layoutInBothModes();
    void requiredChecksInOrder_data();
    void requiredChecksInOrder();
    void editedFlagAndButtons_data() { editors(); }
    void editedFlagAndButtons();
    void answeringNoStoresNothing_data();
    void answeringNoStoresNothing();
    void duplicateAddIsRefused_data() { editors(); }
    void duplicateAddIsRefused();
    void firstRecordKeepsUntypedColumnsNull_data() { editors(); }
    void firstRecordKeepsUntypedColumnsNull();
    void everyBoxRoundTripsExactly_data() { editors(); }
    void everyBoxRoundTripsExactly();
    void modifyKeepsEmptiedColumnsAndMovesElement_data() { editors(); }
    void modifyKeepsEmptiedColumnsAndMovesElement();
    void renameChangesTheFirstRowOnly_data() { editors(); }
    void renameChangesTheFirstRowOnly();
    void namesComparedTrimmed_data();
    void namesComparedTrimmed();
    void deleteRemovesThePickedRecord_data() { editors(); }
    void deleteRemovesThePickedRecord();
    void deleteRefused_data();
    void deleteRefused();
    void failedWriteKeepsTheForm_data();
    void failedWriteKeepsTheForm();
    void anotherProgramsSaveIsKept_data() { editors(); }
    void anotherProgramsSaveIsKept();
    void longNameListFillsAsNeeded_data() { editors(); }
    void longNameListFillsAsNeeded();
    void modifyOverAnEmptyTable_data() { editors(); }
    void modifyOverAnEmptyTable();
    void vanishedNameAndUnlistedElement_data() { editors(); }
    void vanishedNameAndUnlistedElement();
    void menuOpensEditorsModally_data() { editors(); }
    void menuOpensEditorsModally();
    void storedRecordsReachTheViewers();

private:
    static void editors();
};

namespace {

// What each editor is required to do, written out independently of the windows.
struct Editor
{
    const char *name;
    const char *caption;
    const TableSchema &(*table)();
    const char *elementColumn;
    const char *nameColumn;
    QList<std::pair<int, const char *>> boxes; // Text1 index and the column it stands for
    const char *noElement;
    const char *askAdd;
    const char *askModify;
    const char *added;
    const char *modified;
    const char *askDelete;
    const char *deleted;
    const char *duplicate;
    bool pickMarksEdited;
    Recordset (*byName)(const QSqlDatabase &, const QString &, Recordset::Lock);
    Recordset (*names)(const QSqlDatabase &);
    std::function<QDialog *(QWidget *)> open;
};

const Editor substanceEditor{
    "danzhi_mod", "后台单质数据管理", Schema::danzhiTable, "atomic_number", "element_name",
    {{0, "element_name"}, {1, "english_name"}, {3, "chemical_formula"},
     {4, "solubility_cold_water"}, {9, "solubility_hot_water"}, {8, "solubility_other_solvents"},
     {5, "melting_point"}, {6, "boiling_point"}, {7, "density"}, {10, "physical_state"},
     {11, "source"}, {12, "uses"}, {13, "remarks"}},
    "请选择此单质所属元素", "是否添加新单质记录？", "是否修改单质记录？", "增加单质记录成功",
    "修改单质记录成功", "是否删除单质记录“%1”？", "删除单质记录成功", "已有相同单质", true,
    Queries::substanceByName, Queries::substanceNames,
    [](QWidget *parent) { return new danzhi_mod(parent); }};

const Editor compoundEditor{
    "compound_modify", "后台化合物管理", Schema::compoundTable, "element_class", "compound_name",
    {{0, "compound_name"}, {1, "english_name"}, {2, "formula_weight"}, {3, "chemical_formula"},
     {4, "solubility"}, {5, "melting_point"}, {6, "boiling_point"}, {7, "density"},
     {8, "common_name"}, {9, "compound_type"}, {10, "physical_state"}, {11, "source"},
     {12, "uses"}, {13, "remarks"}},
    "请选择此化合物所属元素", "是否添加新化合物记录？", "是否修改化合物记录？", "增加记录成功",
    "修改记录成功", "是否删除化合物记录“%1”？", "删除记录成功", "已有相同化合物", false,
    Queries::compoundByName, Queries::compoundNames,
    [](QWidget *parent) { return new compound_modify(parent); }};

const Editor &editorOf(const QString &name)
{
    return name == "danzhi_mod" ? substanceEditor : compoundEditor;
}

// A record text for the editor's table: the element, the name and further columns.
QString record(const Editor &e, const QString &element, const QString &name,
               const QList<std::pair<QString, QString>> &more = {})
{
    QString text = QString("%1: %2\n%3: %4\n").arg(e.elementColumn, element, e.nameColumn, name);
    for (const auto &[column, value] : more)
        text += column + ": " + QString(value).replace("\n", "\n  ") + "\n";
    return text + "\n";
}

// Installs the fixture with `records` in the editor's table and opens it as the program does.
bool install(const Editor &e, const QStringList &records,
             const std::function<void(QHash<QString, QString> &)> &change = {})
{
    QHash<QString, QString> tables = Fixture::standard();
    tables[e.table().name] += records.join("");
    if (change)
        change(tables);
    if (!Fixture::install(tables))
        return false;
    const QString error = Database::open(Module1::db_connection, Fixture::target(), Module1::connectionName);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return error.isEmpty();
}

// The stored rows of `name`, in table order: column name to value, Null as a null QVariant.
QList<QVariantHash> rowsNamed(const Editor &e, const QString &name)
{
    QList<QVariantHash> rows;
    Recordset rs = e.byName(Module1::db_connection, name, Recordset::Lock::ReadOnly);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QVariantHash row;
        const QStringList columns = e.table().columns;
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns[i], rs.isNull(i) ? QVariant() : QVariant(rs.value(i)));
        rows << row;
    }
    return rows;
}

QStringList storedNames(const Editor &e)
{
    QStringList names;
    Recordset rs = e.names(Module1::db_connection);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        names << rs.value(0);
    return names;
}

// The editor's window and its controls, found by name.
struct Form
{
    QDialog *window;

    template<class T>
    T *get(const QString &name) const
    {
        T *child = window->findChild<T *>(name);
        if (!child)
            qFatal("no control %s", qPrintable(name));
        return child;
    }
    QRadioButton *option(int n) const { return get<QRadioButton>(QString("Option%1").arg(n)); }
    QComboBox *combo(int n) const { return get<QComboBox>(QString("Combo%1").arg(n)); }
    QPushButton *command(int n) const { return get<QPushButton>(QString("Command%1").arg(n)); }
    QWidget *box(int index) const { return get<QWidget>(QString("Text1_%1").arg(index)); }
    QString status() const { return get<QLabel>("Panel1")->text(); }

    QString text(int index) const
    {
        QWidget *w = box(index);
        if (auto *line = qobject_cast<QLineEdit *>(w))
            return line->text();
        // What the box holds, non-breaking blanks included.
        QString raw = static_cast<QPlainTextEdit *>(w)->document()->toRawText();
        return raw.replace(QChar::ParagraphSeparator, '\n');
    }
    QStringList texts(const Editor &e) const
    {
        QStringList all;
        for (const auto &[index, column] : e.boxes)
            all << text(index);
        return all;
    }
    bool empty(const Editor &e) const { return texts(e).join("").isEmpty(); }
};

// Types `text` into a box as an input method commits it, which is how Chinese arrives.
void type(QWidget *box, const QString &text)
{
    box->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

void erase(QWidget *box)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
}

void click(QWidget *w)
{
    Mouse::click(w, QPoint(8, w->height() / 2));
}

// Picks an entry from a drop-down list the way a user does: open it, move, Enter.
void pickEntry(QComboBox *combo, int index)
{
    combo->showPopup();
    combo->view()->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QCOMPARE(combo->currentIndex(), index);
}

void pick(QComboBox *combo, const QString &entry)
{
    const int index = combo->findText(entry);
    QVERIFY2(index >= 0, qPrintable(entry));
    pickEntry(combo, index);
}

QString notFound(const QString &editor, const QString &name)
{
    return QString(editor == "danzhi_mod" ? "库中已没有名为“%1”的单质记录。"
                                          : "库中已没有名为“%1”的化合物记录。")
        .arg(name);
}

struct Shown
{
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon;
    QString status; // the editor's status bar while the box showed
};

QString statusUnder(QWidget *modal)
{
    QWidget *owner = modal->parentWidget();
    auto *panel = owner ? owner->findChild<QLabel *>("Panel1") : nullptr;
    return panel ? panel->text() : QString();
}

const QString lastBox = "（测试到此）";

void answerNext(QList<QMessageBox::StandardButton> presses, QList<Shown> *shown)
{
    Fixture::whenModal([presses, shown](QWidget *modal) mutable {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->text() == lastBox) {
            box->accept();
            return;
        }
        shown->append(box ? Shown{box->windowTitle(), box->text(), box->standardButtons(), box->icon(),
                                  statusUnder(modal)}
                          : Shown{modal->windowTitle(), modal->objectName(), {}, {}, {}});
        const QMessageBox::StandardButton press = presses.isEmpty() ? QMessageBox::NoButton
                                                                    : presses.takeFirst();
        answerNext(presses, shown);
        if (QAbstractButton *button = box ? box->button(press) : nullptr)
            button->click();
        else
            static_cast<QDialog *>(modal)->reject();
    });
}

// Runs `action`, answering the message boxes it shows with `presses` in turn, and
// returns what they said. A box of our own ends the run, so that exactly the boxes
// the action showed are counted.
QList<Shown> answering(QList<QMessageBox::StandardButton> presses, const std::function<void()> &action)
{
    QList<Shown> shown;
    answerNext(presses, &shown);
    action();
    QMessageBox(QMessageBox::NoIcon, QString(), lastBox).exec();
    return shown;
}

QStringList textsOf(const QList<Shown> &shown)
{
    QStringList texts;
    for (const Shown &s : shown)
        texts << s.text;
    return texts;
}

// Types a name, picks an element and types `more` (Text1 index to text).
void fill(const Form &form, const QString &name, const QString &element,
          const QList<std::pair<int, QString>> &more = {})
{
    type(form.box(0), name);
    pick(form.combo(1), element);
    for (const auto &[index, text] : more)
        type(form.box(index), text);
}

}

void tst_backoffice::editors()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("substance") << "danzhi_mod";
    QTest::newRow("compound") << "compound_modify";
}

void tst_backoffice::initTestCase()
{
    configureApplication(*qApp);
}

void tst_backoffice::cleanup()
{
    if (Module1::db_connection.isOpen())
        Database::close(Module1::db_connection);
}

void tst_backoffice::layoutInBothModes()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "26", "铁的样品", {{"chemical_formula", "Fe"}, {"remarks", "一行\n两行"}})}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    QCOMPARE(window->objectName(), editor);
    QCOMPARE(window->windowTitle(), e.caption);
    QCOMPARE(window->size(), editor == "danzhi_mod" ? QSize(508, 419) : QSize(489, 417));
    QVERIFY(form.option(1)->isChecked());
    QCOMPARE(form.command(1)->geometry(), form.command(3)->geometry());
    QCOMPARE(form.combo(1)->itemText(0), "请选择元素");
    QCOMPARE(form.combo(1)->count(), 1 + 103); // elements 104 to 112 have no Chinese name
    QCOMPARE(form.status(), QString());
    // Captions fit: the option buttons lie inside their frame, with room for their text.
    for (QRadioButton *option : {form.option(1), form.option(2)}) {
        QVERIFY(option->parentWidget()->rect().contains(option->geometry()));
        QVERIFY(option->sizeHint().width() <= option->width());
    }
    // Nothing overlaps: every box lies inside the window, clear of the buttons.
    for (const auto &[index, column] : e.boxes) {
        const QRect place = form.box(index)->geometry();
        QVERIFY(window->rect().contains(place));
        QVERIFY(!place.intersects(form.command(1)->geometry()));
        QVERIFY(!place.intersects(form.get<QLabel>("Label17")->geometry()));
    }
    Fixture::snap(window.get(), editor + "-add");

    click(form.option(2));
    QVERIFY(form.combo(2)->isVisible());
    QCOMPARE(form.text(0), "铁的样品");
    Fixture::snap(window.get(), editor + "-modify");

    // Tab follows the screen: down the left column of boxes, then down the right one.
    QList<QWidget *> onScreen;
    for (const auto &[index, column] : e.boxes)
        onScreen << form.box(index);
    std::ranges::sort(onScreen, {}, [](QWidget *w) { return std::pair(w->x(), w->y()); });
    QWidget *tabbed = onScreen.first();
    for (QWidget *expected : onScreen) {
        QCOMPARE(tabbed->objectName(), expected->objectName());
        do
            tabbed = tabbed->nextInFocusChain();
        while (!tabbed->objectName().startsWith("Text1_"));
    }

    // The element list shows a scroll bar: there is more than its ten rows.
    form.combo(1)->showPopup();
    QVERIFY(form.combo(1)->view()->verticalScrollBar()->isVisible());
    form.combo(1)->hidePopup();
}

void tst_backoffice::requiredChecksInOrder_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("elementChosen");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QStringList>("messages");
    for (const Editor *e : {&substanceEditor, &compoundEditor}) {
        const QByteArray tag = e->name;
        QTest::newRow(tag + ": nothing given") << e->name << false << false << true
                                               << QStringList{"中文名信息不能为空"};
        QTest::newRow(tag + ": no name") << e->name << false << true << true
                                         << QStringList{"中文名信息不能为空"};
        QTest::newRow(tag + ": no element") << e->name << true << false << true
                                            << QStringList{e->noElement};
        QTest::newRow(tag + ": unedited") << e->name << true << true << false << QStringList{};
        QTest::newRow(tag + ": all given") << e->name << true << true << true
                                           << QStringList{e->askAdd};
    }
}

void tst_backoffice::requiredChecksInOrder()
{
    QFETCH(QString, editor);
    QFETCH(bool, named);
    QFETCH(bool, elementChosen);
    QFETCH(bool, edited);
    QFETCH(QStringList, messages);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    type(form.box(1), "English");
    if (named)
        type(form.box(0), "硫酸亚铁");
    if (elementChosen)
        pick(form.combo(1), "铁");
    Module1::record_edited = edited;

    const QList<Shown> shown = answering({QMessageBox::Ok}, [&] { click(form.command(1)); });
    QCOMPARE(textsOf(shown), messages);
    for (const Shown &box : shown) {
        QCOMPARE(box.title, "请注意");
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, box.text == e.askAdd ? QMessageBox::Yes | QMessageBox::No
                                                   : QMessageBox::Ok);
    }
    if (messages.value(0) != e.askAdd) { // a refused or ignored click keeps everything
        QCOMPARE(form.text(1), "English");
        QCOMPARE(form.text(0), named ? "硫酸亚铁" : "");
        QCOMPARE(form.combo(1)->currentText(), elementChosen ? "铁" : "请选择元素");
    }
    QCOMPARE(storedNames(e), QStringList());
}

void tst_backoffice::editedFlagAndButtons()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "8", "第一种", {{"chemical_formula", "A"}}),
                record(e, "26", "第二种", {{"chemical_formula", "B"}})}));
    Module1::record_edited = true; // left over from an earlier visit
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    const auto state = [&] {
        return QString("edited %1, add %2%3, modify %4%5, list %6")
            .arg(Module1::record_edited)
            .arg(form.command(1)->isVisible() ? "shown" : "hidden")
            .arg(form.command(1)->isEnabled() ? " enabled" : "")
            .arg(form.command(3)->isVisible() ? "shown" : "hidden")
            .arg(form.command(3)->isEnabled() ? " enabled" : "")
            .arg(form.combo(2)->isVisible() && form.get<QLabel>("Label6")->isVisible() ? "shown" : "hidden");
    };
    QCOMPARE(state(), "edited 0, add shown, modify hidden, list hidden");
    type(form.box(3), "x");
    QCOMPARE(state(), "edited 1, add shown enabled, modify hidden enabled, list hidden");

    click(form.option(2)); // loads the first record, then counts it as unedited
    QCOMPARE(form.text(0), "第一种");
    QCOMPARE(form.combo(1)->currentText(), "氧");
    QCOMPARE(state(), e.pickMarksEdited ? "edited 0, add hidden enabled, modify shown, list shown"
                                        : "edited 0, add hidden, modify shown, list shown");
    type(form.box(1), "y");
    QCOMPARE(state(), "edited 1, add hidden enabled, modify shown enabled, list shown");

    pick(form.combo(2), "第二种");
    QCOMPARE(form.text(0), "第二种");
    QCOMPARE(form.text(1), ""); // the earlier typing is gone
    QCOMPARE(form.combo(1)->currentText(), "铁");
    QCOMPARE(state(), e.pickMarksEdited
                          ? "edited 1, add hidden enabled, modify shown enabled, list shown"
                          : "edited 0, add hidden, modify shown, list shown");

    click(form.option(1)); // emptying boxes that held text is a change, then the flag clears
    QVERIFY(form.empty(e));
    QCOMPARE(form.combo(1)->currentIndex(), 0);
    QCOMPARE(state(), "edited 0, add shown enabled, modify hidden enabled, list hidden");
    click(form.option(1)); // choosing the mode it is in changes nothing
    QCOMPARE(state(), "edited 0, add shown enabled, modify hidden enabled, list hidden");
}

void tst_backoffice::answeringNoStoresNothing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("modify");
    QTest::newRow("substance, add") << "danzhi_mod" << false;
    QTest::newRow("substance, modify") << "danzhi_mod" << true;
    QTest::newRow("compound, add") << "compound_modify" << false;
    QTest::newRow("compound, modify") << "compound_modify" << true;
}

void tst_backoffice::answeringNoStoresNothing()
{
    QFETCH(QString, editor);
    QFETCH(bool, modify);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "26", "铁的样品", {{"chemical_formula", "Fe"}})}));
    const QList<QVariantHash> before = rowsNamed(e, "铁的样品");
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    if (modify) {
        click(form.option(2));
        type(form.box(3), "改过的");
        pick(form.combo(1), "氧");
    } else {
        fill(form, "新样品", "氧", {{3, "O"}});
    }
    const QList<Shown> shown =
        answering({QMessageBox::No}, [&] { click(form.command(modify ? 3 : 1)); });
    QCOMPARE(textsOf(shown), QStringList{modify ? e.askModify : e.askAdd});
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);

    QCOMPARE(storedNames(e), QStringList{"铁的样品"});
    QCOMPARE(rowsNamed(e, "铁的样品"), before);
    QVERIFY(form.empty(e));
    QCOMPARE(form.combo(1)->currentText(), "请选择元素");
    QCOMPARE(form.status(), QString());
    if (modify)
        QCOMPARE(form.combo(2)->currentText(), "铁的样品");
}

void tst_backoffice::duplicateAddIsRefused()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "8", "同名物")}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    fill(form, "先加的", "铁");
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(1)); }).size(), 1);
    QCOMPARE(form.status(), e.added);

    fill(form, "同名物", "铁", {{1, "same name, other element"}});
    const QList<Shown> shown =
        answering({QMessageBox::Yes, QMessageBox::Ok}, [&] { click(form.command(1)); });
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[1].text, e.duplicate);
    QCOMPARE(shown[1].buttons, QMessageBox::Ok);
    QCOMPARE(shown[1].title, "请注意");
    QCOMPARE(shown[1].status, "无法添加记录"); // not the earlier success beside the warning
    QCOMPARE(form.status(), "无法添加记录");
    QCOMPARE(rowsNamed(e, "同名物").size(), 1);
    QVERIFY(form.empty(e));
    QCOMPARE(form.combo(1)->currentIndex(), 0);
}

void tst_backoffice::firstRecordKeepsUntypedColumnsNull()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {})); // the table is empty
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    fill(form, "四氧化三铁", "铁", {{5, "1597"}});
    const QList<Shown> shown = answering({QMessageBox::Yes}, [&] { click(form.command(1)); });
    QCOMPARE(textsOf(shown), QStringList{e.askAdd});
    QCOMPARE(form.status(), e.added);

    const QList<QVariantHash> rows = rowsNamed(e, "四氧化三铁");
    QCOMPARE(rows.size(), 1);
    for (const QString &column : e.table().columns) {
        const QVariant expected = column == e.elementColumn ? QVariant("26")
                                  : column == e.nameColumn  ? QVariant("四氧化三铁")
                                  : column == "melting_point" ? QVariant("1597")
                                                              : QVariant();
        QVERIFY2(rows[0].value(column) == expected, qPrintable(column)); // picture_file too
    }
    // The form is cleared afterwards; emptying the typed boxes marks it as changed.
    QVERIFY(form.empty(e));
    QCOMPARE(form.combo(1)->currentIndex(), 0);
    QVERIFY(Module1::record_edited);
    QVERIFY(form.command(1)->isEnabled());
}

void tst_backoffice::everyBoxRoundTripsExactly()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {}, [](QHash<QString, QString> &tables) {
        tables["element_table_list"].replace("element_symbol: Rf\n", "element_symbol: Rf\nelement_name: 𬬻\n");
    }));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    // Text outside GB2312, quotes, SQL and very long text, different in every box.
    QHash<QString, QString> typed; // by column
    for (const auto &[index, column] : e.boxes) {
        QString text = QString("%1号 'it''s' \"引号\" ; DROP TABLE %2;-- 𬬻 😀 ½\u00a0\\n")
                           .arg(index)
                           .arg(e.table().name);
        if (qobject_cast<QPlainTextEdit *>(form.box(index)))
            text += "\n第二行\n\n" + QString("长文本").repeated(20000);
        else if (index == 1)
            text += QString("x").repeated(40000);
        typed.insert(column, text);
        type(form.box(index), text);
    }
    pick(form.combo(1), "𬬻");
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(1)); }).size(), 1);
    QCOMPARE(form.status(), e.added);

    const QList<QVariantHash> rows = rowsNamed(e, typed[e.nameColumn]);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(e.elementColumn), "104");
    for (auto it = typed.begin(); it != typed.end(); ++it)
        QVERIFY2(rows[0].value(it.key()).toString() == it.value(), qPrintable(it.key()));

    click(form.option(2)); // the only record is loaded back as it was typed
    QCOMPARE(form.combo(1)->currentText(), "𬬻");
    for (const auto &[index, column] : e.boxes)
        QVERIFY2(form.text(index) == typed[column], qPrintable(column));
}

void tst_backoffice::modifyKeepsEmptiedColumnsAndMovesElement()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    // Hydrogen without a name: the list no longer holds element n at entry n.
    QVERIFY(install(e, {record(e, "26", "三氧化二铁", {{"chemical_formula", "Fe2O3"}, {"remarks", "红棕色"}}),
                record(e, "8", "另一种")},
            [](QHash<QString, QString> &tables) {
                tables["element_table_list"].remove("element_name: 氢\n");
            }));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    click(form.option(2));
    QCOMPARE(form.combo(1)->currentText(), "铁");
    QCOMPARE(form.text(13), "红棕色");
    erase(form.box(13));
    erase(form.box(3));
    type(form.box(3), "Fe₂O₃");
    type(form.box(1), "iron(III) oxide");
    pick(form.combo(1), "氧");
    const QList<Shown> shown = answering({QMessageBox::Yes}, [&] { click(form.command(3)); });
    QCOMPARE(textsOf(shown), QStringList{e.askModify});
    QCOMPARE(form.status(), e.modified);

    const QList<QVariantHash> rows = rowsNamed(e, "三氧化二铁");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(e.elementColumn), "8");
    QCOMPARE(rows[0].value("chemical_formula"), "Fe₂O₃");
    QCOMPARE(rows[0].value("english_name"), "iron(III) oxide");
    QCOMPARE(rows[0].value("remarks"), "红棕色"); // an emptied box erases nothing
    QCOMPARE(rows[0].value("density"), QVariant());
    QCOMPARE(rowsNamed(e, "另一种").value(0).value(e.elementColumn), "8");
    QVERIFY(form.empty(e));
    QCOMPARE(form.combo(1)->currentIndex(), 0);
    QCOMPARE(form.combo(2)->currentText(), "三氧化二铁");
}

void tst_backoffice::renameChangesTheFirstRowOnly()
{
    if (Fixture::onServer())
        QSKIP("a server holds each name once");
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "26", "重名", {{"chemical_formula", "第一行"}}),
                record(e, "8", "重名", {{"chemical_formula", "第二行"}})}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    click(form.option(2));
    QCOMPARE(form.text(3), "第一行");
    erase(form.box(0));
    type(form.box(0), "改名");
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(3)); }).size(), 1);

    const QList<QVariantHash> renamed = rowsNamed(e, "改名");
    QCOMPARE(renamed.size(), 1);
    QCOMPARE(renamed[0].value("chemical_formula"), "第一行");
    QCOMPARE(renamed[0].value(e.elementColumn), "26");
    const QList<QVariantHash> other = rowsNamed(e, "重名");
    QCOMPARE(other.size(), 1);
    QCOMPARE(other[0].value("chemical_formula"), "第二行");
    QCOMPARE(other[0].value(e.elementColumn), "8");
    QCOMPARE(storedNames(e), QStringList({"改名", "重名"}));

    // The list keeps the names it was filled with; each entry stands for its own row:
    // the first no longer carries its name, the second is reached.
    QCOMPARE(form.combo(2)->count(), 2);
    QCOMPARE(form.combo(2)->itemText(0), "重名");
    QCOMPARE(textsOf(answering({QMessageBox::Ok}, [&] { pickEntry(form.combo(2), 0); })),
             QStringList{notFound(editor, "重名")});
    QVERIFY(form.empty(e));
    pickEntry(form.combo(2), 1);
    QCOMPARE(form.text(3), "第二行");
    QCOMPARE(form.combo(1)->currentText(), "氧");
}

namespace {

// The editors may not write: a server role that may only read, a file opened read-only.
bool withoutWriteRights(const QString &path)
{
    if (Fixture::onServer())
        return Fixture::addServerRoles() && Fixture::server().run("REVOKE kelvora_editor FROM student") &&
               Fixture::writeSettings("connection=" + path + "\neditor_connection=" +
                                      Fixture::server().connection("kelvora", "student"));
    Database::close(Module1::db_connection);
    Module1::db_connection = QSqlDatabase::addDatabase("QSQLITE", Module1::connectionName);
    Module1::db_connection.setDatabaseName(path);
    Module1::db_connection.setConnectOptions("QSQLITE_OPEN_READONLY");
    return Module1::db_connection.open();
}

// Appends rows of `names` under iron straight to the table, as older programs stored
// them: blanks, and one name twice, included.
bool insertNames(const Editor &e, const QStringList &names)
{
    QSqlQuery insert(Module1::db_connection);
    insert.prepare(QString("INSERT INTO %1 (%2, %3) VALUES ('26', ?)")
                       .arg(e.table().name, e.elementColumn, e.nameColumn));
    for (const QString &name : names) {
        insert.addBindValue(name);
        if (!insert.exec())
            return false;
    }
    return true;
}

// A column of every stored row, in table order, Null as "<Null>".
QStringList storedColumn(const Editor &e, const QString &column)
{
    QSqlQuery query(Module1::db_connection);
    query.exec(QString("SELECT %1 FROM %2 ORDER BY rowid").arg(column, e.table().name));
    QStringList values;
    while (query.next())
        values << (query.isNull(0) ? "<Null>" : query.value(0).toString());
    return values;
}

// The entries of what 查找 finds for `text`, one a line.
QString found(const QString &text)
{
    QStringList names;
    for (const Search::Hit &hit :
         Search::find(Module1::db_connection, Queries::Edition::Classic, text, 30).hits)
        names << hit.name;
    return names.join("\n");
}

} // namespace

void tst_backoffice::namesComparedTrimmed_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QStringList>("stored"); // names under iron, in table order
    QTest::addColumn<int>("picked");         // the entry renamed in modify mode; -1: an add
    QTest::addColumn<QString>("typed");      // the name box's text
    QTest::addColumn<QString>("refusal");    // the box that refuses it; empty: saved
    QTest::addColumn<QStringList>("after");  // the names stored afterwards
    const QString wide = "\u3000";           // the blank of a Chinese input method
    const QString empty = "中文名信息不能为空";
    for (const Editor *e : {&substanceEditor, &compoundEditor}) {
        const QByteArray tag = QByteArray(e->name) + ": ";
        const QString taken = e->duplicate;
        const auto row = [&](const char *name, QStringList stored, int picked, QString typed, QString refusal,
                             QStringList after) {
            QTest::newRow(tag + name) << QString(e->name) << stored << picked << typed << refusal << after;
        };
        row("added with a blank after", {"铜"}, -1, "铜 ", taken, {"铜"});
        row("added between wide blanks", {"铜"}, -1, wide + "铜" + wide, taken, {"铜"});
        row("added where an old file has it with a tab", {"铜\t"}, -1, "铜", taken, {"铜\t"});
        row("added with blanks, stored without", {"铁"}, -1, " 铜 ", {}, {"铁", "铜"});
        row("added as a longer name", {"铜"}, -1, "铜粉", {}, {"铜", "铜粉"});
        row("added as blanks only", {"铁"}, -1, " \t" + wide, empty, {"铁"});
        row("renamed onto another", {"铁粉", "铜"}, 0, "铜", taken, {"铁粉", "铜"});
        row("renamed onto another with a blank", {"铁粉", "铜"}, 0, "铜" + wide, taken, {"铁粉", "铜"});
        row("renamed onto an old file's blank name", {"铁粉", " 铜"}, 0, "铜", taken, {"铁粉", " 铜"});
        row("renamed as blanks only", {"铁粉"}, 0, "  ", empty, {"铁粉"});
        row("renamed to what begins another", {"铜粉", "铁粉"}, 1, "铜", {}, {"铜粉", "铜"});
        row("an old file's blanks dropped", {"铁", "铜 "}, 1, "铜 ", {}, {"铁", "铜"});
        row("kept where an old file has it twice", {"重名", "重名"}, 1, "重名", {}, {"重名", "重名"});
    }
}

// Names are compared without the blanks around them, and stored so; a name that is
// taken is refused in both modes, with the form kept for a rename.
void tst_backoffice::namesComparedTrimmed()
{
    QFETCH(QString, editor);
    QFETCH(QStringList, stored);
    QFETCH(int, picked);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    if (Fixture::onServer() && QStringList(stored).removeDuplicates() > 0)
        QSKIP("a server holds each name once");
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {}));
    QVERIFY(insertNames(e, stored));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    const bool modify = picked >= 0;
    if (modify) {
        click(form.option(2));
        pickEntry(form.combo(2), picked);
        QCOMPARE(form.text(0), stored[picked]); // each row of one name is reached
        erase(form.box(0));
        type(form.box(0), typed);
        type(form.box(1), "changed");
    } else {
        fill(form, typed, "铁");
    }
    const QList<Shown> shown =
        answering({QMessageBox::Yes, QMessageBox::Ok}, [&] { click(form.command(modify ? 3 : 1)); });
    const QString ask = modify ? e.askModify : e.askAdd;
    const QStringList expected = refusal == "中文名信息不能为空" ? QStringList{refusal}
                                 : refusal.isEmpty()             ? QStringList{ask}
                                                                 : QStringList({ask, refusal});
    QCOMPARE(textsOf(shown), expected);
    QCOMPARE(storedColumn(e, e.nameColumn), after);
    if (refusal == e.duplicate) {
        QCOMPARE(form.status(), modify ? "无法修改记录" : "无法添加记录");
        QCOMPARE(form.text(0), modify ? typed : QString()); // a rename is kept to be mended
    } else if (refusal.isEmpty()) {
        QCOMPARE(form.status(), modify ? e.modified : e.added);
    }
    if (modify && refusal.isEmpty()) { // the very row picked was changed
        QStringList english(after.size(), "<Null>");
        english[picked] = "changed";
        QCOMPARE(storedColumn(e, "english_name"), english);
    }
}

// 删除 in modify mode deletes the row picked, after a question; the list and the
// search lose it, and the entry taking its place is shown.
void tst_backoffice::deleteRemovesThePickedRecord()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "26", "硫化亚铁"),
                        record(e, "26", "三氧化二铁", {{"chemical_formula", "Fe2O3"}}),
                        record(e, "8", "最后一种")}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();
    QVERIFY(!form.command(4)->isVisible());

    click(form.option(2));
    QVERIFY(form.command(4)->isVisible() && form.command(4)->isEnabled());
    QCOMPARE(form.command(4)->text(), "删除(&D)");
    QVERIFY(!form.command(4)->geometry().intersects(form.command(3)->geometry()));
    QVERIFY(!form.command(4)->geometry().intersects(form.command(2)->geometry()));
    Fixture::snap(window.get(), editor + "-delete");
    pick(form.combo(2), "三氧化二铁");
    QVERIFY(found("三氧化二铁").contains("三氧化二铁"));

    QList<Shown> shown = answering({QMessageBox::No}, [&] { click(form.command(4)); });
    QCOMPARE(textsOf(shown), QStringList{QString(e.askDelete).arg("三氧化二铁")});
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown[0].title, "请注意");
    QCOMPARE(storedColumn(e, e.nameColumn), QStringList({"硫化亚铁", "三氧化二铁", "最后一种"}));
    QCOMPARE(form.text(3), "Fe2O3"); // No leaves the form as it was

    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(4)); }).size(), 1);
    QCOMPARE(form.status(), e.deleted);
    QCOMPARE(storedColumn(e, e.nameColumn), QStringList({"硫化亚铁", "最后一种"}));
    QVERIFY(!found("三氧化二铁").contains("三氧化二铁"));
    QCOMPARE(form.combo(2)->count(), 2);
    QCOMPARE(form.combo(2)->currentText(), "最后一种");
    QCOMPARE(form.text(0), "最后一种");
    QCOMPARE(form.combo(1)->currentText(), "氧");
    QVERIFY(!form.command(3)->isEnabled());
    QVERIFY(!Module1::record_edited);

    // Deleting every row leaves an empty list, an empty form and nothing to delete.
    for (const char *name : {"最后一种", "硫化亚铁"}) {
        QCOMPARE(textsOf(answering({QMessageBox::Yes}, [&] { click(form.command(4)); })),
                 QStringList{QString(e.askDelete).arg(name)});
    }
    QCOMPARE(storedColumn(e, e.nameColumn), QStringList());
    QCOMPARE(form.combo(2)->count(), 0);
    QVERIFY(form.empty(e));
    QVERIFY(!form.command(4)->isEnabled());

    // Added again, the name is free.
    click(form.option(1));
    fill(form, "三氧化二铁", "铁");
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(1)); }).size(), 1);
    QCOMPARE(form.status(), e.added);
}

void tst_backoffice::deleteRefused_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("reason");
    QTest::newRow("substance, changed by another program") << "danzhi_mod"
                                                           << "changed";
    QTest::newRow("compound, changed by another program") << "compound_modify"
                                                          << "changed";
    QTest::newRow("substance, no right to write") << "danzhi_mod"
                                                  << "readonly";
    QTest::newRow("compound, no right to write") << "compound_modify"
                                                 << "readonly";
}

// A delete that may not be done deletes nothing and says why; a reader's role may not
// delete on a server, an editor's may.
void tst_backoffice::deleteRefused()
{
    QFETCH(QString, editor);
    QFETCH(QString, reason);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "26", "原有的", {{"chemical_formula", "Fe"}})}));
    const QString path = Fixture::target();
    if (reason == "readonly")
        QVERIFY(withoutWriteRights(path));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();
    click(form.option(2));
    QCOMPARE(form.text(0), "原有的");
    if (reason == "changed") {
        QSqlDatabase other;
        QCOMPARE(Database::open(other, path, "other"), QString());
        QVERIFY(
            QSqlQuery(other).exec(QString("UPDATE %1 SET chemical_formula = 'Fe₃O₄'").arg(e.table().name)));
        Database::close(other);
    }

    const QList<Shown> shown =
        answering({QMessageBox::Yes, QMessageBox::Ok}, [&] { click(form.command(4)); });
    QCOMPARE(shown.size(), 2);
    const QString said = reason == "changed"   ? "已被其他程序修改"
                         : Fixture::onServer() ? "没有修改数据的权限"
                                               : "readonly";
    QVERIFY2(shown[1].text.startsWith("无法删除记录\n") && shown[1].text.contains(said),
             qPrintable(shown[1].text));
    QCOMPARE(form.status(), "无法删除记录");
    QCOMPARE(form.text(0), "原有的");
    QCOMPARE(storedColumn(e, e.nameColumn), QStringList{"原有的"});

    if (reason == "changed") { // picked again, it is deleted as it stands now
        pick(form.combo(2), "原有的");
        QCOMPARE(form.text(3), "Fe₃O₄");
    } else if (Fixture::onServer()) { // with the editor's role it may
        QVERIFY(Fixture::server().run("GRANT kelvora_editor TO student"));
    } else {
        return;
    }
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(4)); }).size(), 1);
    QCOMPARE(form.status(), e.deleted);
    QCOMPARE(storedColumn(e, e.nameColumn), QStringList());
}

void tst_backoffice::failedWriteKeepsTheForm_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("reason");
    QTest::newRow("substance, add, locked") << "danzhi_mod" << false << "locked";
    QTest::newRow("substance, modify, read-only") << "danzhi_mod" << true << "readonly";
    QTest::newRow("compound, add, read-only") << "compound_modify" << false << "readonly";
    QTest::newRow("compound, modify, locked") << "compound_modify" << true << "locked";
    QTest::newRow("substance, modify, replaced") << "danzhi_mod" << true << "replaced";
    QTest::newRow("compound, add, deleted") << "compound_modify" << false << "deleted";
}

void tst_backoffice::failedWriteKeepsTheForm()
{
    QFETCH(QString, editor);
    QFETCH(bool, modify);
    QFETCH(QString, reason);
    const QHash<QString, DataError::Kind> gone{{"deleted", DataError::Kind::Deleted},
                                               {"replaced", DataError::Kind::Replaced}};
    if (Fixture::onServer() && gone.contains(reason))
        QSKIP("a server has no file to take away");
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "26", "原有的", {{"chemical_formula", "Fe"}})}));
    const QString path = Fixture::target();
    const QList<QVariantHash> before = rowsNamed(e, "原有的");

    // Another Kelvora holds the tables, the editors may not write (a file that cannot be
    // written, a server role that may only read), or another program took the file away
    // (and put another in its place).
    const QString away = path + ".away";
    QSqlDatabase holder;
    if (reason == "locked") {
        QCOMPARE(Database::open(holder, path, "holder"), QString());
        QVERIFY(QSqlQuery(holder).exec(Fixture::onServer() ? "BEGIN; LOCK TABLE danzhi, compound IN EXCLUSIVE MODE"
                                                           : "BEGIN IMMEDIATE"));
    } else if (!gone.contains(reason)) {
        QVERIFY(withoutWriteRights(path));
    }

    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();
    if (modify) {
        click(form.option(2));
        type(form.box(1), "changed");
    } else {
        fill(form, "新的", "氧", {{1, "new"}});
    }
    if (gone.contains(reason)) {
        QVERIFY(QFile::rename(path, away));
        if (reason == "replaced")
            QVERIFY(QFile::copy(away, path));
    }
    const QStringList typed = form.texts(e);
    const QString element = form.combo(1)->currentText();
    const QList<Shown> shown =
        answering({QMessageBox::Yes, QMessageBox::Ok}, [&] { click(form.command(modify ? 3 : 1)); });
    QCOMPARE(shown.size(), 2);
    const QString outcome = modify ? "无法修改记录" : "无法添加记录";
    const QString said = gone.contains(reason)   ? DataError::message(gone[reason])
                         : !Fixture::onServer() ? reason
                         : reason == "locked"   ? "lock timeout"
                                                : "没有修改数据的权限";
    QVERIFY2(shown[1].text.startsWith(outcome + "\n") && shown[1].text.contains(said),
             qPrintable(shown[1].text));
    QCOMPARE(shown[1].buttons, QMessageBox::Ok);
    QCOMPARE(form.status(), outcome);
    QCOMPARE(form.texts(e), typed);
    QCOMPARE(form.combo(1)->currentText(), element);
    QVERIFY(Module1::record_edited);

    if (reason == "locked") {
        QSqlQuery(holder).exec("ROLLBACK");
        Database::close(holder);
    } else if (Fixture::onServer()) {
        QVERIFY(Fixture::server().run("GRANT kelvora_editor TO student"));
    } else if (gone.contains(reason)) {
        QFile::remove(path);
        QVERIFY(QFile::rename(away, path)); // the file it has open is back in its place
    } else {
        Database::close(Module1::db_connection);
        QCOMPARE(Database::open(Module1::db_connection, path, Module1::connectionName), QString());
    }
    QCOMPARE(rowsNamed(e, "原有的"), before);
    QCOMPARE(storedNames(e), QStringList{"原有的"});

    // Once the tables are free, or the rights given, the same form saves.
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(modify ? 3 : 1)); }).size(), 1);
    QCOMPARE(form.status(), modify ? e.modified : e.added);
    QCOMPARE(rowsNamed(e, modify ? "原有的" : "新的").value(0).value("english_name"),
             modify ? "changed" : "new");
}

void tst_backoffice::anotherProgramsSaveIsKept()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {record(e, "1", "氢气", {{"english_name", "Hydrogen"}, {"uses", "合成氨"}})}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();
    click(form.option(2));
    QCOMPARE(form.text(0), "氢气");
    type(form.box(12), "燃料电池；");
    const QStringList typed = form.texts(e);

    // Another Kelvora (on another computer, where a server is shared), which loaded the
    // record too, saves first.
    QSqlDatabase other;
    QCOMPARE(Database::open(other, Fixture::target(), "other"), QString());
    QVERIFY(QSqlQuery(other).exec(QString("UPDATE %1 SET english_name = 'P1-EN' WHERE %2 = '氢气'")
                                      .arg(e.table().name, e.nameColumn)));
    Database::close(other);

    // The refusal offers to load the stored record; "否" keeps what was typed.
    const QString refused =
        "无法修改记录\n此记录在你载入之后已被其他程序修改，所以没有保存，以免覆盖别人的修改。\n"
        "要载入保存在数据库中的这条记录吗？";
    QList<Shown> shown = answering({QMessageBox::Yes, QMessageBox::No}, [&] { click(form.command(3)); });
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, e.askModify);
    QVERIFY2(shown[1].text.startsWith(refused), qPrintable(shown[1].text));
    QCOMPARE(form.status(), "无法修改记录");
    QCOMPARE(form.texts(e), typed); // what was typed stays, to be typed again
    QCOMPARE(rowsNamed(e, "氢气").value(0).value("english_name"), "P1-EN");
    QCOMPARE(rowsNamed(e, "氢气").value(0).value("uses"), "合成氨");

    // Refused again, "是" loads the other program's save, which a save then keeps.
    shown = answering({QMessageBox::Yes, QMessageBox::Yes}, [&] { click(form.command(3)); });
    QCOMPARE(shown.size(), 2);
    QCOMPARE(form.text(1), "P1-EN");
    type(form.box(12), "燃料电池；");
    const QString uses = form.text(12);
    QVERIFY(uses.contains("燃料电池；") && uses.contains("合成氨"));
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(3)); }).size(), 1);
    QCOMPARE(form.status(), e.modified);
    const QVariantHash stored = rowsNamed(e, "氢气").value(0);
    QCOMPARE(stored.value("english_name"), "P1-EN");
    QCOMPARE(stored.value("uses"), uses);
}

// A table of thousands of names: modify mode reads the first names only; stepping past
// the last name held and typing the beginning of a name read on.
void tst_backoffice::longNameListFillsAsNeeded()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QStringList records;
    for (int n = 1; n <= 2500; ++n)
        records << record(e, "26", QString("名称%1").arg(n));
    QVERIFY(install(e, records));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();
    click(form.option(2));
    QComboBox *names = form.combo(2);
    const int held = names->count();
    QVERIFY(held > 0 && held < 2500);

    names->setCurrentIndex(held - 1);
    QTest::keyClick(names, Qt::Key_Down);
    QVERIFY(names->count() > held);
    QCOMPARE(names->currentIndex(), held);

    // Typed as an input method commits it: one key event carrying the text.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "名称2345");
    QCoreApplication::sendEvent(names, &typed);
    QCOMPARE(names->currentText(), "名称2345");
    QCOMPARE(form.text(0), "名称2345"); // picked, and loaded
}

void tst_backoffice::modifyOverAnEmptyTable()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(install(e, {}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    QVERIFY(answering({}, [&] { click(form.option(2)); }).isEmpty());
    QCOMPARE(form.combo(2)->count(), 0);
    QVERIFY(form.empty(e));
    QVERIFY(!form.command(3)->isEnabled());
    QVERIFY(!Module1::record_edited);

    fill(form, "无处可改", "铁");
    const QList<Shown> shown = answering({QMessageBox::Ok}, [&] { click(form.command(3)); });
    QCOMPARE(textsOf(shown), QStringList{editor == "danzhi_mod" ? "库中还没有单质记录，无法修改。"
                                                                : "库中还没有化合物记录，无法修改。"});
    QCOMPARE(form.text(0), "无处可改");
    QCOMPARE(storedNames(e), QStringList());
}

void tst_backoffice::vanishedNameAndUnlistedElement()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    // Element 104 has no Chinese name, so the element list has no entry for it.
    QVERIFY(install(e, {record(e, "104", "甲", {{"chemical_formula", "X"}})}));
    std::unique_ptr<QDialog> window(e.open(nullptr));
    const Form form{window.get()};
    window->show();

    click(form.option(2));
    QCOMPARE(form.text(0), "甲");
    QCOMPARE(form.combo(1)->currentIndex(), 0); // the user has to choose the element
    type(form.box(1), "moved");
    QCOMPARE(textsOf(answering({QMessageBox::Ok}, [&] { click(form.command(3)); })),
             QStringList{e.noElement});

    pick(form.combo(1), "铁");
    erase(form.box(0));
    type(form.box(0), "乙");
    QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(3)); }).size(), 1);
    QCOMPARE(rowsNamed(e, "乙").value(0).value(e.elementColumn), "26");

    // "甲" is still listed but no row carries it any more.
    const QString gone = notFound(editor, "甲");
    QCOMPARE(textsOf(answering({QMessageBox::Ok}, [&] { pick(form.combo(2), "甲"); })), QStringList{gone});
    QVERIFY(form.empty(e));
    QCOMPARE(form.combo(1)->currentIndex(), 0);
    QVERIFY(!Module1::record_edited);
    QVERIFY(!form.command(3)->isEnabled());

    // Typing and saving under the vanished name changes nothing and keeps the form.
    fill(form, "丙", "氧");
    const QList<Shown> shown =
        answering({QMessageBox::Yes, QMessageBox::Ok}, [&] { click(form.command(3)); });
    QCOMPARE(textsOf(shown), QStringList({e.askModify, "无法修改记录\n" + gone}));
    QCOMPARE(form.text(0), "丙");
    QCOMPARE(storedNames(e), QStringList{"乙"});
}

void tst_backoffice::menuOpensEditorsModally()
{
    QFETCH(QString, editor);
    const Editor &e = editorOf(editor);
    QVERIFY(Fixture::install());
    mainform main;
    QCOMPARE(main.load(), QString());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    // Ctrl+D and Ctrl+C open the editor modally; "关闭(&Q)" closes and destroys it, and
    // a stray Esc does not.
    QString opened;
    Fixture::whenModal([&](QWidget *modal) {
        opened = modal->objectName() + " " + modal->windowTitle();
        QVERIFY(modal->isModal());
        QCOMPARE(modal->parentWidget(), &main);
        QTest::keyClick(modal, Qt::Key_Escape);
        QVERIFY(modal->isVisible());
        click(modal->findChild<QPushButton *>("Command2"));
    });
    QTest::keyClick(&main, editor == "danzhi_mod" ? Qt::Key_D : Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(opened, editor + " " + e.caption);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(main.findChildren<QDialog *>().isEmpty());

    // Closing the main window closes an open editor as well.
    opened.clear();
    Fixture::whenModal([&](QWidget *modal) {
        opened = modal->objectName();
        main.close();
    });
    main.findChild<QAction *>(editor == "danzhi_mod" ? "Danzhi_do" : "Compound_do")->trigger();
    QCOMPARE(opened, editor);
    QVERIFY(!main.isVisible());
    QVERIFY(main.findChildren<QDialog *>().isEmpty());
    QVERIFY(!Module1::db_connection.isOpen());
}

void tst_backoffice::storedRecordsReachTheViewers()
{
    QVERIFY(Fixture::install()); // no substances, no compounds
    mainform main;
    QCOMPARE(main.load(), QString());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    for (const char *menu : {"Danzhi_do", "Compound_do"}) {
        Fixture::whenModal([](QWidget *modal) {
            const Form form{static_cast<QDialog *>(modal)};
            fill(form, modal->objectName() == "danzhi_mod" ? "纯铁" : "氯化铁", "铁");
            QCOMPARE(answering({QMessageBox::Yes}, [&] { click(form.command(1)); }).size(), 1);
            click(form.command(2));
        });
        main.findChild<QAction *>(menu)->trigger();
    }

    // Element selection now finds a compound of iron and opens both viewers with the records.
    click(main.findChild<QWidget *>("Command1_26"));
    const QHash<QString, QString> lists{{"frmCompound", "List1"}, {"frmDanZhi", "lstDanZhi"}};
    QStringList listed;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && lists.contains(window->objectName())) {
            auto *list = window->findChild<QListWidget *>(lists[window->objectName()]);
            QVERIFY(list && list->count() == 1);
            listed << window->objectName() + " " + list->item(0)->text();
        }
    }
    listed.sort();
    QCOMPARE(listed, QStringList({"frmCompound 氯化铁", "frmDanZhi 纯铁"}));
    main.close();
}

QTEST_MAIN(tst_backoffice)
#include "tst_backoffice.moc"
