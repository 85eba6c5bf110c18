/*
 * Builds a temporary database from the standard fixture, with the danzhi and compound tables
 * replaced by one record per kind of text, and opens both viewers on it. records() and timePicks()
 * are linked through the record names. Each name ends in its kind's index, which timePicks reads
 * back to file every time under that kind. Medians are printed beside their ratio to kind 0, the
 * short-value floor.
 */
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "support.h"
#include "support/fixture.h"
#include "viewers/frmCompound.h"
#include "viewers/frmDanZhi.h"

// Times a pick in the substance and compound viewers until the window has painted,
// for records whose every column holds 100,000 characters of one kind, beside a
// record of short values (the floor) in the same run.
namespace {

constexpr int runs = 10;
constexpr int length = 100000;

struct Kind
{
    const char *name;
    QString text;
};

const QList<Kind> &kinds()
{
    // Built once and shared. Each text is about length characters: 10 characters × 10,000 =
    // 100,000, "iron rusts " 11 × 9,090 = 99,990, and "第一行\n" 4 × 25,000 less the chopped final
    // newline = 99,999.
    static const QList<Kind> all{
        {"short values (floor)", "常见金属"},
        {"Chinese text", QString("铁在潮湿空气中生锈。").repeated(length / 10)},
        {"one word without blanks", QString("x").repeated(length)},
        {"English words", QString("iron rusts ").repeated(length / 11)},
        {"lines", QString("第一行\n").repeated(length / 4).chopped(1)},
    };
    return all;
}

// One record per kind for iron, in the table's own record format, named by its index.
QString records(const QStringList &columns, const char *element, const char *name)
{
    QString text;
    for (int i = 0; i < kinds().size(); ++i) {
        // For i=2 with the danzhi columns this writes "atomic_number: 26\nelement_name: 样品2\n".
        // Every record belongs to element 26, the element main selects.
        text += QString("%1: 26\n%2: 样品%3\n").arg(element, name).arg(i);
        for (const QString &column : columns)
            text += column + ": " + QString(kinds()[i].text).replace("\n", "\n  ") + "\n";
        // A blank line ends the record.
        text += "\n";
    }
    return text;
}

// Picks each entry of `listName` in turn, `runs` times, and returns the median time per kind.
std::vector<double> timePicks(QWidget *window, const char *listName)
{
    auto *list = window->findChild<QListWidget *>(listName);
    std::vector<std::vector<double>> ms(kinds().size());
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            // Reads the kind back from the entry text, 样品 followed by the index; mid(2) skips
            // those two characters.
            const int kind = item->text().mid(2).toInt();
            list->scrollToItem(item);
            // Scrolling and its repaint happen before the timer starts, so they are not timed and
            // visualItemRect is current.
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            // The click lands at the centre of the item's rectangle in viewport coordinates.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            window->repaint();
            ms[kind].push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::vector<double> medians;
    for (const std::vector<double> &m : ms)
        medians.push_back(Bench::percentile(m, 0.5));
    return medians;
}

} // namespace

int main(int argc, char *argv[])
{
    // Same platform choice as Bench::startOffscreen, but without its message filter.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    configureApplication(app);

    // The directory and the database file in it are removed when dir is destroyed at the end of
    // main.
    QTemporaryDir dir;
    QHash<QString, QString> tables = Fixture::standard();
    tables["danzhi"] = records({"chemical_formula", "english_name", "density", "melting_point",
                                "boiling_point", "solubility_hot_water", "solubility_cold_water",
                                "solubility_other_solvents", "source", "physical_state", "uses", "remarks"},
                               "atomic_number", "element_name");
    tables["compound"] = records({"formula_weight", "english_name", "chemical_formula", "solubility",
                                  "melting_point", "boiling_point", "density", "common_name",
                                  "physical_state", "compound_type", "source", "uses", "remarks"},
                                 "element_class", "compound_name");
    const QString path = dir.filePath("element.mdb");
    if (!Fixture::write(path, tables))
        return 1;
    if (const QString error = Database::open(Module1::db_connection, path, Module1::connectionName);
        !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Module1::pic_folder = KELVORA_PROGRAM_DIR "/pic/";
    // Matches the atomic number 26 written into every record.
    Module1::current_atomic_number = 26;

    frmDanZhi substances;
    substances.load();
    substances.show();
    frmCompound compounds;
    compounds.load();
    compounds.show();
    // Only the window shown last is waited for.
    if (!QTest::qWaitForWindowExposed(&compounds))
        return 1;
    const std::vector<double> substance = timePicks(&substances, "lstDanZhi");
    const std::vector<double> compound = timePicks(&compounds, "List1");

    std::printf("pick until painted, median of %d, every column %d characters:\n", runs, length);
    std::printf("%-28s %12s %8s %12s %8s\n", "", "substance", "ratio", "compound", "ratio");
    for (int i = 0; i < kinds().size(); ++i)
        std::printf("%-28s %9.1f ms %7.1fx %9.1f ms %7.1fx\n", kinds()[i].name, substance[i],
                    substance[i] / substance[0], compound[i], compound[i] / compound[0]);
    Database::close(Module1::db_connection);
    return 0;
}
