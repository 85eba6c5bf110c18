#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The chemical equations the program ships: in every text of the substances and
// compounds of a database, and on the lab pages of a folder of their sources.
namespace ShippedEquations {
struct Found
{
    QString where; // the substance's or compound's name, or the page's file name
    QString text;
    bool chain = false; // A → B → C: several steps in one line
};

// Empty, with the database's error in `error`, where it cannot be read.
QList<Found> read(const QSqlDatabase &db, const QString &labsFolder, QString &error);
} // namespace ShippedEquations
