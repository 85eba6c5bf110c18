/*
 * Sends one page, drawn by a caller's Page function, to a printer chosen in the print dialog or
 * into a PDF file. Both ways set an A4 page with 12 mm margins and go through drawOn, which opens
 * a painter on the device and hands the callback a rectangle in device units. A device that cannot
 * be opened is reported only on the PDF way.
 */
#include "printing.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace Printing {
namespace {

constexpr QMarginsF pageMargins(12, 12, 12, 12); // millimetres

void drawOn(QPagedPaintDevice &device, const Page &draw, bool greys, QString *error = nullptr)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = "无法写入文件。";
        return;
    }
    // The rectangle starts at the origin and spans the device's width and height, which for a
    // paged device measure the area inside its margins.
    draw(painter, QRectF(0, 0, device.width(), device.height()), greys);
    painter.end();
}

}

void print(QWidget *parent, const QString &title, const Page &draw)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, pageMargins,
                                      QPageLayout::Millimeter));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Greys are asked for only when the printer's colour mode is greyscale after the dialog; a PDF
    // always gets colour.
    drawOn(printer, draw, printer.colorMode() == QPrinter::GrayScale);
}

void exportPdf(QWidget *parent, const QString &title, const QString &fileName, const Page &draw)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = QFileDialog::getSaveFileName(parent, title, documents + "/" + fileName, "PDF 文件 (*.pdf)");
    if (path.isEmpty())
        return;
    // An empty error means the file was written; otherwise the path and the reason are shown
    // together.
    if (const QString error = writePdf(path, title, draw); !error.isEmpty())
        QMessageBox::warning(parent, "请注意", path + "：" + error);
}

QString writePdf(const QString &path, const QString &title, const Page &draw, QPageLayout::Orientation orientation)
{
    QPdfWriter pdf(path);
    pdf.setTitle(title);
    pdf.setCreator("Kelvora");
    pdf.setResolution(300);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, pageMargins, QPageLayout::Millimeter));
    QString error;
    drawOn(pdf, draw, false, &error);
    return error;
}

}
