#pragma once

#include <atomic>
#include <functional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "queries.h"

// The one search box: elements, elemental substances and compounds found by any part of
// their Chinese name or common name, the pinyin of any run of its characters (each
// syllable whole or by its initial, with or without tones), symbol, English name, atomic
// number or formula; the closest first.
//
// Substances and compounds are found through keys kept in the database (search_key):
// every row written to danzhi or compound is queued by the database itself
// (search_pending), and the search indexes the queue before it looks, so a record saved
// by an editor is found at once. A key is found by its beginning, so a name is stored
// under each of its endings, and its pinyin from each character on; keys are cut short,
// and every row a key finds is checked whole. search_record keeps the texts each row's
// keys were made of. Elements are few and matched in memory.
namespace Search {

enum class Group { Element, Substance, Compound };

struct Hit
{
    Group group;
    int atomicNumber; // the element, or the element the record belongs to
    QString name;     // the element's name, or the record's entry in its viewer's list
    QString text;     // the line the search window shows
};

// What a text is compared as: lower case, without blanks or tone marks, ü written v,
// sub- and superscripts as plain digits, "·" and its kin as ".".
QString folded(const QString &text);

// The readings of a character, folded, the common one first; empty when it has none.
using Readings = std::function<QStringList(char32_t)>;

// Whether a reading (with or without its tone) is a syllable of Mandarin.
bool isSyllable(const QString &reading);

// Queued rows that find() indexes itself before it looks. A longer queue (rows written
// by another program, a database grown by thousands of rows) is left to an Indexer, and
// find() meanwhile finds what is indexed so far.
inline constexpr qint64 queueIndexedByFind = 200;
// From this many queued rows on, catchUp() indexes every row afresh, in key order.
inline constexpr qint64 queueRebuilt = 20000;

// Indexes every queued danzhi and compound row, until `stop` is set. Returns the error's
// text, or empty.
QString catchUp(const QSqlDatabase &db, const std::atomic_bool &stop = std::atomic_bool{},
                qint64 rebuildFrom = queueRebuilt);

struct Found
{
    QList<Hit> hits; // elements, then substances, then compounds; best first in each
    QString error;   // the search failed
    QString note;    // why records added lately may be missing: the queue could not be indexed
    bool queueTooLong = false; // rows wait to be indexed: start an Indexer
};

// catchUp() in a thread of its own, on a connection of its own to the same file, so that
// no window waits for a long queue. Stops between two slices of its work when destroyed.
class Indexer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Indexer)
  public:
    explicit Indexer(const QString &databasePath, QObject *parent = nullptr);
    ~Indexer() override;
    bool isRunning() const;

  signals:
    void finished(const QString &error);

  private:
    std::atomic_bool m_stop{false};
    class QThread *m_thread;
};

// What the search window says when the queue could not be indexed for `error`.
QString notIndexed(const QString &error);

// Up to `perGroup` hits of each group for `text`; the elements are those of `edition`.
Found find(const QSqlDatabase &db, Queries::Edition edition, const QString &text, int perGroup);

// Writes the readings of characters into hanzi_pinyin (readings joined by blanks).
QString storeReadings(const QSqlDatabase &db, const QHash<QString, QStringList> &readings);
} // namespace Search
