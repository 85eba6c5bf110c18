// kelvora-admin: a school's database on a PostgreSQL server.
//   init CONNECTION       the tables, their indexes and roles, loaded from element.mdb
//   copy SOURCE DEST      every table from one database to another (file or server)
//   check CONNECTION      the tables, their rows and the rights of the connecting role
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "data/database.h"
#include "data/schema.h"
#include "data/server.h"

namespace {

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
}

int fail(const QString &text)
{
    std::fprintf(stderr, "kelvora-admin: %s\n", qPrintable(text));
    return 1;
}

bool roleExists(const QSqlDatabase &db, const QString &role)
{
    QSqlQuery query(db);
    query.prepare("SELECT 1 FROM pg_roles WHERE rolname = ?");
    query.addBindValue(role);
    return query.exec() && query.next();
}

int setting(const QSqlDatabase &db, const QString &name)
{
    QSqlQuery query(db);
    return query.exec("SHOW " + name) && query.next() ? query.value(0).toInt() : 0;
}

// Creates the roles where this login may, with their limits, and grants every table to
// them; else prints what a database administrator runs. A role that exists keeps its
// limits, which the school may have set. Grants are made by the tables' owner, which
// this login now is.
void setUpRoles(QSqlDatabase &db)
{
    const int readers = Schema::readerConnections(setting(db, "max_connections"),
                                                  setting(db, "superuser_reserved_connections"));
    QStringList existing;
    for (const QString role : {Schema::readerRole, Schema::editorRole}) {
        if (roleExists(db, role))
            existing << role;
    }
    QStringList left;
    for (const QString &sql : Schema::roleStatements(readers)) {
        const bool ofRole = sql.startsWith("CREATE ROLE") || sql.startsWith("ALTER ROLE");
        if (ofRole && existing.contains(sql.section(' ', 2, 2)))
            continue;
        QSqlQuery query(db);
        if (!left.isEmpty() || !query.exec(sql))
            left << sql;
    }
    if (left.isEmpty()) {
        say(QString("角色 %1 和 %2 已就绪，每个数据表都已授权；%1 最多 %3 个连接")
                .arg(Schema::readerRole, Schema::editorRole)
                .arg(existing.contains(Schema::readerRole) ? QString("（保留原有设置）")
                                                           : QString::number(readers)));
        return;
    }
    say("这个登录角色无权创建角色或授权。请数据库管理员在这个数据库中执行：");
    for (const QString &sql : left)
        say("    " + sql + ";");
}

// Every table of `source` into the new database `dest`; a file left half written is removed.
// A server's database gets its roles and grants, as `init` gives them.
int copy(const QString &source, const QString &dest, bool init = false)
{
    QSqlDatabase from, to;
    if (const QString error = Database::open(from, source, "source"); !error.isEmpty())
        return fail(error);
    if (const QString error = Database::openNew(to, dest, "dest"); !error.isEmpty())
        return fail(error);
    if (const QString error = Database::copy(from, to); !error.isEmpty()) {
        if (!Server::isConnection(dest)) {
            Database::close(to);
            QFile::remove(dest);
        }
        return fail(error);
    }
    say(init ? QString("已将 %1 载入服务器").arg(source) : QString("复制完成"));
    if (Server::isServer(to))
        setUpRoles(to);
    return 0;
}

int check(const QString &connection)
{
    QSqlDatabase db;
    const Server::Address address = Server::parse(connection);
    if (const QString error = address.error.isEmpty() ? Server::open(db, address, "check") : address.error;
        !error.isEmpty())
        return fail(error);
    QSqlQuery query(db);
    query.exec("SELECT current_user, version(), pg_is_in_recovery()");
    query.next();
    say(QString("以 %1 连接到 %2%3")
            .arg(query.value(0).toString(), query.value(1).toString(),
                 query.value(2).toBool() ? "（只读的备用服务器）" : ""));
    QSqlDatabase checked;
    const QString problem = Database::open(checked, connection, "check-tables");
    Database::close(checked);
    bool sound = true;
    for (const TableSchema *table : Schema::tables()) {
        QSqlQuery q(db);
        QString line = table->name + ": ";
        if (!q.exec(QString("SELECT count(*) FROM %1").arg(table->name)) || !q.next()) {
            const bool refused = q.lastError().nativeErrorCode() == "42501";
            say(line +
                (refused ? "没有读取权限（用 kelvora-admin init 或 copy 建立的数据库会授权）："
                         : "无法读取：") +
                q.lastError().text());
            sound = false;
            continue;
        }
        line += QString("%1 行；权限").arg(q.value(0).toLongLong());
        for (const QString right : {"SELECT", "INSERT", "UPDATE"}) {
            q.prepare("SELECT has_table_privilege(?, ?)");
            q.addBindValue(table->name);
            q.addBindValue(right);
            if (q.exec() && q.next() && q.value(0).toBool())
                line += " " + right;
        }
        say(line);
    }
    if (!problem.isEmpty()) {
        say("结构：" + problem);
        sound = false;
    } else {
        say("结构：数据表齐全，列的顺序正确");
    }
    return sound ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "init")
        return copy(QDir(QCoreApplication::applicationDirPath()).filePath("element.mdb"), args[1], true);
    if (args.size() == 3 && args[0] == "copy")
        return copy(args[1], args[2]);
    if (args.size() == 2 && args[0] == "check")
        return check(args[1]);
    std::fprintf(stderr,
                 "usage: kelvora-admin init CONNECTION\n"
                 "       kelvora-admin copy SOURCE DEST   (each an element.mdb path or a connection)\n"
                 "       kelvora-admin check CONNECTION\n"
                 "A connection is a libpq URI (postgresql://user@host/db) or key=value text.\n");
    return 2;
}
