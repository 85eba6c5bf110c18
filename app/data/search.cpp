#include "search.h"

#include "server.h"

#include "database.h"

#include <algorithm>
#include <atomic>
#include <optional>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "dataerror.h"
#include "engine.h"

namespace Search {
namespace {

constexpr int maxSpellings = 8;       // reading combinations spelled from one character on
constexpr qsizetype keyLength = 12; // bytes of UTF-8; a longer key is cut: a longer text is looked up by its
                                    // beginning, and each row found is checked whole
constexpr int candidateKeys = 128;  // keys read per lookup before the hits are told apart
constexpr int candidateRows = 64;   // rows per group checked and ranked
constexpr QChar initialsMark = u'\''; // begins a key of initials, "'lst", apart from the rest

// Every Mandarin syllable as folded() writes it (ü as v), with the interjections that
// dictionaries list; an initial is a syllable's first letter.
const QSet<QString> &syllables()
{
    static const QSet<QString> all = [] {
        const QString list =
            "a ai an ang ao ba bai ban bang bao bei ben beng bi bian biang biao bie bin bing bo bu ca cai "
            "can "
            "cang cao ce cei cen ceng cha chai chan chang chao che chen cheng chi chong chou chu chua chuai "
            "chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de dei den deng "
            "di dia dian diao die din ding diu dong dou du duan dui dun duo e ei en eng er fa fan fang fei "
            "fen "
            "feng fiao fo fou fu ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang gui gun "
            "guo ha hai han hang hao he hei hen heng hm hng hong hou hu hua huai huan huang hui hun huo ji "
            "jia "
            "jian jiang jiao jie jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke kei ken keng kong "
            "kou ku kua kuai kuan kuang kui kun kuo la lai lan lang lao le lei leng li lia lian liang liao "
            "lie "
            "lin ling liu lo long lou lu luan lun luo lv lve m ma mai man mang mao me mei men meng mi mian "
            "miao mie min ming miu mo mou mu n na nai nan nang nao ne nei nen neng ng ni nian niang niao nie "
            "nin ning niu nong nou nu nuan nun nuo nv nve o ou pa pai pan pang pao pei pen peng pi pian piao "
            "pie pin ping po pou pu qi qia qian qiang qiao qie qin qing qiong qiu qu quan que qun ran rang "
            "rao re ren reng ri rong rou ru rua ruan rui run ruo sa sai san sang sao se sen seng sha shai "
            "shan "
            "shang shao she shei shen sheng shi shou shu shua shuai shuan shuang shui shun shuo si song sou "
            "su suan sui sun suo ta tai tan tang tao te tei teng ti tian tiao tie ting tong tou tu tuan tui "
            "tun tuo wa wai wan wang wei wen weng wo wong wu xi xia xian xiang xiao xie xin xing xiong xiu "
            "xu xuan "
            "xue xun ya yai yan yang yao ye yi yin ying yo yong you yu yuan yue yun za zai zan zang zao ze "
            "zei "
            "zen zeng zha zhai zhan zhang zhao zhe zhei zhen zheng zhi zhong zhou zhu zhua zhuai zhuan "
            "zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo";
        const QStringList words = list.split(' ');
        return QSet<QString>(words.begin(), words.end());
    }();
    return all;
}

bool isLatinOrDigit(char32_t c)
{
    return c < 0x80 && QChar::isLetterOrNumber(c);
}

// A key cut to keyLength bytes of UTF-8, as the database stores it, never inside a character.
QString cut(const QString &key)
{
    qsizetype bytes = 0, end = 0;
    for (const char32_t c : key.toUcs4()) {
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > keyLength)
            break;
        end += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return key.left(end);
}

// A name as it is spelled: each character with readings by its syllables (the common one
// first), each other letter or digit as itself; brackets, dashes and the like are not typed.
struct Unit
{
    QStringList syllables;
    bool chinese;
};

QList<Unit> unitsOf(const QString &foldedName, const Readings &readings)
{
    QList<Unit> units;
    for (const char32_t c : foldedName.toUcs4()) {
        if (QStringList read = readings(c); !read.isEmpty())
            units.append({read, true});
        else if (QChar::isLetterOrNumber(c))
            units.append({{QString::fromUcs4(&c, 1)}, false});
    }
    return units;
}

// From each Chinese character on, the pinyin of the rest of the name, whole and by
// initials ("liusuantong", "'lst", "suantong", "'st" ...), for each combination of the
// characters' readings, up to maxSpellings.
void addPinyinKeys(const QList<Unit> &units, QStringList &keys)
{
    for (qsizetype from = 0; from < units.size(); ++from) {
        if (!units[from].chinese)
            continue;
        QList<std::pair<QString, QString>> spelled{{}}; // whole, initials
        for (qsizetype k = from; k < units.size() && spelled.first().second.size() < keyLength; ++k) {
            QList<std::pair<QString, QString>> longer;
            for (const auto &[whole, initials] : std::as_const(spelled)) {
                for (const QString &syllable : units[k].syllables) {
                    if (longer.size() < maxSpellings)
                        longer.append({whole + syllable, initials + syllable.front()});
                }
            }
            spelled = longer;
        }
        for (const auto &[whole, initials] : std::as_const(spelled))
            keys << cut(whole) << cut(initialsMark + initials);
    }
}

// A name's keys: its pinyin from each Chinese character on, and its endings from each
// other character (a Chinese text typed is looked up by its pinyin).
QStringList nameKeys(const QString &name, const Readings &readings)
{
    const QList<uint> chars = folded(name).toUcs4();
    QStringList keys;
    // No ending from a bracket or the like either, nor from the middle of a number or a
    // Latin word, where no one begins to type.
    for (qsizetype i = 0; i < chars.size(); ++i) {
        if (QChar::isLetterOrNumber(chars[i]) && readings(chars[i]).isEmpty() &&
            !(i > 0 && isLatinOrDigit(chars[i]) && isLatinOrDigit(chars[i - 1])))
            keys << cut(QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + i),
                                          chars.size() - i));
    }
    addPinyinKeys(unitsOf(folded(name), readings), keys);
    return keys;
}

// The English name from each of its words on: "copper(ii)sulfate", "ii)sulfate", "sulfate".
QStringList wordEndings(const QString &text)
{
    QStringList endings;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber()))
            endings << folded(text.mid(i));
    }
    return endings;
}

// A common name may list several: "胆矾、蓝矾".
QStringList commonNames(const QString &common)
{
    static const QRegularExpression separators("[、，,;；/\\s]+");
    return common.split(separators, Qt::SkipEmptyParts);
}

// What a substance's or compound's keys are made from.
struct Texts
{
    QString name, formula, english, common;

    // Kept beside the keys, so that they can be taken out again when the row changes.
    QString joined() const { return QStringList{name, formula, english, common}.join(QChar(0x1f)); }
    static Texts split(const QString &joined)
    {
        const QStringList parts = joined.split(QChar(0x1f));
        return {parts.value(0), parts.value(1), parts.value(2), parts.value(3)};
    }
};

QStringList recordKeys(const Texts &texts, const Readings &readings)
{
    QStringList keys = nameKeys(texts.name, readings);
    keys << cut(folded(texts.formula));
    for (const QString &word : wordEndings(texts.english))
        keys << cut(word);
    for (const QString &part : commonNames(texts.common))
        keys << nameKeys(part, readings);
    keys.removeAll(QString());
    keys.removeDuplicates();
    return keys;
}

// The readings of hanzi_pinyin, read once per character: for one indexing pass, or kept
// for a database while the program runs.
class ReadingCache
{
  public:
    explicit ReadingCache(const QSqlDatabase &db, QHash<char32_t, QStringList> *kept = nullptr)
        : m_db(db)
        , m_cache(kept ? *kept : m_own)
    {
    }

    QStringList operator()(char32_t c)
    {
        if (c < 0x2E80) // no Chinese character below the CJK radicals
            return {};
        auto it = m_cache.find(c);
        if (it == m_cache.end()) {
            if (!m_query) {
                m_query.emplace(m_db);
                m_query->prepare("SELECT readings FROM hanzi_pinyin WHERE hanzi = ?");
            }
            QStringList readings;
            m_query->addBindValue(QString::fromUcs4(&c, 1));
            if (m_query->exec() && m_query->next()) {
                for (const QString &r : m_query->value(0).toString().split(' ', Qt::SkipEmptyParts))
                    readings << folded(r);
                readings.removeDuplicates();
            }
            m_query->finish();
            it = m_cache.insert(c, readings);
        }
        return *it;
    }

  private:
    QSqlDatabase m_db;
    std::optional<QSqlQuery> m_query;
    QHash<char32_t, QStringList> m_own;
    QHash<char32_t, QStringList> &m_cache;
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

Texts textsOfRow(const QSqlQuery &row)
{
    return {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
            row.value(3).toString()};
}

// Replaces the keys of one queued row with those of its present state.
QString reindex(QSqlQuery &row, QSqlQuery &oldTexts, QSqlQuery &dropKey, QSqlQuery &addKey, QSqlQuery &keep,
                QSqlQuery &forget, const QString &kind, const QString &record, ReadingCache &readings)
{
    oldTexts.addBindValue(kind);
    oldTexts.addBindValue(record);
    if (!oldTexts.exec())
        return failure(oldTexts);
    const std::optional<QString> was =
        oldTexts.next() ? std::optional(oldTexts.value(0).toString()) : std::nullopt;
    oldTexts.finish();
    const QStringList old = was ? recordKeys(Texts::split(*was), std::ref(readings)) : QStringList();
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
    const Texts texts = textsOfRow(row);
    row.finish();
    for (const QString &key : recordKeys(texts, std::ref(readings))) {
        addKey.addBindValue(kind);
        addKey.addBindValue(key);
        addKey.addBindValue(record);
        if (!addKey.exec())
            return failure(addKey);
    }
    keep.addBindValue(kind);
    keep.addBindValue(record);
    keep.addBindValue(texts.joined());
    return keep.exec() ? QString() : failure(keep);
}

// Indexes the queue up to `last` row by row, 200 rows to a transaction.
// What tells one connection from another: the same name may connect as another user.
QString connectionKey(const QSqlDatabase &db)
{
    return QStringList{db.connectionName(), db.databaseName(),          db.userName(),
                       db.hostName(),       QString::number(db.port()), db.connectOptions()}
        .join(QChar(0x1f));
}

// A connection that may only read (a classroom's, a standby's) leaves the queue to the
// editors, and searches the keys made so far.
QString unlessReadOnly(const QSqlDatabase &db, const QSqlQuery &write)
{
    return DataError::kindOf(db, write.lastError()) == DataError::Kind::NoRights ? QString() : failure(write);
}

QString catchUpByRow(QSqlDatabase &conn, qint64 last, const std::atomic_bool &stop)
{
    QSqlQuery pending(conn), oldTexts(conn), dropKey(conn), addKey(conn), keep(conn), forget(conn),
        done(conn);
    QSqlQuery substanceRow(conn), compoundRow(conn);
    pending.prepare(
        "SELECT rowid, kind, record FROM search_pending WHERE rowid <= ? ORDER BY rowid LIMIT 200");
    oldTexts.prepare("SELECT search_keys FROM search_record WHERE kind = ? AND record = ?");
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
                reindex(row, oldTexts, dropKey, addKey, keep, forget, kind, record, readings);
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
            QList<std::tuple<QString, QStringList, QString>> read; // record, keys, texts
            while (rows.next()) {
                const Texts texts = textsOfRow(rows);
                read.append(
                    {rows.value(5).toString(), recordKeys(texts, std::ref(readings)), texts.joined()});
            }
            rows.finish(); // the database is free again while the keys are stored
            if (read.isEmpty())
                break;
            after = std::get<0>(read.last()).toLongLong();
            conn.transaction();
            for (const auto &[record, keys, texts] : std::as_const(read)) {
                for (const QString &key : keys) {
                    addKey.addBindValue(source->kind);
                    addKey.addBindValue(key);
                    addKey.addBindValue(record);
                    if (!addKey.exec())
                        error = failure(addKey);
                }
                keep.addBindValue(source->kind);
                keep.addBindValue(record);
                keep.addBindValue(texts);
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

// How closely a row answers what was typed, the closest first.
enum class Closeness {
    Exact,          // its symbol, formula, name or common name, or the whole name in pinyin
    Start,          // the beginning of one of them
    Inside,         // a part of the name from one of its characters on, or a word of the English name
    Initials,       // the name's pinyin from its beginning, some syllables by their initials
    InitialsInside, // the same from one of its characters on
    Unfinished,     // the beginning of one syllable only ("fe" of fèi)
    None,
};

struct Rank
{
    Closeness closeness = Closeness::None;
    bool rare = false; // found through a reading other than a character's common one

    bool operator<(const Rank &other) const
    {
        return std::pair{closeness, rare} < std::pair{other.closeness, other.rare};
    }
};

// The closest way `typed` (folded, from `at` on) spells the units from `k` on, each
// syllable whole or by its initial; the last syllable may be begun only.
void spell(const QList<Unit> &units, qsizetype from, qsizetype k, QStringView typed, bool byInitials,
           bool rare, bool first, Rank &best)
{
    const auto found = [&](bool toEnd, bool unfinished) {
        Rank rank{from > 0               ? (byInitials ? Closeness::InitialsInside : Closeness::Inside)
                  : byInitials           ? Closeness::Initials
                  : toEnd && !unfinished ? Closeness::Exact
                                         : Closeness::Start,
                  rare};
        if (unfinished && first)
            rank.closeness = Closeness::Unfinished;
        best = std::min(best, rank);
    };
    if (typed.isEmpty())
        return found(k == units.size(), false);
    if (k == units.size())
        return;
    for (qsizetype r = 0; r < units[k].syllables.size(); ++r) {
        const QString &syllable = units[k].syllables[r];
        if (typed.startsWith(syllable))
            spell(units, from, k + 1, typed.mid(syllable.size()), byInitials, rare || r > 0, false, best);
        else if (typed.size() > 1 && syllable.startsWith(typed))
            found(false, true);
        if (units[k].chinese && syllable.size() > 1 && typed.front() == syllable.front())
            spell(units, from, k + 1, typed.mid(1), true, rare || r > 0, false, best);
    }
}

Rank pinyinRank(const QList<Unit> &units, const QString &typed)
{
    Rank best;
    for (qsizetype from = 0; from < units.size(); ++from) {
        if (units[from].chinese)
            spell(units, from, from, typed, false, false, true, best);
    }
    return best;
}

// A name or common name: the text itself, its beginning, a part of it, or its pinyin.
Rank nameRank(const QString &name, const QString &typed, const Readings &readings)
{
    const QString text = folded(name);
    if (text == typed)
        return {Closeness::Exact};
    if (text.startsWith(typed))
        return {Closeness::Start};
    if (text.contains(typed))
        return {Closeness::Inside};
    const bool latin =
        std::all_of(typed.begin(), typed.end(), [](QChar c) { return isLatinOrDigit(c.unicode()); });
    return latin ? pinyinRank(unitsOf(text, readings), typed) : Rank{};
}

// A symbol, formula or number, folded: the text itself or its beginning.
Rank startRank(const QString &folds, const QString &typed)
{
    return {folds == typed ? Closeness::Exact : folds.startsWith(typed) ? Closeness::Start : Closeness::None};
}

Rank wholeRank(const QString &text, const QString &typed)
{
    return startRank(folded(text), typed);
}

// Found from a word's third letter on: one or two letters are a symbol.
Rank englishRank(const QString &english, const QString &typed)
{
    if (typed.size() < 3)
        return {};
    Rank best = wholeRank(english, typed);
    for (const QString &ending : wordEndings(english)) {
        if (ending.startsWith(typed))
            best = std::min(best, Rank{Closeness::Inside});
    }
    return best;
}

Rank recordRank(const Texts &texts, const QString &typed, const Readings &readings)
{
    Rank best = std::min({nameRank(texts.name, typed, readings), wholeRank(texts.formula, typed),
                          englishRank(texts.english, typed)});
    for (const QString &part : commonNames(texts.common))
        best = std::min(best, nameRank(part, typed, readings));
    return best;
}

// The ways `typed` may be read as syllables, each whole, by its initial or (the last)
// begun: their initials, as the keys of initials hold them, for those with an initial
// or a begun syllable ("lsuantong": "lst"). Spellings of whole syllables only are found
// by the keys of whole pinyin.
QStringList initialsOf(QStringView typed)
{
    QStringList found;
    if (typed.size() > 4 * keyLength) // longer than any key, and no one types so much pinyin
        return found;
    const auto walk = [&](auto &self, QStringView rest, const QString &initials, bool whole) -> void {
        if (found.size() >= 4)
            return;
        if (rest.isEmpty()) {
            if (!whole && !found.contains(initials))
                found << initials;
            return;
        }
        const QChar letter = rest.front();
        if (letter < u'a' || letter > u'z')
            return;
        for (qsizetype n = std::min<qsizetype>(rest.size(), 6); n > 1; --n) {
            if (syllables().contains(rest.left(n).toString()))
                self(self, rest.mid(n), initials + letter, whole);
        }
        if (letter != u'i' && letter != u'u' && letter != u'v')
            self(self, rest.mid(1), initials + letter, false);
        if (rest.size() > 1 && rest.size() < 6 && !syllables().contains(rest.toString())) {
            const QString begun = rest.toString();
            for (const QString &s : syllables()) {
                if (s.startsWith(begun)) {
                    self(self, {}, initials + letter, false);
                    break;
                }
            }
        }
    };
    walk(walk, typed, QString(), true);
    return found;
}

// The rows of one kind with a key that begins with `text`, in the order of their keys.
QList<qint64> lookUp(const QSqlDatabase &db, const QString &kind, const QString &text, QString &error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare("SELECT record FROM search_key WHERE kind = ? AND search_key >= ? AND search_key < ? "
                  "ORDER BY search_key LIMIT ?");
    query.addBindValue(kind);
    query.addBindValue(text);
    query.addBindValue(text + QString::fromUcs4(U"\U0010FFFF"));
    query.addBindValue(candidateKeys);
    QList<qint64> records;
    if (!query.exec())
        error = failure(query);
    while (query.next())
        records << query.value(0).toLongLong();
    return records;
}

} // namespace

QString folded(const QString &text)
{
    // ASCII and the common Chinese characters decompose to themselves: most texts skip it.
    const bool decomposes = std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x80 && (c.unicode() < 0x4E00 || c.unicode() > 0x9FFF);
    });
    const QString decomposed = decomposes ? text.normalized(QString::NormalizationForm_KD) : text;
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

bool isSyllable(const QString &reading)
{
    return syllables().contains(folded(reading));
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

QString notIndexed(const QString &error)
{
    return QString("最近添加或修改的记录还没有整理进查找，可能找不到（%1）。").arg(error);
}

namespace {

// A connection that may only read (a classroom's on a school's server, a standby, a file
// opened read-only or that cannot be written): the search writes nothing there, and
// asks once per connection.
bool readOnly(const QSqlDatabase &db)
{
    static QHash<QString, bool> known;
    const QString connection = connectionKey(db);
    if (const auto it = known.constFind(connection); it != known.constEnd())
        return *it;
    bool onlyReads = false;
    if (db.driverName() == "QSQLITE") {
        const QFileInfo file(db.databaseName());
        onlyReads = db.connectOptions().contains("QSQLITE_OPEN_READONLY") || !file.isWritable() ||
                    !QFileInfo(file.absolutePath()).isWritable();
    } else {
        QSqlQuery rights(db);
        if (!rights.exec(
                "SELECT has_table_privilege('search_pending', 'DELETE') AND NOT pg_is_in_recovery()") ||
            !rights.next())
            return false; // asked again on the next search
        onlyReads = !rights.value(0).toBool();
    }
    known.insert(connection, onlyReads);
    return onlyReads;
}

// Indexes a short queue at once, so that a record just saved is found; a longer one waits
// for an Indexer. Where the queue cannot be indexed, `note` says why new records may be
// missing; a failed attempt is not repeated at every keystroke.
void catchUpForFind(const QSqlDatabase &db, Found &found)
{
    static QHash<QString, std::pair<QDeadlineTimer, QString>> failed; // per connection
    const QString connection = connectionKey(db);
    QSqlQuery queue(db);
    if (!queue.exec("SELECT count(*) FROM (SELECT 1 FROM search_pending LIMIT " +
                    QString::number(queueIndexedByFind + 1) + ") AS queued") ||
        !queue.next())
        return; // the search itself will say what is wrong
    const qint64 queued = queue.value(0).toLongLong();
    queue.finish();
    if (queued == 0) {
        failed.remove(connection);
        return;
    }
    if (const auto it = failed.constFind(connection); it != failed.constEnd() && !it->first.hasExpired()) {
        found.note = it->second;
        return;
    }
    if (readOnly(db)) {
        found.note =
            db.driverName() == "QSQLITE"
                ? QString("数据库文件只能读取：最近添加或修改的记录还没有整理进查找，可能找不到。")
                : QString("这台电脑只能读取数据库：最近添加或修改的记录要等教师下次保存后才能找到。");
        return;
    }
    found.queueTooLong = queued > queueIndexedByFind;
    if (found.queueTooLong)
        return;
    const QString error = catchUp(db);
    if (error.isEmpty()) {
        failed.remove(connection);
        return;
    }
    found.note = notIndexed(error);
    failed.insert(connection, {QDeadlineTimer(10000), found.note});
}

struct ElementTexts
{
    Hit hit;
    QString name, symbol, english, number; // folded, but the English name
    QList<Unit> units;                     // the name read by the element's own pinyin
};

// The elements of an edition, read once per database: element rows are data of the
// release, which no window changes.
const QList<ElementTexts> &elementTexts(const QSqlDatabase &db, Queries::Edition edition, QString &error)
{
    static QHash<QString, QList<ElementTexts>> cache;
    const QString file =
        QStringList{db.hostName(),     QString::number(db.port()), db.userName(),
                    db.databaseName(), db.connectOptions(),        QString::number(int(edition))}
            .join(QChar(0x1f));
    if (const auto it = cache.constFind(file); it != cache.constEnd())
        return *it;
    enum { Number = 0, Symbol = 1, Name = 2, English = 3 };
    Recordset rows = Queries::elements(db, edition);
    if (!rows.isOpen()) {
        error = rows.lastError();
        static const QList<ElementTexts> none;
        return none;
    }
    QList<ElementTexts> elements;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const int number = rows.value(Number).toInt();
        const QString name = rows.isNull(Name) ? rows.value(Symbol) : rows.value(Name);
        const QString pinyin = rows.value(Queries::pinyinColumn);
        const QList<Unit> units = rows.isNull(Name) ? QList<Unit>() : unitsOf(folded(name), [&](char32_t) {
            return pinyin.isEmpty() ? QStringList() : QStringList{folded(pinyin)};
        });
        const QStringList line{QString::number(number), rows.value(Name), rows.value(Symbol), pinyin};
        elements << ElementTexts{Hit{Group::Element, number, name, line.join(' ').simplified()},
                                 rows.isNull(Name) ? QString() : folded(name),
                                 folded(rows.value(Symbol)),
                                 rows.value(English),
                                 QString::number(number),
                                 units};
    }
    return *cache.insert(file, elements);
}

Rank elementRank(const ElementTexts &e, const QString &typed)
{
    Rank best =
        std::min({startRank(e.symbol, typed), startRank(e.number, typed), englishRank(e.english, typed)});
    if (!e.name.isEmpty())
        best =
            std::min(best, e.name.startsWith(typed) ? startRank(e.name, typed) : pinyinRank(e.units, typed));
    return best;
}

struct Ranked
{
    Rank rank;
    Hit hit;
};

// The substances or compounds of `source` found by their keys, checked on their rows:
// those of `elementNames` that answer `typed`, in no order yet.
QString recordHits(const QSqlDatabase &db, const Source &source, Group group, const QString &typed,
                   const QHash<int, QString> &elementNames, QList<Ranked> &hits)
{
    QString error;
    static QHash<QString, QHash<char32_t, QStringList>> kept; // per database
    ReadingCache readings(db, &kept[db.databaseName() + db.connectOptions()]);
    QStringList prefixes{cut(typed)};
    // Chinese is looked up by its pinyin, each character by its common reading, as the
    // first spelling of every key has it.
    const QList<Unit> units = unitsOf(typed, std::ref(readings));
    if (std::any_of(units.begin(), units.end(), [](const Unit &u) { return u.chinese; })) {
        QString spelled;
        for (const Unit &unit : units)
            spelled += unit.syllables.first();
        prefixes << cut(spelled);
    }
    for (const QString &initials : initialsOf(typed))
        prefixes << cut(initialsMark + initials);
    QList<qint64> records;
    for (const QString &prefix : std::as_const(prefixes)) {
        for (const qint64 record : lookUp(db, source.kind, prefix, error)) {
            if (records.size() < candidateRows && !records.contains(record))
                records << record;
        }
    }
    if (!error.isEmpty() || records.isEmpty())
        return error;
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    rows.prepare(QString("SELECT %1, rowid FROM %2 WHERE rowid IN (%3)")
                     .arg(source.columns, source.table, QStringList(records.size(), "?").join(", ")));
    for (const qint64 record : std::as_const(records))
        rows.addBindValue(record);
    if (!rows.exec())
        return failure(rows);
    // Read whole before the readings are looked up: a server's connection runs one query at a time.
    QHash<qint64, std::pair<int, Texts>> read;
    while (rows.next()) {
        if (const int number = rows.value(4).toInt(); elementNames.contains(number))
            read.insert(rows.value(5).toLongLong(), {number, textsOfRow(rows)});
    }
    rows.finish();
    QHash<qint64, Ranked> byRecord;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        const auto &[number, texts] = it.value();
        const Rank rank = recordRank(texts, typed, std::ref(readings));
        if (rank.closeness == Closeness::None)
            continue;
        // Listed in its viewer by its name, or by its formula where it has none.
        const QString entry = texts.name.isEmpty() ? texts.formula : texts.name;
        const QString line =
            QStringList{entry, texts.formula}.join(' ').trimmed() + "（" + elementNames[number] + "）";
        byRecord.insert(it.key(), {rank, Hit{group, number, entry, line}});
    }
    for (const qint64 record : std::as_const(records)) { // in the order of their keys
        if (const auto it = byRecord.constFind(record); it != byRecord.constEnd())
            hits << *it;
    }
    return {};
}

} // namespace

Found find(const QSqlDatabase &db, Queries::Edition edition, const QString &text, int perGroup)
{
    Found found;
    const QString typed = folded(text);
    if (typed.isEmpty())
        return found;
    if (found.error = Server::ready(db); !found.error.isEmpty())
        return found;
    catchUpForFind(db, found);

    // Elements: every row of the edition, matched here. Their names also stand beside
    // the substances and compounds, which are shown only for the edition's elements.
    const QList<ElementTexts> &elements = elementTexts(db, edition, found.error);
    if (!found.error.isEmpty())
        return found;
    QHash<int, QString> elementNames;
    QList<Ranked> ranked;
    for (const ElementTexts &e : elements) {
        elementNames.insert(e.hit.atomicNumber, e.hit.name);
        if (const Rank rank = elementRank(e, typed); rank.closeness != Closeness::None)
            ranked.append({rank, e.hit});
    }

    // Substances and compounds, through their keys, read under one lock of the file.
    QSqlDatabase conn = db;
    const bool reading = conn.transaction();
    for (const auto &[source, group] :
         {std::pair{&substances, Group::Substance}, {&compounds, Group::Compound}}) {
        if (found.error.isEmpty())
            found.error = recordHits(db, *source, group, typed, elementNames, ranked);
    }
    if (reading)
        conn.commit();
    // A statement that met a lost connection: said as every window says it.
    if (!found.error.isEmpty() && Server::connectionLost(db))
        found.error = DataError::message(DataError::Kind::ServerLost, Server::named(db, found.error));

    // The closest first in each group; among equals the shorter name, then the order of
    // the keys. The beginning of a single syllable counts only where nothing is exact.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        return std::tuple{a.hit.group, a.rank, a.hit.name.size()} <
               std::tuple{b.hit.group, b.rank, b.hit.name.size()};
    });
    const bool exact = std::any_of(ranked.begin(), ranked.end(),
                                   [](const Ranked &r) { return r.rank.closeness == Closeness::Exact; });
    QHash<Group, int> shown;
    for (const Ranked &r : std::as_const(ranked)) {
        if ((exact && r.rank.closeness == Closeness::Unfinished) || shown[r.hit.group]++ >= perGroup)
            continue;
        found.hits << r.hit;
    }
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
