#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "server.h"

namespace Settings {
namespace {

// The keys of one [section] of an ini file. A value is the rest of its line, so that a
// connection text keeps its commas, semicolons and blanks.
QHash<QString, QString> section(const QString &path, const QString &name, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return {};
    }
    QHash<QString, QString> keys;
    QString current;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.endsWith(']'))
            current = line.mid(1, line.size() - 2).trimmed();
        else if (current == name && line.contains('='))
            keys.insert(line.section('=', 0, 0).trimmed(), line.section('=', 1).trimmed());
    }
    return keys;
}

QString passwordRefused(const QString &file, const QString &key)
{
    return QString("%1 中的 %2 含有密码。这个文件放在每台计算机上，不能写密码。\n"
                   "请改用以下方式之一提供密码：每个用户的密码文件 ~/.pgpass（权限 0600），"
                   "由环境变量 PGPASSFILE 指定的密码文件，连接服务文件（pg_service.conf，"
                   "用 service=名称 引用），或客户端证书（sslcert/sslkey）。然后从 %2 中删除密码。")
        .arg(file, key);
}

} // namespace

QStringList places(const QString &programFolder)
{
    QStringList paths{QDir(programFolder).filePath("kelvora.ini")};
    // The package's program folder belongs to the package; a school's IT writes /etc.
    if (QDir::cleanPath(QDir(programFolder).absolutePath()) == packageFolder)
        paths << systemFile;
    return paths;
}

QString file(const QString &programFolder)
{
    for (const QString &path : places(programFolder)) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

Database database(const QString &programFolder)
{
    Database db;
    const QString path = file(programFolder);
    if (path.isEmpty())
        return db;
    QString error;
    const QHash<QString, QString> keys = section(path, "database", &error);
    if (!error.isEmpty()) {
        db.error = QString("无法读取设置文件“%1”：%2").arg(path, error);
        return db;
    }
    db.connection = keys.value("connection");
    db.editorConnection = keys.value("editor_connection");
    for (const QString key : {"connection", "editor_connection"}) {
        const QString text = keys.value(key);
        if (text.isEmpty())
            continue;
        const Server::Address address = Server::parse(text);
        if (!address.error.isEmpty())
            db.error = QString("设置文件“%1”中 %2 不是有效的连接：%3").arg(path, key, address.error);
        else if (!address.value("password").isEmpty())
            db.error = passwordRefused(path, key);
        if (!db.error.isEmpty())
            return db;
    }
    return db;
}

} // namespace Settings
