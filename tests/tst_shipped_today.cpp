/*
 * Checks the Today edition of the shipped element table on the connection initTestCase opens. All
 * 118 rows must come in order, and rows 104–118 must carry their symbols, mass, shells and filled
 * columns. Every name's pinyin is checked against the Unihan kMandarin readings, allowing the
 * chemistry overrides. Every character is checked against the kSimplifiedVariant mappings from a
 * bzip2-packed Unihan file, unpacked by running the bzip2 program.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include "data/database.h"
#include "data/queries.h"

// The shipped data of today's periodic table: the rows of 104-118 and the pinyin of every
// element name, cross-checked against the Unihan readings.
class tst_shipped_today : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void todaysRows();
    void pinyinOfEveryName();
    void namesInTheirSimplifiedForm();

  private:
    QSqlDatabase m_db;
};

void tst_shipped_today::initTestCase()
{
    QCOMPARE(Database::open(m_db, KELVORA_PROGRAM_DIR "/element.mdb", "shipped"), QString());
}

void tst_shipped_today::cleanupTestCase()
{
    Database::close(m_db);
}

void tst_shipped_today::todaysRows()
{
    // Symbols for 104–118 in order, indexed by z - 104.
    const QStringList symbols{"Rf", "Db", "Sg", "Bh", "Hs", "Mt", "Ds", "Rg",
                              "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};
    Recordset rows = Queries::elements(m_db, Queries::Edition::Today);
    QCOMPARE(rows.recordCount(), 118);
    int z = 0;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        ++z;
        // Rows must come in atomic-number order with no gaps.
        QCOMPARE(rows.value(0), QString::number(z));
        QVERIFY2(!rows.isNull(2), qPrintable(rows.value(0))); // every element has its Chinese name
        if (z < 104)
            continue;
        const QString at = rows.value(0);
        QCOMPARE(rows.value(1), symbols[z - 104]);
        // A mass in brackets with exactly three digits.
        QVERIFY2(QRegularExpression("^\\[\\d{3}\\]$").match(rows.value(4)).hasMatch(), qPrintable(at));
        // Shells: three characters each, adding up to the atomic number.
        const QString shells = rows.value(6);
        // Three characters per shell, so 7 shells need 21 characters; the numbers in them must add
        // up to z, for example 104.
        QCOMPARE(shells.size(), 3 * rows.value(5).toInt());
        int sum = 0;
        for (const QString &n : shells.split(' ', Qt::SkipEmptyParts))
            sum += n.toInt();
        QCOMPARE(sum, z);
        QVERIFY2(rows.value(Queries::remarksColumn).contains("预测"), qPrintable(at));
        // Further columns that every row from 104 on must fill.
        for (const int column : {3, 11, 12, 13, 14, 15, 17})
            QVERIFY2(!rows.isNull(column), qPrintable(QString("%1, column %2").arg(at).arg(column)));
    }
}

// One reading with its tone per name; the Unihan reading unless chemistry reads otherwise.
void tst_shipped_today::pinyinOfEveryName()
{
    QFile file(UNIHAN_READINGS);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> mandarin;
    // Lines look like "U+XXXX<tab>kMandarin<tab>readings". mid(2) drops the "U+", and only the
    // first reading is kept.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() == 3 && cells[1] == "kMandarin") {
            const char32_t code = char32_t(cells[0].mid(2).toUInt(nullptr, 16));
            mandarin.insert(QString::fromUcs4(&code, 1), QString::fromUtf8(cells[2]).section(' ', 0, 0));
        }
    }
    // Readings chemistry uses in place of Unihan's first reading.
    const QHash<QString, QString> chemistry{{"铍", "pí"}, {"锔", "jú"}};
    // Lowercase letters with tone marks only; no digits, spaces or capitals.
    static const QRegularExpression syllable("^[a-zāáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜü]+$");
    Recordset rows = Queries::elements(m_db, Queries::Edition::Today);
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QString name = rows.value(2), pinyin = rows.value(Queries::pinyinColumn);
        QVERIFY2(syllable.match(pinyin).hasMatch(), qPrintable(name + " " + pinyin));
        // A name that is neither overridden nor in Unihan gets an empty expectation and fails.
        QCOMPARE(pinyin, chemistry.value(name, mandarin.value(name)));
    }
}

// Every character of an element name is the standard simplified one: Unihan names no
// simplified variant of it (112 is 鿔, not its traditional form 鎶).
void tst_shipped_today::namesInTheirSimplifiedForm()
{
    QProcess unpack;
    unpack.start("bzip2", {"-dc", UNIHAN_VARIANTS});
    // Waits up to 30 s, and bzip2 must exit with code 0.
    QVERIFY(unpack.waitForFinished(30000) && unpack.exitCode() == 0);
    QHash<QString, QString> simplified;
    for (const QByteArray &line : unpack.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> cells = line.split('\t');
        if (cells.size() == 3 && cells[1] == "kSimplifiedVariant") {
            const char32_t from = char32_t(cells[0].mid(2).toUInt(nullptr, 16));
            // The value may carry a source tag after '<', which is cut off before parsing.
            const char32_t to = char32_t(cells[2].mid(2).split('<').first().toUInt(nullptr, 16));
            // A character listed as its own simplified variant is already simplified, so it is not
            // put in the map.
            if (from != to)
                simplified.insert(QString::fromUcs4(&from, 1), QString::fromUcs4(&to, 1));
        }
    }
    // A known entry proves the variants file was unpacked and parsed.
    QCOMPARE(simplified.value("鎶"), "鿔");
    Recordset rows = Queries::elements(m_db, Queries::Edition::Today);
    for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
        const QString name = rows.value(2);
        for (const char32_t c : name.toUcs4()) {
            const QString character = QString::fromUcs4(&c, 1);
            // Any character that has a simplified variant fails, and the message shows what it
            // should become.
            QVERIFY2(!simplified.contains(character), qPrintable(name + " → " + simplified.value(character)));
        }
    }
    QCOMPARE(Queries::elementByNumber(m_db, 112, Queries::Edition::Today).value(2), "鿔");
}

QTEST_MAIN(tst_shipped_today)
#include "tst_shipped_today.moc"
