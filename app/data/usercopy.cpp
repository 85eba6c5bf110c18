#include "usercopy.h"

#include "database.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace UserCopy {
namespace {

constexpr auto connectionName = "kelvora-usercopy";

using Value = std::optional<QString>; // Null is not the empty text
using Row = QList<Value>;
using Rows = QMap<qint64, Row>; // by rowid

// The columns that name one row of a table, the same in every release.
struct Identity
{
    const TableSchema &(*table)();
    QStringList columns;
};
const Identity identities[] = {
    {Schema::elementTable, {"atomic_number"}},
    {Schema::labTable, {"element_number", "experiment"}},
    {Schema::danzhiTable, {"atomic_number", "element_name"}},
    {Schema::compoundTable, {"element_class", "compound_name"}},
};

QString failure(const QString &path, const QString &reason)
{
    return QString("无法准备数据库文件“%1”：%2").arg(path, reason);
}

QByteArray checksumOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// Runs `sql` with `values` bound; on failure fills `error` once and returns false.
bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values, QString &error,
         qint64 *insertedRowid = nullptr)
{
    QSqlQuery query(db);
    bool ok = query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    ok = ok && query.exec();
    if (!ok && error.isEmpty())
        error = query.lastError().text();
    if (ok && insertedRowid)
        *insertedRowid = query.lastInsertId().toLongLong();
    return ok;
}

Rows readRows(QSqlDatabase &db, const QString &table, const QStringList &columns, QString &error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    Rows rows;
    if (!query.exec(QString("SELECT rowid, %1 FROM %2").arg(columns.join(", "), table))) {
        error = query.lastError().text();
        return rows;
    }
    while (query.next()) {
        Row row;
        for (int i = 1; i <= columns.size(); ++i)
            row << (query.isNull(i) ? Value() : Value(query.value(i).toString()));
        rows.insert(query.value(0).toLongLong(), row);
    }
    return rows;
}

QVariantList bindable(const Row &row)
{
    QVariantList values;
    for (const Value &v : row)
        values << (v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>()));
    return values;
}

// The rowid of each row under its identity; a second row of one name is told apart by
// its place among the rows of that name.
QHash<QString, qint64> byIdentity(const Rows &rows, const QList<int> &positions)
{
    QHash<QString, qint64> found;
    QHash<QString, int> seen;
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        QStringList parts;
        for (int p : positions)
            parts << (it.value()[p] ? "=" + *it.value()[p] : "null");
        const QString name = parts.join(QChar(0x1f));
        found.insert(name + QChar(0x1e) + QString::number(seen[name]++), it.key());
    }
    return found;
}

// Brings one table of the open copy (with shipped.mdb attached as "base") up to the
// shipped rows: a three-way merge by row identity, where the base is the shipped row
// each row of the copy came from.
QString mergeTable(QSqlDatabase &db, const TableSchema &table, const QStringList &identity,
                   const Rows &shipped)
{
    QString error;
    const Rows base = readRows(db, "base." + table.name, table.columns, error);
    const Rows copy = readRows(db, "main." + table.name, table.columns, error);
    if (!error.isEmpty())
        return error;
    QList<int> positions;
    for (const QString &c : identity)
        positions << table.columns.indexOf(c);

    const QString columns = table.columns.join(", ");
    const QString marks = QStringList(table.columns.size(), "?").join(", ");
    const QString update =
        QString("UPDATE main.%1 SET (%2) = (%3) WHERE rowid = ?").arg(table.name, columns, marks);
    const QString insert = QString("INSERT INTO main.%1 (%2) VALUES (%3)").arg(table.name, columns, marks);
    const QString remove = QString("DELETE FROM %1.%2 WHERE rowid = ?");
    const QString record =
        QString("INSERT OR REPLACE INTO base.%1 (rowid, %2) VALUES (?, %3)").arg(table.name, columns, marks);

    const QHash<QString, qint64> baseRows = byIdentity(base, positions);
    // Rows the teacher added: no shipped row stands behind them.
    Rows added = copy;
    for (qint64 rowid : base.keys())
        added.remove(rowid);
    const QHash<QString, qint64> addedRows = byIdentity(added, positions);

    const QHash<QString, qint64> shippedRows = byIdentity(shipped, positions);
    for (auto it = shippedRows.begin(); it != shippedRows.end() && error.isEmpty(); ++it) {
        const Row &row = shipped[it.value()];
        if (const auto b = baseRows.find(it.key()); b != baseRows.end()) {
            const qint64 rowid = b.value();
            const Row &was = base[rowid];
            if (row == was)
                continue;
            // A row the teacher changed stays as the teacher left it.
            if (copy.value(rowid) == was)
                run(db, update, bindable(row) << rowid, error);
            run(db, record, QVariantList{rowid} + bindable(row), error);
        } else if (const auto a = addedRows.find(it.key()); a != addedRows.end()) {
            // The teacher's row of that name stays; it now stands on the shipped one.
            run(db, record, QVariantList{a.value()} + bindable(row), error);
        } else {
            qint64 rowid = -1;
            if (run(db, insert, bindable(row), error, &rowid))
                run(db, record, QVariantList{rowid} + bindable(row), error);
        }
    }
    for (auto it = baseRows.begin(); it != baseRows.end() && error.isEmpty(); ++it) {
        if (shippedRows.contains(it.key()))
            continue;
        const qint64 rowid = it.value();
        if (copy.value(rowid) == base[rowid])
            run(db, remove.arg("main", table.name), {rowid}, error);
        run(db, remove.arg("base", table.name), {rowid}, error);
    }
    return error;
}

QString merge(const QString &copyPath, const QString &basePath, const QString &shippedPath,
              const QByteArray &checksum)
{
    QString error;
    QHash<QString, Rows> shipped;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(shippedPath);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (!db.open())
            error = db.lastError().text();
        for (const Identity &id : identities)
            shipped.insert(id.table().name, readRows(db, id.table().name, id.table().columns, error));
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (!error.isEmpty())
        return failure(shippedPath, error);

    QSqlDatabase db;
    error = Database::open(db, copyPath, connectionName);
    if (!error.isEmpty())
        return error;
    // One transaction over both files: the copy and its base change together or not at all.
    if (run(db, "ATTACH DATABASE ? AS base", {basePath}, error) && db.transaction()) {
        for (const Identity &id : identities) {
            if (error.isEmpty())
                error = mergeTable(db, id.table(), id.columns, shipped[id.table().name]);
        }
        run(db, "DELETE FROM base.shipped_file", {}, error);
        run(db, "INSERT INTO base.shipped_file (sha256) VALUES (?)", {QString(checksum)}, error);
        if (error.isEmpty() && !db.commit())
            error = db.lastError().text();
        if (!error.isEmpty())
            db.rollback();
    } else if (error.isEmpty()) {
        error = db.lastError().text();
    }
    Database::close(db);
    return error.isEmpty() ? QString() : failure(copyPath, error);
}

QByteArray recordedChecksum(const QString &basePath)
{
    QByteArray checksum;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(basePath);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery query(db);
        if (db.open() && query.exec("SELECT sha256 FROM shipped_file") && query.next())
            checksum = query.value(0).toString().toLatin1();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return checksum;
}

// Copies `source` to `target` for the user to write, whatever the shipped file's modes.
bool copyForUser(const QString &source, const QString &target)
{
    QFile::remove(target);
    return QFile::copy(source, target) &&
           QFile::setPermissions(target,
                                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// Writes the base: a copy of the shipped file `source` with its checksum, or, with no
// source, the tables without rows and no checksum. Written beside and renamed, so that a
// base exists whole or not at all.
QString writeBase(const QString &basePath, const QString &source, const QByteArray &checksum)
{
    const QString part = basePath + ".part";
    QString error;
    if (source.isEmpty()) {
        QFile::remove(part);
        error = Database::create(part, connectionName, {});
    } else if (!copyForUser(source, part)) {
        error = QString("无法复制“%1”").arg(source);
    }
    if (error.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(part);
        if (!db.open())
            error = db.lastError().text();
        else if (run(db, "CREATE TABLE shipped_file (sha256 TEXT)", {}, error) && !source.isEmpty())
            run(db, "INSERT INTO shipped_file (sha256) VALUES (?)", {QString(checksum)}, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (error.isEmpty() && !QFile::rename(part, basePath))
        error = "无法写入";
    if (!error.isEmpty())
        QFile::remove(part);
    return error.isEmpty() ? QString() : failure(basePath, error);
}

} // namespace

Location databaseFor(const QString &shipped, const QString &folder)
{
    const QFileInfo shippedFile(shipped);
    if (shippedFile.isWritable() && QFileInfo(shippedFile.absolutePath()).isWritable())
        return {shipped, {}};
    return userCopy(shipped, folder);
}

Location userCopy(const QString &shipped, const QString &folder)
{
    const QString copy = QDir(folder).filePath("element.mdb");
    const QString base = QDir(folder).filePath("shipped.mdb");
    const QByteArray checksum = checksumOf(shipped);
    if (checksum.isEmpty()) // nothing shipped to copy or merge: the copy as it is, if any
        return {QFileInfo::exists(copy) ? copy : shipped, {}};
    if (!QDir().mkpath(folder))
        return {{}, failure(folder, "无法创建文件夹")};

    QString error;
    if (!QFileInfo::exists(copy)) {
        // The base first: a copy never stands without one.
        error = writeBase(base, shipped, checksum);
        const QString part = copy + ".part";
        if (error.isEmpty() && !(copyForUser(shipped, part) && QFile::rename(part, copy)))
            error = failure(copy, "无法复制");
    } else {
        // A copy whose base was lost: every row counts as the teacher's.
        if (!QFileInfo::exists(base))
            error = writeBase(base, {}, {});
        if (error.isEmpty() && recordedChecksum(base) != checksum)
            error = merge(copy, base, shipped, checksum);
    }
    if (!error.isEmpty())
        return {{}, error};
    return {copy, {}};
}

} // namespace UserCopy
