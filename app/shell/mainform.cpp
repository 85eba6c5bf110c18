#include "mainform.h"

#include <utility>
#include <vector>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

#include "backoffice/compound_modify.h"
#include "backoffice/danzhi_mod.h"
#include "common/Module1.h"
#include "common/artwork.h"
#include "common/printing.h"
#include "common/processes.h"
#include "common/twips.h"
#include "data/database.h"
#include "data/queries.h"
#include "data/settings.h"
#include "data/usercopy.h"
#include "element/formelement.h"
#include "periodic/frmPeriodicLaw.h"
#include "shell/frmAbout.h"
#include "shell/frmFind.h"
#include "shell/frmSound.h"
#include "table/PeriodicTable.h"
#include "table/frmPresent.h"
#include "tools/frmAmount.h"
#include "tools/frmBalance.h"
#include "tools/frmFormulaMass.h"
#include "viewers/frmCompound.h"
#include "solubility/frmSolubility.h"
#include "viewers/frmDanZhi.h"

namespace {

// A menu item with its picture, a drawing of data/art/.
struct MenuItemDef
{
    const char *caption;
    const char *name;
    QKeyCombination shortcut;
    const char *picture;
};

struct MenuDef
{
    const char *caption;
    const char *name;
    std::vector<MenuItemDef> items;
};

const MenuDef menus[] = {
    {"程序(&P)",
     "ME_PROGRAM",
     {{"插件安装", "install", Qt::CTRL | Qt::Key_I, "menu-install"},
      {"打印(&P)…", "ME_PRINT", Qt::CTRL | Qt::Key_P, "menu-print"},
      {"导出为 PDF(&E)…", "ME_PDF", Qt::CTRL | Qt::Key_E, "menu-pdf"},
      {"退出", "ME_QUIT", Qt::CTRL | Qt::Key_Q, "menu-quit"}}},
    {"系统管理(&S)",
     "sys_manage",
     {{"后台单质管理", "Danzhi_do", Qt::CTRL | Qt::Key_D, "menu-substance-editor"},
      {"后台化合物管理", "Compound_do", Qt::CTRL | Qt::Key_C, "menu-compound-editor"}}},
    {"查看(&V)",
     "ME_VIEW",
     {{"查找(&F)…", "ME_FIND", Qt::CTRL | Qt::Key_F, "menu-find"},
      {"现行元素周期表(&N)", "ME_TODAY", Qt::Key_unknown, "menu-table"},
      {"全屏演示(&P)", "ME_PRESENT", QKeyCombination(Qt::Key_F11), "menu-present"},
      {"周期律(&L)…", "ME_PERIODIC_LAW", Qt::Key_unknown, "menu-periodic-law"},
      {"溶解度(&S)…", "ME_SOLUBILITY", Qt::Key_unknown, "menu-solubility"}}},
    {"工具(&T)",
     "ME_TOOLS",
     {{"相对分子质量…", "ME_FORMULA_MASS", Qt::Key_unknown, "menu-formula-mass"},
      {"配平化学方程式…", "ME_BALANCE", Qt::Key_unknown, "menu-balance"},
      {"物质的量…", "ME_AMOUNT", Qt::Key_unknown, "menu-amount"}}},
    {"帮助(&H)",
     "ME_HELP",
     {{"特别声明", "ME_SOUND", Qt::CTRL | Qt::Key_T, "menu-globe"},
      {"关于", "ME_ABOUT", Qt::CTRL | Qt::Key_A, "menu-fox"}}},
};

// Where the user's choice of periodic table is kept; without it the classic table shows.
constexpr auto todayTableSetting = "view/todayTable";

// The user's choices, in their config folder. Without a home (HOME unset, where Qt would
// take the root folder) they are not kept: nothing is written to "/".
QSettings userSettings()
{
    if (QDir::homePath() == QDir::rootPath() && qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        return QSettings(QString(), QSettings::IniFormat);
    return QSettings("Kelvora", "Kelvora");
}

const int panelWidths[] = {900, 1000, 3000, 3000, 1850, 1750}; // twips

// The client area: the background picture, drawn unscaled from the top-left corner.
class ClientArea final : public QWidget
{
public:
    explicit ClientArea(QWidget *parent)
        : QWidget(parent)
        , m_background("background", QSize(tw(11880), tw(7905)))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).drawPixmap(0, 0, m_background.on(this));
    }

private:
    Artwork::Drawing m_background;
};

// Shows a modeless window: loads it, the one built beforehand if there is one, when it is
// not loaded, else brings it to the front. A viewer shows without taking the focus: a
// window manager would otherwise give it to the window mapped last, whatever the program
// asked for before.
// `offset` moves a window that is loaded from its designed place, which is on the primary
// screen, to another screen.
template <class Window>
void showModeless(QPointer<Window> &window, QPointer<Window> &next, bool takesFocus, QPoint offset)
{
    if (!window) {
        window = next ? next.data() : new Window;
        next.clear();
        window->setAttribute(Qt::WA_ShowWithoutActivating, !takesFocus);
        window->load();
        if (!offset.isNull())
            window->setGeometry(window->geometry().translated(offset));
    }
    window->show();
    window->raise();
    if (takesFocus)
        window->activateWindow();
}

// Builds the window `next` stands for unless it is there; true when it was built. It is
// drawn once off the screen, so that its styles, fonts and glyphs are ready for its first
// paint on the screen.
template <class Window> bool buildAhead(QPointer<Window> &next)
{
    if (next)
        return false;
    next = new Window;
    next->grab();
    return true;
}

// Shows a calculator window, made and loaded at its first use, else brought to the front.
template <class Window> void showTool(QPointer<Window> &window, QWidget *owner)
{
    if (!window) {
        window = new Window(owner);
        window->load();
    }
    window->show();
    window->raise();
    window->activateWindow();
}
}

mainform::mainform(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName("mainform");
    setWindowTitle("Kelvora v" KELVORA_VERSION " 正式版");
    buildStatusBar();
}

void mainform::build()
{
    if (m_table)
        return;
    auto *client = new ClientArea(this);
    client->setObjectName("client");
    setCentralWidget(client);
    m_table = new PeriodicTable(client);
    connect(m_table, &PeriodicTable::Command1_Click, this, &mainform::Command1_Click);
    connect(m_table, &PeriodicTable::showPanelText, this, &mainform::setPanelText);
    buildMenus();
    SetMenuBitmaps();
    // The client area below the menu bar is 11880 x 7905 twips, designed to stand at 60,555
    // on the screen. The frame is placed so that it does without a window manager; with
    // one, the title bar pushes it down rather than off the top of the screen.
    resize(tw(11880), tw(7905) + menuBar()->sizeHint().height());
    move(tw(60), tw(555) - menuBar()->sizeHint().height());
}

void mainform::setVisible(bool visible)
{
    if (visible)
        build();
    QMainWindow::setVisible(visible);
}

mainform::~mainform()
{
    delete m_nextFormelement;
    delete m_nextFrmCompound;
    delete m_nextFrmDanZhi;
}

void mainform::buildMenus()
{
    for (const MenuDef &def : menus) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(def.caption));
        menu->setObjectName(def.name);
        for (const MenuItemDef &item : def.items) {
            QAction *action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(item.name);
            if (item.shortcut.key() != Qt::Key_unknown)
                action->setShortcut(item.shortcut);
        }
    }
    connect(findChild<QAction *>("install"), &QAction::triggered, this, &mainform::StartInstaller);
    // Ends the program at once: no closing steps, the connection goes with the process.
    connect(findChild<QAction *>("ME_QUIT"), &QAction::triggered, this, [] { QCoreApplication::exit(0); });
    connect(findChild<QAction *>("ME_SOUND"), &QAction::triggered, this, [this] { frmSound(this).exec(); });
    connect(findChild<QAction *>("ME_ABOUT"), &QAction::triggered, this, [this] { frmAbout(this).exec(); });
    connect(findChild<QAction *>("Danzhi_do"), &QAction::triggered, this, [this] { danzhi_mod(this).exec(); });
    connect(findChild<QAction *>("Compound_do"), &QAction::triggered, this,
            [this] { compound_modify(this).exec(); });
    connect(findChild<QAction *>("ME_FIND"), &QAction::triggered, this, &mainform::ME_FIND_Click);
    connect(findChild<QAction *>("ME_FORMULA_MASS"), &QAction::triggered, this,
            [this] { showTool(m_frmFormulaMass, this); });
    connect(findChild<QAction *>("ME_BALANCE"), &QAction::triggered, this,
            [this] { showTool(m_frmBalance, this); });
    connect(findChild<QAction *>("ME_AMOUNT"), &QAction::triggered, this,
            [this] { showTool(m_frmAmount, this); });
    connect(findChild<QAction *>("ME_PRESENT"), &QAction::triggered, this, &mainform::ME_PRESENT_Click);
    // The table on paper or in a PDF, as the user has chosen it.
    const Printing::Page table = [](QPainter &painter, const QRectF &page, bool greys) {
        PeriodicTable::paintPage(painter, page, Module1::edition, greys);
    };
    connect(findChild<QAction *>("ME_PRINT"), &QAction::triggered, this,
            [this, table] { Printing::print(this, "打印元素周期表", table); });
    connect(findChild<QAction *>("ME_PDF"), &QAction::triggered, this,
            [this, table] { Printing::exportPdf(this, "导出为 PDF", "元素周期表.pdf", table); });
    connect(findChild<QAction *>("ME_PERIODIC_LAW"), &QAction::triggered, this, &mainform::ME_PERIODIC_LAW_Click);
    connect(findChild<QAction *>("ME_SOLUBILITY"), &QAction::triggered, this, &mainform::ME_SOLUBILITY_Click);
    auto *today = findChild<QAction *>("ME_TODAY");
    today->setCheckable(true);
    today->setChecked(userSettings().value(todayTableSetting, false).toBool());
    ME_TODAY_Click(today->isChecked());
    connect(today, &QAction::toggled, this, &mainform::ME_TODAY_Click);
}

// Switches between the classic table and today's at once, and remembers the choice.
void mainform::ME_TODAY_Click(bool today)
{
    Module1::edition = today ? Queries::Edition::Today : Queries::Edition::Classic;
    m_table->showEdition(Module1::edition);
    userSettings().setValue(todayTableSetting, today);
    if (m_frmFind) // its hits belong to the table shown
        m_frmFind->refresh();
    if (m_frmPeriodicLaw)
        reportFailure(m_frmPeriodicLaw->load());
}

// The periodic law's window shows the table chosen here; a click on one of its cells
// opens the element's windows as a click on the table's button does.
void mainform::ME_PERIODIC_LAW_Click()
{
    if (!m_frmPeriodicLaw) {
        m_frmPeriodicLaw = new frmPeriodicLaw(this);
        m_frmPeriodicLaw->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_frmPeriodicLaw, &frmPeriodicLaw::elementClicked, this, &mainform::Command1_Click);
        reportFailure(m_frmPeriodicLaw->load());
    }
    m_frmPeriodicLaw->show();
    m_frmPeriodicLaw->raise();
    m_frmPeriodicLaw->activateWindow();
}

void mainform::ME_SOLUBILITY_Click()
{
    if (!m_frmSolubility) {
        m_frmSolubility = new frmSolubility(this);
        m_frmSolubility->setAttribute(Qt::WA_DeleteOnClose);
        reportFailure(m_frmSolubility->load());
    }
    m_frmSolubility->show();
    m_frmSolubility->raise();
    m_frmSolubility->activateWindow();
}

// A query that failed says why instead of passing for an empty window.
void mainform::reportFailure(const QString &error)
{
    if (!error.isEmpty())
        QMessageBox::warning(this, "Kelvora", error);
}

// Shows the chosen table full screen on the screen of the main window, or ends the showing.
void mainform::ME_PRESENT_Click()
{
    if (m_frmPresent) {
        m_frmPresent->close();
        return;
    }
    if (m_presentBackground.size() != screen()->geometry().size())
        m_presentBackground.prepare(screen()->geometry().size(), devicePixelRatioF());
    m_frmPresent = new frmPresent(screen(), m_presentBackground);
    m_frmPresent->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_frmPresent, &frmPresent::Command1_Click, this, &mainform::Command1_Click);
    m_frmPresent->showFullScreen();
}

void mainform::ME_FIND_Click()
{
    if (!m_frmFind) {
        m_frmFind = new frmFind(this);
        connect(m_frmFind, &frmFind::chosen, this, &mainform::openFound);
    }
    m_frmFind->show();
    m_frmFind->raise();
    m_frmFind->activateWindow();
}

// A search hit opens as a click on its element's button would, on windows loaded afresh
// for that element (open ones keep the element they were loaded for); a substance or a
// compound is then picked in its viewer.
void mainform::openFound(const Search::Hit &hit)
{
    const QList<QWidget *> open{m_formelement, m_frmCompound, m_frmDanZhi};
    for (QWidget *window : open) {
        if (window) {
            window->close();
            delete window;
        }
    }
    Command1_Click(hit.atomicNumber);
    if (hit.group == Search::Group::Substance && m_frmDanZhi)
        m_frmDanZhi->pick(hit.name);
    if (hit.group == Search::Group::Compound && m_frmCompound)
        m_frmCompound->pick(hit.name);
}

void mainform::buildStatusBar()
{
    m_stbYu = new QStatusBar(this);
    m_stbYu->setObjectName("stbYu");
    m_stbYu->setSizeGripEnabled(false);
    m_stbYu->setFixedHeight(tw(375));
    // The panels sit edge to edge, at their own widths, as one strip.
    auto *strip = new QWidget(m_stbYu);
    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < 6; ++i) {
        auto *panel = new QLabel(strip);
        panel->setObjectName(QString("Panel%1").arg(i + 1));
        panel->setFixedWidth(tw(panelWidths[i]));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        layout->addWidget(panel);
        m_panels << panel;
    }
    layout->addStretch();
    m_stbYu->addWidget(strip, 1);
    setStatusBar(m_stbYu);
}

void mainform::SetMenuBitmaps()
{
    for (const MenuDef &menu : menus) {
        for (const MenuItemDef &item : menu.items)
            findChild<QAction *>(item.name)->setIcon(Artwork::icon(item.picture));
    }
}

// The installer runs beside the program on its own; nothing is checked or awaited.
void mainform::StartInstaller()
{
    QString installer = Module1::program_folder();
#ifdef Q_OS_WIN
    installer += "ocx\\install.exe";
#else
    installer += "ocx/install";
#endif
    Processes::startMinimised(installer);
}

QString mainform::load()
{
    const QString error = openDatabase();
    build();
    return error;
}

QString mainform::openDatabase()
{
    Module1::database_path = Module1::program_folder();
    Module1::record_edited = false;
    Module1::flash_folder = Module1::database_path + "flash/";
    Module1::pic_folder = Module1::database_path + "pic/";
    Module1::labs_folder = Module1::database_path + "labs/";
    Module1::database_path += "element.mdb";
    // A school's server, where kelvora.ini names one, takes the place of element.mdb.
    const Settings::Database settings = Settings::database(Module1::program_folder());
    if (!settings.error.isEmpty())
        return settings.error;
    QString note;
    if (!settings.connection.isEmpty()) {
        Module1::database_path = settings.connection;
    } else {
        // An installed program folder is not the user's to write: the teacher's records
        // go to a copy of their own.
        const UserCopy::Location database =
            UserCopy::databaseFor(Module1::database_path, Module1::user_data_folder());
        Module1::database_path = database.path;
        note = database.note;
    }
    const QString error =
        Database::open(Module1::db_connection, Module1::database_path, Module1::connectionName);
    if (!error.isEmpty())
        return error;
    if (note.isEmpty()) {
        setPanelText(4, "单击按钮参看元素详细资料");
    } else {
        // What the copy could not do stays in sight all along: shortened in its panel, whole
        // in the panel's tooltip.
        QLabel *panel = m_panels[3];
        panel->setText(panel->fontMetrics().elidedText(note.section('\n', 0, 0), Qt::ElideRight,
                                                       panel->contentsRect().width()));
        panel->setToolTip(note);
        panel->setAccessibleDescription(note);
    }
    return {};
}

void mainform::setPanelText(int panel, const QString &text)
{
    m_panels[panel - 1]->setText(text);
}

QString mainform::panelText(int panel) const
{
    return m_panels[panel - 1]->text();
}

// Element selection: the element becomes current_atomic_number, which every window
// opened here reads when it loads. An element without a row opens nothing; a query
// that fails says why instead of passing for a missing row.
void mainform::Command1_Click(int atomicNumber)
{
    Module1::current_atomic_number = qint16(atomicNumber);
    Recordset element = Module1::elementRow(atomicNumber);
    if (!element.isOpen())
        QMessageBox::warning(this, "Kelvora", element.lastError());
    if (element.recordCount() > 0) {
        // Opened from the full-screen table, the windows come on its screen (a projector).
        const QScreen *shownOn = m_frmPresent ? m_frmPresent->screen() : QGuiApplication::primaryScreen();
        const QPoint offset = shownOn->geometry().topLeft() - QGuiApplication::primaryScreen()->geometry().topLeft();
        showModeless(m_formelement, m_nextFormelement, true, offset);
        connect(m_formelement, &formelement::closing, this, &mainform::closeViewers, Qt::UniqueConnection);
        Recordset compounds = Queries::anyCompoundOfElement(Module1::db_connection, atomicNumber);
        if (!compounds.isOpen())
            QMessageBox::warning(this, "Kelvora", compounds.lastError());
        if (compounds.recordCount() > 0)
            showModeless(m_frmCompound, m_nextFrmCompound, false, offset);
        compounds.close();
        showModeless(m_frmDanZhi, m_nextFrmDanZhi, false, offset);
        // The element window takes the focus, in front of its viewers.
        m_formelement->raise();
        m_formelement->activateWindow();
    }
    element.close();
}

// The viewers belong to the element window: they close with it. The windows of the next
// click are built then, while the user turns to the table.
void mainform::closeViewers()
{
    if (m_frmCompound)
        m_frmCompound->close();
    if (m_frmDanZhi)
        m_frmDanZhi->close();
    QTimer::singleShot(0, this, &mainform::prepareElementWindows);
}

// One window at a time, so that a click meanwhile waits for one window at most; not while
// an element window is open, whose own first paint comes first.
void mainform::prepareElementWindows()
{
    if (!isVisible() || (m_formelement && m_formelement->isVisible()))
        return;
    if (buildAhead(m_nextFormelement) || buildAhead(m_nextFrmDanZhi) || buildAhead(m_nextFrmCompound))
        QTimer::singleShot(0, this, &mainform::prepareElementWindows);
}

// The windows of the first click are built once this window is on the screen.
void mainform::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (!std::exchange(m_painted, true)) {
        QTimer::singleShot(0, this, &mainform::prepareElementWindows);
        m_presentBackground.prepare(screen()->geometry().size(), devicePixelRatioF());
    }
}

void mainform::closeEvent(QCloseEvent *event)
{
    Database::close(Module1::db_connection);
    if (m_formelement)
        m_formelement->close(); // and with it the viewers
    if (m_frmCompound)
        m_frmCompound->close();
    // An editor open in its modal loop is closed; its opening handler then destroys it.
    if (auto *editor = findChild<danzhi_mod *>())
        editor->close();
    if (auto *editor = findChild<compound_modify *>())
        editor->close();
    event->accept();
}
