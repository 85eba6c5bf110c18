#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "common/Module1.h"
#include "common/application.h"
#include "common/printing.h"
#include "element/formelement.h"
#include "shell/mainform.h"
#include "support/fixture.h"
#include "support/mouse.h"
#include "table/PeriodicTable.h"
#include "viewers/frmCompound.h"

// 打印 and 导出: the table and an element's card as one PDF page of text, the table in
// greys for a printer without colour, and a viewer's list as CSV for a spreadsheet.
class tst_printing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void tableIsOnePageOfText_data();
    void tableIsOnePageOfText();
    void greysTellTheCategoriesApart();
    void elementCard();
    void compoundsAsCsv();

private:
    std::unique_ptr<mainform> m_main;
    QTemporaryDir m_dir;
};

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "failed: " + program + " " + arguments.join(' ') + " " + process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Answers the next file dialog with `path`.
void saveAs(const QString &path)
{
    Fixture::whenModal([path](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        // Typed as a user would: selectFile() is undone when the folder's listing arrives.
        auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
        QVERIFY(name);
        name->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
}

// The fields of CSV text, line by line: quoted fields may hold commas, quotes and line breaks.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> lines(1);
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            lines.last() << field, field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lines.last() << field, field.clear();
            lines.append(QStringList()), ++i;
        } else {
            field += c;
        }
    }
    if (lines.last().isEmpty() && field.isEmpty())
        lines.removeLast();
    return lines;
}

// The window of class W that is shown, if any.
template <class W> W *shown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<W *>(window); found && found->isVisible())
            return found;
    }
    return nullptr;
}

const char *const ironCompound = "element_class: 26\ncompound_name: 硫酸亚铁\nchemical_formula: FeSO₄\n"
                                 "uses: 补血剂, \"绿矾\"\n  净水剂\nformula_weight: 151.91\n";

}

void tst_printing::initTestCase()
{
    configureApplication(*qApp);
    QHash<QString, QString> tables = Fixture::standard();
    tables["compound"] += QString("\n") + ironCompound;
    QVERIFY(Fixture::install(tables));
}

void tst_printing::cleanup()
{
    Fixture::closeMainWindow(m_main);
}

void tst_printing::tableIsOnePageOfText_data()
{
    QTest::addColumn<bool>("today");
    QTest::newRow("classic table") << false;
    QTest::newRow("today's table") << true;
}

// One A4 landscape page whose text holds every element's name, and the legend's labels.
void tst_printing::tableIsOnePageOfText()
{
    QFETCH(bool, today);
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    auto *todayItem = m_main->findChild<QAction *>("ME_TODAY");
    todayItem->setChecked(today);
    const QString pdf = m_dir.filePath(today ? "today.pdf" : "classic.pdf");
    saveAs(pdf);
    m_main->findChild<QAction *>("ME_PDF")->trigger();
    QVERIFY(QFile::exists(pdf));

    const QString info = run("pdfinfo", {pdf});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")), qPrintable(info));
    // A glyph shared by a character and its compatibility form may be named by either (金 as U+F90A).
    const QString text = run("pdftotext", {pdf, "-"}).normalized(QString::NormalizationForm_KC)
                             .remove(QRegularExpression("\\s"));
    QStringList missing;
    for (int n = 1; n <= (today ? 118 : 112); ++n) {
        // The name is the caption's Chinese character; 104-112 of the classic table have none.
        const QString caption = m_main->findChild<QPushButton *>(QString("Command1_%1").arg(n))->text();
        const QString name = caption.mid(caption.indexOf(QRegularExpression("[^ 0-9]")), caption.size())
                                 .remove(QRegularExpression("[A-Za-z]+$"));
        // Qt's PDF writer names no character beyond the first 65,536 (𬬻 and seven more of
        // 104-116): they are drawn, but a reader's search cannot find them.
        if (name.size() == 1 || name.isEmpty()) {
            if (!text.contains(name.isEmpty() ? caption.simplified().section(' ', -1) : name))
                missing << caption;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    for (const char *label : {"碱金属", "锕系金属", "Kelvora"})
        QVERIFY2(text.contains(QString::fromUtf8(label)), label);
    if (today)
        QVERIFY(text.contains("鿫"));
    todayItem->setChecked(false);
}

// In greys each category's cells have a grey of their own, and the cells and the legend agree.
void tst_printing::greysTellTheCategoriesApart()
{
    QImage page(1600, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    PeriodicTable::paintPage(painter, page.rect(), Queries::Edition::Classic, true);
    painter.end();

    const QRect area = PeriodicTable::area();
    const qreal scale = std::min(qreal(page.width()) / area.width(), qreal(page.height()) / area.height());
    const QPointF origin = QRectF(page.rect()).center() - QPointF(area.width(), area.height()) * scale / 2;
    QWidget client;
    new PeriodicTable(&client);
    QSet<int> greys;
    // One element of each category: alkali, alkaline earth, main-group metal, non-metal,
    // halogen, noble gas, transition, lanthanide, actinide.
    for (int n : {3, 4, 13, 6, 9, 10, 26, 57, 89}) {
        const QRect cell = client.findChild<QWidget *>(QString("Command1_%1").arg(n))->geometry();
        const QPoint inside = (origin + (QPointF(cell.topLeft() - area.topLeft()) + QPointF(4, 4)) * scale).toPoint();
        const QColor colour = page.pixelColor(inside);
        QVERIFY2(colour.red() == colour.green() && colour.green() == colour.blue(), qPrintable(colour.name()));
        greys << colour.red();
    }
    QCOMPARE(greys.size(), 9);
}

// The element window's card: its title over its fields and the shell diagram, as text.
void tst_printing::elementCard()
{
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    Mouse::click(m_main->findChild<QPushButton *>("Command1_26"));
    formelement *window = nullptr;
    QTRY_VERIFY((window = shown<formelement>()));
    const QString pdf = m_dir.filePath("card.pdf");
    const QString error = Printing::writePdf(pdf, window->windowTitle(), [window](QPainter &p, const QRectF &page, bool) {
        window->paintCard(p, page);
    });
    QCOMPARE(error, QString());
    const QString text = run("pdftotext", {pdf, "-"});
    for (const QString &expected : {window->windowTitle(), QString("元素性质"), QString("Fe"), QString("55.85")})
        QVERIFY2(text.contains(expected), qPrintable(expected + " in " + text));
    const QString unwritable = Printing::writePdf(m_dir.filePath("no/such/folder/card.pdf"), "", [](auto &&...) {});
    QVERIFY(!unwritable.isEmpty());
}

// 导出为 CSV of the compound viewer: UTF-8 with a byte-order mark, a line of headings and
// a line a compound that reads back field for field, commas, quotes and line breaks kept.
void tst_printing::compoundsAsCsv()
{
    m_main = Fixture::showMainWindow();
    QVERIFY(m_main);
    Mouse::click(m_main->findChild<QPushButton *>("Command1_26"));
    frmCompound *viewer = nullptr;
    QTRY_VERIFY((viewer = shown<frmCompound>()));
    QAction *exportCsv = viewer->actions().value(0);
    QVERIFY(exportCsv);
    QCOMPARE(exportCsv->text(), QString("导出为 CSV(&V)…"));
    const QString path = m_dir.filePath("compounds.csv");
    saveAs(path);
    exportCsv->trigger();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> lines = parseCsv(QString::fromUtf8(bytes.mid(3)));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].mid(0, 4), QStringList({"名称", "化学式", "式量", "英文名称"}));
    const QStringList row = lines[1];
    QCOMPARE(row.size(), lines[0].size());
    QCOMPARE(row[0], QString("硫酸亚铁"));
    QCOMPARE(row[1], QString("FeSO₄"));
    QCOMPARE(row[2], QString("151.91"));
    QCOMPARE(row[lines[0].indexOf("用途")], QString("补血剂, \"绿矾\"\n净水剂"));
}

QTEST_MAIN(tst_printing)
#include "tst_printing.moc"
