#pragma once

#include <functional>

#include <QPageLayout>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

// 打印 and 导出为 PDF: one page drawn by the window that prints, onto a printer the user
// chooses or into a PDF file. The page's text stays text, so that a PDF can be searched.
namespace Printing {
// Draws one page into `page` (the painter's units); `greys` when the printer prints
// without colour, so that colours that differ must differ in grey.
using Page = std::function<void(QPainter &painter, const QRectF &page, bool greys)>;

// Asks for a printer (A4 landscape unless the user picks another paper) and prints the page.
void print(QWidget *parent, const QString &title, const Page &draw);
// Asks for a file, proposing `fileName` in the user's documents, and writes the page there
// as an A4 landscape PDF; a failure is shown.
void exportPdf(QWidget *parent, const QString &title, const QString &fileName, const Page &draw);
// Writes the page as a PDF at `path`: the empty text, or why it could not be written.
QString writePdf(const QString &path, const QString &title, const Page &draw,
                 QPageLayout::Orientation orientation = QPageLayout::Landscape);
}
