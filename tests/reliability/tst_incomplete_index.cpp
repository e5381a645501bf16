// A catalogue whose search index does not cover its table (emptied, a row
// left out, a row the table does not hold), which the engine and the index's
// schema both accept: searches read the table instead and find every row,
// the messages line says that the index is incomplete and how to rebuild
// it, and quarrow-catalogue reindex rebuilds it, after which searches use it
// again.
#include "CatalogueFiles.h"
#include "CatalogueWriter.h"
#include "DamagedCatalogues.h"
#include "ToolProcess.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "devices/TForm4.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Sixty names with three stems, 30, 20 and 10 of them; only the 30 of the first stem contain the
// term the tests search for, which is why every search here expects 30.
QStringList drivers() {
    QStringList names;
    for (int r = 1; r <= 30; ++r) names.append(QStringLiteral("NVIDIA GeForce %1").arg(r));
    for (int r = 1; r <= 20; ++r) names.append(QStringLiteral("Radeon %1").arg(r));
    for (int r = 1; r <= 10; ++r) names.append(QStringLiteral("Realtek %1").arg(r));
    return names;
}

// Builds the exact notice expected: the two-argument arg fills %1, in both places, with the path
// and %2 with the index table, then %3 and %4 take the listed and held row counts, e.g. 59 and 60
// when one row is left out.
QString notice(const QString& path, const QString& index, qint64 listed, qint64 rows) {
    return QStringLiteral(
               "The search index of the catalogue '%1' is incomplete (%2 lists %3 rows, the table "
               "holds %4), so searches read every row instead. To rebuild it: quarrow-catalogue "
               "reindex --password kavrel \"%1\"")
        .arg(path, index)
        .arg(listed)
        .arg(rows);
}

// A search counts as using the index when the main window's query contains MATCH, the full-text
// operator; a plain table scan has none.
bool searchUsedTheIndex() { return Form1->ADOQuery1->sqlText().contains(QStringLiteral("MATCH")); }

}  // namespace

class IncompleteIndexTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchesReadTheTableUntilReindexed_data();
    void searchesReadTheTableUntilReindexed();
    void deviceCatalogueWithAnEmptiedIndex();
    void reindexNeedsAnIndex();

private:
    QString file() const { return folder_->filePath(QStringLiteral("vek.mdb")); }

    std::unique_ptr<TemporaryCurrentFolder> folder_;
    std::unique_ptr<RecordingLauncher> launcher_;
};

// Runs before each test function, so every function starts in a fresh folder with a fresh
// launcher.
void IncompleteIndexTest::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    launcher_ = std::make_unique<RecordingLauncher>();
}

// The windows are destroyed first, so no connection is open when the folder goes.
void IncompleteIndexTest::cleanup() {
    DestroyWindows();
    launcher_.reset();
    folder_.reset();
}

void IncompleteIndexTest::searchesReadTheTableUntilReindexed_data() {
    // damage is SQL run against the trigram index of table_1; listed is the row count the index
    // then reports for a table that still holds 60 rows.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("listed");
    // The index's 'delete-all' command empties it, so it lists 0 rows.
    QTest::newRow("emptied")
        << QStringLiteral("INSERT INTO table_1_trigram(table_1_trigram) VALUES ('delete-all')")
        << 0;
    // A 'delete' command for rowid 5 removes that one entry, so it lists 59.
    QTest::newRow("a row left out")
        << QStringLiteral(
               "INSERT INTO table_1_trigram(table_1_trigram, rowid, \"Наименование\") "
               "SELECT 'delete', rowid, \"Наименование\" FROM table_1 WHERE rowid = 5")
        << 59;
    // An entry for rowid 1000, which the table does not hold, makes it list 61.
    QTest::newRow("a row the table does not hold")
        << QStringLiteral(
               "INSERT INTO table_1_trigram(rowid, \"Наименование\") VALUES (1000, 'NVIDIA ghost')")
        << 61;
}

void IncompleteIndexTest::searchesReadTheTableUntilReindexed() {
    QFETCH(QString, damage);
    QFETCH(int, listed);
    WriteDrivers(file(), drivers());
    // RunSql returns an empty string on success, so the engine must accept the damage as valid
    // SQL.
    QCOMPARE(RunSql(file(), damage), QString());

    AnswerEveryDialogWithOk dialogs;
    CreateWindows();
    // Opening the windows raises no dialog; the damage is found only by the first search.
    QCOMPARE(dialogs.take(), QStringList());
    // The first search finds the index incomplete and says so where the
    // search's hint was.
    SearchMainWindow(QStringLiteral("NVIDIA"));
    QCOMPARE(dialogs.take(), QStringList());
    const QString path = Form1->ADOConnection1->filePath();
    // The notice replaces the hint in sEdit1 and sets the table's 60 rows against the index's
    // count.
    QCOMPARE(Form1->sEdit1->text(), notice(path, QStringLiteral("table_1_trigram"), listed, 60));
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("30"));
    QCOMPARE(MainWindowNames().size(), 30);
    // All 30 rows are still found, and they come from reading the table, not from the index.
    QVERIFY(!searchUsedTheIndex());
    // The windows are closed before the tool rebuilds the index.
    DestroyWindows();

    // The tool runs in the folder and names the file relatively; it reports on stderr how many
    // rows the rebuilt index covers.
    const ToolRun run = RunCatalogueTool({QStringLiteral("reindex"), QStringLiteral("--password"),
                                          QStringLiteral("kavrel"), QStringLiteral("vek.mdb")},
                                         folder_->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QStringLiteral(
                          "quarrow-catalogue: rebuilt the search index of vek.mdb over 60 rows\n"));
    // The rebuilt file must pass the integrity check.
    QCOMPARE(StateOf(file(), QStringLiteral("table_1"), QStringLiteral("Наименование")).integrity,
             QStringLiteral("ok"));

    // New windows see a complete index: no notice, the same 30 rows, and a MATCH query.
    CreateWindows();
    SearchMainWindow(QStringLiteral("NVIDIA"));
    QVERIFY2(!Form1->sEdit1->text().contains(QStringLiteral("incomplete")),
             qPrintable(Form1->sEdit1->text()));
    QCOMPARE(dialogs.take(), QStringList());
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("30"));
    QVERIFY(searchUsedTheIndex());
}

// The device window reports the same notice through a dialog instead of the hint box; the dialog
// text may carry a prefix, hence endsWith. The emptied index lists 0 of 3 rows, and 2 of the 3
// devices contain the search term.
void IncompleteIndexTest::deviceCatalogueWithAnEmptiedIndex() {
    const QString path = folder_->filePath(QStringLiteral("dev.mdb"));
    WriteDevices(path, {QStringLiteral("PCI\\VEN_10DE&DEV_0393 GeForce 7300 GT"),
                        QStringLiteral("PCI\\VEN_10DE&DEV_0191 GeForce 8800 GTX"),
                        QStringLiteral("PCI\\VEN_10EC&DEV_8168 RTL8111")});
    QCOMPARE(RunSql(path, QStringLiteral("INSERT INTO device_trigram(device_trigram) "
                                         "VALUES ('delete-all')")),
             QString());
    AnswerEveryDialogWithOk dialogs;
    Form4 = new TForm4;
    Form4->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form4));
    Form4->Edit1->setText(QStringLiteral("GeForce"));
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    const QStringList seen = dialogs.take();
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.front().endsWith(
                 notice(Form4->ADOConnection1->filePath(), QStringLiteral("device_trigram"), 0, 3)),
             qPrintable(seen.front()));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("2"));
}

// A catalogue written with the plain layout has no index, so reindex exits with 2 and leaves the
// file byte for byte as it was. A wrong password also gives exit status 2, with the engine's
// password message.
void IncompleteIndexTest::reindexNeedsAnIndex() {
    WriteDrivers(file(), drivers());
    const QString plain = folder_->filePath(QStringLiteral("plain.mdb"));
    WriteDriverCatalogue(plain, QStringLiteral("kavrel"), {DriverCatalogueColumns(), {}},
                         DriverTableLayout::Plain);
    const QByteArray before = ReadWhole(plain);
    ToolRun run = RunCatalogueTool({QStringLiteral("reindex"), QStringLiteral("--password"),
                                    QStringLiteral("kavrel"), QStringLiteral("plain.mdb")},
                                   folder_->path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("plain.mdb: it has no search index")),
             qPrintable(run.err));
    QCOMPARE(ReadWhole(plain), before);

    run = RunCatalogueTool({QStringLiteral("reindex"), QStringLiteral("--password"),
                            QStringLiteral("wrong"), QStringLiteral("vek.mdb")},
                           folder_->path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("vek.mdb: Not a valid password.")),
             qPrintable(run.err));
}

QUARROW_TEST_MAIN(IncompleteIndexTest)
#include "tst_incomplete_index.moc"
