/*
 * Runs the same keystrokes() routine twice: first on a bare line edit whose textChanged handler
 * replaces a tree's contents with one item, then, after the database is opened and its waiting
 * rows indexed, on the 查找 window's box and hit list. keystrokes() arms a PaintWatch on the list's
 * viewport, sends one key or committed word, and spins the event loop until that viewport paints.
 * report() then sets each percentile beside the floor's, and residentMb() reads memory from /proc
 * around the searches.
 */
#include <cstdio>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/Module1.h"
#include "common/application.h"
#include "data/search.h"
#include "shell/mainform.h"
#include "support.h"

// bench_search [DATABASE]: each keystroke in 查找 until its hits have painted, on the
// shipped database or on DATABASE (one grown to 1,000,000 compounds, say), beside a floor:
// the same keystrokes into a bare box whose list shows one fixed line. Also the time to
// index rows that were never searched, and how much memory the search takes.
namespace {

// Each round gives 71 letter samples from `typed` plus 6 word samples from `committed`, so one
// keystrokes() call returns 20 x 77 = 1540 timings.
constexpr int rounds = 20;

// Typed letter by letter; Chinese arrives from the input method a word at a time.
const QStringList typed{
    "liusuantong",    "lsn", "tie", "H2SO4", "CuSO4.5H2O", "qingyanghuana", "26", "copper",
    "zhonggesuanjia", "fe",  "x",   "l"};
const QStringList committed{"硫酸", "胆矾", "氧化", "铁", "烧碱", "氢氧化钠"};

void report(const char *what, const std::vector<double> &ms, const std::vector<double> &floor)
{
    // The two ratio columns divide this series' median and p99 by the floor's; for the floor's own
    // line both print 1.0.
    std::printf("%-34s n=%-5zu median %7.3f ms  p99 %7.3f ms  max %7.3f ms  (floor x%.1f / x%.1f)\n", what,
                ms.size(), Bench::percentile(ms, 0.5), Bench::percentile(ms, 0.99),
                Bench::percentile(ms, 1.0), Bench::percentile(ms, 0.5) / Bench::percentile(floor, 0.5),
                Bench::percentile(ms, 0.99) / Bench::percentile(floor, 0.99));
}

double residentMb(const char *field = "VmRSS:")
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// Notes when the list of hits paints.
class PaintWatch final : public QObject
{
public:
    // The filter returns false for every event, so the list still paints while it is watched.
    explicit PaintWatch(QWidget *watched) { watched->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Every keystroke of `typed` and `committed` into `box`, each timed until `list` has painted.
std::vector<double> keystrokes(QLineEdit *box, QTreeWidget *list)
{
    PaintWatch watch(list->viewport());
    std::vector<double> ms;
    QElapsedTimer timer;
    const auto waitForPaint = [&] {
        // A paint that never arrives still gives a sample, of about 5000 ms, so the run ends and
        // shows up in max instead of hanging.
        while (!watch.painted && timer.elapsed() < 5000)
            QCoreApplication::processEvents();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    for (int round = 0; round < rounds; ++round) {
        for (const QString &text : typed) {
            // The clear and its repaint are handled before painted is reset and the timer starts,
            // so they never count as the next keystroke's paint.
            box->clear();
            QCoreApplication::processEvents();
            for (const QChar c : text) {
                // Key code 0 carrying the letter as text: the box inserts the text, as for a typed
                // character.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                watch.painted = false;
                timer.start();
                QApplication::sendEvent(box, &press);
                waitForPaint();
            }
        }
        for (const QString &word : committed) {
            box->clear();
            QCoreApplication::processEvents();
            // Only a commit string, no preedit, so the whole word arrives in one event and gives
            // one sample.
            QInputMethodEvent commit;
            commit.setCommitString(word);
            watch.painted = false;
            timer.start();
            QApplication::sendEvent(box, &commit);
            waitForPaint();
        }
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::startOffscreen();
    QApplication app(argc, argv);
    configureApplication(app);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : KELVORA_PROGRAM_DIR "/element.mdb";

    // The floor: a box and a list that only show one line per keystroke.
    QWidget floor;
    auto *floorBox = new QLineEdit(&floor);
    auto *floorList = new QTreeWidget(&floor);
    auto *layout = new QVBoxLayout(&floor);
    layout->addWidget(floorBox);
    layout->addWidget(floorList);
    QObject::connect(floorBox, &QLineEdit::textChanged, floorList, [floorList](const QString &text) {
        floorList->clear();
        new QTreeWidgetItem(floorList, {text});
    });
    floor.resize(380, 460);
    floor.show();
    if (!QTest::qWaitForWindowExposed(&floor))
        return 1;
    const std::vector<double> floorMs = keystrokes(floorBox, floorList);
    // The floor is measured and hidden before the program's window is shown, so the two never
    // share the event loop.
    floor.hide();

    mainform main;
    if (!Bench::showMainWindow(main, path))
        return 1;
    QSqlQuery count(Module1::db_connection);
    count.exec("SELECT (SELECT count(*) FROM compound), (SELECT count(*) FROM danzhi), "
               "(SELECT count(*) FROM search_pending)");
    count.next();
    std::printf("%s: %lld compounds, %lld substances, %lld rows waiting to be indexed\n", qPrintable(path),
                count.value(0).toLongLong(), count.value(1).toLongLong(), count.value(2).toLongLong());
    // The counts are printed before indexing, so the pending figure shows what catchUp is about to
    // index.
    count.finish();
    const double before = residentMb();

    QElapsedTimer indexing;
    indexing.start();
    // Indexing is timed on its own, before the find window opens, and any error ends the run with
    // status 1.
    const QString indexError = Search::catchUp(Module1::db_connection);
    if (!indexError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(indexError));
        return 1;
    }
    std::printf("indexing the waiting rows: %.1f s\n", double(indexing.elapsed()) / 1000);

    main.findChild<QAction *>("ME_FIND")->trigger();
    QWidget *find = main.findChild<QWidget *>("frmFind");
    if (!QTest::qWaitForWindowExposed(find))
        return 1;
    const std::vector<double> searchMs =
        keystrokes(find->findChild<QLineEdit *>("Text1"), find->findChild<QTreeWidget *>("List1"));
    report("floor: keystroke until painted", floorMs, floorMs);
    report("查找: keystroke until hits painted", searchMs, floorMs);
    // VmHWM is the process's peak resident size, so it can reflect the floor phase and indexing as
    // well as the searches.
    std::printf("memory: %.1f MB resident before the first search, %.1f MB after (+%.1f MB); peak %.1f MB\n",
                before, residentMb(), residentMb() - before, residentMb("VmHWM:"));
    main.close();
    return 0;
}
