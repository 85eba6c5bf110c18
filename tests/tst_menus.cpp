#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QScrollBar>
#include <QTextEdit>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"

namespace {

// A control on the main window that counts the clicks that reach it.
struct Probe
{
    explicit Probe(mainform &main)
        : button(new QPushButton("probe", main.centralWidget()))
    {
        button->setGeometry(20, 20, 80, 30);
        button->show();
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }

    // A click as the windowing system delivers it, so that modality applies.
    void click()
    {
        QWidget *window = button->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(window, button->rect().center()));
        QCoreApplication::processEvents();
    }

    QPushButton *button;
    int clicks = 0;
};

struct Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Keys as typed: the first reaches the main window, the rest whatever pops up.
void type(mainform &main, const QList<Key> &keys)
{
    for (const Key &k : keys) {
        QWidget *popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup : static_cast<QWidget *>(&main), k.key, k.modifiers);
    }
}

// The test's stand-in for ocx/install: it notes how many arguments it got and the window
// state it is asked for, then stays running until the test lets it go, and notes that it ended.
const char installerScript[] = R"sh(#!/bin/sh
cd "$(dirname "$0")" || exit 1
printf '%s\n' "$#" "$@" "$KELVORA_SHOW_WINDOW" > started.part && mv started.part started
i=0
while [ ! -e release ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
touch finished
)sh";

}

Q_DECLARE_METATYPE(QList<Key>)

// The menu bar, the about box, the statement window and the start of the installer.
class tst_menus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void accessKeysOpenTheirMenus_data();
    void accessKeysOpenTheirMenus();
    void menuKeysOpenTheirWindows_data();
    void menuKeysOpenTheirWindows();
    void openWindowBlocksTheMainWindow_data();
    void openWindowBlocksTheMainWindow();
    void aboutBoxCloses_data();
    void aboutBoxCloses();
    void aboutBoxLooks();
    void statementWindowLooks();
    void installStartsTheInstallerAndReturns();
    void installWithoutInstallerDoesNothing();

private:
    std::unique_ptr<mainform> m_main;
};

void tst_menus::initTestCase()
{
    configureApplication(*qApp);
    QVERIFY(Fixture::install());
}

void tst_menus::init()
{
    m_main = std::make_unique<mainform>();
    QCOMPARE(m_main->load(), QString());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void tst_menus::cleanup()
{
    m_main.reset();
    if (Module1::db_connection.isOpen())
        Database::close(Module1::db_connection);
    QDir(Module1::program_folder() + "ocx").removeRecursively();
}

void tst_menus::accessKeysOpenTheirMenus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+P") << int(Qt::Key_P) << "ME_PROGRAM";
    QTest::newRow("Alt+S") << int(Qt::Key_S) << "sys_manage";
    QTest::newRow("Alt+T") << int(Qt::Key_T) << "ME_TOOLS";
    QTest::newRow("Alt+H") << int(Qt::Key_H) << "ME_HELP";
}

void tst_menus::accessKeysOpenTheirMenus()
{
    QFETCH(int, key);
    QFETCH(QString, menu);
    QTest::keyClick(m_main.get(), Qt::Key(key), Qt::AltModifier);
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), menu);
    QTest::keyClick(popup, Qt::Key_Escape);
}

void tst_menus::menuKeysOpenTheirWindows_data()
{
    QTest::addColumn<QList<Key>>("keys");
    QTest::addColumn<QString>("window");
    QTest::newRow("Ctrl+T") << QList<Key>{{Qt::Key_T, Qt::ControlModifier}} << "frmSound";
    QTest::newRow("Ctrl+A") << QList<Key>{{Qt::Key_A, Qt::ControlModifier}} << "frmAbout";
    QTest::newRow("Alt+H, Enter") << QList<Key>{{Qt::Key_H, Qt::AltModifier}, {Qt::Key_Return, {}}}
                                  << "frmSound";
    QTest::newRow("Alt+H, Down, Enter")
        << QList<Key>{{Qt::Key_H, Qt::AltModifier}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}} << "frmAbout";
}

void tst_menus::menuKeysOpenTheirWindows()
{
    QFETCH(QList<Key>, keys);
    QFETCH(QString, window);
    QString shown;
    Fixture::whenModal([&](QWidget *modal) {
        shown = modal->objectName();
        modal->close();
    });
    type(*m_main, keys);
    QCOMPARE(shown, window);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_main->findChildren<QDialog *>().isEmpty()); // destroyed once closed
}

void tst_menus::openWindowBlocksTheMainWindow_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("about box") << "ME_ABOUT";
    QTest::newRow("statement window") << "ME_SOUND";
}

void tst_menus::openWindowBlocksTheMainWindow()
{
    QFETCH(QString, item);
    Probe probe(*m_main);
    bool modal = false;
    Fixture::whenModal([&](QWidget *window) {
        modal = window->isModal();
        probe.click();
        window->close();
    });
    m_main->findChild<QAction *>(item)->trigger();
    QVERIFY(modal);
    QCOMPARE(probe.clicks, 0);
    probe.click(); // the same click reaches the main window once the window is gone
    QCOMPARE(probe.clicks, 1);
}

void tst_menus::aboutBoxCloses_data()
{
    QTest::addColumn<int>("key"); // 0: a click on 确定
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("确定") << 0;
}

void tst_menus::aboutBoxCloses()
{
    QFETCH(int, key);
    bool closed = false;
    Fixture::whenModal([&](QWidget *about) {
        const auto closeAfter = qScopeGuard([about] { about->close(); }); // whatever happened
        QWidget *focus = about->focusWidget();
        QVERIFY(focus);
        if (key)
            QTest::keyClick(focus, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        else
            Mouse::click(about->findChild<QPushButton *>("cmdOK"));
        closed = !about->isVisible();
    });
    QTest::keyClick(m_main.get(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(closed);
}

void tst_menus::aboutBoxLooks()
{
    Fixture::whenModal([&](QWidget *about) {
        const auto closeAfter = qScopeGuard([about] { about->close(); });
        Fixture::snap(about, "frmAbout");
        QCOMPARE(about->size(), QSize(684, 441));
        QVERIFY(about->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(about->geometry().center(), QApplication::primaryScreen()->availableGeometry().center());
        QCOMPARE(about->findChild<QLabel *>("lblTitle")->text(), QString("Kelvora v2.01 正式版"));
        auto *ok = about->findChild<QPushButton *>("cmdOK");
        QCOMPARE(ok->text(), QString("确定"));
        QVERIFY(ok->isDefault());
        // The one-line texts come with the program and fit their labels.
        for (const char *name : {"lblTitle", "Label2", "Label3", "Label1"}) {
            auto *label = about->findChild<QLabel *>(name);
            QVERIFY2(!label->text().isEmpty() && !label->text().contains('\n'), name);
            QVERIFY2(label->sizeHint().width() <= label->width(), name);
            QVERIFY2(QFontMetrics(label->font()).inFont(label->text().back()), name);
        }
        auto *contact = about->findChild<QPlainTextEdit *>("Text2");
        QVERIFY(contact->isReadOnly());
        QVERIFY(contact->toPlainText().contains("README"));
        QVERIFY(!about->findChild<QLabel *>("Image1")->pixmap().isNull());
    });
    m_main->findChild<QAction *>("ME_ABOUT")->trigger();
}

void tst_menus::statementWindowLooks()
{
    Fixture::whenModal([&](QWidget *window) {
        const auto closeAfter = qScopeGuard([window] { window->close(); });
        Fixture::snap(window, "frmSound");
        QCOMPARE(window->windowTitle(), QString("特别声明-一位网友感人文章"));
        QCOMPARE(window->size(), QSize(385, 435));
        auto *intro = window->findChild<QTextEdit *>("Text2");
        auto *essay = window->findChild<QTextEdit *>("Text1");
        QVERIFY(intro->isReadOnly() && essay->isReadOnly());
        QCOMPARE(intro->toPlainText().split('\n').size(), 4);
        QCOMPARE(intro->verticalScrollBar()->maximum(), 0); // all four in sight
        QVERIFY(essay->toPlainText().size() > 8000);
        QCOMPARE(intro->palette().color(QPalette::Text), QColor(255, 128, 0));
        QCOMPARE(essay->palette().color(QPalette::Text), QColor(255, 0, 0));
    });
    QTest::keyClick(m_main.get(), Qt::Key_T, Qt::ControlModifier);
}

void tst_menus::installStartsTheInstallerAndReturns()
{
    QDir ocx(Module1::program_folder() + "ocx");
    QVERIFY(ocx.mkpath("."));
    QFile script(ocx.filePath("install"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(installerScript);
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));

    Probe probe(*m_main);
    QTest::keyClick(m_main.get(), Qt::Key_I, Qt::ControlModifier);
    QVERIFY(!QFile::exists(ocx.filePath("finished"))); // not waited for
    probe.click();
    QCOMPARE(probe.clicks, 1); // the main window is usable while the installer runs
    QTRY_VERIFY(QFile::exists(ocx.filePath("started")));
    QFile started(ocx.filePath("started"));
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), QByteArray("0\nminimised\n")); // no arguments, a minimised window

    QFile(ocx.filePath("release")).open(QIODevice::WriteOnly);
    QTRY_VERIFY(QFile::exists(ocx.filePath("finished")));
}

void tst_menus::installWithoutInstallerDoesNothing()
{
    QVERIFY(!QFile::exists(Module1::program_folder() + "ocx/install"));
    Probe probe(*m_main);
    QTest::keyClick(m_main.get(), Qt::Key_I, Qt::ControlModifier);
    QTest::qWait(200);
    QVERIFY(!QApplication::activeModalWidget());
    probe.click();
    QCOMPARE(probe.clicks, 1);
}

QTEST_MAIN(tst_menus)
#include "tst_menus.moc"
