#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "queries.h"

// The one search box: elements, elemental substances and compounds found by any part of
// their Chinese name, its pinyin (whole or initials, with or without tones), symbol,
// English name, atomic number, formula or common name.
//
// Substances and compounds are found through keys kept in the database (search_key):
// every row written to danzhi or compound is queued by the database itself
// (search_pending), and the search indexes the queue before it looks, so a record saved
// by an editor is found at once. A key is found by its beginning, so a name is stored
// under each of its endings. Elements are few and matched in memory.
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

// The readings of a character, folded; empty when it has none.
using Readings = std::function<QStringList(char32_t)>;

// For every combination of the readings of a name's characters (up to 16), the whole
// pinyin and its initials: "liusuantong", "lst". Empty for a name without readings.
QStringList spellings(const QString &name, const Readings &readings);

// A name's keys: each of its endings, and its spellings.
QStringList nameKeys(const QString &name, const Readings &readings);

// Indexes every queued danzhi and compound row. Returns the error's text, or empty.
QString catchUp(const QSqlDatabase &db);

struct Found
{
    QList<Hit> hits; // elements, then substances, then compounds; best first in each
    QString error;
};

// Up to `perGroup` hits of each group for `text`; the elements are those of `edition`.
Found find(const QSqlDatabase &db, Queries::Edition edition, const QString &text, int perGroup);

// Writes the readings of characters into hanzi_pinyin (readings joined by blanks).
QString storeReadings(const QSqlDatabase &db, const QHash<QString, QStringList> &readings);
} // namespace Search
