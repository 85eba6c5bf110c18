#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "RecordingPlatform.h"
#include "TForm1.h"

namespace {

const QString windows = QStringLiteral("prefix/drive_c/windows");
const QString res = windows + QStringLiteral("/Tovrin/Vexmor/res");
const QString control = windows + QStringLiteral("/system32/AVexmorProj1.ocx");
const QString key = QStringLiteral(
    R"(SOFTWARE\Classes\CLSID\{D00E1305-4581-11D7-9E38-000021EED117}\Implemented Categories)");
const QStringList categories = {
    QStringLiteral("{0DE86A52-2BAA-11CF-A229-00AA003D7352}"), QStringLiteral("{0DE86A53-2BAA-11CF-A229-00AA003D7352}"),
    QStringLiteral("{0DE86A57-2BAA-11CF-A229-00AA003D7352}"), QStringLiteral("{40FC6ED4-2438-11CF-A3DB-080036F12502}"),
    QStringLiteral("{40FC6ED5-2438-11CF-A3DB-080036F12502}"), QStringLiteral("{7DD95801-9882-11CF-9FA9-00AA006C42C4}"),
    QStringLiteral("{7DD95802-9882-11CF-9FA9-00AA006C42C4}"),
};
const QString inUse = QStringLiteral("message: 删除旧版本插件失败，请检查是否正在使用中");

QString result(bool ok)
{
    return ok ? QStringLiteral(": ok") : QStringLiteral(": failed");
}

// Steps 1 to 9: folders, resource copies, the registry object, the system folder.
QStringList resourceSteps(bool foldersExist, const QStringList &resFiles, const QStringList &whiteFiles)
{
    const QString created = result(!foldersExist);
    QStringList steps{QStringLiteral("windowsFolder"),
                      QStringLiteral("createFolder ") + windows + QStringLiteral("/Tovrin") + created,
                      QStringLiteral("createFolder ") + windows + QStringLiteral("/Tovrin/Vexmor") + created,
                      QStringLiteral("createFolder ") + res + created};
    for (const QString &name : resFiles)
        steps << QStringLiteral("copyFile ocx/res/%1 > %2/%1: ok").arg(name, res);
    steps << QStringLiteral("createFolder ") + res + QStringLiteral("/white") + created;
    for (const QString &name : whiteFiles)
        steps << QStringLiteral("copyFile ocx/res/white/%1 > %2/white/%1: ok").arg(name, res);
    return steps << QStringLiteral("openRegistry") << QStringLiteral("systemFolder");
}

// Steps 11 and 12.
QStringList controlSteps(bool pluginPresent)
{
    return {QStringLiteral("copyFile ocx/AVexmorProj1.ocx > ") + control + result(pluginPresent),
            QStringLiteral("startRegsvr32 ") + control};
}

// Steps 13 to 17.
QStringList registrySteps(bool rights)
{
    QStringList steps{QStringLiteral("createKey ") + key + result(rights)};
    if (!rights)
        steps << QStringLiteral("message: error");
    for (const QString &category : categories)
        steps << QStringLiteral("createKey ") + key + QLatin1Char('\\') + category + result(rights);
    if (!rights)
        return steps << QStringLiteral("openKey ") + key + QLatin1Char('\\') + categories[0] + result(false)
                     << QStringLiteral("writeDefault \"\": failed") << QStringLiteral("releaseRegistry")
                     << QStringLiteral("report: 无法写入注册表项 HKEY_LOCAL_MACHINE\\") + key + QLatin1Char('\\')
                            + categories[0] + QStringLiteral(" 的默认值。");
    for (const QString &category : categories)
        steps << QStringLiteral("openKey ") + key + QLatin1Char('\\') + category + result(true)
              << QStringLiteral("writeDefault \"\": ok") << QStringLiteral("closeKey");
    return steps << QStringLiteral("releaseRegistry") << QStringLiteral("openDocument ocx/1.htm");
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers each message box as it comes up and notes it in the platform's log: a plain box
// as "message", the error report (a stop icon) as "report".
class BoxAnswerer final : public QObject
{
public:
    explicit BoxAnswerer(RecordingPlatform &platform) : m_platform(platform)
    {
        connect(&m_timer, &QTimer::timeout, this, &BoxAnswerer::answer);
        m_timer.start(20);
    }

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const QString kind = box->icon() == QMessageBox::NoIcon     ? QStringLiteral("message: ")
                             : box->icon() == QMessageBox::Critical ? QStringLiteral("report: ")
                                                                    : QStringLiteral("other box: ");
        m_platform.note(kind + box->text());
        box->button(QMessageBox::Ok)->click();
    }

    RecordingPlatform &m_platform;
    QTimer m_timer;
};

// Clicks "安装 Vexmor 网络插件" on a shown window and answers the boxes until the action ends.
void install(TForm1 &form, RecordingPlatform &platform)
{
    BoxAnswerer answerer(platform);
    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Button4")), Qt::LeftButton);
}

} // namespace

class tst_TForm1 final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void look();
    void installSteps_data();
    void installSteps();
    void reinstallOverwrites();
    void copiesOnlyRegularFiles();
    void quitEndsTheProgram();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    void layOutPlugin(const QStringList &resFiles, const QStringList &whiteFiles);
};

void tst_TForm1::initTestCase()
{
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
}

void tst_TForm1::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
}

// The plug-in's files beside the installer; each file holds its own name.
void tst_TForm1::layOutPlugin(const QStringList &resFiles, const QStringList &whiteFiles)
{
    QDir().mkpath(path(QStringLiteral("ocx/res/white")));
    for (const QString &name : resFiles)
        writeFile(path(QStringLiteral("ocx/res/") + name), name.toUtf8());
    for (const QString &name : whiteFiles)
        writeFile(path(QStringLiteral("ocx/res/white/") + name), name.toUtf8());
    writeFile(path(QStringLiteral("ocx/AVexmorProj1.ocx")), "new control");
    writeFile(path(QStringLiteral("ocx/1.htm")), "<html></html>");
}

void tst_TForm1::look()
{
    RecordingPlatform platform(m_root->path());
    TForm1 form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Vexmor 网络插件安装程序"));
    QCOMPARE(form.size(), QSize(287, 82));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // Centred as a whole; the frame is not known before the window is shown.
    QVERIFY((form.frameGeometry().center() - form.screen()->availableGeometry().center()).manhattanLength() <= 8);
    QCOMPARE(form.backgroundRole(), QPalette::Button);

    const struct
    {
        const char *name;
        QString caption;
        QRect place;
    } buttons[] = {{"BitBtn1", QStringLiteral("退出"), {96, 50, 93, 27}},
                   {"Button4", QStringLiteral("安装 Vexmor 网络插件"), {3, 5, 281, 35}}};
    for (const auto &row : buttons) {
        const auto *button = form.findChild<QPushButton *>(QLatin1String(row.name));
        QVERIFY2(button, row.name);
        QCOMPARE(button->text(), row.caption);
        QCOMPARE(button->geometry(), row.place);
        QCOMPARE(button->font().family(), QStringLiteral("宋体"));
        QCOMPARE(button->font().pixelSize(), 14);
        QCOMPARE(button->palette().color(QPalette::ButtonText), QColor(Qt::black));
        // The whole caption fits.
        QVERIFY(button->fontMetrics().horizontalAdvance(row.caption) < row.place.width());
    }

    const auto *fileList = form.findChild<QListWidget *>(QStringLiteral("FileListBox1"));
    QVERIFY(fileList);
    QCOMPARE(fileList->geometry(), QRect(302, 6, 145, 218));
    QVERIFY(!form.rect().intersects(fileList->geometry()));

    QWidget *const tabOrder[] = {form.findChild<QPushButton *>(QStringLiteral("BitBtn1")),
                                 form.findChild<QPushButton *>(QStringLiteral("Button4")),
                                 form.findChild<QListWidget *>(QStringLiteral("FileListBox1"))};
    QCOMPARE(tabOrder[0]->nextInFocusChain(), tabOrder[1]);
    QCOMPARE(tabOrder[1]->nextInFocusChain(), tabOrder[2]);
}

void tst_TForm1::installSteps_data()
{
    QTest::addColumn<QStringList>("whiteFiles");
    QTest::addColumn<bool>("pluginPresent");
    QTest::addColumn<QByteArray>("oldControl");
    QTest::addColumn<bool>("attributesFail");
    QTest::addColumn<bool>("deletionFails");
    QTest::addColumn<bool>("registryRights");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("installedControl");

    const QStringList resFiles{QStringLiteral("a.bmp"), QStringLiteral("b.gif")};
    const QStringList white{QStringLiteral("w.bmp")};
    const QString exists = QStringLiteral("fileExists ") + control;

    QTest::newRow("first install")
        << white << true << QByteArray() << false << false << true
        << resourceSteps(false, resFiles, white) + QStringList{exists + result(false)} + controlSteps(true)
               + registrySteps(true)
        << QByteArray("new control");
    QTest::newRow("old control replaced")
        << white << true << QByteArray("old control") << false << false << true
        << resourceSteps(false, resFiles, white)
               + QStringList{exists + result(true), QStringLiteral("setNormalAttributes ") + control + result(true),
                             QStringLiteral("deleteFile ") + control + result(true)}
               + controlSteps(true) + registrySteps(true)
        << QByteArray("new control");
    // The resources are already copied; after the message nothing but releasing the registry object.
    QTest::newRow("old control cannot be made writable")
        << white << true << QByteArray("old control") << true << false << true
        << resourceSteps(false, resFiles, white)
               + QStringList{exists + result(true), QStringLiteral("setNormalAttributes ") + control + result(false),
                             inUse, QStringLiteral("releaseRegistry")}
        << QByteArray("old control");
    QTest::newRow("old control in use")
        << white << true << QByteArray("old control") << false << true << true
        << resourceSteps(false, resFiles, white)
               + QStringList{exists + result(true), QStringLiteral("setNormalAttributes ") + control + result(true),
                             QStringLiteral("deleteFile ") + control + result(false), inUse,
                             QStringLiteral("releaseRegistry")}
        << QByteArray("old control");
    QTest::newRow("empty res/white")
        << QStringList() << true << QByteArray() << false << false << true
        << resourceSteps(false, resFiles, {}) + QStringList{exists + result(false)} + controlSteps(true)
               + registrySteps(true)
        << QByteArray("new control");
    QTest::newRow("plug-in files absent")
        << QStringList() << false << QByteArray() << false << false << true
        << resourceSteps(false, {}, {}) + QStringList{exists + result(false)} + controlSteps(false)
               + registrySteps(true)
        << QByteArray();
    QTest::newRow("no registry rights")
        << white << true << QByteArray() << false << false << false
        << resourceSteps(false, resFiles, white) + QStringList{exists + result(false)} + controlSteps(true)
               + registrySteps(false)
        << QByteArray("new control");
}

void tst_TForm1::installSteps()
{
    QFETCH(QStringList, whiteFiles);
    QFETCH(bool, pluginPresent);
    QFETCH(QByteArray, oldControl);
    QFETCH(bool, attributesFail);
    QFETCH(bool, deletionFails);
    QFETCH(bool, registryRights);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, installedControl);

    const QStringList resFiles = pluginPresent ? QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.gif")}
                                               : QStringList();
    if (pluginPresent)
        layOutPlugin(resFiles, whiteFiles);
    if (!oldControl.isEmpty())
        writeFile(path(control), oldControl);

    RecordingPlatform platform(m_root->path());
    platform.faults = {attributesFail, deletionFails, !registryRights};
    TForm1 form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    install(form, platform);

    QCOMPARE(platform.log(), steps);
    QCOMPARE(readFile(path(control)), installedControl);
    QCOMPARE(QDir(path(res)).entryList(QDir::Files, QDir::Name), resFiles);
    QCOMPARE(QDir(path(res + QStringLiteral("/white"))).entryList(QDir::Files, QDir::Name), whiteFiles);
    for (const QString &name : resFiles)
        QCOMPARE(readFile(path(res + QLatin1Char('/') + name)), name.toUtf8());
}

// A second run finds everything in place: folders are passed over, files replaced.
void tst_TForm1::reinstallOverwrites()
{
    layOutPlugin({QStringLiteral("a.bmp")}, {QStringLiteral("w.bmp")});
    RecordingPlatform platform(m_root->path());
    TForm1 form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    install(form, platform);

    writeFile(path(QStringLiteral("ocx/res/a.bmp")), "a, second edition");
    writeFile(path(QStringLiteral("ocx/res/white/w.bmp")), "w, second edition");
    writeFile(path(QStringLiteral("ocx/AVexmorProj1.ocx")), "newer control");
    const qsizetype firstRun = platform.log().size();
    install(form, platform);

    const QStringList expected = resourceSteps(true, {QStringLiteral("a.bmp")}, {QStringLiteral("w.bmp")})
                                 + QStringList{QStringLiteral("fileExists ") + control + result(true),
                                               QStringLiteral("setNormalAttributes ") + control + result(true),
                                               QStringLiteral("deleteFile ") + control + result(true)}
                                 + controlSteps(true) + registrySteps(true);
    QCOMPARE(platform.log().mid(firstRun), expected);
    QCOMPARE(readFile(path(res + QStringLiteral("/a.bmp"))), QByteArray("a, second edition"));
    QCOMPARE(readFile(path(res + QStringLiteral("/white/w.bmp"))), QByteArray("w, second edition"));
    QCOMPARE(readFile(path(control)), QByteArray("newer control"));
}

// Links, sub-folders and hidden files in the plug-in's folders are not copied, and a link
// lying at a target is replaced rather than written through.
void tst_TForm1::copiesOnlyRegularFiles()
{
    layOutPlugin({QStringLiteral("a.bmp")}, {});
    writeFile(path(QStringLiteral("outside/secret")), "secret");
    writeFile(path(QStringLiteral("outside/target")), "untouched");
    QVERIFY(QFile::link(path(QStringLiteral("outside/secret")), path(QStringLiteral("ocx/res/link.bmp"))));
    QDir().mkpath(path(QStringLiteral("ocx/res/sub")));
    writeFile(path(QStringLiteral("ocx/res/.hidden")), "hidden");
    QVERIFY(QFile::remove(path(QStringLiteral("ocx/AVexmorProj1.ocx"))));
    QVERIFY(QFile::link(path(QStringLiteral("outside/secret")), path(QStringLiteral("ocx/AVexmorProj1.ocx"))));
    QDir().mkpath(path(res));
    QVERIFY(QFile::link(path(QStringLiteral("outside/target")), path(res + QStringLiteral("/a.bmp"))));

    RecordingPlatform platform(m_root->path());
    TForm1 form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    install(form, platform);

    QCOMPARE(QDir(path(res)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             QStringList{QStringLiteral("a.bmp")});
    QVERIFY(!QFileInfo(path(res + QStringLiteral("/a.bmp"))).isSymLink());
    QCOMPARE(readFile(path(res + QStringLiteral("/a.bmp"))), QByteArray("a.bmp"));
    QCOMPARE(readFile(path(QStringLiteral("outside/target"))), QByteArray("untouched"));
    const QString log = platform.log().join(QLatin1Char('\n'));
    QVERIFY(!log.contains(QStringLiteral("link.bmp")) && !log.contains(QStringLiteral("ocx/res/sub")));
    QVERIFY(log.contains(QStringLiteral("copyFile ocx/AVexmorProj1.ocx > ") + control + result(false)));
    QVERIFY(!QFileInfo::exists(path(control)));
}

// "退出" closes the window, and with it the program's event loop ends.
void tst_TForm1::quitEndsTheProgram()
{
    RecordingPlatform platform(m_root->path());
    TForm1 form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QTimer::singleShot(0, &form, [&form] {
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(!form.isVisible());
    QVERIFY(platform.log().isEmpty());
}

QTEST_MAIN(tst_TForm1)
#include "tst_TForm1.moc"
