#include "search.h"

#include "database.h"

#include <algorithm>
#include <atomic>

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "dataerror.h"
#include "engine.h"

namespace Search {
namespace {

constexpr int maxSpellings = 16;
constexpr int candidateKeys = 400; // keys read per group before the hits are told apart

QString ofChars(const QList<uint> &chars, qsizetype from)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + from),
                             chars.size() - from);
}

// The English name from each of its words on: "copper(ii)sulfate", "ii)sulfate", "sulfate".
QStringList wordKeys(const QString &text)
{
    QStringList keys;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber()))
            keys << folded(text.mid(i));
    }
    return keys;
}

// A common name may list several: "胆矾、蓝矾".
QStringList commonNames(const QString &common)
{
    static const QRegularExpression separators("[、，,;；/\\s]+");
    return common.split(separators, Qt::SkipEmptyParts);
}

QStringList recordKeys(const QString &name, const QString &formula, const QString &english,
                       const QString &common, const Readings &readings)
{
    QStringList keys = nameKeys(name, readings);
    keys << folded(formula) << wordKeys(english);
    for (const QString &part : commonNames(common))
        keys << nameKeys(part, readings);
    keys.removeAll(QString());
    keys.removeDuplicates();
    return keys;
}

// The readings of hanzi_pinyin, read once per character and call.
class ReadingCache
{
  public:
    explicit ReadingCache(const QSqlDatabase &db)
        : m_query(db)
    {
        m_query.prepare("SELECT readings FROM hanzi_pinyin WHERE hanzi = ?");
    }

    QStringList operator()(char32_t c)
    {
        if (c < 0x2E80) // no Chinese character below the CJK radicals
            return {};
        auto it = m_cache.find(c);
        if (it == m_cache.end()) {
            QStringList readings;
            m_query.addBindValue(QString::fromUcs4(&c, 1));
            if (m_query.exec() && m_query.next()) {
                for (const QString &r : m_query.value(0).toString().split(' ', Qt::SkipEmptyParts))
                    readings << folded(r);
                readings.removeDuplicates();
            }
            m_query.finish();
            it = m_cache.insert(c, readings);
        }
        return *it;
    }

  private:
    QSqlQuery m_query;
    QHash<char32_t, QStringList> m_cache;
};

struct Source
{
    QString kind;
    QString table;
    QString columns; // name, formula, English name, common name, atomic number
    QString rowSql() const { return QString("SELECT %1 FROM %2 WHERE rowid = ?").arg(columns, table); }
};

const Source substances{"d", "danzhi", "element_name, chemical_formula, english_name, NULL, atomic_number"};
const Source compounds{"c", "compound",
                       "compound_name, chemical_formula, english_name, common_name, element_class"};
const Source *const sources[] = {&substances, &compounds};

QString failure(const QSqlQuery &query)
{
    return query.lastError().text();
}

QStringList keysOfRow(const QSqlQuery &row, ReadingCache &readings)
{
    return recordKeys(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                      row.value(3).toString(), std::ref(readings));
}

// Replaces the keys of one queued row with those of its present state.
QString reindex(QSqlQuery &row, QSqlQuery &oldKeys, QSqlQuery &dropKey, QSqlQuery &addKey, QSqlQuery &keep,
                QSqlQuery &forget, const QString &kind, const QString &record, ReadingCache &readings)
{
    oldKeys.addBindValue(kind);
    oldKeys.addBindValue(record);
    if (!oldKeys.exec())
        return failure(oldKeys);
    const QStringList old = oldKeys.next() ? oldKeys.value(0).toString().split('\n') : QStringList();
    oldKeys.finish();
    for (const QString &key : old) {
        dropKey.addBindValue(kind);
        dropKey.addBindValue(key);
        dropKey.addBindValue(record);
        if (!dropKey.exec())
            return failure(dropKey);
    }

    row.addBindValue(record.toLongLong());
    if (!row.exec())
        return failure(row);
    if (!row.next()) { // deleted
        forget.addBindValue(kind);
        forget.addBindValue(record);
        return forget.exec() ? QString() : failure(forget);
    }
    const QStringList keys = keysOfRow(row, readings);
    row.finish();
    for (const QString &key : keys) {
        addKey.addBindValue(kind);
        addKey.addBindValue(key);
        addKey.addBindValue(record);
        if (!addKey.exec())
            return failure(addKey);
    }
    keep.addBindValue(kind);
    keep.addBindValue(record);
    keep.addBindValue(keys.join('\n'));
    return keep.exec() ? QString() : failure(keep);
}

// Indexes the queue up to `last` row by row, 200 rows to a transaction.
// A connection that may only read (a classroom's, a standby's) leaves the queue to the
// editors, and searches the keys made so far.
QString unlessReadOnly(const QSqlDatabase &db, const QSqlQuery &write)
{
    return DataError::kindOf(db, write.lastError()) == DataError::Kind::NoRights ? QString() : failure(write);
}

QString catchUpByRow(QSqlDatabase &conn, qint64 last, const std::atomic_bool &stop)
{
    QSqlQuery pending(conn), oldKeys(conn), dropKey(conn), addKey(conn), keep(conn), forget(conn), done(conn);
    QSqlQuery substanceRow(conn), compoundRow(conn);
    pending.prepare(
        "SELECT rowid, kind, record FROM search_pending WHERE rowid <= ? ORDER BY rowid LIMIT 200");
    oldKeys.prepare("SELECT search_keys FROM search_record WHERE kind = ? AND record = ?");
    dropKey.prepare("DELETE FROM search_key WHERE kind = ? AND search_key = ? AND record = ?");
    addKey.prepare(
        "INSERT INTO search_key (kind, search_key, record) VALUES (?, ?, ?) ON CONFLICT DO NOTHING");
    keep.prepare("INSERT INTO search_record (kind, record, search_keys) VALUES (?, ?, ?) "
                 "ON CONFLICT (kind, record) DO UPDATE SET search_keys = excluded.search_keys");
    forget.prepare("DELETE FROM search_record WHERE kind = ? AND record = ?");
    done.prepare("DELETE FROM search_pending WHERE rowid <= ?");
    substanceRow.prepare(substances.rowSql());
    compoundRow.prepare(compounds.rowSql());
    ReadingCache readings(conn);

    while (!stop) {
        // Programs catching up at once take turns, so that each row's keys are replaced whole.
        if (const QSqlError error = Engine::beginWrite(conn, "search_pending"); error.isValid())
            return error.text();
        pending.addBindValue(last);
        if (!pending.exec()) {
            conn.rollback();
            return failure(pending);
        }
        QList<std::pair<QString, QString>> queued;
        qint64 upTo = 0;
        while (pending.next()) {
            upTo = pending.value(0).toLongLong();
            queued.append({pending.value(1).toString(), pending.value(2).toString()});
        }
        pending.finish();
        if (queued.isEmpty())
            return conn.commit() ? QString() : conn.lastError().text();
        done.addBindValue(upTo);
        if (!done.exec()) {
            conn.rollback();
            return unlessReadOnly(conn, done);
        }
        for (const auto &[kind, record] : queued) {
            QSqlQuery &row = kind == substances.kind ? substanceRow : compoundRow;
            const QString error =
                reindex(row, oldKeys, dropKey, addKey, keep, forget, kind, record, readings);
            if (!error.isEmpty()) {
                conn.rollback();
                return error;
            }
        }
        if (!conn.commit())
            return conn.lastError().text();
    }
    return {};
}

// Runs statements in order; the first one's error, or empty.
QString run(const QSqlDatabase &db, const QStringList &statements)
{
    QSqlQuery query(db);
    for (const QString &sql : statements) {
        if (!query.exec(sql))
            return failure(query) + " (" + sql + ")";
    }
    return {};
}

// Indexes every row afresh, for a queue as long as the tables: every row's keys are
// computed into a table of this connection's own (no lock on the database meanwhile),
// sorted once, and written in key order, so that each page of the index is written once
// instead of once per row. The database is locked only while a slice is written; the
// windows' search finds what is written so far.
QString rebuild(QSqlDatabase &conn, qint64 last, const std::atomic_bool &stop)
{
    constexpr int rowsRead = 5000, rowsWritten = 100000;
    // A file that may only be read is left to the editors before any work is done.
    if (const QSqlError error = Engine::beginWrite(conn, "search_pending"); error.isValid())
        return error.text();
    QSqlQuery probe(conn);
    const bool writable = probe.exec("DELETE FROM search_pending WHERE rowid < 0");
    conn.rollback();
    if (!writable)
        return unlessReadOnly(conn, probe);

    QString error = run(conn, {"DROP TABLE IF EXISTS new_key", "DROP TABLE IF EXISTS new_record",
                               "CREATE TEMP TABLE new_key (kind TEXT, search_key TEXT, record TEXT)",
                               "CREATE TEMP TABLE new_record (kind TEXT, record TEXT, search_keys TEXT)"});
    QSqlQuery addKey(conn), keep(conn);
    addKey.prepare("INSERT INTO new_key (kind, search_key, record) VALUES (?, ?, ?)");
    keep.prepare("INSERT INTO new_record (kind, record, search_keys) VALUES (?, ?, ?)");
    ReadingCache readings(conn);
    for (const Source *source : sources) {
        QSqlQuery rows(conn);
        rows.setForwardOnly(true);
        rows.prepare(QString("SELECT %1, rowid FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT %3")
                         .arg(source->columns, source->table)
                         .arg(rowsRead));
        for (qint64 after = 0; error.isEmpty() && !stop;) {
            rows.addBindValue(after);
            if (!rows.exec())
                return failure(rows);
            QList<std::pair<QString, QStringList>> read;
            while (rows.next())
                read.append({rows.value(5).toString(), keysOfRow(rows, readings)});
            rows.finish(); // the database is free again while the keys are stored
            if (read.isEmpty())
                break;
            after = read.last().first.toLongLong();
            conn.transaction();
            for (const auto &[record, keys] : std::as_const(read)) {
                for (const QString &key : keys) {
                    addKey.addBindValue(source->kind);
                    addKey.addBindValue(key);
                    addKey.addBindValue(record);
                    if (!addKey.exec())
                        error = failure(addKey);
                }
                keep.addBindValue(source->kind);
                keep.addBindValue(record);
                keep.addBindValue(keys.join('\n'));
                if (!keep.exec())
                    error = failure(keep);
            }
            if (!error.isEmpty() || !conn.commit()) {
                conn.rollback();
                return error.isEmpty() ? conn.lastError().text() : error;
            }
        }
    }
    if (stop)
        return error;
    error =
        run(conn, {"CREATE TEMP TABLE sorted_key AS SELECT kind, search_key, record FROM new_key "
                   "ORDER BY kind, search_key, record",
                   "DROP TABLE new_key",
                   "CREATE TEMP TABLE sorted_record AS SELECT kind, record, search_keys FROM new_record "
                   "ORDER BY kind, record",
                   "DROP TABLE new_record"});
    if (!error.isEmpty())
        return error;

    // Slices of the sorted tables (a row's rowid is its place in the order), each in a
    // transaction of its own; the first also empties the index.
    bool emptied = false;
    for (const auto &[from, columns] : {std::pair{"sorted_record", "kind, record, search_keys"},
                                        std::pair{"sorted_key", "kind, search_key, record"}}) {
        QSqlQuery count(conn);
        if (!count.exec(QString("SELECT max(rowid) FROM %1").arg(from)))
            return failure(count);
        const qint64 rows = count.next() ? count.value(0).toLongLong() : 0;
        count.finish();
        for (qint64 first = 1; first <= rows || !emptied; first += rowsWritten) {
            if (stop)
                return {};
            QStringList slice;
            if (!emptied)
                slice << "DELETE FROM search_key"
                      << "DELETE FROM search_record";
            emptied = true;
            slice << QString("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE rowid BETWEEN %4 AND %5 "
                             "ON CONFLICT DO NOTHING")
                         .arg(from == QString("sorted_key") ? "search_key" : "search_record", columns, from)
                         .arg(first)
                         .arg(first + rowsWritten - 1);
            if (const QSqlError begun = Engine::beginWrite(conn, "search_pending"); begun.isValid())
                return begun.text();
            error = run(conn, slice);
            if (!error.isEmpty() || !conn.commit()) {
                conn.rollback();
                return error.isEmpty() ? conn.lastError().text() : error;
            }
        }
    }
    return run(conn, {QString("DELETE FROM search_pending WHERE rowid <= %1").arg(last),
                      "DROP TABLE sorted_key", "DROP TABLE sorted_record"});
}

struct Match
{
    qint64 record;
    QString key; // the record's first key that begins with the text
};

// The rows of one kind with a key that begins with `text`, in the order of their keys.
QList<Match> lookUp(const QSqlDatabase &db, const QString &kind, const QString &text, int limit,
                    QString &error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        "SELECT record, MIN(search_key) AS first FROM (SELECT record, search_key FROM search_key "
        "WHERE kind = ? AND search_key >= ? AND search_key < ? ORDER BY search_key LIMIT ?) AS candidates "
        "GROUP BY record ORDER BY first LIMIT ?");
    query.addBindValue(kind);
    query.addBindValue(text);
    query.addBindValue(text + QString::fromUcs4(U"\U0010FFFF"));
    query.addBindValue(candidateKeys);
    query.addBindValue(limit);
    QList<Match> records;
    if (!query.exec())
        error = failure(query);
    while (query.next())
        records << Match{query.value(0).toLongLong(), query.value(1).toString()};
    return records;
}

// 0: the record's key is the text itself; 1: it begins with the text; 2: the key is an
// ending of the name, so the text stands inside it.
int closeness(const QString &text, const QString &key, const QString &name)
{
    const QString whole = folded(name);
    if (key != whole && whole.endsWith(key))
        return 2;
    return key == text ? 0 : 1;
}

} // namespace

QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c == u'\u0308' && out.endsWith(u'u')) // ü, ǚ, ǜ ... are typed v
            out.back() = u'v';
        else if (c.isSpace() || c.category() == QChar::Mark_NonSpacing)
            continue;
        else if (c == u'·' || c == u'•' || c == u'∙' || c == u'・' || c == u'*')
            out += u'.';
        else if (c == u'−')
            out += u'-';
        else
            out += c.toLower();
    }
    return out;
}

QStringList spellings(const QString &name, const Readings &readings)
{
    struct Spelling
    {
        QString whole, initials;
    };
    QList<Spelling> found{{}};
    bool hasReadings = false;
    for (const uint c : folded(name).toUcs4()) {
        QStringList syllables = readings(char32_t(c));
        if (!syllables.isEmpty())
            hasReadings = true;
        else if (QChar::isLetterOrNumber(c))
            syllables << QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        else
            continue; // brackets, dashes and the like are not typed
        QList<Spelling> longer;
        for (const Spelling &s : std::as_const(found)) {
            for (const QString &syllable : std::as_const(syllables)) {
                if (longer.size() < maxSpellings)
                    longer << Spelling{s.whole + syllable, s.initials + syllable.front()};
            }
        }
        found = longer;
    }
    QStringList keys;
    if (hasReadings) {
        for (const Spelling &s : std::as_const(found))
            keys << s.whole << s.initials;
    }
    keys.removeDuplicates();
    return keys;
}

QStringList nameKeys(const QString &name, const Readings &readings)
{
    const QList<uint> chars = folded(name).toUcs4();
    const auto latinOrDigit = [](uint c) { return c < 0x80 && QChar::isLetterOrNumber(c); };
    QStringList keys;
    // One ending from each character, but none from a bracket or the like, nor from the
    // middle of a number or a Latin word, where no one begins to type.
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (QChar::isLetterOrNumber(chars[i]) &&
            !(i > 0 && latinOrDigit(chars[i]) && latinOrDigit(chars[i - 1])))
            keys << ofChars(chars, i);
    }
    keys << spellings(name, readings);
    keys.removeDuplicates();
    return keys;
}

QString catchUp(const QSqlDatabase &db, const std::atomic_bool &stop, qint64 rebuildFrom)
{
    // Nothing queued is the common case: one read, without a write or more statements.
    const Recordset queuedAny = Recordset::open(
        db, "search_pending", {}, "SELECT rowid FROM search_pending LIMIT 1", {}, Recordset::Lock::ReadOnly);
    if (!queuedAny.isOpen())
        return queuedAny.lastError();
    if (queuedAny.recordCount() == 0)
        return {};

    QSqlDatabase conn = db;
    QSqlQuery queue(db);
    if (!queue.exec("SELECT min(rowid), max(rowid) FROM search_pending") || !queue.next())
        return failure(queue);
    if (queue.isNull(1))
        return {};
    const qint64 first = queue.value(0).toLongLong(), last = queue.value(1).toLongLong();
    queue.finish();
    // The sorted pass counts on SQLite's rowid order of its temporary tables.
    const bool sqlite = db.driverName() == "QSQLITE";
    return sqlite && last - first + 1 >= rebuildFrom ? rebuild(conn, last, stop)
                                                     : catchUpByRow(conn, last, stop);
}

Indexer::Indexer(const QString &databasePath, QObject *parent)
    : QObject(parent)
{
    m_thread = QThread::create([this, databasePath] {
        const QString name = QString("search-indexer-%1").arg(quintptr(this));
        QString error;
        {
            QSqlDatabase db;
            error = Database::open(db, databasePath, name);
            if (error.isEmpty())
                error = catchUp(db, m_stop);
            Database::close(db);
        }
        QMetaObject::invokeMethod(
            this, [this, error] { emit finished(error); }, Qt::QueuedConnection);
    });
    m_thread->setParent(this);
    m_thread->start(QThread::LowPriority);
}

Indexer::~Indexer()
{
    m_stop = true;
    m_thread->wait();
}

bool Indexer::isRunning() const
{
    return m_thread->isRunning();
}

namespace {

// Indexes a short queue at once, so that a record just saved is found; says whether a
// longer one waits for an Indexer.
QString catchUpForFind(const QSqlDatabase &db, bool &queueTooLong)
{
    QSqlQuery queue(db);
    if (!queue.exec("SELECT count(*) FROM (SELECT 1 FROM search_pending LIMIT " +
                    QString::number(queueIndexedByFind + 1) + ") AS queued") ||
        !queue.next())
        return failure(queue);
    queueTooLong = queue.value(0).toLongLong() > queueIndexedByFind;
    queue.finish();
    return queueTooLong ? QString() : catchUp(db);
}

struct ElementKeys
{
    Hit hit;
    QStringList keys;
};

// The elements of an edition with their keys, read once per database: element rows
// are data of the release, which no window changes.
const QList<ElementKeys> &elementKeys(const QSqlDatabase &db, Queries::Edition edition, QString &error)
{
    static QHash<QString, QList<ElementKeys>> cache;
    const QString file =
        db.databaseName() + db.connectOptions() + QChar(0x1f) + QString::number(int(edition));
    if (const auto it = cache.constFind(file); it != cache.constEnd())
        return *it;
    enum { Number = 0, Symbol = 1, Name = 2, English = 3 };
    Recordset rows = Queries::elements(db, edition);
    if (!rows.isOpen()) {
        error = rows.lastError();
        static const QList<ElementKeys> none;
        return none;
    }
    QList<ElementKeys> elements;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const int number = rows.value(Number).toInt();
        const QString name = rows.isNull(Name) ? rows.value(Symbol) : rows.value(Name);
        const QString pinyin = rows.value(Queries::pinyinColumn);
        QStringList keys = rows.isNull(Name) ? QStringList() : nameKeys(name, [&](char32_t) {
            return pinyin.isEmpty() ? QStringList() : QStringList{folded(pinyin)};
        });
        keys << folded(rows.value(Symbol)) << wordKeys(rows.value(English)) << QString::number(number);
        const QStringList line{QString::number(number), rows.value(Name), rows.value(Symbol), pinyin};
        elements << ElementKeys{Hit{Group::Element, number, name, line.join(' ').simplified()}, keys};
    }
    return *cache.insert(file, elements);
}

// Appends the substances or compounds found by their keys, the closest first; among equals
// the shorter name, then the order of the keys. Only rows of `elementNames` count.
QString recordHits(const QSqlDatabase &db, const Source &source, Group group, const QString &wanted,
                   int perGroup, const QHash<int, QString> &elementNames, QList<Hit> &hits)
{
    QString error;
    const QList<Match> matches = lookUp(db, source.kind, wanted, perGroup, error);
    if (!error.isEmpty() || matches.isEmpty())
        return error;
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    rows.prepare(QString("SELECT %1, rowid FROM %2 WHERE rowid IN (%3)")
                     .arg(source.columns, source.table, QStringList(matches.size(), "?").join(", ")));
    for (const Match &match : matches)
        rows.addBindValue(match.record);
    if (!rows.exec())
        return failure(rows);
    QHash<qint64, Hit> byRecord;
    while (rows.next()) {
        const int number = rows.value(4).toInt();
        if (!elementNames.contains(number))
            continue;
        // Listed in its viewer by its name, or by its formula where it has none.
        const QString formula = rows.value(1).toString();
        const QString entry = rows.value(0).isNull() ? formula : rows.value(0).toString();
        const QString line =
            QStringList{entry, formula}.join(' ').trimmed() + "（" + elementNames[number] + "）";
        byRecord.insert(rows.value(5).toLongLong(), Hit{group, number, entry, line});
    }
    QList<std::pair<int, Hit>> ranked;
    for (const Match &match : matches) {
        if (const auto it = byRecord.constFind(match.record); it != byRecord.constEnd())
            ranked.append({closeness(wanted, match.key, it->name), *it});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.name.size() < b.second.name.size();
    });
    for (const auto &[rank, hit] : std::as_const(ranked))
        hits << hit;
    return {};
}

} // namespace

Found find(const QSqlDatabase &db, Queries::Edition edition, const QString &text, int perGroup)
{
    Found found;
    const QString wanted = folded(text);
    if (wanted.isEmpty())
        return found;
    found.error = catchUpForFind(db, found.queueTooLong);
    if (!found.error.isEmpty())
        return found;

    // Elements: every row of the edition, matched here. Their names also stand beside
    // the substances and compounds, which are shown only for the edition's elements.
    const QList<ElementKeys> &elements = elementKeys(db, edition, found.error);
    if (!found.error.isEmpty())
        return found;
    QHash<int, QString> elementNames;
    QList<std::pair<int, Hit>> elementHits;
    for (const ElementKeys &e : elements) {
        elementNames.insert(e.hit.atomicNumber, e.hit.name);
        const bool whole = e.keys.contains(wanted);
        if (whole ||
            std::any_of(e.keys.begin(), e.keys.end(), [&](const QString &k) { return k.startsWith(wanted); }))
            elementHits.append({whole ? 0 : 1, e.hit});
    }
    std::stable_sort(elementHits.begin(), elementHits.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[rank, hit] : elementHits.mid(0, perGroup))
        found.hits << hit;

    // Substances and compounds, through their keys, read under one lock of the file.
    QSqlDatabase conn = db;
    const bool reading = conn.transaction();
    for (const auto &[source, group] :
         {std::pair{&substances, Group::Substance}, {&compounds, Group::Compound}}) {
        if (found.error.isEmpty())
            found.error = recordHits(db, *source, group, wanted, perGroup, elementNames, found.hits);
    }
    if (reading)
        conn.commit();
    return found;
}

QString storeReadings(const QSqlDatabase &db, const QHash<QString, QStringList> &readings)
{
    QSqlDatabase conn = db;
    QSqlQuery insert(db);
    insert.prepare("INSERT INTO hanzi_pinyin (hanzi, readings) VALUES (?, ?) "
                   "ON CONFLICT (hanzi) DO UPDATE SET readings = excluded.readings");
    conn.transaction();
    for (auto it = readings.begin(); it != readings.end(); ++it) {
        insert.addBindValue(it.key());
        insert.addBindValue(it.value().join(' '));
        if (!insert.exec()) {
            conn.rollback();
            return failure(insert);
        }
    }
    return conn.commit() ? QString() : conn.lastError().text();
}

} // namespace Search
