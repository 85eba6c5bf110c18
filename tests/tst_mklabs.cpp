#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The build step that writes the lab pages: shared files of data/labs/common/ included
// into each page, faults in a page refused with its file and line.
class tst_mklabs : public QObject
{
    Q_OBJECT

  private slots:
    void includesAreWrittenIntoThePage();
    void badMarkersAreRefused_data();
    void badMarkersAreRefused();
};

namespace {

struct ToolRun
{
    int exitCode;
    QString errors;
};

ToolRun runLabTool(const QString &source, const QString &output)
{
    QProcess tool;
    tool.start(MKLABS, {source, output});
    if (!tool.waitForFinished(60000))
        return {-1, "did not finish"};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardError())};
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A source folder: common/ with a style sheet and a script, each page by its name.
bool makeSource(const QDir &dir, const QHash<QString, QByteArray> &pages)
{
    if (!dir.mkpath("common") || !writeFile(dir.filePath("common/lab.css"), "body{margin:0}\n") ||
        !writeFile(dir.filePath("common/lab.js"), "const W = 640;")) // no last line break
        return false;
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        if (!writeFile(dir.filePath(it.key()), it.value()))
            return false;
    }
    return true;
}

// A page with one line of its own in <style> (line 4), the body (7) and <script> (9).
QByteArray page(const QByteArray &style, const QByteArray &body, const QByteArray &script)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>氢气</title>\n<style>\n" + style +
           "\n</style>\n</head><body>\n" + body + "\n<script>\n" + script + "\n</script>\n</body></html>\n";
}

} // namespace

void tst_mklabs::includesAreWrittenIntoThePage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir source(dir.filePath("labs"));
    const QByteArray plain = page("p{color:red}", "<p>锌粒</p>", "draw();");
    QVERIFY(makeSource(source, {{"a.html", page("<!-- include: common/lab.css -->\np{color:red}", "<p>锌粒</p>",
                                                "<!-- include: common/lab.js -->\ndraw();")},
                                {"b.html", plain}}));

    const QDir out(dir.filePath("program/labs"));
    const ToolRun run = runLabTool(source.path(), out.path());
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    // the shared text in place of each marker, a line break after the last line; the rest as it stands
    QCOMPARE(readFile(out.filePath("a.html")),
             page("body{margin:0}\np{color:red}", "<p>锌粒</p>", "const W = 640;\ndraw();"));
    QCOMPARE(readFile(out.filePath("b.html")), plain);
    QCOMPARE(out.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"a.html", "b.html"}));
}

void tst_mklabs::badMarkersAreRefused_data()
{
    QTest::addColumn<QByteArray>("style");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("fault"); // file:line

    const QByteArray css = "<!-- include: common/lab.css -->";
    const QByteArray js = "<!-- include: common/lab.js -->";
    QTest::newRow("a folder above common") << QByteArray("<!-- include: ../lab.css -->") << QByteArray() << js
                                           << "bad.html:4:";
    QTest::newRow("back out of common") << css << QByteArray()
                                        << QByteArray("<!-- include: common/../bad.html -->") << "bad.html:9:";
    QTest::newRow("an absolute path") << css << QByteArray() << QByteArray("<!-- include: /etc/hostname -->")
                                      << "bad.html:9:";
    QTest::newRow("a link leading out of common")
        << css << QByteArray() << QByteArray("<!-- include: common/out.js -->") << "bad.html:9:";
    QTest::newRow("a missing file") << css << QByteArray() << QByteArray("<!-- include: common/none.js -->")
                                    << "bad.html:9:";
    QTest::newRow("a misspelt marker") << QByteArray("<!-- inclde: common/lab.css -->") << QByteArray() << js
                                       << "bad.html:4:";
    QTest::newRow("a marker without its word") << css << QByteArray() << QByteArray("<!-- common/lab.js -->")
                                               << "bad.html:9:";
    QTest::newRow("an unknown marker in the body")
        << css << QByteArray("<!-- insert: common/lab.js -->") << js << "bad.html:7:";
    QTest::newRow("not alone on its line") << "p{} " + css << QByteArray() << js << "bad.html:4:";
    QTest::newRow("a style sheet in the script") << css << QByteArray() << css << "bad.html:9:";
    QTest::newRow("an include in the body") << css << js << js << "bad.html:7:";
    QTest::newRow("an included file with a marker")
        << css << QByteArray() << QByteArray("<!-- include: common/nested.js -->") << "nested.js:2:";
    QTest::newRow("an included file ending the script")
        << css << QByteArray() << QByteArray("<!-- include: common/closing.js -->") << "closing.js:2:";
}

void tst_mklabs::badMarkersAreRefused()
{
    QFETCH(QByteArray, style);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, script);
    QFETCH(QString, fault);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir source(dir.filePath("labs"));
    QVERIFY(makeSource(source, {{"bad.html", page(style, body, script)},
                                {"good.html", page("<!-- include: common/lab.css -->", "", "")}}));
    QVERIFY(writeFile(source.filePath("common/nested.js"), "const a = 1;\n<!-- include: common/lab.js -->\n"));
    QVERIFY(writeFile(source.filePath("common/closing.js"), "const a = 1;\n</script><script>\n"));
    QVERIFY(writeFile(source.filePath("outside.js"), "const a = 1;\n"));
    QVERIFY(QFile::link("../outside.js", source.filePath("common/out.js")));

    const QDir out(dir.filePath("program/labs"));
    const ToolRun run = runLabTool(source.path(), out.path());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(fault), qPrintable(run.errors));
    QCOMPARE(run.errors.count('\n'), 1); // the fault alone, not what follows from it
    // refused before any page is written
    QVERIFY(!QDir(dir.filePath("program")).exists());
}

QTEST_GUILESS_MAIN(tst_mklabs)
#include "tst_mklabs.moc"
