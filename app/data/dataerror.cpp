/*
 * Turns an engine's error into a Kind, and a Kind into the text shown to the user. kindOf first
 * checks whether the open SQLite file has been deleted or replaced. It then classifies SQLite
 * errors by their numeric result code and server errors by their SQLSTATE text. message joins
 * advice(kind) with the engine's detail. The SQLite branch also looks at the file system, since a
 * failure on a file the user cannot write may come from a journal left behind by a save that broke
 * off.
 */
#include "dataerror.h"

#include "engine.h"
#include "server.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

namespace DataError {
namespace {

// SQLite's primary result codes; an extended code carries one in its low byte.
enum SqliteCode {
    Perm = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    NotADb = 26,
};

// Writing needs the file and its folder, where the journal of a save is made.
bool writable(const QString &path)
{
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

Kind sqliteKind(const QSqlDatabase &db, int code)
{
    // Only the low byte is compared, so an extended code such as 1034 (4 × 256 + 10) is handled as
    // IoErr, code 10.
    switch (code & 0xff) {
    case SqliteBusy:
    case SqliteLocked:
        return Kind::Busy;
    case Perm:
    case SqliteReadOnly:
    case IoErr:
    // Any of these four codes can come from a file or folder that cannot be written; that is
    // checked first and decides the kind when it holds.
    case CantOpen: {
        const QString path = db.databaseName();
        if (!writable(path)) {
            // A save that broke off left its journal, which cannot be played back here.
            return QFileInfo::exists(path + "-journal") ? Kind::Unfinished : Kind::ReadOnly;
        }
        // When both the file and its folder are writable, the code decides: IoErr gives Io,
        // CantOpen gives Unreadable, and Perm or SqliteReadOnly give ReadOnly.
        return (code & 0xff) == IoErr      ? Kind::Io
               : (code & 0xff) == CantOpen ? Kind::Unreadable
                                           : Kind::ReadOnly;
    }
    case Corrupt:
        return Kind::Damaged;
    case Full:
        return Kind::DiskFull;
    case NotADb:
        return Kind::NotADatabase;
    default:
        return Kind::Other;
    }
}

// A server's error by its SQLSTATE.
Kind serverKind(const QSqlDatabase &db, const QString &state)
{
    // A connection found lost overrides any state; SQLSTATE class 08 (connection exceptions) and
    // 57P01 (the server ended the session) are treated the same way.
    if (Server::connectionLost(db) || state.startsWith("08") || state == "57P01")
        return Kind::ServerLost;
    // 42501 is insufficient privilege, 23505 a unique violation and 55P03 a lock that was not
    // granted; each maps to the kind whose advice fits it.
    if (state == "42501")
        return Kind::NoRights;
    if (state == "23505")
        return Kind::Duplicate;
    if (state == "55P03")
        return Kind::Busy;
    if (state == "25006") // a read-only standby
        return Kind::NoRights;
    return Kind::Other;
}

// Each kind has its own text except Other, which leaves the switch and falls through to the
// general text at the end; None gives the empty text.
const char *advice(Kind kind)
{
    switch (kind) {
    case Kind::None:
        return "";
    case Kind::Missing:
        return "找不到数据库文件。请把 element.mdb 放回程序文件夹（可以从安装包中复制）。";
    case Kind::Folder:
        return "这是一个文件夹，不是数据库文件。请把这个文件夹改名或移走，"
               "再把数据库文件 element.mdb 放回程序文件夹（可以从安装包中复制）。";
    case Kind::Empty:
        return "文件是空的（0 字节），里面没有任何数据，可能是复制或保存时中断造成的。"
               "请从备份或安装包中重新复制 element.mdb。";
    case Kind::Unreadable:
        return "无法读取这个文件：当前用户没有读取它的权限，或它所在的磁盘无法访问。"
               "请让管理员允许读取 element.mdb，或换一个有权限的用户运行 Kelvora。";
    case Kind::NotADatabase:
        return "这个文件不是 Kelvora 的数据库（可能是别的文件改成了这个名字，或文件已完全损坏）。"
               "请从备份或安装包中重新复制 element.mdb。";
    case Kind::Incomplete:
        return "这个数据库不完整，不是 Kelvora 所需的数据库。请从备份或安装包中重新复制 element.mdb。";
    case Kind::Damaged:
        return "数据库文件已损坏。请从备份或安装包中重新复制 element.mdb；"
               "备份之后添加或修改的记录需要重新输入。";
    case Kind::Busy:
        return "数据库正被其他程序占用（例如另一个 Kelvora 正在保存）。请稍候再试；"
               "如果一直这样，请关闭其他打开 element.mdb 的程序。";
    case Kind::ReadOnly:
        return "数据库不能写入：正在使用的数据库文件或它所在的文件夹是只读的，或当前用户没有写入权限，"
               "所以没有保存。安装在系统中的程序文件夹不可写时，Kelvora 把每位用户的记录保存在"
               "该用户自己的副本中（主文件夹下的 .local/share/kelvora/element.mdb），"
               "请不要为此把程序文件夹改为可写。请让管理员检查这个副本和它所在的文件夹能否写入，"
               "以及磁盘是否以只读方式挂载。";
    case Kind::Unfinished:
        return "上次保存时程序意外中断，留下了未完成的保存（element.mdb-journal），"
               "但当前用户不能写入 element.mdb 或程序文件夹，无法把数据库恢复完整。"
               "请让有写入权限的用户（例如管理员）启动一次 Kelvora，数据库会自动恢复。";
    case Kind::DiskFull:
        return "磁盘已满，没有保存。请腾出磁盘空间后再试。";
    case Kind::Io:
        return "读写数据库文件时出错，可能是磁盘、U 盘或网络驱动器出了问题。"
               "请检查后再试；如果仍然出错，请从备份中恢复 element.mdb。";
    case Kind::Deleted:
        return "数据库文件 element.mdb 在 Kelvora 运行时被删除或移走了，Kelvora 不能再读写它，"
               "刚才的操作没有执行。请把 element.mdb 放回程序文件夹，然后关闭并重新启动 Kelvora。";
    case Kind::Replaced:
        return "数据库文件 element.mdb 在 Kelvora 运行时被另一个文件替换了，"
               "Kelvora 不再读写原来打开的文件，刚才的操作没有执行。"
               "请关闭并重新启动 Kelvora，以使用新的 element.mdb。";
    case Kind::Changed:
        return "此记录在你载入之后已被其他程序修改，所以没有保存，以免覆盖别人的修改。";
    case Kind::Duplicate:
        return "已有同名的记录，没有添加。";
    case Kind::NoRights:
        return "没有修改数据的权限：这台计算机连接数据库服务器所用的角色只能读取，所以没有保存。"
               "请在有修改权限的计算机上保存，或让学校的管理员检查 kelvora.ini 中的 editor_connection。";
    case Kind::CannotRead:
        return "没有读取数据的权限：这台计算机连接数据库服务器所用的角色不能读取这个数据表，"
               "通常是因为数据库是用别的方式建立或恢复的，没有给课堂和教师的角色授权。"
               "请学校的管理员在服务器上用 kelvora-admin init 或 kelvora-admin copy 建立数据库，"
               "它们会给 kelvora_reader 和 kelvora_editor 授权（见 README）。";
    case Kind::ServerLost:
        return "与数据库服务器的连接已断开（服务器重新启动、关闭或网络中断），刚才的操作没有执行。"
               "下一次操作时 Kelvora 会自动重新连接；如果一直这样，请检查网络或联系学校的管理员。";
    case Kind::Other:
        break;
    }
    return "数据库操作失败。请关闭并重新启动 Kelvora 后再试。";
}

}

Kind kindOf(const QSqlDatabase &db, const QSqlError &error)
{
    // A file gone from under the connection explains any error that follows, so it is checked
    // before the code; fileGone gives None for anything other than an open SQLite connection.
    if (const Kind gone = Engine::fileGone(db); gone != Kind::None)
        return gone;
    bool numbered = false;
    // The SQLite driver reports its result code as digits; a code that does not parse as a number,
    // such as an empty one, ends as Other.
    const int code = error.nativeErrorCode().toInt(&numbered);
    if (db.driverName() == "QSQLITE" && numbered)
        return sqliteKind(db, code);
    // The server's code is an SQLSTATE text and is passed on whole.
    if (db.driverName() == "QPSQL")
        return serverKind(db, error.nativeErrorCode());
    return Kind::Other;
}

QString message(Kind kind, const QString &detail)
{
    const QString text = advice(kind);
    // The detail follows the advice on its own line after a label; without a detail the advice
    // stands alone.
    return detail.isEmpty() ? text : text + "\n详细信息：" + detail;
}

}
