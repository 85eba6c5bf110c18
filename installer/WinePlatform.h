#pragma once

#include "InstallPlatform.h"

// The installer's system on Linux: an ActiveX control only lives in a Wine prefix, so
// the Windows folder, the system folder, Regsvr32 and the registry are those of the prefix.
// Without `wine` on the PATH nothing can be installed: missingRequirement() says so.
class WinePlatform : public InstallPlatform
{
public:
    explicit WinePlatform(const QString &prefix);

    // $WINEPREFIX when set, else ~/.wine, as wine itself chooses.
    static QString defaultPrefix();

    QString missingRequirement() override;
    QString windowsFolder() override;
    QString systemFolder() override;

    bool createFolder(const QString &path) override;
    bool fileExists(const QString &path) override;
    bool copyFile(const QString &from, const QString &to) override;
    bool setNormalAttributes(const QString &path) override;
    bool deleteFile(const QString &path) override;

    void startRegsvr32(const QString &controlPath) override;
    std::unique_ptr<InstallRegistry> openRegistry() override;
    void openDocument(const QString &path) override;

    // The path as programs inside the prefix see it: drive_c is C:, the file system's root Z:.
    QString windowsPath(const QString &path) const;

private:
    QString m_prefix;
};
