#pragma once

#include "InstallPlatform.h"

// The installer's system on Windows: Win32 file calls, the registry, Regsvr32 and the
// shell's "open" verb.
class Win32Platform final : public InstallPlatform
{
public:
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
};
