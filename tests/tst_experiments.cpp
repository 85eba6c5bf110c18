#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "element/formelement.h"
#include "support/fixture.h"
#include "support/mouse.h"

// The element window's experiment list and "走进实验室", which opens an experiment by title.
class tst_experiments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void listShowsTheTitles_data();
    void listShowsTheTitles();
    void webEngineComesWithTheFirstExperiment();
    void moviePageMadeReadyAhead();
    void gotoLabOpens_data();
    void gotoLabOpens();
    void invalidTypeThenValidOne();
    void failingQueriesAreShown();
};

namespace {

const QString experiments = R"(experiment: 钠与水的反应
experiment_file: na.html
experiment_type: 1
element_number: 11

experiment_file: untitled.html
experiment_type: 1
element_number: 11

experiment: 焰色反应
experiment_file: flame.swf
experiment_type: 2 (Flash)
element_number: 11

experiment: 焰色反应
experiment_file: flame-k.html
experiment_type: 1
element_number: 19

experiment_file: a.html
element_number: 12

experiment_file: b.html
element_number: 12

experiment: 第三类
experiment_file: three.html
experiment_type: 3
element_number: 13

experiment: 铝热反应
experiment_file: thermite.html
experiment_type: 1
element_number: 13

experiment: 没有文件
experiment_type: 1
element_number: 14

experiment: 没有类型
experiment_file: na.html
element_number: 14

experiment: 上一级
experiment_file: ..\element.mdb
experiment_type: 1
element_number: 15

experiment: 绝对路径
experiment_file: /etc/passwd
experiment_type: 2
element_number: 15
)";

struct Opened
{
    QString window;
    QString title;
    QString view; // class of the web view, or the text of what stands in for it
};

// Presses "走进实验室" on `window` with `title` chosen; returns what opened, if anything.
Opened pressGotoLab(formelement &window, const QString &title)
{
    auto *combo = window.findChild<QComboBox *>("Combo1");
    combo->setCurrentIndex(combo->findText(title));
    Opened opened;
    QObject *watch = Fixture::whenModal([&](QWidget *modal) {
        opened = {modal->objectName(), modal->windowTitle()};
        for (const char *name : {"brwWebBrowser", "Sf1"}) {
            if (auto *view = modal->findChild<QWidget *>(name)) {
                auto *label = qobject_cast<QLabel *>(view);
                opened.view = label ? label->text() : view->metaObject()->className();
            }
        }
        modal->close();
    });
    Mouse::click(window.findChild<QPushButton *>("GotoLab"));
    delete watch;
    return opened;
}

#ifdef Q_OS_LINUX
bool webEngineLoaded()
{
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}
#endif

std::unique_ptr<formelement> openElement(int atomicNumber)
{
    Module1::current_atomic_number = qint16(atomicNumber);
    auto window = std::make_unique<formelement>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->load();
    window->show();
    return window;
}

}

void tst_experiments::initTestCase()
{
    configureApplication(*qApp);
    QHash<QString, QString> tables = Fixture::standard();
    tables["lab_table"] = experiments;
    QVERIFY(Fixture::install(tables));
    const QString folder = Module1::program_folder();
    QCOMPARE(Database::open(Module1::db_connection, folder + "element.mdb", Module1::connectionName), QString());
    Module1::labs_folder = folder + "labs/";
    Module1::flash_folder = folder + "flash/";
    QDir().mkpath(Module1::labs_folder);
    for (const QString name : {"na.html", "flame-k.html", "thermite.html", "three.html"}) {
        QFile page(Module1::labs_folder + name);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html><head><title>t</title></head></html>");
    }
}

void tst_experiments::cleanupTestCase()
{
    Database::close(Module1::db_connection);
}

void tst_experiments::listShowsTheTitles_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("Null title left out") << 11 << true << QStringList({"钠与水的反应", "焰色反应"});
    QTest::newRow("all titles Null") << 12 << true << QStringList();
    QTest::newRow("no experiments") << 26 << false << QStringList();
}

void tst_experiments::listShowsTheTitles()
{
    QFETCH(int, element);
    QFETCH(bool, shown);
    QFETCH(QStringList, titles);
    Module1::experiment_path = "left over";
    auto window = openElement(element);
    QCOMPARE(Module1::experiment_path, QString());
    auto *combo = window->findChild<QComboBox *>("Combo1");
    QCOMPARE(combo->isVisible(), shown);
    QCOMPARE(window->findChild<QPushButton *>("GotoLab")->isVisible(), shown);
    QCOMPARE(window->findChild<QLabel *>("Label1")->isVisible(), shown);
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    QCOMPARE(listed, titles);
    QCOMPARE(combo->currentIndex(), titles.isEmpty() ? -1 : 0);
    QCOMPARE(combo->toolTip(), titles.value(0));
    if (element == 12) // the button finds nothing and opens nothing
        QCOMPARE(pressGotoLab(*window, QString()).window, QString());
    if (element == 11)
        Fixture::snap(window.get(), "formelement-experiments");
}

// The web engine is loaded with the first experiment window (or a moment before a movie is
// likely to be opened), not with the program; a missing web module leaves the window with a
// message in the view's place.
void tst_experiments::webEngineComesWithTheFirstExperiment()
{
#ifdef Q_OS_LINUX
    QVERIFY(!webEngineLoaded());
#endif
    // Loaded this late, the engine finds the graphics context that its views share: no
    // warning that it should have been set up before the application.
    QTest::failOnWarning(QRegularExpression("AA_ShareOpenGLContexts|QtWebEngineQuick::initialize"));
    auto window = openElement(11);
    QDir folder(Module1::program_folder());
    const QString module = folder.entryList({"kelvora_web.*"}).value(0);
    QVERIFY(!module.isEmpty());
    QVERIFY(folder.rename(module, module + ".away"));
    const Opened withoutModule = pressGotoLab(*window, "钠与水的反应");
    QVERIFY(folder.rename(module + ".away", module));
    QCOMPARE(withoutModule.window, QString("frmBrowser"));
    QCOMPARE(withoutModule.title, QString("化学实验：   钠与水的反应"));
    QVERIFY2(withoutModule.view.startsWith("无法载入网页组件："), qPrintable(withoutModule.view));

    QCOMPARE(pressGotoLab(*window, "钠与水的反应").view, QString("WebBrowser"));
    QCOMPARE(pressGotoLab(*window, "焰色反应").view, QString("FlashPlayer"));
#ifdef Q_OS_LINUX
    QVERIFY(webEngineLoaded());
#endif
}

// Choosing a movie in the element window has a player page made ready for it; choosing
// another kind of experiment or closing the window lets the page go.
void tst_experiments::moviePageMadeReadyAhead()
{
#ifdef Q_OS_LINUX
    // The pages of the windows closed before end in their own time.
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::webPageProcesses(), 0, 20000);
    auto window = openElement(11); // 钠与水的反应 (a lab page), then 焰色反应 (a movie)
    QTest::qWait(1000);
    QCOMPARE(Fixture::webPageProcesses(), 0);
    auto *combo = window->findChild<QComboBox *>("Combo1");
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentText(), QString("焰色反应"));
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::webPageProcesses(), 1, 20000);
    QTest::keyClick(combo, Qt::Key_Up);
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::webPageProcesses(), 0, 20000);
    QTest::keyClick(combo, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::webPageProcesses(), 1, 20000);
    window.reset();
    QTRY_COMPARE_WITH_TIMEOUT(Fixture::webPageProcesses(), 0, 20000);
#endif
}

void tst_experiments::gotoLabOpens_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("window"); // empty: nothing opens
    QTest::addColumn<QString>("caption");
    QTest::newRow("lab page") << 11 << "钠与水的反应" << "frmBrowser" << "化学实验：   钠与水的反应";
    QTest::newRow("Flash movie, type with text after the number")
        << 11 << "焰色反应" << "FrmPlayer" << "化学实验(FLASH演示)    焰色反应";
    // The title alone decides: element 19's own row comes after element 11's.
    QTest::newRow("same title, other element") << 19 << "焰色反应" << "FrmPlayer"
                                               << "化学实验(FLASH演示)    焰色反应";
    QTest::newRow("Null file") << 14 << "没有文件" << "" << "";
    QTest::newRow("Null type") << 14 << "没有类型" << "" << "";
    QTest::newRow("escapes the labs folder") << 15 << "上一级" << "" << "";
    QTest::newRow("absolute movie path") << 15 << "绝对路径" << "" << "";
}

void tst_experiments::gotoLabOpens()
{
    QFETCH(int, element);
    QFETCH(QString, title);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    auto element_window = openElement(element);
    for (int opening = 0; opening < 2; ++opening) { // caption and path built afresh each time
        const Opened opened = pressGotoLab(*element_window, title);
        QCOMPARE(opened.window, window);
        QCOMPARE(opened.title, caption);
        if (window == "frmBrowser")
            QCOMPARE(Module1::experiment_path, Module1::labs_folder + "na.html");
        if (window == "FrmPlayer")
            QCOMPARE(Module1::experiment_path, Module1::flash_folder + "flame.swf");
    }
}

void tst_experiments::invalidTypeThenValidOne()
{
    auto window = openElement(13);
    QCOMPARE(pressGotoLab(*window, "第三类").window, QString());
    const Opened opened = pressGotoLab(*window, "铝热反应");
    QCOMPARE(opened.window, QString("frmBrowser"));
    QCOMPARE(Module1::experiment_title, QString("铝热反应"));
}

// A lab_table that cannot be read is reported, by the list and by the button, and is not
// taken for an element without experiments.
void tst_experiments::failingQueriesAreShown()
{
    auto window = openElement(11);
    QVERIFY(QSqlQuery(Module1::db_connection).exec("ALTER TABLE lab_table RENAME TO lab_table_gone"));
    QStringList shown;
    const auto answer = [&](QWidget *modal) {
        shown << (qobject_cast<QMessageBox *>(modal) ? "message" : modal->objectName());
        modal->close();
    };
    QPointer<QObject> watch = Fixture::whenModal(answer);
    Mouse::click(window->findChild<QPushButton *>("GotoLab"));
    delete watch;
    QCOMPARE(shown, QStringList({"message"}));

    shown.clear();
    watch = Fixture::whenModal(answer);
    auto other = openElement(13);
    delete watch;
    QCOMPARE(shown, QStringList({"message"}));
    QVERIFY(!other->findChild<QComboBox *>("Combo1")->isVisible());
    QVERIFY(QSqlQuery(Module1::db_connection).exec("ALTER TABLE lab_table_gone RENAME TO lab_table"));
}

QTEST_MAIN(tst_experiments)
#include "tst_experiments.moc"
