#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "RecordingPlatform.h"
#include "TForm1.h"
#include "firstwindow.h"
#include "startup.h"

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
// as "message", the error report (a stop icon) as "report"; paths relative to the root.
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
        m_platform.note(kind + box->text().replace(m_platform.root() + QLatin1Char('/'), QString()));
        // Titled as the installer's window, its button in Chinese.
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        if (box->windowTitle() != box->parentWidget()->windowTitle() || ok->text() != QStringLiteral("确定"))
            m_platform.note(QStringLiteral("box titled %1, button %2").arg(box->windowTitle(), ok->text()));
        ok->click();
    }

    RecordingPlatform &m_platform;
    QTimer m_timer;
};

// Runs the rest of a test as the unprivileged user `nobody`, for whom read-only means
// read-only (root writes anyway); `root` is handed over to it first. Back to root when done.
// A test that is not root is unprivileged already.
class Unprivileged final
{
    Q_DISABLE_COPY_MOVE(Unprivileged)

  public:
    explicit Unprivileged(const QString &root)
    {
        if (geteuid() != 0)
            return;
        const passwd *nobody = getpwnam("nobody");
        if (!nobody) {
            m_problem = QStringLiteral("there is no user nobody");
            return;
        }
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        QStringList paths{root};
        while (it.hasNext())
            paths << it.next();
        for (const QString &path : paths) {
            if (lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                m_problem = QStringLiteral("cannot hand %1 to nobody").arg(path);
        }
        if (m_problem.isEmpty() && (setegid(nobody->pw_gid) != 0 || seteuid(nobody->pw_uid) != 0))
            m_problem = QStringLiteral("cannot switch to the user nobody");
        m_switched = m_problem.isEmpty();
    }
    ~Unprivileged()
    {
        if (m_switched && (seteuid(0) != 0 || setegid(0) != 0))
            qFatal("cannot switch back to root");
    }
    // Why the switch failed; empty when the test now runs unprivileged.
    const QString &problem() const { return m_problem; }

  private:
    QString m_problem;
    bool m_switched = false;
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
    void cleanup();
    void look();
    void installSteps_data();
    void installSteps();
    void reinstallOverwrites();
    void copiesOnlyRegularFiles();
    void stopsWhereAStepFails_data();
    void stopsWhereAStepFails();
    void firstWindowShowsAsAsked_data();
    void firstWindowShowsAsAsked();
    void quitEndsTheProgram();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QByteArray m_path;
    QString path(const QString &relative) const { return m_root->filePath(relative); }
    void layOutPlugin(const QStringList &resFiles, const QStringList &whiteFiles);
};

void tst_TForm1::initTestCase()
{
    prepareApplication(*qApp);
}

// Each test has a `wine` on the PATH (never run: Regsvr32 and the registry are only noted),
// inside its own folder, so that an unprivileged user reaches it too.
void tst_TForm1::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    writeFile(path(QStringLiteral("bin/wine")), "#!/bin/sh\nexit 1\n");
    QVERIFY(QFile::setPermissions(path(QStringLiteral("bin/wine")),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ExeOther));
    m_path = qgetenv("PATH");
    qputenv("PATH", path(QStringLiteral("bin")).toLocal8Bit() + ':' + m_path);
}

void tst_TForm1::cleanup()
{
    qputenv("PATH", m_path);
    qunsetenv("KELVORA_SHOW_WINDOW");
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
    // Nothing to install: the action stops at the first folder it cannot list.
    QTest::newRow("plug-in files absent")
        << QStringList() << false << QByteArray() << false << false << true
        << resourceSteps(false, {}, {}).mid(0, 4)
               + QStringList{QStringLiteral("message: 找不到插件的文件夹 ocx/res，请检查安装程序旁的文件是否齐全。")}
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
// lying at a target is replaced rather than written through. A control that is a link is
// not installed.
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
    QCOMPARE(platform.log().last(),
             QStringLiteral(
                 "message: ocx/AVexmorProj1.ocx 是一个符号链接，安装程序不经由链接读写文件，安装已停止。"));
    QVERIFY(!log.contains(QStringLiteral("startRegsvr32")));
    QVERIFY(!QFileInfo::exists(path(control)));
}

namespace {

// How a case spoils the installer's or the prefix's folders before the click.
enum class Spoil {
    ResLinked,         // ocx/res is a link to an outside folder
    WhiteLinked,       // ocx/res/white is a link to an outside folder
    ControlLinked,     // ocx/AVexmorProj1.ocx is a link to an outside file
    ControlMissing,    // ocx/AVexmorProj1.ocx is missing
    TovrinLinked,      // the Windows folder's Tovrin is a link to an outside folder
    ResTargetLinked,   // Tovrin/Vexmor/res is a link to an outside folder
    ResTargetReadOnly, // Tovrin/Vexmor/res is there, read-only
    WindowsReadOnly,   // the Windows folder is read-only
    SystemReadOnly,    // the system folder is read-only
    NoWine,            // no wine on the PATH
};

} // namespace

Q_DECLARE_METATYPE(Spoil)

void tst_TForm1::stopsWhereAStepFails_data()
{
    QTest::addColumn<Spoil>("spoil");
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QString>("message"); // how the one message of the case begins
    QTest::addColumn<bool>("resourcesCopied");
    QTest::addColumn<QByteArray>("controlAfter"); // the system folder's control; empty: none

    const QString link = QStringLiteral(" 是一个符号链接，安装程序不经由链接读写文件，安装已停止。");
    const QByteArray old("old control");
    QTest::newRow("res a link") << Spoil::ResLinked << false << QStringLiteral("ocx/res") + link << false
                                << old;
    QTest::newRow("res/white a link")
        << Spoil::WhiteLinked << false << QStringLiteral("ocx/res/white") + link << true << old;
    QTest::newRow("control a link") << Spoil::ControlLinked << false
                                    << QStringLiteral("ocx/AVexmorProj1.ocx") + link << true << old;
    QTest::newRow("control missing")
        << Spoil::ControlMissing << false
        << QStringLiteral("找不到插件文件 ocx/AVexmorProj1.ocx，请检查安装程序旁的文件是否齐全。") << true
        << old;
    QTest::newRow("Tovrin a link") << Spoil::TovrinLinked << false
                                   << windows + QStringLiteral("/Tovrin") + link << false << old;
    QTest::newRow("target res a link") << Spoil::ResTargetLinked << false << res + link << false << old;
    QTest::newRow("target res read-only")
        << Spoil::ResTargetReadOnly << true
        << QStringLiteral("无法把 ocx/res/a.bmp 复制到 %1/a.bmp，请检查目标文件夹是否可写。").arg(res)
        << false << old;
    QTest::newRow("Windows folder read-only")
        << Spoil::WindowsReadOnly << true
        << QStringLiteral("无法创建文件夹 %1/Tovrin，请检查是否有写入权限。").arg(windows) << false << old;
    QTest::newRow("system folder read-only")
        << Spoil::SystemReadOnly << true
        << QStringLiteral("无法把 ocx/AVexmorProj1.ocx 复制到 %1，请检查目标文件夹是否可写。").arg(control)
        << true << QByteArray();
    QTest::newRow("no wine") << Spoil::NoWine << false << QStringLiteral("安装 Vexmor 网络插件需要 Wine")
                             << false << QByteArray();
}

// A step that fails stops the action with a message that names what failed: Regsvr32 is not
// started, the registry not written, the help page not opened, nothing outside is touched, and
// an old control stays in place when there is no new one to put there.
void tst_TForm1::stopsWhereAStepFails()
{
    QFETCH(Spoil, spoil);
    QFETCH(bool, unprivileged);
    QFETCH(QString, message);
    QFETCH(bool, resourcesCopied);
    QFETCH(QByteArray, controlAfter);

    layOutPlugin({QStringLiteral("a.bmp")}, {QStringLiteral("w.bmp")});
    writeFile(path(QStringLiteral("outside/secret")), "secret");
    const auto linkOutside = [this](const QString &at) {
        QDir().mkpath(QFileInfo(path(at)).absolutePath());
        QVERIFY(QFile::link(path(QStringLiteral("outside")), path(at)));
    };
    const auto readOnly = [this](const QString &folder) {
        QVERIFY(QDir().mkpath(path(folder)));
        QVERIFY(QFile::setPermissions(path(folder), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther));
    };
    if (!controlAfter.isEmpty())
        writeFile(path(control), controlAfter);
    switch (spoil) {
    case Spoil::ResLinked:
        QVERIFY(QDir(path(QStringLiteral("ocx/res"))).removeRecursively());
        linkOutside(QStringLiteral("ocx/res"));
        break;
    case Spoil::WhiteLinked:
        QVERIFY(QDir(path(QStringLiteral("ocx/res/white"))).removeRecursively());
        linkOutside(QStringLiteral("ocx/res/white"));
        break;
    case Spoil::ControlLinked:
        QVERIFY(QFile::remove(path(QStringLiteral("ocx/AVexmorProj1.ocx"))));
        QVERIFY(QFile::link(path(QStringLiteral("outside/secret")),
                            path(QStringLiteral("ocx/AVexmorProj1.ocx"))));
        break;
    case Spoil::ControlMissing:
        QVERIFY(QFile::remove(path(QStringLiteral("ocx/AVexmorProj1.ocx"))));
        break;
    case Spoil::TovrinLinked:
        linkOutside(windows + QStringLiteral("/Tovrin"));
        break;
    case Spoil::ResTargetLinked:
        linkOutside(res);
        break;
    case Spoil::ResTargetReadOnly:
        readOnly(res);
        break;
    case Spoil::WindowsReadOnly:
        readOnly(windows);
        break;
    case Spoil::SystemReadOnly:
        readOnly(windows + QStringLiteral("/system32"));
        break;
    case Spoil::NoWine:
        qputenv("PATH", path(QStringLiteral("bin")).toLocal8Bit());
        QVERIFY(QFile::remove(path(QStringLiteral("bin/wine"))));
        break;
    }

    RecordingPlatform platform(m_root->path());
    TForm1 form(platform);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    {
        std::optional<Unprivileged> user;
        if (unprivileged) {
            user.emplace(m_root->path());
            if (!user->problem().isEmpty())
                QSKIP(qPrintable(QStringLiteral("read-only folders need an unprivileged user: ") +
                                 user->problem()));
        }
        install(form, platform);
    }

    QStringList messages =
        platform.log().filter(QRegularExpression(QStringLiteral("^(message|report|other box): ")));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith(QStringLiteral("message: ") + message), qPrintable(messages[0]));
    for (const char *later : {"startRegsvr32", "createKey", "openDocument"})
        QVERIFY2(platform.log().filter(QLatin1String(later)).isEmpty(), later);
    QCOMPARE(QDir(path(QStringLiteral("outside")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("secret")});
    QCOMPARE(readFile(path(QStringLiteral("outside/secret"))), QByteArray("secret"));
    QCOMPARE(readFile(path(res + QStringLiteral("/a.bmp"))),
             resourcesCopied ? QByteArray("a.bmp") : QByteArray());
    QCOMPARE(readFile(path(control)), controlAfter);
    if (spoil == Spoil::NoWine) {
        QVERIFY(messages[0].contains(QStringLiteral("sudo apt install wine")));
        QCOMPARE(platform.log(), messages); // asked first: nothing else happened
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("prefix"))));
    }
}

void tst_TForm1::firstWindowShowsAsAsked_data()
{
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("started by Kelvora") << QByteArray("minimised") << true;
    QTest::newRow("started on its own") << QByteArray() << false;
    QTest::newRow("anything else") << QByteArray("maximised") << false;
}

// Kelvora asks for a minimised installer; started on its own it shows normal. The request is
// taken once: programs the installer starts do not inherit it.
void tst_TForm1::firstWindowShowsAsAsked()
{
    QFETCH(QByteArray, asked);
    QFETCH(bool, minimised);
    if (!asked.isNull())
        qputenv("KELVORA_SHOW_WINDOW", asked);
    RecordingPlatform platform(m_root->path());
    TForm1 form(platform);
    showFirstWindow(form);
    QVERIFY(form.isVisible());
    QCOMPARE(form.isMinimized(), minimised);
    QVERIFY(!qEnvironmentVariableIsSet("KELVORA_SHOW_WINDOW"));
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
