#include "Win32Platform.h"

#ifdef Q_OS_WIN

#include <string>

#include <QDir>

#include <windows.h>
#include <shellapi.h>

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Folders the system reports, read into a buffer of 1000 characters.
QString reportedFolder(UINT (WINAPI *read)(LPWSTR, UINT))
{
    wchar_t buffer[1000];
    const UINT length = read(buffer, 1000);
    if (length == 0 || length >= 1000)
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(length)));
}

class Win32Registry final : public InstallRegistry
{
public:
    Win32Registry() = default;
    Win32Registry(const Win32Registry &) = delete;
    Win32Registry &operator=(const Win32Registry &) = delete;
    ~Win32Registry() override { closeKey(); }

    bool createKey(const QString &key) override
    {
        HKEY handle = nullptr;
        if (!create(key, &handle))
            return false;
        RegCloseKey(handle);
        return true;
    }

    bool openKey(const QString &key) override
    {
        closeKey();
        return create(key, &m_current);
    }

    bool writeDefault(const QString &value) override
    {
        if (!m_current)
            return false;
        const std::wstring data = value.toStdWString();
        const auto bytes = DWORD((data.size() + 1) * sizeof(wchar_t));
        return RegSetValueExW(m_current, nullptr, 0, REG_SZ,
                              reinterpret_cast<const BYTE *>(data.c_str()), bytes) == ERROR_SUCCESS;
    }

    void closeKey() override
    {
        if (m_current)
            RegCloseKey(m_current);
        m_current = nullptr;
    }

private:
    static bool create(const QString &key, HKEY *handle)
    {
        return RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.toStdWString().c_str(), 0, nullptr,
                               REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, handle, nullptr)
            == ERROR_SUCCESS;
    }

    HKEY m_current = nullptr;
};

} // namespace

QString Win32Platform::windowsFolder()
{
    return reportedFolder(GetWindowsDirectoryW);
}

QString Win32Platform::systemFolder()
{
    return reportedFolder(GetSystemDirectoryW);
}

bool Win32Platform::createFolder(const QString &path)
{
    return CreateDirectoryW(native(path).c_str(), nullptr);
}

bool Win32Platform::fileExists(const QString &path)
{
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool Win32Platform::copyFile(const QString &from, const QString &to)
{
    const DWORD attributes = GetFileAttributesW(native(from).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES
        || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return false;
    return CopyFileW(native(from).c_str(), native(to).c_str(), FALSE);
}

bool Win32Platform::setNormalAttributes(const QString &path)
{
    return SetFileAttributesW(native(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

bool Win32Platform::deleteFile(const QString &path)
{
    return DeleteFileW(native(path).c_str());
}

void Win32Platform::startRegsvr32(const QString &controlPath)
{
    // Quoted, so that a system folder with a blank in its path stays one argument.
    const std::wstring parameters = L" \"" + native(controlPath) + L"\"";
    ShellExecuteW(nullptr, L"open", L"Regsvr32.exe", parameters.c_str(), L"", SW_SHOWNORMAL);
}

std::unique_ptr<InstallRegistry> Win32Platform::openRegistry()
{
    return std::make_unique<Win32Registry>();
}

void Win32Platform::openDocument(const QString &path)
{
    ShellExecuteW(nullptr, L"open", native(path).c_str(), nullptr, L"", SW_SHOWNORMAL);
}

#endif
