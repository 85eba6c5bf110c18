#include "shippedequations.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "data/schema.h"

namespace ShippedEquations {

namespace {

// A species as the data writes it, with a note in brackets (稀, 胶体, 蓝色); equations join
// them with " + " (or " − " for electrons given off) and their sides with an arrow between
// blanks; a condition in brackets may follow.
// A coefficient may be a term in x, a nuclide its mass number: (x+2)H₂O, ²³⁸U, β⁻.
const QString species =
    "(?:\\d*|\\(x\\+\\d\\))[⁰¹²³⁴⁵⁶⁷⁸⁹]*[A-Za-zβ(\\[][A-Za-z0-9₀-₉ₙₓ₋⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻()\\[\\]·←=≡—↑↓]*"
    "(?:（[^（）A-Za-z]*）)?[↑↓]?";
const QString side = QString("%1(?: ?[+−] %1)*").arg(species);
const QRegularExpression equation(
    QString("(?<![A-Za-z0-9₀-₉⁰¹²³⁴⁵⁶⁷⁸⁹⁺⁻)\\]])%1 (?:=|⇌|→|══) %1(?:（[^（）]*）)?((?: (?:=|⇌|→) %1)*)")
        .arg(side));

// Texts of a lab page as its reader sees them: each equation line, the arrow's span
// written as " = " with its condition after the equation.
QStringList labEquations(const QString &page)
{
    static const QRegularExpression line("<p class=\"eq\">(.*)</p>");
    static const QRegularExpression arrow("<span class=\"eqs( rev)?\">(?:<i>([^<]*)</i>)?</span>");
    static const QRegularExpression note("<small>[^<]*</small>");
    QStringList found;
    for (const QRegularExpressionMatch &m : line.globalMatch(page)) {
        QString text = m.captured(1);
        text.remove(note);
        const QRegularExpressionMatch a = arrow.match(text);
        if (!a.hasMatch())
            continue;
        const QString condition = a.captured(2);
        text.replace(a.capturedStart(), a.capturedLength(), a.captured(1).isEmpty() ? " = " : " ⇌ ");
        found << (condition.isEmpty() ? text : text + "（" + condition + "）");
    }
    return found;
}

} // namespace

QList<Found> read(const QSqlDatabase &db, const QString &labsFolder, QString &error)
{
    QList<Found> found;
    for (const TableSchema *table : {&Schema::danzhiTable(), &Schema::compoundTable()}) {
        QSqlQuery query(db);
        if (!query.exec(QString("SELECT %1, %2 FROM %3 ORDER BY rowid")
                            .arg(table->nameColumn, table->columns.join(", "), table->name))) {
            error = query.lastError().text();
            return {};
        }
        while (query.next()) {
            for (int c = 1; c <= table->columns.size(); ++c) {
                for (const QRegularExpressionMatch &m : equation.globalMatch(query.value(c).toString()))
                    found << Found{query.value(0).toString(), m.captured(), !m.captured(1).isEmpty()};
            }
        }
    }
    const QDir labs(labsFolder);
    for (const QString &page : labs.entryList({"*.html"})) {
        QFile file(labs.filePath(page));
        if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
            return {};
        }
        for (const QString &text : labEquations(QString::fromUtf8(file.readAll())))
            found << Found{page, text};
    }
    return found;
}

} // namespace ShippedEquations
