#include "atomicweights.h"

#include "data/queries.h"

namespace AtomicWeights {

namespace {
enum Column { Symbol, Standard, Textbook };
}

Chem::Weights load(const QSqlDatabase &db, QString &error)
{
    Recordset rs = Queries::atomicWeights(db);
    error = rs.lastError();
    Chem::Weights weights;
    if (!error.isEmpty())
        return weights;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        weights.add(rs.value(Symbol), rs.value(Standard), rs.value(Textbook));
    return weights;
}

QString saveTextbookWeight(const QSqlDatabase &db, const QString &symbol, const QString &value)
{
    Recordset rs = Queries::atomicWeights(db, Queries::Lock::Optimistic);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.value(Symbol) != symbol)
            continue;
        rs.setValue(Textbook, value);
        return rs.update() ? QString() : rs.lastError();
    }
    return rs.lastError().isEmpty() ? QString("没有元素 %1").arg(symbol) : rs.lastError();
}

} // namespace AtomicWeights
