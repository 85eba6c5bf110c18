#include "TForm1.h"

#include <stdexcept>

#include <QCoreApplication>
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
    const QString installerFolder = QFileInfo(m_platform.executablePath()).absolutePath();

    const QString windowsFolder = m_platform.windowsFolder();
    const QString resFolder = windowsFolder + QStringLiteral("/Tovrin/Vexmor/res");
    m_platform.createFolder(windowsFolder + QStringLiteral("/Tovrin"));
    m_platform.createFolder(windowsFolder + QStringLiteral("/Tovrin/Vexmor"));
    m_platform.createFolder(resFolder);
    copyListedFiles(installerFolder + QStringLiteral("/res"), resFolder);
    m_platform.createFolder(resFolder + QStringLiteral("/white"));
    copyListedFiles(installerFolder + QStringLiteral("/res/white"), resFolder + QStringLiteral("/white"));

    const QString sourceControl = installerFolder + QLatin1Char('/') + controlFile;
    std::unique_ptr<InstallRegistry> registry = m_platform.openRegistry();
    const QString targetControl = m_platform.systemFolder() + QLatin1Char('/') + controlFile;

    // An old control that cannot be removed is most likely loaded: stop before touching anything else.
    if (m_platform.fileExists(targetControl)
        && !(m_platform.setNormalAttributes(targetControl) && m_platform.deleteFile(targetControl))) {
        showMessage(QStringLiteral("删除旧版本插件失败，请检查是否正在使用中"));
        return;
    }
    m_platform.copyFile(sourceControl, targetControl);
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
        QMessageBox::critical(this, QCoreApplication::applicationName(), QString::fromStdString(error.what()));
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

// Lists the folder's ordinary files (no sub-folders, no links) and copies each, in list order.
void TForm1::copyListedFiles(const QString &from, const QString &to)
{
    FileListBox1->clear();
    FileListBox1->addItems(QDir(from).entryList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase));
    for (int row = 0; row < FileListBox1->count(); ++row) {
        const QString name = FileListBox1->item(row)->text();
        m_platform.copyFile(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    }
}

void TForm1::showMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok, this);
    box.exec();
}
