#include "TForm1.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "InstallPlatform.h"

namespace {

const QString controlFile = QStringLiteral("AVexmorProj1.ocx");

// Below HKEY_LOCAL_MACHINE, for the control's class identifier.
const QString categoriesKey = QStringLiteral(
    "SOFTWARE\\Classes\\CLSID\\{D00E1305-4581-11D7-9E38-000021EED117}\\Implemented Categories");

// The control's component categories, in the order they are written: persists to storage,
// to stream, to property bag; control; programmable; safe for scripting; safe for initialising.
const QString categories[] = {
    QStringLiteral("{0DE86A52-2BAA-11CF-A229-00AA003D7352}"),
    QStringLiteral("{0DE86A53-2BAA-11CF-A229-00AA003D7352}"),
    QStringLiteral("{0DE86A57-2BAA-11CF-A229-00AA003D7352}"),
    QStringLiteral("{40FC6ED4-2438-11CF-A3DB-080036F12502}"),
    QStringLiteral("{40FC6ED5-2438-11CF-A3DB-080036F12502}"),
    QStringLiteral("{7DD95801-9882-11CF-9FA9-00AA006C42C4}"),
    QStringLiteral("{7DD95802-9882-11CF-9FA9-00AA006C42C4}"),
};

// Symbolic links, and on Windows junctions too.
bool isLink(const QFileInfo &path)
{
    return path.isSymLink() || path.isJunction();
}

QString linkRefused(const QString &path)
{
    return QStringLiteral("%1 是一个符号链接，安装程序不经由链接读写文件，安装已停止。")
        .arg(QDir::toNativeSeparators(path));
}

QString copyFailure(const QString &from, const QString &to)
{
    return QStringLiteral("无法把 %1 复制到 %2，请检查目标文件夹是否可写。")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
}

QString pluginFileProblem(const QString &path)
{
    const QFileInfo file(path);
    if (isLink(file))
        return linkRefused(path);
    if (!file.isFile())
        return QStringLiteral("找不到插件文件 %1，请检查安装程序旁的文件是否齐全。")
            .arg(QDir::toNativeSeparators(path));
    return {};
}

} // namespace

TForm1::TForm1(InstallPlatform &platform, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_platform(platform)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vexmor 网络插件安装程序"));
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(11);
    setFont(windowFont);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFixedSize(287, 82);

    // Created in tab order.
    BitBtn1 = makeButton("BitBtn1", QStringLiteral("退出"), {96, 50, 93, 27});
    Button4 = makeButton("Button4", QStringLiteral("安装 Vexmor 网络插件"), {3, 5, 281, 35});
    // Lies right of the client area and is never seen; it only lists a folder's files.
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    FileListBox1->setGeometry(302, 6, 145, 218);

    move(screen()->availableGeometry().center() - rect().center());

    connect(BitBtn1, &QPushButton::clicked, this, [this] { runHandler(&TForm1::BitBtn1Click); });
    connect(Button4, &QPushButton::clicked, this, [this] { runHandler(&TForm1::Button4Click); });
}

void TForm1::BitBtn1Click()
{
    close();
}

void TForm1::Button4Click()
{
    // Without what the platform needs nothing could be installed: say so and create nothing.
    if (failed(m_platform.missingRequirement()))
        return;

    const QString installerFolder = QFileInfo(m_platform.executablePath()).absolutePath();

    const QString windowsFolder = m_platform.windowsFolder();
    const QString resFolder = windowsFolder + QStringLiteral("/Tovrin/Vexmor/res");
    if (failed(makeFolder(windowsFolder + QStringLiteral("/Tovrin"))) ||
        failed(makeFolder(windowsFolder + QStringLiteral("/Tovrin/Vexmor"))) ||
        failed(makeFolder(resFolder)) ||
        failed(copyListedFiles(installerFolder + QStringLiteral("/res"), resFolder)) ||
        failed(makeFolder(resFolder + QStringLiteral("/white"))) ||
        failed(copyListedFiles(installerFolder + QStringLiteral("/res/white"),
                               resFolder + QStringLiteral("/white"))))
        return;

    // Checked before the old control is removed, so that a missing new one leaves the old in place.
    const QString sourceControl = installerFolder + QLatin1Char('/') + controlFile;
    if (failed(pluginFileProblem(sourceControl)))
        return;
    std::unique_ptr<InstallRegistry> registry = m_platform.openRegistry();
    const QString targetControl = m_platform.systemFolder() + QLatin1Char('/') + controlFile;

    // An old control that cannot be removed is most likely loaded: stop before touching anything else.
    if (m_platform.fileExists(targetControl)
        && !(m_platform.setNormalAttributes(targetControl) && m_platform.deleteFile(targetControl))) {
        showMessage(QStringLiteral("删除旧版本插件失败，请检查是否正在使用中"));
        return;
    }
    if (!m_platform.copyFile(sourceControl, targetControl)) {
        showMessage(copyFailure(sourceControl, targetControl));
        return;
    }
    m_platform.startRegsvr32(targetControl);

    if (!registry->createKey(categoriesKey))
        showMessage(QStringLiteral("error"));
    for (const QString &category : categories)
        registry->createKey(categoriesKey + QLatin1Char('\\') + category);
    for (const QString &category : categories) {
        const QString key = categoriesKey + QLatin1Char('\\') + category;
        registry->openKey(key);
        if (!registry->writeDefault(QString()))
            throw std::runtime_error(
                QStringLiteral("无法写入注册表项 HKEY_LOCAL_MACHINE\\%1 的默认值。").arg(key).toStdString());
        registry->closeKey();
    }
    registry.reset();

    m_platform.openDocument(installerFolder + QStringLiteral("/1.htm"));
}

// An exception escaping a handler ends it and is shown in the application's error report.
void TForm1::runHandler(void (TForm1::*handler)())
{
    try {
        (this->*handler)();
    } catch (const std::exception &error) {
        QMessageBox::critical(this, windowTitle(), QString::fromStdString(error.what()));
    }
}

QPushButton *TForm1::makeButton(const char *name, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(palette);
    return button;
}

// Creates a folder of the plug-in's resources; one that is there already is passed over.
// Returns what went wrong, empty when the folder is there to copy into.
QString TForm1::makeFolder(const QString &path)
{
    if (m_platform.createFolder(path))
        return {};
    const QFileInfo folder(path);
    if (isLink(folder))
        return linkRefused(path);
    if (folder.isDir())
        return {};
    return QStringLiteral("无法创建文件夹 %1，请检查是否有写入权限。").arg(QDir::toNativeSeparators(path));
}

// Lists the folder's ordinary files (no sub-folders, no links) and copies each, in list order.
// Returns what went wrong, empty when every file was copied.
QString TForm1::copyListedFiles(const QString &from, const QString &to)
{
    const QFileInfo folder(from);
    if (isLink(folder))
        return linkRefused(from);
    if (!folder.isDir())
        return QStringLiteral("找不到插件的文件夹 %1，请检查安装程序旁的文件是否齐全。")
            .arg(QDir::toNativeSeparators(from));
    FileListBox1->clear();
    FileListBox1->addItems(QDir(from).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase));
    for (int row = 0; row < FileListBox1->count(); ++row) {
        const QString name = FileListBox1->item(row)->text();
        const QString source = from + QLatin1Char('/') + name;
        const QString target = to + QLatin1Char('/') + name;
        if (!m_platform.copyFile(source, target))
            return copyFailure(source, target);
    }
    return {};
}

bool TForm1::failed(const QString &problem)
{
    if (problem.isEmpty())
        return false;
    showMessage(problem);
    return true;
}

void TForm1::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), text, QMessageBox::Ok, this);
    box.exec();
}
