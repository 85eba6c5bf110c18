#pragma once

#include <memory>

#include <QString>

// HKEY_LOCAL_MACHINE opened with full access. Keys are paths below it written with
// backslashes ("SOFTWARE\\Classes\\..."). Releasing the object closes the current key.
class InstallRegistry
{
public:
    virtual ~InstallRegistry() = default;

    virtual bool createKey(const QString &key) = 0;
    // Opens the key, creating it when missing, and makes it the current key.
    virtual bool openKey(const QString &key) = 0;
    // Sets the default (unnamed) value of the current key; false when there is none.
    virtual bool writeDefault(const QString &value) = 0;
    virtual void closeKey() = 0;
};

// What the installer asks of the system. Paths are absolute and use '/'.
class InstallPlatform
{
public:
    virtual ~InstallPlatform() = default;

    virtual QString executablePath() const;
    // What the system lacks to install the plug-in at all, said so that a teacher can act
    // on it; empty when nothing is missing. Asked first, and it creates nothing.
    virtual QString missingRequirement() { return {}; }
    // The Windows folder and the system folder as the system reports them.
    virtual QString windowsFolder() = 0;
    virtual QString systemFolder() = 0;

    // Creates one folder; fails when it exists or its parent is missing.
    virtual bool createFolder(const QString &path) = 0;
    // True for a file, false for a folder or nothing.
    virtual bool fileExists(const QString &path) = 0;
    // Copies a regular file over whatever lies at the target. A source that is a
    // symbolic link or no regular file is refused, so a copy never leaves the source folder.
    virtual bool copyFile(const QString &from, const QString &to) = 0;
    // Clears read-only and similar marks so that the file can be deleted.
    virtual bool setNormalAttributes(const QString &path) = 0;
    virtual bool deleteFile(const QString &path) = 0;

    // Has Regsvr32 register the control, without waiting; a failed start goes unnoticed.
    virtual void startRegsvr32(const QString &controlPath) = 0;
    virtual std::unique_ptr<InstallRegistry> openRegistry() = 0;
    // Opens a document with the desktop's default program; failures go unnoticed.
    virtual void openDocument(const QString &path) = 0;
};
