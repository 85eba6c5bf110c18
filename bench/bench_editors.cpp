#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "backoffice/compound_modify.h"
#include "backoffice/danzhi_mod.h"
#include "common/Module1.h"
#include "common/application.h"
#include "data/database.h"
#include "data/queries.h"
#include "data/schema.h"
#include "data/search.h"
#include "support.h"

// Times the two editors over a database of 100,000 compounds and 100,000 substances
// (built in a temporary folder from the shipped element rows): opening the window,
// entering modify mode (the name list filled and the first record loaded), typing in the
// name list, picking a record, adding one and changing one. Adding and changing include
// the confirmation box, answered as soon as it shows. With BENCH_BIG_DB (the database
// `make bench` generates) the typing is timed over that one too, which is not written.
namespace {

constexpr int rows = 100000;
constexpr int runs = 20;

// Wall-clock time, and the time this thread had the processor: on a busy machine the
// second shows what the work itself costs.
struct Sample
{
    double wall;
    double cpu;
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void report(const QString &what, const std::vector<Sample> &samples)
{
    std::vector<double> wall, cpu;
    for (const Sample &s : samples) {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    std::printf("%-50s n=%-3zu wall median %7.1f max %7.1f ms   cpu median %7.1f max %7.1f ms\n",
                qPrintable(what), samples.size(), Bench::percentile(wall, 0.5), Bench::percentile(wall, 1.0),
                Bench::percentile(cpu, 0.5), Bench::percentile(cpu, 1.0));
}

Sample timed(const std::function<void()> &action)
{
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    action();
    return {double(timer.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

// The element rows of the shipped database, as source records.
QList<SourceRecord> shippedElements()
{
    QSqlDatabase shipped;
    const QString error = Database::open(shipped, KELVORA_PROGRAM_DIR "/element.mdb", "shipped");
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    QList<SourceRecord> records;
    const QStringList columns = Schema::elementTable().columns;
    for (int n = 1; n <= 112; ++n) {
        Recordset element = Queries::elementByNumber(shipped, n);
        SourceRecord record;
        for (int i = 0; i < columns.size(); ++i) {
            if (!element.isNull(i))
                record.fields.append({columns[i], element.value(i)});
        }
        records << record;
    }
    Database::close(shipped);
    return records;
}

QList<SourceRecord> generated(const QString &elementColumn, const QString &nameColumn,
                              const QString &kind)
{
    QList<SourceRecord> records;
    records.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        SourceRecord record;
        record.fields = {{elementColumn, QString::number(i % 103 + 1)},
                         {nameColumn, QString("%1%2号").arg(kind).arg(i)},
                         {"chemical_formula", QString("X%1").arg(i)},
                         {"melting_point", QString::number(i % 3000)},
                         {"source", QString("第 %1 条记录的来源，").arg(i).repeated(3)},
                         {"uses", QString("第 %1 条记录的用途，").arg(i).repeated(3)},
                         {"remarks", QString("第 %1 条记录的备注。").arg(i).repeated(6)}};
        records << record;
    }
    return records;
}

void type(QWidget *box, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(box, &commit);
}

// Clicks `button` and presses Yes on the confirmation the moment it shows.
void clickAndConfirm(QPushButton *button)
{
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    button->click();
}

// Types `text` into the closed name list from its first name, as a key or an input method
// does, until the window has repainted.
Sample typeInto(QDialog *window, QComboBox *names, const QString &text)
{
    names->setCurrentIndex(0);
    QApplication::processEvents();
    return timed([&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(names, &key);
        window->repaint();
    });
}

// A letter no name begins with, and the first name's first character, which many names
// begin with.
void measureTyping(const QString &name, QDialog *window, const QString &size)
{
    auto *combo2 = window->findChild<QComboBox *>("Combo2");
    const QString common = combo2->itemText(0).left(1);
    std::vector<Sample> none, many;
    for (int run = 0; run < runs; ++run) {
        none.push_back(typeInto(window, combo2, "q"));
        many.push_back(typeInto(window, combo2, common));
    }
    report(name + ": a letter no name begins with, " + size, none);
    report(name + ": a character many names begin with, " + size, many);
}

void measure(const QString &name, std::function<QDialog *()> open)
{
    std::vector<Sample> opening, modifyMode, picking, adding, changing, popup;
    for (int run = 0; run < 3; ++run) {
        QDialog *window = nullptr;
        opening.push_back(timed([&] { window = open(); window->show(); }));
        delete window;
    }

    std::unique_ptr<QDialog> window(open());
    window->show();
    auto *option1 = window->findChild<QRadioButton *>("Option1");
    auto *option2 = window->findChild<QRadioButton *>("Option2");
    auto *combo1 = window->findChild<QComboBox *>("Combo1");
    auto *combo2 = window->findChild<QComboBox *>("Combo2");
    auto *nameBox = window->findChild<QLineEdit *>("Text1_0");
    auto *formula = window->findChild<QLineEdit *>("Text1_3");
    auto *status = window->findChild<QLabel *>("Panel1");

    for (int run = 0; run < runs; ++run) {
        option1->click();
        modifyMode.push_back(timed([&] { option2->click(); }));
    }
    measureTyping(name, window.get(), "100,000 names");
    // The name list fills as it is scrolled; the picks below reach its far end.
    QAbstractItemModel *names = combo2->model();
    const std::vector<Sample> scrolling{timed([&] {
        while (names->canFetchMore({}))
            names->fetchMore({});
    })};
    if (combo2->count() < rows)
        qFatal("the name list holds %d names", combo2->count());
    for (int run = 0; run < runs; ++run) {
        const int index = rows - 1 - run * 997;
        picking.push_back(timed([&] {
            combo2->setCurrentIndex(index);
            emit combo2->activated(index);
        }));
        popup.push_back(timed([&] { combo2->showPopup(); }));
        combo2->hidePopup();
    }
    for (int run = 0; run < runs; ++run) {
        combo2->setCurrentIndex(rows - 1 - run);
        emit combo2->activated(rows - 1 - run);
        type(formula, "改");
        combo1->setCurrentIndex(26);
        changing.push_back(timed([&] { clickAndConfirm(window->findChild<QPushButton *>("Command3")); }));
        if (!status->text().startsWith("修改"))
            qFatal("modify failed: %s", qPrintable(status->text()));
    }

    option1->click();
    for (int run = 0; run < runs; ++run) {
        type(nameBox, QString("新记录%1").arg(run));
        combo1->setCurrentIndex(8);
        adding.push_back(timed([&] { clickAndConfirm(window->findChild<QPushButton *>("Command1")); }));
        if (!status->text().startsWith("增加"))
            qFatal("add failed: %s", qPrintable(status->text()));
    }

    report(name + ": open the window", opening);
    report(name + ": enter modify mode (100,000 names)", modifyMode);
    report(name + ": read the rest of the name list (scrolled to its end)", scrolling);
    report(name + ": pick a record in the name list", picking);
    report(name + ": open the name list", popup);
    report(name + ": add a record, confirmed", adding);
    report(name + ": modify a record, confirmed", changing);
}

}

int main(int argc, char *argv[])
{
    Bench::startOffscreen();
    QApplication app(argc, argv);
    configureApplication(app);
    QApplication::setKeyboardInputInterval(0); // each key a search of its own

    QTemporaryDir folder;
    const QString path = folder.filePath("element.mdb");
    QElapsedTimer build;
    build.start();
    QHash<QString, QList<SourceRecord>> records;
    records.insert("element_table_list", shippedElements());
    records.insert("danzhi", generated("atomic_number", "element_name", "单质"));
    records.insert("compound", generated("element_class", "compound_name", "化合物"));
    if (const QString error = Database::create(path, "bench", records); !error.isEmpty())
        qFatal("%s", qPrintable(error));
    if (const QString error = Database::open(Module1::db_connection, path, Module1::connectionName);
        !error.isEmpty())
        qFatal("%s", qPrintable(error));
    // Indexed for the search, as the shipped database is: a save then indexes its own row.
    if (const QString error = Search::catchUp(Module1::db_connection); !error.isEmpty())
        qFatal("%s", qPrintable(error));
    std::printf("database with %d substances and %d compounds built and indexed in %lld ms\n", rows, rows,
                build.elapsed());

    measure("danzhi_mod", [] { return new danzhi_mod; });
    measure("compound_modify", [] { return new compound_modify; });
    Database::close(Module1::db_connection);

    const QString big = qEnvironmentVariable("BENCH_BIG_DB");
    if (big.isEmpty())
        return 0;
    if (const QString error = Database::open(Module1::db_connection, big, Module1::connectionName);
        !error.isEmpty())
        qFatal("%s", qPrintable(error));
    const qint64 compounds = Queries::newestRow(Module1::db_connection, Schema::compoundTable()).rowId();
    const QString size = QString("database of %L1 compounds").arg(compounds);
    for (const auto &[name, editor] : std::initializer_list<std::pair<QString, std::function<QDialog *()>>>{
             {"danzhi_mod", [] { return new danzhi_mod; }},
             {"compound_modify", [] { return new compound_modify; }}}) {
        std::unique_ptr<QDialog> window(editor());
        window->show();
        window->findChild<QRadioButton *>("Option2")->click();
        measureTyping(name, window.get(), size);
    }
    Database::close(Module1::db_connection);
    return 0;
}
