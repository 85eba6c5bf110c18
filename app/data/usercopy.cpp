#include "usercopy.h"

#include "dataerror.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <system_error>

namespace UserCopy {
namespace {

namespace fs = std::filesystem;

constexpr auto connectionName = "kelvora-usercopy";
// How long a start waits for another one that is making or merging the same copy.
constexpr int lockWaitMs = 60000;

using Value = std::optional<QString>; // Null is not the empty text
using Row = QList<Value>;

// Why a step could not write: the kind decides what the user is told, the detail is the
// system's or the engine's own words.
struct Failure
{
    DataError::Kind kind = DataError::Kind::None;
    QString detail;
    explicit operator bool() const { return kind != DataError::Kind::None; }
};

Failure fileFailure(const std::error_code &code)
{
    if (!code)
        return {};
    const std::errc e = std::errc(code.value());
    const DataError::Kind kind =
        e == std::errc::no_space_on_device || code.value() == EDQUOT ? DataError::Kind::DiskFull
        : e == std::errc::read_only_file_system || e == std::errc::permission_denied ||
                e == std::errc::operation_not_permitted
            ? DataError::Kind::ReadOnly
            : DataError::Kind::Io;
    return {kind, QString::fromStdString(code.message())};
}

Failure engineFailure(const QSqlDatabase &db, const QSqlError &error)
{
    DataError::Kind kind = DataError::kindOf(db, error);
    if (kind == DataError::Kind::None)
        kind = DataError::Kind::Other;
    return {kind, error.text()};
}

// What keeps a file from being written, in a few words for the start of a note.
QString reason(const Failure &failure)
{
    switch (failure.kind) {
    case DataError::Kind::DiskFull:
        return "磁盘已满";
    case DataError::Kind::ReadOnly:
    case DataError::Kind::Unfinished:
        return "文件夹不能写入（只读，或当前用户没有写入权限）";
    case DataError::Kind::Busy:
        return "另一个 Kelvora 正在准备这个数据库";
    default:
        return "写入时出错";
    }
}

QString withDetail(const QString &note, const Failure &failure)
{
    return failure.detail.isEmpty() ? note : note + "\n详细信息：" + failure.detail;
}

// The new release could not be merged: the copy opens as it is.
QString pendingNote(const QString &copy, const Failure &failure)
{
    return withDetail(QString("新版本的数据尚未合并：%1。Kelvora 照常使用您的副本“%2”；"
                              "等这个文件夹可以写入后，下次启动时会自动合并新版本的数据。")
                          .arg(reason(failure), QDir::toNativeSeparators(copy)),
                      failure);
}

// No copy could be made: the shipped file opens, for reading.
QString readOnlyNote(const QString &folder, const Failure &failure)
{
    return withDetail(
        QString("记录只能查看，不能保存：%1，无法在“%2”中建立您自己的数据库副本。"
                "Kelvora 暂时使用安装的数据库；等这个文件夹可以写入后，下次启动时会自动建立副本。")
            .arg(reason(failure), QDir::toNativeSeparators(folder)),
        failure);
}

QString linkNote(const QString &link)
{
    return QString("记录只能查看，不能保存：“%1”是一个链接，Kelvora 不通过链接写入数据库。"
                   "请删除这个链接，下次启动时 Kelvora 会在那里建立您自己的数据库副本。")
        .arg(QDir::toNativeSeparators(link));
}

QString damagedNote(const QString &base, const QString &aside)
{
    return QString("“%1”（Kelvora 用它区分出厂的数据和您的修改）已损坏，已改名为“%2”并重新建立；"
                   "副本中的所有记录都作为您的记录保留，不会被新版本改动。")
        .arg(QDir::toNativeSeparators(base), QDir::toNativeSeparators(aside));
}

QString joined(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : second.isEmpty() ? first : first + "\n" + second;
}

bool isLink(const QString &path)
{
    std::error_code code;
    return fs::is_symlink(fs::symlink_status(path.toStdString(), code));
}

bool exists(const QString &path)
{
    std::error_code code;
    return fs::exists(fs::symlink_status(path.toStdString(), code));
}

QByteArray checksumOf(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// Copies `source` to the new file `target`, for the user to write whatever the shipped
// file's modes. The target is made new: an existing file or link there is not written.
Failure copyNew(const QString &source, const QString &target)
{
    std::error_code code;
    fs::copy_file(source.toStdString(), target.toStdString(), fs::copy_options::none, code);
    if (!code)
        fs::permissions(target.toStdString(),
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read,
                        code);
    Failure failure = fileFailure(code);
    // A copy cut short by a full disk is reported as a failed write.
    if (failure.kind == DataError::Kind::Io &&
        QStorageInfo(QFileInfo(target).absolutePath()).bytesAvailable() < QFileInfo(source).size())
        failure.kind = DataError::Kind::DiskFull;
    return failure;
}

// Puts `part` in the place of `target` in one step: a reader finds the old file or the
// new one, whole. A link at `target` is replaced, never followed.
Failure place(const QString &part, const QString &target)
{
    std::error_code code;
    fs::rename(part.toStdString(), target.toStdString(), code);
    if (code)
        fs::remove(part.toStdString());
    return fileFailure(code);
}

// A part left by a start that broke off; the lock says no other start writes it now.
Failure removeLeftover(const QString &part)
{
    std::error_code code;
    fs::remove(part.toStdString(), code);
    return fileFailure(code);
}

// Runs `sql` with `values` bound, unless an earlier step failed: after a failure inside a
// transaction the engine may have rolled it back, and nothing more may be written.
bool run(QSqlDatabase &db, const QString &sql, const QVariantList &values, Failure &failure,
         QSqlQuery *result = nullptr)
{
    if (failure)
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    ok = ok && query.exec();
    if (!ok)
        failure = engineFailure(db, query.lastError());
    else if (result)
        *result = std::move(query);
    return ok;
}

QVariantList bindable(const Row &row)
{
    QVariantList values;
    for (const Value &v : row)
        values << (v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>()));
    return values;
}

// How the merge reaches the rows of one table, in the copy ("main") and in its base.
// Rows of a table of records are addressed by rowid and named by their identity columns;
// those of a reference table by their primary key, which is their name too.
struct TableAccess
{
    const TableSchema &table;
    bool reference() const { return !table.primaryKey.isEmpty(); }
    QStringList names() const
    {
        const QStringList &named = reference() ? table.primaryKey : table.identity;
        return named.isEmpty() ? table.columns : named;
    }
    QString columns() const { return table.columns.join(", "); }
    QString marks(int n) const { return QStringList(n, "?").join(", "); }
    QString where() const
    {
        return reference() ? table.primaryKey.join(" = ? AND ") + " = ?" : QString("rowid = ?");
    }
    QString select(const QString &schema) const
    {
        return reference()
                   ? QString("SELECT %1 FROM %2.%3 ORDER BY %4")
                         .arg(columns(), schema, table.name, table.primaryKey.join(", "))
                   : QString("SELECT %1, rowid FROM %2.%3 ORDER BY rowid").arg(columns(), schema, table.name);
    }
    QString update() const
    {
        return QString("UPDATE main.%1 SET (%2) = (%3) WHERE %4")
            .arg(table.name, columns(), marks(table.columns.size()), where());
    }
    QString insert() const
    {
        return QString("INSERT INTO main.%1 (%2) VALUES (%3)")
            .arg(table.name, columns(), marks(table.columns.size()));
    }
    QString remove(const QString &schema) const
    {
        return QString("DELETE FROM %1.%2 WHERE %3").arg(schema, table.name, where());
    }
    // A row recorded as shipped, under the copy's address.
    QString record() const
    {
        if (reference())
            return QString("INSERT OR REPLACE INTO base.%1 (%2) VALUES (%3)")
                .arg(table.name, columns(), marks(table.columns.size()));
        return QString("INSERT OR REPLACE INTO base.%1 (rowid, %2) VALUES (?, %3)")
            .arg(table.name, columns(), marks(table.columns.size()));
    }
};

struct Entry
{
    QVariantList address; // rowid, or the primary key's values
    Row row;
};

// The rows of a table under their names, in the table's order; a second row of one name
// is told apart by its place among the rows of that name.
struct Named
{
    QStringList order;
    QHash<QString, Entry> rows;
};

std::optional<Named> readNamed(QSqlDatabase &db, const TableAccess &access, const QString &schema,
                               Failure &failure)
{
    QSqlQuery query(db);
    if (!run(db, access.select(schema), {}, failure, &query))
        return std::nullopt;
    const QStringList &columns = access.table.columns;
    QList<int> named, keys;
    for (const QString &c : access.names())
        named << columns.indexOf(c);
    for (const QString &c : access.table.primaryKey)
        keys << columns.indexOf(c);
    Named found;
    QHash<QString, int> seen;
    while (query.next()) {
        Entry entry;
        for (int i = 0; i < columns.size(); ++i)
            entry.row << (query.isNull(i) ? Value() : Value(query.value(i).toString()));
        if (access.reference()) {
            for (int k : keys)
                entry.address << bindable({entry.row[k]});
        } else {
            entry.address << query.value(columns.size()).toLongLong();
        }
        QStringList parts;
        for (int p : named)
            parts << (entry.row[p] ? "=" + *entry.row[p] : "null");
        const QString name = parts.join(QChar(0x1f));
        const QString key = name + QChar(0x1e) + QString::number(seen[name]++);
        found.order << key;
        found.rows.insert(key, entry);
    }
    if (query.lastError().isValid())
        failure = engineFailure(db, query.lastError());
    return failure ? std::nullopt : std::optional(found);
}

QString addressKey(const QVariantList &address)
{
    QStringList parts;
    for (const QVariant &v : address)
        parts << v.toString();
    return parts.join(QChar(0x1f));
}

// Brings one table of the open copy (with its base attached as "base" and the release
// as "release") up to the release: a three-way merge by row name, where the base is the
// shipped row each row of the copy came from. A row the teacher changed stays as the
// teacher left it; a shipped row the teacher deleted stays deleted while its base row
// remembers it. `changed` is set when a row of the copy changed.
Failure mergeTable(QSqlDatabase &db, const TableAccess &access, bool &changed)
{
    Failure failure;
    const auto base = readNamed(db, access, "base", failure);
    const auto copy = readNamed(db, access, "main", failure);
    const auto release = readNamed(db, access, "release", failure);
    if (failure)
        return failure;

    QHash<QString, Row> copyAt; // by address
    for (const Entry &e : copy->rows)
        copyAt.insert(addressKey(e.address), e.row);
    QSet<QString> baseAddresses;
    for (const Entry &e : base->rows)
        baseAddresses.insert(addressKey(e.address));
    // Rows the teacher added: no shipped row stands behind them.
    QHash<QString, Entry> added;
    for (const QString &name : copy->order) {
        const Entry &e = copy->rows[name];
        if (!baseAddresses.contains(addressKey(e.address)))
            added.insert(name, e);
    }

    const auto recorded = [&](const QVariantList &address, const Row &row) {
        return access.reference() ? bindable(row) : address + bindable(row);
    };
    for (const QString &name : release->order) {
        if (failure)
            break;
        const Row &row = release->rows[name].row;
        if (const auto b = base->rows.constFind(name); b != base->rows.cend()) {
            if (row == b->row)
                continue;
            // Untouched by the teacher: the release's row. Changed or deleted: as the teacher left it.
            const auto now = copyAt.constFind(addressKey(b->address));
            if (now != copyAt.cend() && *now == b->row)
                changed |= run(db, access.update(), bindable(row) + b->address, failure);
            run(db, access.record(), recorded(b->address, row), failure);
        } else if (const auto a = added.constFind(name); a != added.cend()) {
            // The teacher's row of that name stays; it now stands on the shipped one.
            run(db, access.record(), recorded(a->address, row), failure);
        } else {
            QSqlQuery inserted(db);
            changed |= run(db, access.insert(), bindable(row), failure, &inserted);
            run(db, access.record(), recorded({inserted.lastInsertId()}, row), failure);
        }
    }
    for (const QString &name : base->order) {
        if (failure)
            break;
        if (release->rows.contains(name))
            continue;
        const Entry &b = base->rows[name];
        if (copyAt.value(addressKey(b.address)) == b.row)
            changed |= run(db, access.remove("main"), b.address, failure);
        run(db, access.remove("base"), b.address, failure);
    }
    return failure;
}

QStringList columnsIn(QSqlDatabase &db, const QString &schema, const QString &table)
{
    QSqlQuery query(db);
    query.exec(QString("PRAGMA %1.table_info(%2)").arg(schema, table));
    QStringList columns;
    while (query.next())
        columns << query.value(1).toString();
    return columns;
}

// Makes `table` in the copy and its base whole: a table of a newer release is made (in
// the base without rows: nothing of it was shipped to this copy yet), a column of a
// newer release is added.
Failure completeTable(QSqlDatabase &db, const TableSchema &table)
{
    Failure failure;
    for (const QString schema : {"main", "base"}) {
        if (table.derived && schema == QString("base"))
            continue;
        const QStringList present = columnsIn(db, schema, table.name);
        if (present.isEmpty() && schema == QString("main")) {
            for (const QString &sql : Schema::createStatements(table))
                run(db, sql, {}, failure);
        } else if (present.isEmpty()) {
            run(db, QString("CREATE TABLE base.%1 AS SELECT * FROM main.%1 WHERE 0").arg(table.name), {},
                failure);
            if (!table.primaryKey.isEmpty())
                run(db,
                    QString("CREATE UNIQUE INDEX base.%1_shipped ON %1 (%2)")
                        .arg(table.name, table.primaryKey.join(", ")),
                    {}, failure);
        } else {
            for (const QString &c : table.columns) {
                if (!present.contains(c))
                    run(db, QString("ALTER TABLE %1.%2 ADD COLUMN %3 TEXT").arg(schema, table.name, c), {},
                        failure);
            }
        }
    }
    return failure;
}

// The derived tables (the search keys) are made from reference tables too (the readings):
// after a release changed one they are emptied, and every record is queued to be indexed
// again by the statements that fill them when they are made.
void remakeDerived(QSqlDatabase &db, Failure &failure)
{
    for (const TableSchema *table : Schema::tables()) {
        if (!table->derived)
            continue;
        run(db, "DELETE FROM main." + table->name, {}, failure);
        for (const QString &sql : Schema::createStatements(*table)) {
            if (sql.startsWith("INSERT "))
                run(db, sql, {}, failure);
        }
    }
}

// Merges the release `shipped` into the copy, as one transaction over the copy and its
// base: every table changes and the release is recorded as merged, or nothing is.
Failure merge(const QString &copyPath, const QString &basePath, const QString &shippedPath,
              const QByteArray &checksum)
{
    Failure failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(copyPath);
        db.setConnectOptions("QSQLITE_OPEN_URI"); // for the release's URI below
        if (!db.open())
            failure = engineFailure(db, db.lastError());
        run(db, "ATTACH DATABASE ? AS base", {basePath}, failure);
        // The release is only read; its URI keeps the engine from writing it.
        run(db, "ATTACH DATABASE ? AS release",
            {QString(QUrl::fromLocalFile(shippedPath).toEncoded()) + "?mode=ro"}, failure);
        if (!failure && !db.transaction())
            failure = engineFailure(db, db.lastError());
        bool referenceChanged = false;
        for (const TableSchema *table : Schema::tables()) {
            bool changed = false;
            if (!failure)
                failure = completeTable(db, *table);
            if (!failure && !table->derived)
                failure = mergeTable(db, TableAccess{*table}, changed);
            referenceChanged = referenceChanged || (changed && !table->primaryKey.isEmpty());
        }
        if (referenceChanged)
            remakeDerived(db, failure);
        run(db, "DELETE FROM base.shipped_file", {}, failure);
        run(db, "INSERT INTO base.shipped_file (sha256) VALUES (?)", {QString(checksum)}, failure);
        if (!failure && !db.commit())
            failure = engineFailure(db, db.lastError());
        if (failure)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return failure;
}

// The release the base was last merged with; nothing when the base cannot be read or,
// with `thorough`, when any of its pages is damaged.
std::optional<QByteArray> recordedChecksum(const QString &basePath, bool thorough)
{
    std::optional<QByteArray> checksum;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(basePath);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery query(db);
        if (db.open() && query.exec("SELECT sha256 FROM shipped_file")) {
            checksum = query.next() ? query.value(0).toString().toLatin1() : QByteArray();
            if (thorough && !(query.exec("PRAGMA quick_check") && query.next() && query.value(0) == "ok"))
                checksum.reset();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return checksum;
}

// Writes the base: a copy of the shipped file `source` with its checksum, or, with no
// source, a base that knows no shipped row (its tables are made by the merge). Written
// beside and renamed, so that a base exists whole or not at all.
Failure writeBase(const QString &basePath, const QString &source, const QByteArray &checksum)
{
    const QString part = basePath + ".part";
    Failure failure = removeLeftover(part);
    if (!failure && !source.isEmpty())
        failure = copyNew(source, part);
    if (!failure) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
            db.setDatabaseName(part);
            if (!db.open())
                failure = engineFailure(db, db.lastError());
            run(db, "CREATE TABLE shipped_file (sha256 TEXT)", {}, failure);
            if (!source.isEmpty())
                run(db, "INSERT INTO shipped_file (sha256) VALUES (?)", {QString(checksum)}, failure);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName);
    }
    if (!failure)
        return place(part, basePath);
    removeLeftover(part);
    return failure;
}

// The copy made anew from `shipped`, its base first: a copy never stands without one.
Failure makeCopy(const QString &shipped, const QString &copy, const QString &base, const QByteArray &checksum)
{
    const QString part = copy + ".part";
    Failure failure = writeBase(base, shipped, checksum);
    if (!failure)
        failure = removeLeftover(part);
    if (!failure)
        failure = copyNew(shipped, part);
    if (!failure)
        return place(part, copy);
    removeLeftover(part);
    return failure;
}

// Whether the copy holds every table this program needs, as it must to be opened.
bool complete(const QString &copyPath)
{
    bool whole = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connectionName);
        db.setDatabaseName(copyPath);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        whole = db.open();
        for (const TableSchema *table : Schema::tables())
            whole =
                whole && columnsIn(db, "main", table->name).mid(0, table->columns.size()) == table->columns;
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return whole;
}

// Sets a damaged base aside under a name of its own, kept for whoever looks into it.
std::optional<QString> setAside(const QString &base)
{
    const QString aside = base + QDateTime::currentDateTime().toString("'.damaged-'yyyyMMdd-HHmmss");
    std::error_code code;
    fs::rename(base.toStdString(), aside.toStdString(), code);
    return code ? std::nullopt : std::optional(aside);
}

// The copy brought up to date with the release, the lock held.
Location prepare(const QString &shipped, const QString &copy, const QString &base, const QByteArray &checksum)
{
    const QString folder = QFileInfo(copy).absolutePath();
    if (!exists(copy)) {
        if (const Failure failure = makeCopy(shipped, copy, base, checksum))
            return {shipped, readOnlyNote(folder, failure)};
        return {copy, {}};
    }
    QString note;
    std::optional<QByteArray> recorded;
    if (exists(base)) {
        recorded = recordedChecksum(base, false);
        if (recorded && *recorded != checksum) // a merge reads all of it: check all of it first
            recorded = recordedChecksum(base, true);
        if (!recorded) {
            const std::optional<QString> aside = setAside(base);
            if (!aside)
                return {copy, pendingNote(copy, {DataError::Kind::ReadOnly,
                                                 QString("“%1”已损坏").arg(QDir::toNativeSeparators(base))})};
            note = damagedNote(base, *aside);
        }
    }
    // A copy whose base was lost: every row counts as the teacher's.
    if (!recorded) {
        if (const Failure failure = writeBase(base, {}, {}))
            return {copy, joined(note, pendingNote(copy, failure))};
    }
    if (recorded == checksum)
        return {copy, note};
    if (const Failure failure = merge(copy, base, shipped, checksum)) {
        // A copy without a table of this release cannot be opened by it.
        if (!complete(copy))
            return {shipped, joined(note, readOnlyNote(folder, failure))};
        return {copy, joined(note, pendingNote(copy, failure))};
    }
    return {copy, note};
}

} // namespace

Location databaseFor(const QString &shipped, const QString &folder)
{
    const QFileInfo shippedFile(shipped);
    const bool hasCopy = exists(QDir(folder).filePath("element.mdb"));
    if (!hasCopy && shippedFile.isWritable() && QFileInfo(shippedFile.absolutePath()).isWritable())
        return {shipped, {}};
    return userCopy(shipped, folder);
}

Location userCopy(const QString &shipped, const QString &folder)
{
    const QDir dir(folder);
    const QString copy = dir.filePath("element.mdb");
    const QString base = dir.filePath("shipped.mdb");
    const QString lockPath = dir.filePath("element.mdb.lock");
    for (const QString &path :
         {copy, copy + ".part", copy + "-journal", base, base + ".part", base + "-journal", lockPath}) {
        if (isLink(path))
            return {shipped, linkNote(path)};
    }
    const QByteArray checksum = checksumOf(shipped);
    if (checksum.isEmpty()) // nothing shipped to copy or merge: the copy as it is, if any
        return {exists(copy) ? copy : shipped, {}};
    std::error_code code;
    fs::create_directories(folder.toStdString(), code);
    if (code)
        return {shipped, readOnlyNote(folder, fileFailure(code))};

    QLockFile lock(lockPath);
    lock.setStaleLockTime(0); // a merge may take long; only a lock whose program ended is stale
    if (!lock.tryLock(lockWaitMs) && lock.error() == QLockFile::LockFailedError) {
        const Failure busy{DataError::Kind::Busy, {}};
        if (exists(copy) && complete(copy))
            return {copy, pendingNote(copy, busy)};
        return {shipped, readOnlyNote(folder, busy)};
    }
    // Without a lock file (a folder that cannot be written) nothing below is written either.
    return prepare(shipped, copy, base, checksum);
}

} // namespace UserCopy
