#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>

#include "common/application.h"
#include "common/printing.h"
#include "support.h"
#include "table/PeriodicTable.h"

// Times 导出为 PDF of today's table, from the press until the file is written (goal: under
// 1 s), the first time in the program and again.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    configureApplication(app);
    QTemporaryDir dir;
    const Printing::Page table = [](QPainter &painter, const QRectF &page, bool greys) {
        PeriodicTable::paintPage(painter, page, Queries::Edition::Today, greys);
    };
    std::vector<double> ms;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (const QString error = Printing::writePdf(dir.filePath("table.pdf"), "元素周期表", table); !error.isEmpty()) {
            std::fprintf(stderr, "bench_print: %s\n", qPrintable(error));
            return 1;
        }
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s first %.1f ms   later median %.1f ms   (goal < 1000 ms)\n", "Table to PDF, A4 landscape", ms[0],
                Bench::percentile(std::vector<double>(ms.begin() + 1, ms.end()), 0.5));
    return 0;
}
