#pragma once

#include <QSqlDatabase>
#include <QString>

#include "chem/weights.h"

namespace AtomicWeights {
// Both sets of atomic weights from the database's atomic_weight table; on failure the
// database's error text in `error` and no symbol known.
Chem::Weights load(const QSqlDatabase &db, QString &error);
// Stores a teacher's textbook value of `symbol` (the empty text: none).
QString saveTextbookWeight(const QSqlDatabase &db, const QString &symbol, const QString &value);
} // namespace AtomicWeights
