/*
 * Finds and reads the settings file for a program folder, refusing anything it cannot take
 * exactly. places() lists the candidates, file() picks the first that exists, and database() reads
 * it through readText() and then checks it line by line. Each value goes through Server::parse in
 * connectionProblem(). On any problem the returned Database holds only the error text; when there
 * is no file at all, every field is empty.
 */
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include "server.h"

namespace Settings {
namespace {

// Keys are compared exactly, so "Connection" or "connection " with a trailing blank inside the
// name is refused.
const QStringList keys{"connection", "editor_connection"};

// Where the file goes wrong: its path, the line (0: the whole file) and what is wrong
// with the fix, for the message that stops the start.
QString refused(const QString &path, int line, const QString &problem)
{
    const QString where = line > 0 ? QString("第 %1 行").arg(line) : QString();
    return QString("设置文件“%1”%2有误，Kelvora 不能启动：%3\n"
                   "如果这台计算机应使用自己的 element.mdb，请删除这个文件。")
        .arg(path, where, problem);
}

QString passwordRefused(const QString &key)
{
    return QString("%1 含有密码。这个文件放在每台计算机上，不能写密码。\n"
                   "请改用以下方式之一提供密码：每个用户的密码文件 ~/.pgpass（权限 0600），"
                   "由环境变量 PGPASSFILE 指定的密码文件，连接服务文件（pg_service.conf，"
                   "用 service=名称 引用），或客户端证书（sslcert/sslkey）。然后从这一行中删除密码。")
        .arg(key);
}

// The text of the file, or why it is none: too large, not UTF-8 text.
QString readText(const QString &path, QString *text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refused(path, 0,
                       QString("无法读取（%1）。请让管理员允许每个用户读取它。").arg(f.errorString()));
    // Reading one byte past maxBytes tells a file of exactly maxBytes, which is accepted, from a
    // larger one without reading the whole of it.
    const QByteArray bytes = f.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return refused(path, 0,
                       QString("文件大于 %1 KB，不是 Kelvora 的设置文件。请换成只有 [database] "
                               "一节的小文件。")
                           .arg(maxBytes / 1024));
    // A UTF-16 byte order mark gets its own message, ahead of the decoder's generic refusal below.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
        return refused(path, 0, "文件以 UTF-16 编码保存。请用文本编辑器把它另存为 UTF-8 编码。");
    QStringDecoder utf8(QStringDecoder::Utf8);
    *text = utf8(bytes);
    // A zero character decodes as valid UTF-8, so it is checked apart.
    if (utf8.hasError() || text->contains(QChar(0)))
        return refused(path, 0, "这不是 UTF-8 编码的文本文件。请用文本编辑器把它另存为 UTF-8 编码。");
    if (text->startsWith(QChar(0xfeff))) // Notepad's mark of UTF-8
        text->remove(0, 1);
    return {};
}

// What a connection given at `line` lacks: a text libpq reads, without a password.
QString connectionProblem(const QString &key, const QString &value)
{
    // A password keyword whose value is empty passes this check.
    const Server::Address address = Server::parse(value);
    if (!address.error.isEmpty())
        return QString("%1 不是有效的连接：%2").arg(key, address.error);
    if (!address.value("password").isEmpty())
        return passwordRefused(key);
    return {};
}

} // namespace

QStringList places(const QString &programFolder)
{
    // The program folder's file comes first, so it overrides the system file.
    QStringList paths{QDir(programFolder).filePath("kelvora.ini")};
    // The package's program folder belongs to the package; a school's IT writes /etc.
    if (QDir::cleanPath(QDir(programFolder).absolutePath()) == packageFolder)
        paths << systemFile;
    return paths;
}

QString file(const QString &programFolder)
{
    for (const QString &path : places(programFolder)) {
        // Only existence is tested, so an unreadable file is still chosen and then stops the start
        // in readText() rather than being skipped.
        if (QFileInfo::exists(path))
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
    QString text;
    if (db.error = readText(path, &text); !db.error.isEmpty())
        return db;
    // Resetting db drops any connection already stored, so an error never comes back with half the
    // settings.
    const auto fail = [&](int line, const QString &problem) {
        db = {};
        db.error = refused(path, line, problem);
        return db;
    };
    int sectionLine = 0;
    QHash<QString, int> lineOf;
    // Line numbers count from 1; the '\r' of a CRLF line ending is removed by trimmed().
    const QStringList lines = text.split('\n');
    for (int n = 1; n <= lines.size(); ++n) {
        const QString line = lines[n - 1].trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            if (line != "[database]")
                return fail(
                    n, QString("“%1”不是 Kelvora 的设置节。应为 [database]（小写）。").arg(line.left(40)));
            if (sectionLine > 0)
                return fail(
                    n,
                    QString("[database] 已在第 %1 行出现。每节只能写一次，请把两节合并。").arg(sectionLine));
            sectionLine = n;
            continue;
        }
        // With no '=' the whole line becomes the key, and the line is refused just below.
        const qsizetype equals = line.indexOf('=');
        const QString key = line.left(equals).trimmed();
        if (equals < 0 || !keys.contains(key))
            return fail(
                n, QString("“%1”不是 Kelvora 的设置。可写的只有 connection= 和 editor_connection=（小写）。")
                       .arg((equals < 0 ? line : key).left(40)));
        if (sectionLine == 0)
            return fail(n, QString("%1 写在 [database] 一节之外。请在它前面加一行 [database]。").arg(key));
        if (lineOf.contains(key))
            return fail(n, QString("%1 已在第 %2 行写过。请只保留一行。").arg(key).arg(lineOf[key]));
        // The recorded line serves both the duplicate message and the final check for
        // editor_connection.
        lineOf.insert(key, n);
        // The rest of the line, as libpq reads it: commas, semicolons and blanks kept.
        const QString value = line.mid(equals + 1).trimmed();
        if (value.isEmpty())
            return fail(
                n, QString("%1 没有值。请写上连接，例如 %1=postgresql://kelvora_reader@schoolserver/kelvora，"
                           "或删除这一行。")
                       .arg(key));
        if (const QString problem = connectionProblem(key, value); !problem.isEmpty())
            return fail(n, problem);
        (key == "connection" ? db.connection : db.editorConnection) = value;
    }
    // This catches a file that has only comments or only a [database] header.
    if (lineOf.isEmpty())
        return fail(0, "文件中没有任何设置。要使用学校的数据库服务器，请写上：\n[database]\n"
                       "connection=postgresql://kelvora_reader@schoolserver/kelvora");
    // Empty values are refused above, so here lineOf holds only editor_connection, and its line is
    // the one named.
    if (db.connection.isEmpty())
        return fail(lineOf.value("editor_connection"),
                    "只有 editor_connection，没有 connection：教师会把记录存到服务器，而这台计算机仍读自己的 "
                    "element.mdb。请加一行 connection=（这台计算机读取数据的连接）。");
    return db;
}

} // namespace Settings
