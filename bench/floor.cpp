// floor DATABASE: the least a Qt program must do for what Kelvora does, with Kelvora's
// window sizes and places, so that the benchmark can tell what Kelvora adds.
// - Start: a window with 112 buttons, a menu bar and a status bar showing one row of
//   the element table.
// - Button 26: one row read, and three empty windows of the element window's and the
//   viewers' sizes and places.
// - Ctrl+C: a dialog of the compound editor's size; its second option shows a list
//   holding the first compound name.
// - Ctrl+F: a window of 查找's size with a box and a list; each keystroke fills the list
//   from one indexed query (compound names that begin with the text).
// - 工具 → its first item: a window of 相对分子质量's size with a box; each keystroke
//   writes the box's text into a label below it.
// - F11: a full-screen window with 118 buttons filling it, Esc closes it.
#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

QSqlDatabase db;

constexpr int tw(int twips)
{
    return (twips + 7) / 15;
}

constexpr QRect twRect(int x, int y, int width, int height)
{
    return QRect(tw(x), tw(y), tw(width), tw(height));
}

QString firstValue(const QString &sql, const QString &param = {})
{
    QSqlQuery query(db);
    query.prepare(sql);
    if (!param.isNull())
        query.addBindValue(param);
    query.exec();
    return query.next() ? query.value(0).toString() : QString();
}

void openElementWindows()
{
    firstValue("SELECT element_name FROM element_table_list WHERE atomic_number = ?", "26");
    const QRect places[] = {twRect(45, 435, 7140, 4140), twRect(7275, 435, 4680, 4140),
                            twRect(45, 4920, 11055, 3555)};
    for (const QRect &place : places) {
        auto *window = new QWidget(nullptr, Qt::Dialog);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle("floor");
        window->setGeometry(place);
        window->show();
    }
}

void openEditor(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setFixedSize(tw(7335), tw(6255));
    dialog.move(parent->screen()->availableGeometry().center() - dialog.rect().center());
    auto *frame = new QGroupBox("管理功能选择", &dialog);
    frame->setGeometry(twRect(240, 120, 3015, 855));
    auto *option1 = new QRadioButton("新增", frame);
    option1->setGeometry(twRect(480, 480, 735, 375));
    option1->setChecked(true);
    auto *option2 = new QRadioButton("修改原有数据信息", frame);
    option2->setGeometry(twRect(1200, 480, 1815, 375));
    auto *names = new QComboBox(&dialog);
    names->setGeometry(twRect(4680, 360, 1815, 300));
    names->hide();
    QObject::connect(option2, &QRadioButton::toggled, &dialog, [names](bool on) {
        if (!on)
            return;
        names->addItem(firstValue("SELECT compound_name FROM compound LIMIT 1"));
        names->show();
    });
    dialog.exec();
}

void openFullScreen(QScreen *screen)
{
    auto *window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("floor 全屏");
    window->setGeometry(screen->geometry());
    const int cell = std::min(window->width() / 18, window->height() / 10);
    for (int n = 1; n <= 118; ++n) {
        auto *button = new QPushButton(QString::number(n), window);
        button->setGeometry((n - 1) % 18 * cell, (n - 1) / 18 * cell, cell, cell);
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
    window->showFullScreen();
}

void openFind(QWidget *parent)
{
    static QWidget *find = nullptr;
    if (!find) {
        find = new QWidget(parent, Qt::Tool);
        find->setWindowTitle("floor");
        find->resize(380, 460);
        auto *box = new QLineEdit(find);
        auto *list = new QListWidget(find);
        auto *layout = new QVBoxLayout(find);
        layout->addWidget(box);
        layout->addWidget(list);
        QObject::connect(box, &QLineEdit::textChanged, list, [list](const QString &text) {
            QSqlQuery query(db);
            query.prepare("SELECT compound_name FROM compound WHERE compound_name >= ? AND compound_name < ? "
                          "ORDER BY compound_name LIMIT 30");
            query.addBindValue(text);
            query.addBindValue(text + QChar(0xffff));
            query.exec();
            list->clear();
            while (query.next())
                list->addItem(query.value(0).toString());
            if (list->count() == 0)
                list->addItem(text);
        });
    }
    find->show();
    find->activateWindow();
}

void openCalculator(QWidget *parent)
{
    static QWidget *calculator = nullptr;
    if (!calculator) {
        calculator = new QWidget(parent, Qt::Tool);
        calculator->setWindowTitle("floor");
        calculator->setFixedSize(tw(9000), tw(5880));
        auto *box = new QLineEdit(calculator);
        box->setGeometry(twRect(1320, 240, 5160, 420));
        auto *result = new QLabel(calculator);
        result->setGeometry(twRect(240, 1140, 8520, 600));
        QObject::connect(box, &QLineEdit::textChanged, result, &QLabel::setText);
    }
    calculator->show();
    calculator->activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName(app.arguments().value(1));
    db.open();

    QMainWindow main;
    main.setWindowTitle("floor");
    main.menuBar()->addMenu("系统管理(&S)");
    QMenu *tools = main.menuBar()->addMenu("工具(&T)");
    QObject::connect(tools->addAction("相对分子质量…"), &QAction::triggered, &main,
                     [&main] { openCalculator(&main); });
    auto *client = new QWidget(&main);
    main.setCentralWidget(client);
    for (int n = 1; n <= 112; ++n) {
        auto *button = new QPushButton(QString::number(n), client);
        button->setGeometry(twRect(840 + 600 * ((n - 1) % 18), 960 + 600 * ((n - 1) / 18), 615, 615));
        if (n == 26)
            QObject::connect(button, &QPushButton::clicked, &main, openElementWindows);
    }
    main.setStatusBar(new QStatusBar);
    main.statusBar()->addWidget(new QLabel(firstValue("SELECT element_name FROM element_table_list")));
    auto *editor = new QShortcut(QKeySequence("Ctrl+C"), &main);
    QObject::connect(editor, &QShortcut::activated, &main, [&main] { openEditor(&main); });
    auto *find = new QShortcut(QKeySequence("Ctrl+F"), &main);
    QObject::connect(find, &QShortcut::activated, &main, [&main] { openFind(&main); });
    auto *present = new QShortcut(QKeySequence(Qt::Key_F11), &main);
    QObject::connect(present, &QShortcut::activated, &main, [&main] { openFullScreen(main.screen()); });
    main.resize(tw(11880), tw(7905) + main.menuBar()->sizeHint().height());
    main.move(tw(60), tw(555) - main.menuBar()->sizeHint().height());
    main.show();
    return app.exec();
}
