#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "common/artwork.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"
#include "table/frmPresent.h"

// The program at every display scale and screen size: pictures drawn at the screen's
// resolution, windows and their texts inside their screen and controls, the table full
// screen, and the table by keyboard.
class tst_display : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void drawingsAreCrisp_data();
    void drawingsAreCrisp();
    void arrowKeysMoveThroughTheTable_data();
    void arrowKeysMoveThroughTheTable();
    void escapeClosesTheElementWindows();

    void onEveryScreen_data();
    void onEveryScreen();
    // Run by onEveryScreen, each on an offscreen screen of the size and scale it names.
    void windowsFitTheScreen();
    void presentationFillsTheScreen();

private:
    std::unique_ptr<mainform> m_main;
};

namespace {

// Set for a run on a screen of its own: "WIDTHxHEIGHT@SCALE".
constexpr auto screenVariable = "KELVORA_TEST_SCREEN";

bool onOwnScreen()
{
    return qEnvironmentVariableIsSet(screenVariable);
}

QWidget *window(const char *name)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

// The texts of `window` that do not fit their control: labels and buttons, measured with
// their own font against their own size (the width a line advances, the height its ink
// takes: the CJK faces' line spacing leaves room above and below the glyphs).
QStringList clippedTexts(QWidget *window)
{
    QStringList clipped;
    const auto measure = [&](QWidget *control, const QString &text, QSize room) {
        const QFontMetrics metrics = control->fontMetrics();
        const QStringList lines = text.split('\n');
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        const int height = lines.size() == 1 ? metrics.tightBoundingRect(text).height() : metrics.height() * lines.size();
        if (width > room.width() || height > room.height())
            clipped << QString("%1 %2 \"%3\": needs %4x%5, has %6x%7")
                           .arg(window->objectName(), control->objectName(), text)
                           .arg(width).arg(height).arg(room.width()).arg(room.height());
    };
    for (auto *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty() && label->textFormat() != Qt::RichText)
            measure(label, label->text(), label->contentsRect().size());
    }
    for (auto *button : window->findChildren<QAbstractButton *>()) {
        // The table's cells fit their captions themselves; 2 px of edge on each side.
        if (button->isVisible() && !button->text().isEmpty() && !button->inherits("GridButton"))
            measure(button, QString(button->text()).remove('&'), button->size() - QSize(4, 4));
    }
    return clipped;
}

}

void tst_display::initTestCase()
{
    configureApplication(*qApp);
    // Iron with a substance and a compound, so that its click opens all three windows.
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] += "\natomic_number: 26\nelement_name: 铁\nchemical_formula: Fe\n";
    tables["compound"] += "\nelement_class: 26\ncompound_name: 九水合硝酸铁\nchemical_formula: Fe(NO₃)₃·9H₂O\n";
    QVERIFY(Fixture::install(tables));
}

void tst_display::cleanup()
{
    Fixture::closeMainWindow(m_main);
}

void tst_display::drawingsAreCrisp_data()
{
    QTest::addColumn<QString>("name");
    const QStringList drawings = QDir(":/art").entryList({"*.svg"});
    QVERIFY(drawings.size() >= 10);
    for (const QString &file : drawings)
        QTest::newRow(qPrintable(file)) << QFileInfo(file).baseName();
}

// A drawing made for a screen of twice the resolution has edges of its own, not the
// pixels of the plain one doubled.
void tst_display::drawingsAreCrisp()
{
    QFETCH(QString, name);
    const QSize size = QSvgRenderer(":/art/" + name + ".svg").defaultSize();
    const QImage plain = Artwork::picture(name, size, 1.0).toImage();
    const QImage sharp = Artwork::picture(name, size, 2.0).toImage().convertToFormat(plain.format());
    QCOMPARE(sharp.size(), size * 2);
    const QImage enlarged = plain.scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    int different = 0;
    for (int y = 0; y < sharp.height(); ++y) {
        for (int x = 0; x < sharp.width(); ++x) {
            const QColor a = sharp.pixelColor(x, y), b = enlarged.pixelColor(x, y);
            different += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
                             + std::abs(a.alpha() - b.alpha()) > 12;
        }
    }
    QVERIFY2(different > sharp.width() * sharp.height() / 1000, qPrintable(QString::number(different)));
}

void tst_display::arrowKeysMoveThroughTheTable_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to"); // 0: the focus stays

    QTest::newRow("right") << 26 << int(Qt::Key_Right) << 27;
    QTest::newRow("left over the gap of period 2") << 5 << int(Qt::Key_Left) << 4;
    QTest::newRow("down") << 26 << int(Qt::Key_Down) << 44;
    QTest::newRow("up to the cell above") << 44 << int(Qt::Key_Up) << 26;
    QTest::newRow("up where nothing is above") << 26 << int(Qt::Key_Up) << 0;
    QTest::newRow("down from period 7 into the lanthanides") << 88 << int(Qt::Key_Down) << 57;
    QTest::newRow("iodine, taller than its row") << 52 << int(Qt::Key_Right) << 53;
    QTest::newRow("right edge") << 18 << int(Qt::Key_Right) << 0;
    QTest::newRow("home") << 30 << int(Qt::Key_Home) << 19;
    QTest::newRow("end") << 19 << int(Qt::Key_End) << 36;
}

void tst_display::arrowKeysMoveThroughTheTable()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    auto *start = m_main->findChild<QPushButton *>(QString("Command1_%1").arg(from));
    start->setFocus();
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("Command1_%1").arg(to ? to : from));
}

// Esc closes the element window and each viewer as its close button does, and Enter on a
// cell opens the element.
void tst_display::escapeClosesTheElementWindows()
{
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    auto *iron = m_main->findChild<QPushButton *>("Command1_26");
    iron->setFocus();
    QTest::keyClick(iron, Qt::Key_Return);
    for (const char *name : {"formelement", "frmCompound", "frmDanZhi"})
        QTRY_VERIFY2(window(name), name);
    for (const char *name : {"frmCompound", "frmDanZhi", "formelement"}) {
        QWidget *shown = window(name);
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(shown, Qt::Key_Escape);
        QTRY_VERIFY2(!window(name), name);
    }
}

void tst_display::onEveryScreen_data()
{
    QTest::addColumn<QString>("screen");
    // The scales each screen is used at: 1366 x 768 at 150 % or 1920 x 1080 at 200 % would
    // leave no room for the main window's designed 527 pixels and its status bar.
    const struct
    {
        const char *size;
        std::initializer_list<const char *> scales;
    } screens[] = {{"1366x768", {"1", "1.25"}}, {"1920x1080", {"1", "1.25", "1.5"}}, {"3840x2160", {"1", "1.5", "2"}}};
    for (const auto &screen : screens) {
        for (const char *scale : screen.scales)
            QTest::newRow(qPrintable(QString("%1 at %2").arg(screen.size, scale)))
                << QString("%1@%2").arg(screen.size, scale);
    }
    // A laptop with a projector to its right: the main window moved onto the projector.
    QTest::newRow("1366x768 at 1.25 with 1920x1080 beside it") << "1366x768@1.25+1920x1080@1";
}

// Runs the screen tests in a program of their own on an offscreen screen of that size and
// scale, as a desktop set to that scale shows the program.
void tst_display::onEveryScreen()
{
    if (onOwnScreen())
        QSKIP("this run is one of them");
    QFETCH(QString, screen);
    // Screens side by side, each "WIDTHxHEIGHT@SCALE".
    QStringList screens;
    int x = 0;
    for (const QString &one : screen.split('+')) {
        const QStringList parts = one.split(QRegularExpression("[x@]"));
        // The desktop's scale as X11 gives it (Xft.dpi): Qt then lays out and draws at that factor.
        screens << QString(R"({"name": "screen%1", "x": %2, "y": 0, "width": %3, "height": %4,
                              "logicalDpi": %5, "logicalBaseDpi": 96, "dpr": 1})")
                       .arg(screens.size()).arg(x).arg(parts[0], parts[1]).arg(96 * parts[2].toDouble());
        x += parts[0].toInt();
    }
    QTemporaryDir dir;
    QFile config(dir.filePath("screen.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QString(R"({"screens": [%1]})").arg(screens.join(',')).toUtf8());
    config.close();

    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(screenVariable, screen);
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {"windowsFitTheScreen", "presentationFillsTheScreen"});
    QVERIFY(run.waitForFinished(120000));
    const QString output = QString::fromUtf8(run.readAll());
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));
    QVERIFY2(!output.contains("SKIP"), qPrintable(output));
}

// Every window the element click, the menus and the editors open lies on the screen, with
// nothing below its edge, and every text fits its control.
void tst_display::windowsFitTheScreen()
{
    if (!onOwnScreen())
        QSKIP("run by onEveryScreen");
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    Mouse::click(m_main->findChild<QPushButton *>("Command1_26"));
    for (const char *name : {"formelement", "frmCompound", "frmDanZhi"})
        QTRY_VERIFY2(window(name), name);
    m_main->findChild<QAction *>("ME_FIND")->trigger();
    QTRY_VERIFY(window("frmFind"));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList faults;
    const auto check = [&](QWidget *shown) {
        if (!screen.contains(shown->frameGeometry()))
            faults << QString("%1 at %2,%3 %4x%5 is off the screen")
                          .arg(shown->objectName())
                          .arg(shown->frameGeometry().x()).arg(shown->frameGeometry().y())
                          .arg(shown->frameGeometry().width()).arg(shown->frameGeometry().height());
        faults << clippedTexts(shown);
    };
    for (const char *name : {"mainform", "formelement", "frmCompound", "frmDanZhi", "frmFind"})
        check(window(name));
    // The modal windows, each as it opens from its menu item.
    for (const char *item : {"Danzhi_do", "Compound_do", "ME_ABOUT", "ME_SOUND"}) {
        Fixture::whenModal([&](QWidget *modal) {
            check(modal);
            modal->close();
        });
        m_main->activateWindow();
        m_main->findChild<QAction *>(item)->trigger();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

// At 1920 x 1080 the table takes nine tenths of the screen's width and its names are 32
// pixels tall; a click opens the element; Esc gives back the main window as it was.
void tst_display::presentationFillsTheScreen()
{
    if (!onOwnScreen())
        QSKIP("run by onEveryScreen");
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    // With a second screen, the main window goes there first, as onto a projector.
    if (QGuiApplication::screens().size() > 1) {
        m_main->move(QGuiApplication::screens()[1]->geometry().topLeft() + QPoint(40, 40));
        QTRY_COMPARE(m_main->screen(), QGuiApplication::screens()[1]);
    }
    const QRect mainPlace = m_main->geometry();
    QTest::keyClick(m_main.get(), Qt::Key_F11);
    auto *present = qobject_cast<frmPresent *>(window("frmPresent"));
    QVERIFY(present);
    QVERIFY(QTest::qWaitForWindowExposed(present));
    const QRect screen = present->screen()->geometry();
    QCOMPARE(present->geometry(), screen);
    QCOMPARE(present->screen(), m_main->screen());
    Fixture::snap(present, "presentation-" + qEnvironmentVariable(screenVariable));

    QRect cells;
    for (auto *cell : present->findChildren<QPushButton *>(QRegularExpression("^Command1_[0-9]+$"))) {
        if (cell->isVisible())
            cells |= cell->geometry();
    }
    QVERIFY2(cells.width() >= screen.width() * 9 / 10, qPrintable(QString::number(cells.width())));
    QVERIFY(present->rect().contains(cells));
    auto *iron = present->findChild<QPushButton *>("Command1_26");
    if (screen.height() >= 1080)
        QCOMPARE_GE(QFontMetrics(iron->font()).tightBoundingRect("铁").height(), 32);

    Mouse::click(iron);
    QTRY_VERIFY(window("formelement"));
    QCOMPARE(Module1::current_atomic_number, 26);
    // The element's windows come on the screen of the full-screen table.
    for (const char *name : {"formelement", "frmDanZhi", "frmCompound"})
        QVERIFY2(screen.contains(window(name)->frameGeometry()), name);
    window("formelement")->close();
    present->activateWindow();
    QTest::keyClick(present, Qt::Key_Escape);
    QTRY_VERIFY(!window("frmPresent"));
    QCOMPARE(m_main->geometry(), mainPlace);
}

QTEST_MAIN(tst_display)
#include "tst_display.moc"
