#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "data/database.h"
#include "data/queries.h"

// The program folder as `cmake --install` lays it out elsewhere: the program beside its
// database and media folders, and nothing that only the build uses.
class tst_programfolder : public QObject
{
    Q_OBJECT

private slots:
    void installedFolderHoldsTheProgramAndNothingElse();
};

void tst_programfolder::installedFolderHoldsTheProgramAndNothingElse()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.start(CMAKE_COMMAND, {"--install", KELVORA_BUILD_DIR, "--prefix", prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAllStandardError().constData());

    const QDir folder(prefix.path());
    const auto entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;
    QCOMPARE(folder.entryList(entries, QDir::Name),
             QStringList({"element.mdb", "flash", "kelvora", "labs", "ocx", "pic", "player"}));
    QCOMPARE(QDir(folder.filePath("ocx")).entryList(entries, QDir::Name), QStringList({"1.htm", "install"}));
    for (const char *program : {"kelvora", "ocx/install"})
        QVERIFY2(QFileInfo(folder.filePath(program)).isExecutable(), program);
    for (const char *media :
         {"pic/danzhi", "pic/def/default.jpg", "labs/flame-test.html", "player/player.html"})
        QVERIFY2(QFileInfo::exists(folder.filePath(media)), media);

    // The database beside the installed program is whole.
    QSqlDatabase db;
    QCOMPARE(Database::open(db, folder.filePath("element.mdb"), "installed"), QString());
    QCOMPARE(Queries::elementList(db).recordCount(), 112);
    Database::close(db);
}

QTEST_GUILESS_MAIN(tst_programfolder)
#include "tst_programfolder.moc"
