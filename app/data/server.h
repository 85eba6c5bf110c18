#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

// A PostgreSQL server as the program reaches it: a libpq connection URI
// ("postgresql://user@host/db") or key=value text ("host=... dbname=...").
namespace Server {
// Whether `target` names a server rather than a database file.
bool isConnection(const QString &target);

struct Address
{
    QList<QPair<QString, QString>> options; // the keywords given, in libpq's order
    QString error;                          // why the text is no connection

    QString value(const QString &keyword) const;
    // The server as a person names it: its host (or "本机") and database.
    QString name() const;
};

Address parse(const QString &connection);

// Opens `db` as a connection to the server at `address` under `connectionName`.
// Returns the error's text, naming the server, or the empty text.
QString open(QSqlDatabase &db, const Address &address, const QString &connectionName);

// Makes a server connection ready for the statements of one action: one that the server
// or the network dropped, or that was closed while idle, is opened again, so that the
// action after the one that met a loss works again; a host list is tried from its start,
// so a primary that went away is found again. Returns why it cannot be (naming the
// server, the cause and the fix), or the empty text; after a failed try the next is made
// retryMs later. A file's connection is always ready.
inline constexpr int retryMs = 2000;
QString ready(QSqlDatabase db);

// A server connection without a statement for idleMs is closed by the event loop of its
// thread (never within a transaction), and opened again by ready(): a school's hundreds
// of computers hold a connection only while someone acts on them.
inline constexpr int idleMs = 5000;

// Whether the server of `db` dropped the connection (or it could not be opened again).
bool connectionLost(const QSqlDatabase &db);

// Whether `db` is a connection to a server.
bool isServer(const QSqlDatabase &db);

// The rows of a query on a server connection, each value as text or a Null.
struct Rows
{
    QList<QList<QVariant>> rows;
    QSqlError error; // valid when the query failed
};

// Runs `sql` (with ? for each of `params`, bound in order) on the server of `db` in one
// round trip: each text is parsed and planned once per connection, which keeps it.
Rows select(const QSqlDatabase &db, const QString &sql, const QStringList &params);

// `text` (an engine's error text) preceded by the server of `db`, where `db` is on one.
QString named(const QSqlDatabase &db, const QString &text);
} // namespace Server
