#include "RecordingPlatform.h"

#include <QDir>

class RecordingRegistry final : public InstallRegistry
{
public:
    explicit RecordingRegistry(RecordingPlatform &platform) : m_platform(platform) {}
    ~RecordingRegistry() override { m_platform.note(QStringLiteral("releaseRegistry")); }

    bool createKey(const QString &key) override
    {
        return m_platform.noted(QStringLiteral("createKey ") + key, !m_platform.faults.registry);
    }

    bool openKey(const QString &key) override
    {
        m_current = m_platform.faults.registry ? QString() : key;
        return m_platform.noted(QStringLiteral("openKey ") + key, !m_platform.faults.registry);
    }

    bool writeDefault(const QString &value) override
    {
        const bool written = !m_current.isEmpty();
        if (written)
            m_platform.m_writtenKeys << m_current + QStringLiteral(" = \"") + value + QLatin1Char('"');
        return m_platform.noted(QStringLiteral("writeDefault \"") + value + QLatin1Char('"'), written);
    }

    void closeKey() override
    {
        m_current.clear();
        m_platform.note(QStringLiteral("closeKey"));
    }

private:
    RecordingPlatform &m_platform;
    QString m_current;
};

RecordingPlatform::RecordingPlatform(const QString &root)
    : WinePlatform(root + QStringLiteral("/prefix")), m_root(QDir::cleanPath(root))
{
}

QString RecordingPlatform::executablePath() const
{
    return m_root + QStringLiteral("/ocx/install");
}

QString RecordingPlatform::windowsFolder()
{
    note(QStringLiteral("windowsFolder"));
    return WinePlatform::windowsFolder();
}

QString RecordingPlatform::systemFolder()
{
    note(QStringLiteral("systemFolder"));
    return WinePlatform::systemFolder();
}

bool RecordingPlatform::createFolder(const QString &path)
{
    return noted(QStringLiteral("createFolder ") + relative(path), WinePlatform::createFolder(path));
}

bool RecordingPlatform::fileExists(const QString &path)
{
    return noted(QStringLiteral("fileExists ") + relative(path), WinePlatform::fileExists(path));
}

bool RecordingPlatform::copyFile(const QString &from, const QString &to)
{
    return noted(QStringLiteral("copyFile %1 > %2").arg(relative(from), relative(to)),
                 WinePlatform::copyFile(from, to));
}

bool RecordingPlatform::setNormalAttributes(const QString &path)
{
    return noted(QStringLiteral("setNormalAttributes ") + relative(path),
                 !faults.attributes && WinePlatform::setNormalAttributes(path));
}

bool RecordingPlatform::deleteFile(const QString &path)
{
    return noted(QStringLiteral("deleteFile ") + relative(path), !faults.deletion && WinePlatform::deleteFile(path));
}

void RecordingPlatform::startRegsvr32(const QString &controlPath)
{
    note(QStringLiteral("startRegsvr32 ") + relative(controlPath));
}

std::unique_ptr<InstallRegistry> RecordingPlatform::openRegistry()
{
    note(QStringLiteral("openRegistry"));
    return std::make_unique<RecordingRegistry>(*this);
}

void RecordingPlatform::openDocument(const QString &path)
{
    note(QStringLiteral("openDocument ") + relative(path));
}

QString RecordingPlatform::relative(const QString &path) const
{
    return QDir(m_root).relativeFilePath(path);
}

bool RecordingPlatform::noted(const QString &call, bool result)
{
    note(call + (result ? QStringLiteral(": ok") : QStringLiteral(": failed")));
    return result;
}
