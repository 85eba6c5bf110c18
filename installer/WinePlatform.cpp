#include "WinePlatform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Long enough for wine to set up a fresh prefix on its first run.
constexpr int wineTimeoutMs = 120'000;

void prepareWine(QProcess &process, const QString &prefix, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WINEPREFIX"), prefix);
    process.setProcessEnvironment(environment);
    process.setProgram(QStringLiteral("wine"));
    process.setArguments(arguments);
}

// Runs `wine reg ...` on the prefix's registry; true when reg reports success.
bool runReg(const QString &prefix, const QStringList &arguments)
{
    QProcess process;
    prepareWine(process, prefix, QStringList{QStringLiteral("reg")} + arguments);
    process.start();
    if (!process.waitForFinished(wineTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class WineRegistry final : public InstallRegistry
{
public:
    explicit WineRegistry(const QString &prefix) : m_prefix(prefix) {}

    bool createKey(const QString &key) override
    {
        return runReg(m_prefix, {QStringLiteral("add"), hklm(key), QStringLiteral("/f")});
    }

    bool openKey(const QString &key) override
    {
        closeKey();
        if (!createKey(key))
            return false;
        m_current = key;
        return true;
    }

    bool writeDefault(const QString &value) override
    {
        return !m_current.isEmpty()
            && runReg(m_prefix, {QStringLiteral("add"), hklm(m_current), QStringLiteral("/ve"),
                                 QStringLiteral("/t"), QStringLiteral("REG_SZ"), QStringLiteral("/d"),
                                 value, QStringLiteral("/f")});
    }

    void closeKey() override { m_current.clear(); }

private:
    static QString hklm(const QString &key) { return QStringLiteral("HKLM\\") + key; }

    QString m_prefix;
    QString m_current;
};

} // namespace

WinePlatform::WinePlatform(const QString &prefix) : m_prefix(QDir::cleanPath(prefix)) {}

QString WinePlatform::defaultPrefix()
{
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return QDir::cleanPath(prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix);
}

QString WinePlatform::missingRequirement()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("wine")).isEmpty())
        return {};
    return QStringLiteral("安装 Vexmor 网络插件需要 Wine（在 Linux 上运行 Windows 插件的程序），"
                          "本机没有找到 wine。\n\n请先安装 Wine，例如在 Debian 或 Ubuntu 上运行：\n"
                          "sudo apt install wine\n\n然后再点“安装 Vexmor 网络插件”。");
}

QString WinePlatform::windowsFolder()
{
    const QString folder = m_prefix + QStringLiteral("/drive_c/windows");
    QDir().mkpath(folder);
    return folder;
}

QString WinePlatform::systemFolder()
{
    const QString folder = m_prefix + QStringLiteral("/drive_c/windows/system32");
    QDir().mkpath(folder);
    return folder;
}

bool WinePlatform::createFolder(const QString &path)
{
    return QDir().mkdir(path);
}

bool WinePlatform::fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

bool WinePlatform::copyFile(const QString &from, const QString &to)
{
    const QFileInfo source(from);
    if (source.isSymLink() || !source.isFile())
        return false;
    // Removing first replaces a link lying at the target instead of writing through it.
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool WinePlatform::setNormalAttributes(const QString &path)
{
    // A link is deleted as it is; its target's permissions are none of ours.
    if (QFileInfo(path).isSymLink())
        return true;
    return QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

bool WinePlatform::deleteFile(const QString &path)
{
    return QFile::remove(path);
}

void WinePlatform::startRegsvr32(const QString &controlPath)
{
    QProcess process;
    prepareWine(process, m_prefix, {QStringLiteral("regsvr32"), windowsPath(controlPath)});
    process.startDetached();
}

std::unique_ptr<InstallRegistry> WinePlatform::openRegistry()
{
    return std::make_unique<WineRegistry>(m_prefix);
}

void WinePlatform::openDocument(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString WinePlatform::windowsPath(const QString &path) const
{
    const QString driveC = m_prefix + QStringLiteral("/drive_c");
    const QString clean = QDir::cleanPath(path);
    if (clean.startsWith(driveC + QLatin1Char('/')))
        return QStringLiteral("C:\\") + clean.mid(driveC.size() + 1).replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("Z:") + QString(clean).replace(QLatin1Char('/'), QLatin1Char('\\'));
}
