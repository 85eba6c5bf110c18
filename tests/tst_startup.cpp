/*
 * Tests start-up through the splash (FrmBook) and the main window (mainform), with
 * Fixture::install putting a database in place. The tests read state from Module1's globals: the
 * paths, the db_connection connection and record_edited. cleanup closes that connection after each
 * test, so the next one starts with none open. Two tests change environment variables, and a scope
 * guard restores them. quitEndsAtOnce runs the event loop itself, so it can check that Ctrl+Q
 * leaves without running the closing steps.
 */
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "shell/FrmBook.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "table/PeriodicTable.h"

// Start-up, the program folder, the main window's frame and the two ways to end.
class tst_startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void programFolder_data();
    void programFolder();
    void databaseOpensBeforeAnythingShows();
    void splashHandsOverOnTimerOrEarlyClose();
    void mainWindowIsBuiltBehindTheSplash();
    void badDatabaseShowsItsErrorAndNoWindow_data();
    void badDatabaseShowsItsErrorAndNoWindow();
    void menuAndStatusBar();
    void noteOfTheUsersCopyStaysInTheStatusBar();
    void settingsWithoutAHomeAreNotWritten();
    void qtOwnTextsInChinese();
    void closingTheMainWindowClosesTheConnection();
    void quitEndsAtOnce();
};

void tst_startup::initTestCase()
{
    // Set up once, before any test; qtOwnTextsInChinese depends on the translations it installs.
    configureApplication(*qApp);
}

void tst_startup::cleanup()
{
    // A test may leave the global connection open, and quitEndsAtOnce does so on purpose.
    if (Module1::db_connection.isOpen())
        Database::close(Module1::db_connection);
}

void tst_startup::programFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // The folder's own separator style is kept, and a root that already ends in one is left as it
    // is.
    QTest::newRow("drive folder") << "D:\\chem" << "D:\\chem\\";
    QTest::newRow("drive root") << "E:\\" << "E:\\";
    QTest::newRow("posix folder") << "/opt/kelvora" << "/opt/kelvora/";
    QTest::newRow("posix root") << "/" << "/";
}

void tst_startup::programFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    const QString programFolder = Module1::withTrailingSeparator(folder);
    QCOMPARE(programFolder, expected);
    QCOMPARE(programFolder + "element.mdb", expected + "element.mdb"); // one separator only
}

void tst_startup::databaseOpensBeforeAnythingShows()
{
    QVERIFY(Fixture::install());
    mainform main;
    FrmBook splash(main);
    // load() opens the database and sets the paths, but shows no window.
    QVERIFY(splash.load());
    QVERIFY(Module1::db_connection.isOpen());
    QVERIFY(!main.isVisible());
    QVERIFY(!splash.isVisible());

    const QString folder = QCoreApplication::applicationDirPath() + "/";
    QCOMPARE(Module1::database_path, folder + "element.mdb");
    QCOMPARE(Module1::flash_folder, folder + "flash/");
    QCOMPARE(Module1::pic_folder, folder + "pic/");
    QCOMPARE(Module1::labs_folder, folder + "labs/");
    QCOMPARE(Module1::record_edited, false);
}

void tst_startup::splashHandsOverOnTimerOrEarlyClose()
{
    QVERIFY(Fixture::install());
    {
        mainform main;
        FrmBook splash(main);
        QVERIFY(splash.load());
        splash.show();
        Fixture::snap(&splash, "FrmBook");
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        // Closing the splash before its timer fires still hands over to the main window.
        splash.close(); // early, as with Alt+F4
        QVERIFY(main.isVisible());
        QVERIFY(!splash.isVisible());
        main.close();
    }
    {
        mainform main;
        FrmBook splash(main);
        QVERIFY(splash.load());
        splash.show();
        auto *timer = splash.findChild<QTimer *>("Timer1");
        QVERIFY(timer && timer->isActive());
        // The timer runs 5 s; the wait below allows 7 s.
        QCOMPARE(timer->interval(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(main.isVisible(), 7000);
        QVERIFY(!splash.isVisible());
        main.close();
    }
}

// The splash shows first: the main window's table is made once the splash is on the
// screen, while the main window stays hidden behind it.
void tst_startup::mainWindowIsBuiltBehindTheSplash()
{
    QVERIFY(Fixture::install());
    mainform main;
    FrmBook splash(main);
    QVERIFY(splash.load());
    // Before the splash is shown, the table does not exist yet.
    QVERIFY(!main.findChild<PeriodicTable *>());
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // The table appears only after the splash has been exposed.
    QTRY_VERIFY(main.findChild<PeriodicTable *>());
    QVERIFY(!main.isVisible());
    QVERIFY(splash.isVisible());
    QCOMPARE(main.panelText(4), "单击按钮参看元素详细资料");
}

void tst_startup::badDatabaseShowsItsErrorAndNoWindow_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << QByteArray();
    // 15 bytes repeated 100 times: a 1500-byte file that is not a real database.
    QTest::newRow("foreign file") << QByteArray("Standard Jet DB").repeated(100);
}

void tst_startup::badDatabaseShowsItsErrorAndNoWindow()
{
    QFETCH(QByteArray, content);
    const QString path = Module1::program_folder() + "element.mdb";
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QString shown;
    // Closes the error box as it opens, so load() returns instead of waiting, and keeps its text
    // to check.
    Fixture::whenModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown = box->text();
        modal->close();
    });
    mainform main;
    FrmBook splash(main);
    QVERIFY(!splash.load());
    QVERIFY2(shown.contains(path), qPrintable(shown));
    QVERIFY(!main.isVisible());
    QVERIFY(!splash.isVisible());
    // A failed load neither deletes a bad file nor creates a missing one.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
}

void tst_startup::menuAndStatusBar()
{
    QVERIFY(Fixture::install());
    mainform main;
    QCOMPARE(main.load(), QString());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    Fixture::snap(&main, "mainform");

    QCOMPARE(main.windowTitle(), QString("Kelvora v2.01 正式版"));
    // The frame is 792 × 527, minus the status bar's height.
    QCOMPARE(main.centralWidget()->size(), QSize(792, 527 - main.statusBar()->height()));
    for (int panel = 1; panel <= 6; ++panel)
        QCOMPARE(main.panelText(panel), panel == 4 ? QString("单击按钮参看元素详细资料") : QString());

    QStringList menus, items;
    for (QAction *menu : main.menuBar()->actions()) {
        menus << menu->text();
        for (QAction *item : menu->menu()->actions()) {
            // An item with no shortcut ends in a bare space.
            items << item->objectName() + " " + item->shortcut().toString();
            QVERIFY2(!item->icon().isNull(), qPrintable(item->objectName()));
        }
    }
    QCOMPARE(menus, QStringList({"程序(&P)", "系统管理(&S)", "查看(&V)", "工具(&T)", "帮助(&H)"}));
    QCOMPARE(items, QStringList({"install Ctrl+I", "ME_PRINT Ctrl+P", "ME_PDF Ctrl+E", "ME_QUIT Ctrl+Q",
                                 "Danzhi_do Ctrl+D", "Compound_do Ctrl+C", "ME_FIND Ctrl+F", "ME_TODAY ",
                                 "ME_PRESENT F11", "ME_PERIODIC_LAW ", "ME_SOLUBILITY ",
                                 "ME_FORMULA_MASS ", "ME_BALANCE ", "ME_AMOUNT ",
                                 "ME_SOUND Ctrl+T", "ME_ABOUT Ctrl+A"}));
    // The fox of 关于 is drawn at its own 25 x 26, whatever the screen's scale.
    const QIcon fox = main.findChild<QAction *>("ME_ABOUT")->icon();
    QCOMPARE(fox.actualSize({25, 26}), QSize(25, 26));
    // At scale 2 the pixmap doubles to 50 × 52 pixels.
    QCOMPARE(fox.pixmap({25, 26}, 2.0).size(), QSize(50, 52));
}

// What keeps the user's copy from being used or brought up to date shows in the status bar
// for as long as the program runs: its beginning in the panel, all of it in the tooltip.
void tst_startup::noteOfTheUsersCopyStaysInTheStatusBar()
{
    QVERIFY(Fixture::install());
    QTemporaryDir data;
    // The user data folder is redirected into a temporary folder, and the guard below undoes this.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    auto restore = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
    // A copy of the user's own, and a link planted beside it.
    const QString folder = Module1::user_data_folder();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(Fixture::target(), folder + "/element.mdb"));
    // The link points to a file that does not exist, and the check at the end shows it still does
    // not afterwards.
    QVERIFY(QFile::link(data.filePath("elsewhere"), folder + "/shipped.mdb"));

    mainform main;
    QCOMPARE(main.load(), QString());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    Fixture::snap(&main, "mainform-note");
    QCOMPARE(Module1::database_path, Fixture::target()); // the shipped file, not through the link
    auto *panel = main.findChild<QLabel *>("Panel4");
    QVERIFY2(panel->text().startsWith("记录只能查看"), qPrintable(panel->text()));
    QVERIFY(panel->text().endsWith("…"));
    // The elided text must fit the panel's width.
    QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
    QVERIFY(panel->toolTip().contains("“" + folder + "/shipped.mdb”是一个链接"));
    QCOMPARE(panel->accessibleDescription(), panel->toolTip());
    QVERIFY(!QFileInfo::exists(data.filePath("elsewhere")));
}

// Without a home (HOME unset, as some service managers start programs as root) the choice
// of table is not kept: Qt would write it to /.config.
void tst_startup::settingsWithoutAHomeAreNotWritten()
{
    QVERIFY(Fixture::install());
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    // Both variables are unset, so Qt has no home-based path to write settings to.
    qunsetenv("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", config);
    });
    QVERIFY(!QFileInfo::exists("/.config/Kelvora"));
    {
        mainform main;
        QCOMPARE(main.load(), QString());
        // A toggle that would normally save the choice of table; the window is destroyed as the
        // block ends.
        main.findChild<QAction *>("ME_TODAY")->toggle();
    }
    QVERIFY(!QFileInfo::exists("/.config/Kelvora"));
}

// Message box buttons and the text boxes' context menu come from Qt's own translations.
void tst_startup::qtOwnTextsInChinese()
{
    QMessageBox box(QMessageBox::NoIcon, "请注意", "?", QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("确定"));
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("是(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QString("否(&N)"));

    QLineEdit edit("文字");
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    // Text after a tab is the shortcut, which is dropped here.
    for (QAction *item : menu->actions())
        items << item->text().section('\t', 0, 0);
    QVERIFY2(items.contains("复制(&C)") && items.contains("全选"), qPrintable(items.join(", ")));
}

void tst_startup::closingTheMainWindowClosesTheConnection()
{
    QVERIFY(Fixture::install());
    mainform main;
    QCOMPARE(main.load(), QString());
    main.show();
    QVERIFY(main.close());
    QVERIFY(!Module1::db_connection.isOpen());
    // The connection must be closed and also removed by name.
    QVERIFY(!QSqlDatabase::contains(Module1::connectionName));
}

void tst_startup::quitEndsAtOnce()
{
    QVERIFY(Fixture::install());
    mainform main;
    QCOMPARE(main.load(), QString());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The key is sent only once exec() below is running.
    QTimer::singleShot(0, [&] { QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier); });
    // If the quit never comes, exec() returns 1 after 3 s and the compare fails.
    QTimer::singleShot(3000, [] { QCoreApplication::exit(1); }); // a quit that never came
    QCOMPARE(QCoreApplication::exec(), 0);
    // The window still showing and the connection still open prove close handling was skipped;
    // cleanup then closes the connection.
    QVERIFY(main.isVisible()); // no closing steps ran: the process simply ends
    QVERIFY(Module1::db_connection.isOpen());
}

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
