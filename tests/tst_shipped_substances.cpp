/*
 * Checks the shipped elemental-substance data in element.mdb and the pictures beside it.
 * initTestCase collects every row for atomic numbers 1–112 into m_rows, which most tests then
 * walk. Two tests run the external picture tool (MKPICS) through runPictureTool. The first checks
 * that redrawing pictures.txt reproduces the shipped pic/ files byte for byte. The second checks
 * that a bad description is refused before anything is written.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include "data/database.h"
#include "data/queries.h"

// The elemental substances as shipped: the built element.mdb and the pictures in pic/.
class tst_shipped_substances : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();

    void everySubstanceIsNamedOnceAndFoundByName();
    void everyPictureIsThereInTheBoxShape();
    void defaultPictureIsAJpeg();
    void temperaturesAreReadableAndInOrder();
    void densitiesCarryTheirUnit();
    void textsAreCleanChinese();
    void picturesAreDrawnTheSameEachTime();
    void pictureToolRefusesBadDescriptions_data();
    void pictureToolRefusesBadDescriptions();

  private:
    QSqlDatabase m_db;
    // A null cell is kept as a null QString, unlike an empty one, so isNull() tells "no value"
    // from "empty text".
    QList<QStringList> m_rows; // every danzhi row by column position; Null is a null QString
};

namespace {

// Positions of the columns in a substancesOfElement row; only the ones the tests read are named.
enum Column {
    AtomicNumber = 1,
    Formula = 2,
    Name = 3,
    PictureFile = 5,
    Density = 6,
    MeltingPoint = 7,
    BoilingPoint = 8,
    Source = 12,
    PhysicalState = 13,
    Uses = 14,
    Remarks = 15,
};
// Every row is read as this many columns, whatever the query returns beyond them.
constexpr int kColumns = 16;

const QDir kProgramDir(KELVORA_PROGRAM_DIR);
const QString kPictures = QString(KELVORA_SOURCE_DIR) + "/data/pictures.txt";

struct ToolRun
{
    // -1 when the tool crashed or ran past the time limit; otherwise its own exit code.
    int exitCode;
    QString errors;
};

ToolRun runPictureTool(const QString &pictures, const QString &outDir)
{
    QProcess tool;
    tool.start(MKPICS, {pictures, outDir});
    // Allows the tool up to 60 s to finish.
    if (!tool.waitForFinished(60000))
        return {-1, "did not finish"};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardError())};
}

// Only files inside direct subfolders count; files at the top and anything deeper are left out.
// The list is sorted so runs compare in a stable order.
QStringList filesBelow(const QDir &dir) // folder/file, one level deep
{
    QStringList files;
    for (const QString &folder : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &file : QDir(dir.filePath(folder)).entryList(QDir::Files))
            files << folder + '/' + file;
    }
    files.sort();
    return files;
}

} // namespace

void tst_shipped_substances::initTestCase()
{
    QCOMPARE(Database::open(m_db, kProgramDir.filePath("element.mdb"), "shipped"), QString());
    // Only atomic numbers 1–112 are gathered; everySubstanceIsNamedOnceAndFoundByName relies on
    // this range.
    for (int element = 1; element <= 112; ++element) {
        Recordset rs = Queries::substancesOfElement(m_db, element);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < kColumns; ++i)
                row << (rs.isNull(i) ? QString() : rs.value(i));
            m_rows << row;
        }
    }
    // An empty result would let every per-row test pass without checking anything.
    QVERIFY(!m_rows.isEmpty());
}

void tst_shipped_substances::cleanupTestCase()
{
    Database::close(m_db);
}

void tst_shipped_substances::everySubstanceIsNamedOnceAndFoundByName()
{
    // Rows under an atomic number outside 1-112 would never be listed.
    QCOMPARE(Queries::substanceNames(m_db).recordCount(), m_rows.size());
    QSet<QString> names;
    for (const QStringList &row : m_rows) {
        const QString &name = row[Name];
        QVERIFY2(!name.isEmpty(), qPrintable(row[Formula]));
        // Names must be unique, or a lookup by name would be ambiguous.
        QVERIFY2(!names.contains(name), qPrintable(name + " is listed twice"));
        names.insert(name);
        QVERIFY2(!row[Formula].isEmpty(), qPrintable(name));
        // The viewer looks a clicked entry up by its name alone.
        Recordset found = Queries::substanceByName(m_db, name);
        QVERIFY2(found.recordCount() == 1, qPrintable(name + " is not found once by its name"));
        // The one row found must belong to the same element as the listed row.
        QCOMPARE(found.value(AtomicNumber), row[AtomicNumber]);
    }
}

void tst_shipped_substances::everyPictureIsThereInTheBoxShape()
{
    // A bare file name only: no folder part, no dots other than the one before png or jpg.
    const QRegularExpression plainName("^[A-Za-z0-9_-]+\\.(png|jpg)$");
    // 2415 / 1215 ≈ 1.988, so a 400 × 200 picture (2.0) differs by 0.012 and passes the 0.05
    // allowance.
    const double boxShape = 2415.0 / 1215.0; // the viewer stretches pictures to its box
    for (const QStringList &row : m_rows) {
        const QString &file = row[PictureFile];
        QVERIFY2(plainName.match(file).hasMatch(), qPrintable(row[Name] + ": " + file));
        const QImage picture(kProgramDir.filePath("pic/danzhi/" + file));
        QVERIFY2(!picture.isNull(), qPrintable(file + " is missing or unreadable"));
        QVERIFY2(qAbs(double(picture.width()) / picture.height() - boxShape) < 0.05, qPrintable(file));
    }
}

void tst_shipped_substances::defaultPictureIsAJpeg()
{
    QImageReader reader(kProgramDir.filePath("pic/def/default.jpg"));
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QVERIFY(!reader.read().isNull());
}

void tst_shipped_substances::temperaturesAreReadableAndInOrder()
{
    // "1538℃", "-259.2℃", ">3500℃", "616℃（升华）", "817℃（3.7 MPa 下）"
    const QRegularExpression temperature("^(>|约)?(-?\\d+(\\.\\d+)?)℃(（[^（）]+）)?$");
    for (const QStringList &row : m_rows) {
        double points[2] = {};
        for (int i : {0, 1}) {
            const QString &text = row[MeltingPoint + i];
            // A missing point leaves 0 in points[i], but the order is compared only when both
            // points are present.
            if (text.isNull())
                continue;
            const QRegularExpressionMatch m = temperature.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(row[Name] + ": " + text));
            points[i] = m.captured(2).toDouble();
        }
        const bool both = !row[MeltingPoint].isNull() && !row[BoilingPoint].isNull();
        // A boiling text marked 升华 is exempt from the order check.
        if (both && !row[BoilingPoint].contains("升华"))
            QVERIFY2(points[0] < points[1],
                     qPrintable(row[Name] + ": " + row[MeltingPoint] + " / " + row[BoilingPoint]));
    }
}

void tst_shipped_substances::densitiesCarryTheirUnit()
{
    // A number, one space, then exactly one of the two units.
    const QRegularExpression density("^\\d+(\\.\\d+)? (g/cm³|g/L（标准状况）)$");
    for (const QStringList &row : m_rows) {
        if (row[Density].isNull())
            continue;
        const QRegularExpressionMatch m = density.match(row[Density]);
        QVERIFY2(m.hasMatch(), qPrintable(row[Name] + ": " + row[Density]));
        // gases at standard conditions in g/L, solids and liquids in g/cm³
        const bool gas = row[PhysicalState].contains("气体");
        QVERIFY2((m.captured(2) == "g/L（标准状况）") == gas, qPrintable(row[Name] + ": " + row[Density]));
    }
}

void tst_shipped_substances::textsAreCleanChinese()
{
    // Both source text files must decode as UTF-8 with no errors.
    for (const QString &path : {QString(KELVORA_SOURCE_DIR) + "/data/danzhi.txt", kPictures}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(file.readAll());
        QVERIFY2(!utf8.hasError(), qPrintable(path + " is not UTF-8"));
    }
    // what UTF-8 read as Latin-1 or GBK, or a lost character, looks like
    const QStringList garbled{"Ã", "Â", "â€", "锟斤拷", QString(QChar::ReplacementCharacter)};
    const QRegularExpression chinese("\\p{Han}");
    for (const QStringList &row : m_rows) {
        for (const QString &value : row) {
            for (const QString &mark : garbled)
                QVERIFY2(!value.contains(mark), qPrintable(row[Name] + ": " + value));
            // No leading or trailing whitespace in any value; a null value passes.
            QVERIFY2(value == value.trimmed(), qPrintable(row[Name] + ": '" + value + "'"));
        }
        // These free-text columns, when present, must hold at least one Han character.
        for (int column : {Name, Source, PhysicalState, Uses, Remarks}) {
            if (!row[column].isNull())
                QVERIFY2(row[column].contains(chinese), qPrintable(row[Name] + ": " + row[column]));
        }
    }
}

void tst_shipped_substances::picturesAreDrawnTheSameEachTime()
{
    QTemporaryDir again;
    QVERIFY(again.isValid());
    const ToolRun run = runPictureTool(kPictures, again.path());
    // The tool must succeed before its output is compared.
    QCOMPARE(run.exitCode, 0);
    const QDir shipped(kProgramDir.filePath("pic"));
    const QStringList files = filesBelow(QDir(again.path()));
    QVERIFY(!files.isEmpty());
    // Only files the tool drew are compared; a shipped file it no longer draws is not checked
    // here.
    for (const QString &file : files) {
        QFile a(QDir(again.path()).filePath(file)), b(shipped.filePath(file));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY2(a.readAll() == b.readAll(), qPrintable(file + " differs from the last drawing"));
    }
}

void tst_shipped_substances::pictureToolRefusesBadDescriptions_data()
{
    QTest::addColumn<QString>("records");
    QTest::addColumn<int>("badLine");
    const QString good = "picture_file: Fe.png\nname: 铁\nshape: ingot\ncolour: #aeb0b2\n"
                         "lustre: metallic\n\n";
    QTest::newRow("file outside the folder")
        << good + "picture_file: ../x.png\nname: x\nshape: ingot\ncolour: #000000\nlustre: dull\n"
        << 7;
    QTest::newRow("folder outside pic")
        << good + "picture_file: x.png\nfolder: ..\nname: x\nshape: ingot\ncolour: #000000\n"
                  "lustre: dull\n"
        << 7;
    QTest::newRow("unknown shape")
        << good + "picture_file: x.png\nname: x\nshape: blob\ncolour: #000000\nlustre: dull\n"
        << 7;
    QTest::newRow("colour by name")
        << good + "picture_file: x.png\nname: x\nshape: ingot\ncolour: red\nlustre: dull\n"
        << 7;
    QTest::newRow("misspelt column")
        << good + "picture_file: x.png\nname: x\nshape: ingot\ncolor: #000000\nlustre: dull\n"
        << 7;
    QTest::newRow("same file twice") << good + good << 7;
}

void tst_shipped_substances::pictureToolRefusesBadDescriptions()
{
    QFETCH(QString, records);
    QFETCH(int, badLine);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString pictures = dir.filePath("pictures.txt");
    QFile file(pictures);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(records.toUtf8());
    file.close();
    const QDir out(dir.filePath("pic"));

    const ToolRun run = runPictureTool(pictures, out.path());
    // Exit code 1 marks a refused description, distinct from -1 for a crash or timeout.
    QCOMPARE(run.exitCode, 1);
    // The error must name the file and the line, as "pictures.txt:7:".
    QVERIFY2(run.errors.contains(QString("pictures.txt:%1:").arg(badLine)), qPrintable(run.errors));
    // refused before anything is drawn, inside the folder or beside it
    QVERIFY(!out.exists());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"pictures.txt"});
}

QTEST_GUILESS_MAIN(tst_shipped_substances)
#include "tst_shipped_substances.moc"
