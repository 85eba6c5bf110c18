/*
 * Opens the shipped element database through the main window and loads the atomic weights and
 * every shipped equation from it. It then times Chem::parseEquation followed by Chem::balance,
 * first per shipped equation and then for the nine-species case. After that it opens two tool
 * windows through the main window's menu actions and times typing into them. Every timing is kept
 * in milliseconds and printed as median, p99 and max. The global balanced counter grows with every
 * balanceOnce call, so the shipped count is printed before the nine-species loop adds to it.
 */
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "chem/equation.h"
#include "common/Module1.h"
#include "common/application.h"
#include "shell/mainform.h"
#include "support.h"
#include "support/shippedequations.h"
#include "tools/atomicweights.h"
#include "tools/frmBalance.h"
#include "tools/frmFormulaMass.h"

// Times on the shipped database: balancing every shipped equation (read and balanced,
// each 20 times), the nine-species case, and a keystroke in the calculator windows until
// the window has repainted.
namespace {

constexpr int rounds = 20;
const char *const nineSpecies = "K4Fe(CN)6 + KMnO4 + H2SO4 = KHSO4 + Fe2(SO4)3 + MnSO4 + HNO3 + CO2 + H2O";

void report(const char *what, const std::vector<double> &ms, const char *goal)
{
    // Bench::percentile truncates fraction times size and clamps to the last index, so 1.0 is the
    // maximum; with n=20, p99 takes index 19.8→19, which is also the maximum.
    std::printf("%-44s n=%-6zu median %.3f ms   p99 %.3f ms   max %.3f ms   %s\n", what, ms.size(),
                Bench::percentile(ms, 0.5), Bench::percentile(ms, 0.99), Bench::percentile(ms, 1.0), goal);
}

int balanced = 0; // how many balancings found one balance, printed: none is optimised away

// Milliseconds to read and balance `text`.
double balanceOnce(const QString &text, const Chem::Weights &weights)
{
    QElapsedTimer timer;
    timer.start();
    Chem::FormulaError error;
    const Chem::Balance b = Chem::balance(Chem::parseEquation(text, weights, error));
    // The clock is read before the counter update, so only parsing and balancing are timed.
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The comparison adds 1 for a balanced result and 0 otherwise.
    balanced += b.outcome == Chem::Balance::Outcome::Balanced;
    return ms;
}

// Each character of each text typed into `box` of `window`, timed until the window has
// painted again.
std::vector<double> typeInto(QWidget *window, const char *box, const QStringList &texts)
{
    auto *edit = window->findChild<QLineEdit *>(box);
    std::vector<double> ms;
    for (const QString &text : texts) {
        // Each text starts from an empty box, and clearing is not timed.
        edit->clear();
        for (QChar c : text) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(edit, c.toLatin1());
            // repaint() paints synchronously, so the time covers the paint as well as the key
            // event.
            window->repaint();
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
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

    mainform main;
    // Returns 1 when the database cannot be opened or the window is never exposed.
    if (!Bench::showMainWindow(main, KELVORA_PROGRAM_DIR "/element.mdb"))
        return 1;
    QString error;
    const Chem::Weights weights = AtomicWeights::load(Module1::db_connection, error);
    const QList<ShippedEquations::Found> shipped =
        ShippedEquations::read(Module1::db_connection, KELVORA_SOURCE_DIR "/data/labs", error);
    // Both loads write into the same error string, which is checked once after both.
    if (!error.isEmpty()) {
        std::printf("%s\n", qPrintable(error));
        return 1;
    }

    std::vector<double> each, worst;
    for (const ShippedEquations::Found &found : shipped) {
        std::vector<double> times;
        for (int i = 0; i < rounds; ++i)
            times.push_back(balanceOnce(found.text, weights));
        // Only the median of the 20 rounds is kept, so each holds one value per shipped equation.
        each.push_back(Bench::percentile(times, 0.5));
    }
    report("balance a shipped equation (median of 20 each)", each, "goal: every one < 1 ms");
    // Each equation that balances adds 20 to the counter, one per round; e.g. three such equations
    // give 60, printed as 60/20 = 3.
    std::printf("%d of %lld shipped equations have one balance\n", balanced / rounds,
                qlonglong(shipped.size()));
    std::vector<double> nine;
    for (int i = 0; i < 200; ++i)
        nine.push_back(balanceOnce(nineSpecies, weights));
    report("balance the nine-species case", nine, "goal: < 10 ms");

    // The tool window is reached through its menu action's object name, and timing waits until the
    // window is exposed.
    main.findChild<QAction *>("ME_FORMULA_MASS")->trigger();
    auto *mass = main.findChild<frmFormulaMass *>();
    QTest::qWaitForWindowExposed(mass);
    report(
        "相对分子质量: keystroke until repainted",
        typeInto(mass, "txtFormula", {"CuSO4.5H2O", "Fe4[Fe(CN)6]3", "(NH4)2SO4", "CO(NH2)2", "C17H35COOH"}),
        "goal: median < 16 ms");
    main.findChild<QAction *>("ME_BALANCE")->trigger();
    auto *balance = main.findChild<frmBalance *>();
    QTest::qWaitForWindowExposed(balance);
    report("配平化学方程式: keystroke until repainted",
           typeInto(balance, "txtEquation", {nineSpecies, "Cu + HNO3 = Cu(NO3)2 + NO + H2O"}),
           "goal: median < 16 ms");
    return 0;
}
