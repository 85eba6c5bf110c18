#pragma once

#include <QStringList>

#include "WinePlatform.h"

// The Linux platform rooted in a temporary folder: the installer lies in <root>/ocx, the
// prefix is <root>/prefix. File calls really run there; Regsvr32, the registry and the
// help page are only noted. Every call is noted in the log with paths relative to the root.
class RecordingPlatform final : public WinePlatform
{
public:
    explicit RecordingPlatform(const QString &root);

    struct Faults
    {
        bool attributes = false; // the old control cannot be made writable
        bool deletion = false;   // the old control cannot be deleted
        bool registry = false;   // no rights on HKEY_LOCAL_MACHINE
    } faults;

    const QString &root() const { return m_root; }
    const QStringList &log() const { return m_log; }
    void note(const QString &entry) { m_log << entry; }
    // Default values written so far, by key.
    QStringList writtenKeys() const { return m_writtenKeys; }

    QString executablePath() const override;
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

private:
    friend class RecordingRegistry;

    QString relative(const QString &path) const;
    bool noted(const QString &call, bool result);

    QString m_root;
    QStringList m_log;
    QStringList m_writtenKeys;
};
