/*
 * Opens the 工具 menu's calculators from the main window and checks what they show as text is typed
 * into them. init installs the fixture database and shows a main window, and cleanup closes it.
 * open<Window> triggers a menu action and finds the tool window under the main window once it is
 * exposed. type() edits a line edit with mouse and key events, and textOf reads a label, line edit
 * or plain text edit by object name. Some tests reopen the main window, or point it at a server
 * through the settings, so it reads the weights from the database again.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include "common/application.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"
#include "support/pgserver.h"
#include "tools/frmAmount.h"
#include "tools/frmBalance.h"
#include "tools/frmFormulaMass.h"

// The calculators of the 工具 menu, opened from the main window and used as a student
// does: a click into a box, typing, a click on an option or a button.
class tst_tools : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theMenuStandsBetweenViewAndHelp();
    void formulaMassAnswersAsTheStudentTypes();
    void formulaMassPointsAtAMistake();
    void teacherChangesATextbookWeight();
    void onASchoolServerTheTeachersRoleSaves();
    void balancingTheLessonsExample();
    void checkingAStudentsCoefficients_data();
    void checkingAStudentsCoefficients();
    void equationsWithoutOneBalance();
    void amountsFromOneQuantity();
    void preparingSolutions();

  private:
    template <class Window> Window *open(const char *action);
    static void type(QWidget *window, const char *box, const QString &text);

    std::unique_ptr<mainform> m_main;
};

void tst_tools::initTestCase()
{
    configureApplication(*qApp);
}

void tst_tools::init()
{
    // The database is installed before the window is shown. teacherChangesATextbookWeight relies
    // on a later window reading what was saved into it.
    QVERIFY(Fixture::install());
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
}

void tst_tools::cleanup()
{
    Fixture::closeMainWindow(m_main);
}

template <class Window> Window *tst_tools::open(const char *action)
{
    // Triggering the action of a window that is already open must not create a second one;
    // theMenuStandsBetweenViewAndHelp checks this.
    m_main->findChild<QAction *>(action)->trigger();
    // Only children of the main window are searched, so a tool window made without that parent
    // yields null.
    auto *window = m_main->findChild<Window *>();
    // A window that never gets exposed also yields null, which callers that use QVERIFY(window)
    // turn into a failure.
    if (window && !QTest::qWaitForWindowExposed(window))
        return nullptr;
    return window;
}

// Clicks into `box` of `window`, selects what it holds and types `text` over it; what the
// keyboard has no key for comes as an input method commits it.
void tst_tools::type(QWidget *window, const char *box, const QString &text)
{
    auto *edit = window->findChild<QLineEdit *>(box);
    Mouse::click(edit);
    // Selecting everything and deleting it clears the box first. With an empty text nothing more
    // is typed, so the box ends up empty, which formulaMassPointsAtAMistake uses to clear the
    // error.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (QChar c : text) {
        // Below 0x80 the code unit fits the char that keyClick takes. Any other character, such as
        // ₂ or 稀, is inserted at the cursor instead.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, char(c.unicode()));
        else
            edit->insert(c);
    }
}

// Returns a QLabel's text, which may be rich text as in lblResult, or a QLineEdit's text. Any
// other widget is treated as a QPlainTextEdit.
QString textOf(QWidget *window, const char *name)
{
    QWidget *w = window->findChild<QWidget *>(name);
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    // A widget of another type, or a name that matches nothing, leaves a null pointer here.
    return qobject_cast<QPlainTextEdit *>(w)->toPlainText();
}

void tst_tools::theMenuStandsBetweenViewAndHelp()
{
    QStringList menus;
    for (QAction *menu : m_main->menuBar()->actions())
        menus << menu->text();
    // Positions are compared relative to each other, so menus added before 查看 do not matter. A
    // missing 工具 menu gives -1 and fails.
    QCOMPARE(menus.indexOf("工具(&T)"), menus.indexOf("查看(&V)") + 1);
    QCOMPARE(menus.indexOf("帮助(&H)"), menus.indexOf("工具(&T)") + 1);
    QStringList items;
    for (QAction *item : m_main->findChild<QMenu *>("ME_TOOLS")->actions())
        items << item->text();
    // The item order and the single-character ellipsis must match exactly.
    QCOMPARE(items, QStringList({"相对分子质量…", "配平化学方程式…", "物质的量…"}));

    // one window each, brought back rather than made twice
    auto *first = open<frmFormulaMass>("ME_FORMULA_MASS");
    QVERIFY(first);
    QCOMPARE(open<frmFormulaMass>("ME_FORMULA_MASS"), first);
    QCOMPARE(m_main->findChildren<frmFormulaMass *>().size(), 1);
    // every control tells a screen reader what it is
    for (QWidget *window :
         {static_cast<QWidget *>(first), static_cast<QWidget *>(open<frmBalance>("ME_BALANCE")),
          static_cast<QWidget *>(open<frmAmount>("ME_AMOUNT"))}) {
        // Only direct children are checked, so controls nested inside container widgets are not
        // covered.
        for (QWidget *control : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
}

void tst_tools::formulaMassAnswersAsTheStudentTypes()
{
    auto *window = open<frmFormulaMass>("ME_FORMULA_MASS");
    QVERIFY(window);
    Mouse::click(window->findChild<QRadioButton *>("optTextbook"));
    type(window, "txtFormula", "CuSO4.5H2O");
    // With textbook weights Cu 64, S 32, O 16 and H 1, the sum is 64 + 32 + 64 + 5 × 18 = 250. The
    // typed dot comes back as · and the digits as subscripts.
    QCOMPARE(textOf(window, "lblResult"), QString("M<sub>r</sub>(CuSO₄·5H₂O) = <b>250</b>"));
    QCOMPARE(textOf(window, "txtWorking").section('\n', 0, 0),
             QString("CuSO₄·5H₂O 的相对分子质量 = 64 + 32 + 16 × 4 + 5 × (1 × 2 + 16) = 250"));
    Fixture::snap(window, "frmFormulaMass");

    // the other set of weights, kept for the next window
    Mouse::click(window->findChild<QRadioButton *>("optStandard"));
    // The result is recomputed as soon as the option changes, without retyping, and shows ≈ with
    // two decimals.
    QCOMPARE(textOf(window, "lblResult"), QString("M<sub>r</sub>(CuSO₄·5H₂O) ≈ <b>249.68</b>"));
    Mouse::click(window->findChild<QPushButton *>("cmdCopy"));
    // Copy puts the whole working on the clipboard, not just its first line.
    QCOMPARE(QApplication::clipboard()->text(), textOf(window, "txtWorking"));
    Mouse::click(window->findChild<QPushButton *>("cmdClose"));
    QVERIFY(!window->isVisible());
    auto *amount = open<frmAmount>("ME_AMOUNT");
    // The choice of weights carries across tools: frmAmount opens already on standard weights.
    QVERIFY(amount->findChild<QRadioButton *>("optStandard")->isChecked());
}

void tst_tools::formulaMassPointsAtAMistake()
{
    auto *window = open<frmFormulaMass>("ME_FORMULA_MASS");
    type(window, "txtFormula", "Ca(OH2");
    QVERIFY2(textOf(window, "lblError").startsWith("括号“(”没有闭合"),
             qPrintable(textOf(window, "lblError")));
    // The mistake is marked in rich text, with the underline starting just after Ca at the
    // unclosed bracket.
    QVERIFY(textOf(window, "lblError").contains("Ca<u"));
    // An invalid formula clears the result and disables copying.
    QCOMPARE(textOf(window, "lblResult"), QString());
    QVERIFY(!window->findChild<QPushButton *>("cmdCopy")->isEnabled());
    type(window, "txtFormula", "Tc2O7"); // Tc has neither weight in the fixture
    QCOMPARE(textOf(window, "lblError"), QString("Tc 没有标准原子量（它没有稳定同位素），无法计算"));
    // Emptying the box clears the error as well as the result.
    type(window, "txtFormula", "");
    QCOMPARE(textOf(window, "lblError"), QString());
}

void tst_tools::teacherChangesATextbookWeight()
{
    auto *window = open<frmFormulaMass>("ME_FORMULA_MASS");
    Mouse::click(window->findChild<QRadioButton *>("optTextbook"));
    type(window, "txtFormula", "NaCl");
    // 58.5 is Na 23 plus the textbook Cl 35.5.
    QCOMPARE(textOf(window, "lblResult"), QString("M<sub>r</sub>(NaCl) = <b>58.5</b>"));
    QString refused;
    // The handler is armed before the click on cmdWeights and runs once the modal weights editor
    // appears.
    Fixture::whenModal([&](QWidget *editor) {
        auto *grid = editor->findChild<QTableWidget *>("grdWeights");
        // Column 2 of the Cl row holds the textbook value in this grid.
        const int cl = int(grid->findItems("Cl", Qt::MatchExactly).first()->row());
        grid->item(cl, 2)->setText("三十五");
        // A nested handler waits for the message box that the first save raises, records its text
        // and closes it, so the second save can go on.
        Fixture::whenModal([&](QWidget *box) {
            refused = box->findChild<QLabel *>("qt_msgbox_label")->text();
            box->close();
        });
        Mouse::click(editor->findChild<QPushButton *>("cmdSave"));
        // The numeric value is accepted, and NaCl then becomes 23 + 35 = 58.
        grid->item(cl, 2)->setText("35");
        Mouse::click(editor->findChild<QPushButton *>("cmdSave"));
    });
    Mouse::click(window->findChild<QPushButton *>("cmdWeights"));
    QCOMPARE(refused, QString("Cl 的课本近似值“三十五”不是数值"));
    QCOMPARE(textOf(window, "lblResult"), QString("M<sub>r</sub>(NaCl) = <b>58</b>"));
    // kept in the database: a window opened afresh reads it
    Fixture::closeMainWindow(m_main);
    m_main = Fixture::showMainWindow();
    window = open<frmFormulaMass>("ME_FORMULA_MASS");
    type(window, "txtFormula", "HCl");
    QCOMPARE(textOf(window, "lblResult"), QString("M<sub>r</sub>(HCl) = <b>36</b>"));
}

// The classrooms read through a role that may only read; the teacher's list is saved
// through editor_connection, the teacher's role.
void tst_tools::onASchoolServerTheTeachersRoleSaves()
{
    // The window is closed so that the next one is built from the settings written below.
    Fixture::closeMainWindow(m_main);
    QVERIFY(Fixture::server().recreate());
    QVERIFY(Fixture::write(Fixture::server().connection(), Fixture::standard()));
    QVERIFY(Fixture::addServerRoles());
    // The window reads through the student connection and saves through the teacher connection,
    // both on the same freshly recreated server.
    QVERIFY(
        Fixture::writeSettings("connection=" + Fixture::server().connection("kelvora", "student") +
                               "\neditor_connection=" + Fixture::server().connection("kelvora", "teacher")));
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    auto *window = open<frmFormulaMass>("ME_FORMULA_MASS");
    Mouse::click(window->findChild<QRadioButton *>("optTextbook"));
    QString refused;
    Fixture::whenModal([&](QWidget *editor) {
        auto *grid = editor->findChild<QTableWidget *>("grdWeights");
        grid->item(int(grid->findItems("Cl", Qt::MatchExactly).first()->row()), 2)->setText("35");
        Fixture::whenModal([&](QWidget *box) {
            refused = box->findChild<QLabel *>("qt_msgbox_label")->text();
            box->close();
        });
        Mouse::click(editor->findChild<QPushButton *>("cmdSave"));
        // If the save left the editor open, it is closed here so the outer click can return.
        if (editor->isVisible())
            editor->close();
    });
    Mouse::click(window->findChild<QPushButton *>("cmdWeights"));
    // No message box appeared, so the save through the teacher's role went through.
    QCOMPARE(refused, QString());
    type(window, "txtFormula", "NaCl");
    // Reading through the student role already sees Cl = 35.
    QCOMPARE(textOf(window, "lblResult"), QString("M<sub>r</sub>(NaCl) = <b>58</b>"));
    Fixture::closeMainWindow(m_main);
    // The settings are emptied again so the next test's window does not start on this server.
    QVERIFY(Fixture::writeSettings({}));
}

void tst_tools::balancingTheLessonsExample()
{
    auto *window = open<frmBalance>("ME_BALANCE");
    QVERIFY(window);
    type(window, "txtEquation", "Cu + HNO3 = Cu(NO3)2 + NO + H2O");
    // The tool itself adds (稀) to HNO₃, ↑ to NO and the ══ sign. The coefficients 3, 8, 3, 2 and 4
    // balance Cu 3, N 8, O 24 and H 8 on both sides.
    QCOMPARE(textOf(window, "lblResult"), QString("3Cu + 8HNO₃(稀) ══ 3Cu(NO₃)₂ + 2NO↑ + 4H₂O"));
    Fixture::snap(window, "frmBalance");
    Mouse::click(window->findChild<QPushButton *>("cmdCopy"));
    // The copied text has a second line, 配平结果, that the label does not show.
    QCOMPARE(QApplication::clipboard()->text(),
             QString("3Cu + 8HNO₃(稀) ══ 3Cu(NO₃)₂ + 2NO↑ + 4H₂O\n配平结果"));
    // the condition stands over the arrow
    type(window, "txtEquation", "KMnO4 =(△) K2MnO4 + MnO2 + O2");
    // With a condition the result becomes an HTML table, with the condition in a span and a line
    // break above the ════ sign.
    QVERIFY2(textOf(window, "lblResult").contains("△</span><br>════"),
             qPrintable(textOf(window, "lblResult")));
    QVERIFY(textOf(window, "lblResult").startsWith("<table"));
    Fixture::snap(window, "frmBalance-condition");
}

void tst_tools::checkingAStudentsCoefficients_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("working");
    QTest::newRow("已配平") << "2KMnO4 = K2MnO4 + MnO2 + O2"
                            << "已配平"
                            << "";
    // Fe is 1 against 3 and O is 2 against 4, each differing by 2.
    QTest::newRow("没有配平") << "Fe + O2 = Fe3O4"
                              << "没有配平"
                              << "Fe：左边 1 个，右边 3 个，相差 2\nO：左边 2 个，右边 4 个，相差 2";
    // The coefficients 4, 2 and 4 share the divisor 2 and reduce to 2, 1 and 2.
    QTest::newRow("没有化简") << "4H2 + 2O2 = 4H2O"
                              << "没有化简"
                              << "各系数有公约数 2，应化简为：2H₂ + O₂ ══ 2H₂O";
}

void tst_tools::checkingAStudentsCoefficients()
{
    QFETCH(QString, typed);
    QFETCH(QString, verdict);
    QFETCH(QString, working);
    auto *window = open<frmBalance>("ME_BALANCE");
    // In check mode the typed coefficients are judged rather than replaced.
    Mouse::click(window->findChild<QRadioButton *>("optCheck"));
    type(window, "txtEquation", typed);
    QCOMPARE(textOf(window, "lblVerdict"), verdict);
    QCOMPARE(textOf(window, "txtWorking"), working);
    // The verdict is part of the snapshot name, so each data row saves its own image.
    Fixture::snap(window, "frmBalance-check-" + verdict);
}

void tst_tools::equationsWithoutOneBalance()
{
    auto *window = open<frmBalance>("ME_BALANCE");
    // This equation balances in more than one independent way, so the working lists two basic ones
    // and no single result is shown.
    type(window, "txtEquation", "H2 + O2 = H2O + H2O2");
    QCOMPARE(textOf(window, "lblVerdict"), QString("有多种配平方式"));
    QVERIFY(textOf(window, "txtWorking").contains("2H₂ + O₂ ══ 2H₂O；H₂ + O₂ ══ H₂O₂"));
    QCOMPARE(textOf(window, "lblResult"), QString());
    // Na appears only on the right, so no coefficients can balance it.
    type(window, "txtEquation", "H2 + O2 = NaOH");
    QCOMPARE(textOf(window, "lblVerdict"), QString("无法配平"));
    QCOMPARE(textOf(window, "txtWorking"), QString("无法配平：Na 只出现在方程式的右边"));
    // Without = or → the text is refused as an error, not given a verdict.
    type(window, "txtEquation", "H2 + O2");
    QVERIFY(textOf(window, "lblError").startsWith("缺少“=”或“→”"));
}

void tst_tools::amountsFromOneQuantity()
{
    auto *window = open<frmAmount>("ME_AMOUNT");
    QVERIFY(window);
    Mouse::click(window->findChild<QRadioButton *>("optTextbook"));
    type(window, "txtFormula", "NaCl");
    QCOMPARE(textOf(window, "lblMolarMass"), QString("M = 58.5 g/mol"));
    // From the mass: 5.85 ÷ 58.5 = 0.100 mol, which gives 0.100 × 6.02 × 10²³ = 6.02 × 10²²
    // particles and 0.100 × 22.4 = 2.24 of gas.
    type(window, "txtMass", "5.85");
    QCOMPARE(textOf(window, "txtAmount"), QString("0.100"));
    QCOMPARE(textOf(window, "txtParticles"), QString("6.02 × 10²²"));
    QCOMPARE(textOf(window, "txtGasVolume"), QString("2.24"));
    QVERIFY(textOf(window, "txtWorking").startsWith("n = m ÷ M = 5.85 g ÷ 58.5 g/mol = 0.100 mol"));
    // another box typed in: the rest follow it
    type(window, "txtAmount", "2.0");
    // 2.0 × 58.5 = 117 g. The gas volume 2.0 × 22.4 = 44.8 is shown as 45.
    QCOMPARE(textOf(window, "txtMass"), QString("117"));
    QCOMPARE(textOf(window, "txtGasVolume"), QString("45"));
    Fixture::snap(window, "frmAmount");
    // a new formula keeps the amount typed
    type(window, "txtFormula", "H2O");
    // H₂O is 18 with textbook weights, so the typed 2.0 mol now gives 36 g.
    QCOMPARE(textOf(window, "txtMass"), QString("36"));
    QCOMPARE(textOf(window, "txtAmount"), QString("2.0"));
}

void tst_tools::preparingSolutions()
{
    auto *window = open<frmAmount>("ME_AMOUNT");
    Mouse::click(window->findChild<QRadioButton *>("optTextbook"));
    type(window, "txtFormula", "NaCl");
    // The volume is taken in mL, as the working's 0.100 L shows.
    type(window, "txtSolutionVolume", "100");
    type(window, "txtConcentration", "1.00");
    QCOMPARE(textOf(window, "txtWorking"), QString("n = c × V = 1.00 mol/L × 0.100 L = 0.100 mol\n"
                                                   "m = n × M = 0.100 mol × 58.5 g/mol = 5.85 g"));
    // With the concentration cleared, the working comes from mass and fraction alone: 50 × 6% = 3
    // g of solute and 50 − 3 = 47 g of water.
    type(window, "txtConcentration", "");
    type(window, "txtSolutionMass", "50");
    type(window, "txtMassFraction", "6");
    QCOMPARE(textOf(window, "txtWorking"), QString("m(溶质) = m(溶液) × w = 50 g × 6% = 3 g\n"
                                                   "m(水) = 50 g − 3 g = 47 g"));
    // c = n / V where the amount is known
    type(window, "txtAmount", "0.250");
    // 0.250 ÷ 0.100 = 2.50 mol/L, using the volume still standing in its box.
    QVERIFY2(textOf(window, "txtWorking").contains("c = n ÷ V = 0.250 mol ÷ 0.100 L = 2.50 mol/L"),
             qPrintable(textOf(window, "txtWorking")));
    Mouse::click(window->findChild<QPushButton *>("cmdCopy"));
    // The copied text puts the formula on its own first line, ahead of the working.
    QCOMPARE(QApplication::clipboard()->text(), "NaCl\n" + textOf(window, "txtWorking"));
}

QTEST_MAIN(tst_tools)
#include "tst_tools.moc"
