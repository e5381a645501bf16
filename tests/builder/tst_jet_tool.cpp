/*
 * Tests the quarrow-catalogue tool's convert and export commands on Jet fixture files, running the
 * tool as a process in a fresh temporary folder for each test. Conversion must keep every row and
 * value, protect the result with the given password, produce the same schema as the drivers and
 * devices builders, report progress lines when asked, and leave the Jet file unchanged. Refused
 * inputs and usage errors must exit with code 2, print exact messages and leave no output file.
 * Catalogue contents are compared via ReadCatalogueTable and TableDifference, with absent values
 * mapped to empty text where the tool's text export cannot tell them apart.
 */
#include "CatalogueWriter.h"
#include "JetFixtures.h"
#include "TestSupport.h"
#include "ToolProcess.h"
#include "TsvReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Every object of a catalogue's schema with the statement that made it.
QStringList schemaOf(const QString& path) {
    // Reads SQLite's own schema table; the name and sql columns are located by header so their
    // positions don't matter.
    const CatalogueTable schema = ReadCatalogueTable(path, QStringLiteral("sqlite_schema"));
    const qsizetype name = schema.columns.indexOf(QStringLiteral("name"));
    const qsizetype sql = schema.columns.indexOf(QStringLiteral("sql"));
    QStringList statements;
    for (const QStringList& row : schema.rows) statements.append(row[name] + u'|' + row[sql]);
    // Sorted so two catalogues compare equal whatever order their objects were created in.
    statements.sort();
    return statements;
}

// The table with every absent value as the empty text that tab-separated
// text writes for it.
CatalogueTable withoutAbsentValues(CatalogueTable table) {
    for (QStringList& row : table.rows) {
        for (QString& value : row) {
            // Only a null QString is replaced; the empty value is non-null, so later comparisons
            // see the export's form. The table is taken by value, so the caller's copy is
            // unchanged.
            if (value.isNull()) value = QStringLiteral("");
        }
    }
    return table;
}

}  // namespace

class JetToolTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void conversionKeepsEveryValue_data();
    void conversionKeepsEveryValue();
    void conversionWritesWhatTheBuildersWrite();
    void fileWithoutPasswordConvertsWithoutOne();
    void refusedFilesLeaveNothingBehind_data();
    void refusedFilesLeaveNothingBehind();
    void progressLinesForTheProgram();
    void exportReadsAJetCatalogueAndLeavesItAlone();
    void exportOfAJetCatalogueChecksItsPassword();
    void usageErrors_data();
    void usageErrors();

private:
    // Held by pointer so that init can swap in a new folder; the old one is removed when it is
    // replaced.
    std::unique_ptr<QTemporaryDir> dir_;
};

// QtTest calls init before each test, so every test starts in an empty folder; the checks that
// list a folder's whole content depend on this.
void JetToolTest::init() { dir_ = std::make_unique<QTemporaryDir>(); }

void JetToolTest::conversionKeepsEveryValue_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::newRow("drivers") << "vek-jet4"
                             << "--drivers"
                             << "table_1";
    QTest::newRow("devices") << "dev-jet4"
                             << "--devices"
                             << "device";
    // With no kind option the tool must find the table itself, and both fixtures must give the
    // same result as with an explicit option.
    QTest::newRow("drivers, table found") << "vek-jet4" << QString() << "table_1";
    QTest::newRow("devices, table found") << "dev-jet4" << QString() << "device";
}

void JetToolTest::conversionKeepsEveryValue() {
    QFETCH(QString, fixture);
    QFETCH(QString, kind);
    QFETCH(QString, table);
    CopyJetFixture(fixture + QStringLiteral(".mdb"), dir_->path(), QStringLiteral("in.mdb"));
    QStringList arguments{QStringLiteral("convert"), QStringLiteral("--password"),
                          QStringLiteral("kavrel"), QStringLiteral("in.mdb"),
                          QStringLiteral("out.mdb")};
    // Puts the kind option directly after the command word, before the password.
    if (!kind.isEmpty()) arguments.insert(1, kind);
    const ToolRun run = RunCatalogueTool(arguments, dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const CatalogueTable expected = JetFixtureTable(fixture + QStringLiteral(".tsv"));
    // The whole of stderr is compared, so any extra message fails the test; the row count comes
    // from the fixture's TSV copy.
    QCOMPARE(run.err, QStringLiteral("quarrow-catalogue: converted %1 rows of %2 from in.mdb to "
                                     "out.mdb\n")
                          .arg(expected.rows.size())
                          .arg(table));

    const QString out = dir_->filePath(QStringLiteral("out.mdb"));
    const QString difference = TableDifference(expected, ReadCatalogueTable(out, table));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(CatalogueTakesPassword(out, QStringLiteral("kavrel")));
    // A different password must be refused, so the password check holds and not just any open
    // succeeds.
    QVERIFY(!CatalogueTakesPassword(out, QStringLiteral("secret")));
    // The Jet file is only read; nothing else is left beside it.
    QCOMPARE(LeftAfterBuilds(dir_->path()),
             (QStringList{QStringLiteral("in.mdb"), QStringLiteral("out.mdb")}));
    // The input's bytes must equal the original fixture: conversion reads it without rewriting it.
    QVERIFY(FolderContents(dir_->path()).value(QStringLiteral("in.mdb")) ==
            JetFixtureBytes(fixture + QStringLiteral(".mdb")));
}

void JetToolTest::conversionWritesWhatTheBuildersWrite() {
    CopyJetFixture(QStringLiteral("vek-jet4.mdb"), dir_->path(), QStringLiteral("vek-jet4.mdb"));
    const ToolRun run =
        RunCatalogueTool({QStringLiteral("convert"), QStringLiteral("--password=kavrel"),
                          QStringLiteral("vek-jet4.mdb"), QStringLiteral("converted.mdb")},
                         dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // `drivers` fed the same rows, through the export of the Jet file.
    const ToolRun exported =
        RunCatalogueTool({QStringLiteral("export"), QStringLiteral("--password=kavrel"),
                          QStringLiteral("vek-jet4.mdb")},
                         dir_->path());
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    // The third argument hands the export's output to the drivers command, which builds its
    // catalogue from that text.
    const ToolRun built =
        RunCatalogueTool({QStringLiteral("drivers"), QStringLiteral("--password=kavrel"),
                          QStringLiteral("built.mdb")},
                         dir_->path(), exported.out);
    QVERIFY2(built.exitCode == 0, qPrintable(built.err));
    const QString converted = dir_->filePath(QStringLiteral("converted.mdb"));
    const QString fromText = dir_->filePath(QStringLiteral("built.mdb"));
    // Both ways of producing a driver catalogue must create the same tables, indexes and
    // statements.
    QCOMPARE(schemaOf(converted), schemaOf(fromText));
    // The export writes absent values as empty text, which the builder
    // stores as such.
    const QString difference = TableDifference(
        ReadCatalogueTable(fromText, QStringLiteral("table_1")),
        withoutAbsentValues(ReadCatalogueTable(converted, QStringLiteral("table_1"))));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    // The device catalogue: what the device builder writes for its rows.
    CopyJetFixture(QStringLiteral("dev-jet4.mdb"), dir_->path(), QStringLiteral("dev-jet4.mdb"));
    const ToolRun devices =
        RunCatalogueTool({QStringLiteral("convert"), QStringLiteral("--password=kavrel"),
                          QStringLiteral("dev-jet4.mdb"), QStringLiteral("devices.mdb")},
                         dir_->path());
    QVERIFY2(devices.exitCode == 0, qPrintable(devices.err));
    const QString deviceFile = dir_->filePath(QStringLiteral("devices.mdb"));
    const QString written = dir_->filePath(QStringLiteral("written.mdb"));
    // Writes a device catalogue directly with the library's writer, from the fixture's rows, to
    // compare its schema with that of the converted device file.
    WriteDeviceCatalogue(written, QStringLiteral("kavrel"),
                         JetFixtureTable(QStringLiteral("dev-jet4.tsv")));
    QCOMPARE(schemaOf(deviceFile), schemaOf(written));
}

void JetToolTest::fileWithoutPasswordConvertsWithoutOne() {
    CopyJetFixture(QStringLiteral("vek-jet4-nopassword.mdb"), dir_->path(),
                   QStringLiteral("in.mdb"));
    const ToolRun run =
        RunCatalogueTool({QStringLiteral("convert"), QStringLiteral("--password=kavrel"),
                          QStringLiteral("in.mdb"), QStringLiteral("out.mdb")},
                         dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString out = dir_->filePath(QStringLiteral("out.mdb"));
    // The unprotected fixture holds one row in table_1.
    QCOMPARE(ReadCatalogueTable(out, QStringLiteral("table_1")).rows.size(), 1);
    // As the Jet file did, the catalogue opens with any password.
    QVERIFY(CatalogueTakesPassword(out, QStringLiteral("kavrel")));
    // Although a password was given, the unprotected input yields a catalogue that no password is
    // refused for.
    QVERIFY(CatalogueTakesPassword(out, QStringLiteral("anything")));
}

void JetToolTest::refusedFilesLeaveNothingBehind_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("another password") << "vek-jet4-otherpassword.mdb"
                                      << "--drivers"
                                      << "in.mdb: Not a valid password.";
    QTest::newRow("no table_1") << "vek-jet4-notable.mdb"
                                << "--drivers"
                                << "in.mdb: it holds no table 'table_1'";
    QTest::newRow("no device table") << "vek-jet4.mdb"
                                     << "--devices"
                                     << "in.mdb: it holds no table 'device'";
    // Without a kind option the tool looks for both tables and names both in its refusal.
    QTest::newRow("neither table") << "vek-jet4-notable.mdb" << QString()
                                   << "in.mdb: it holds neither a driver table (table_1) nor a "
                                      "device table (device)";
    // Every .mdb fixture in the access-written folder is expected to lack table_1; each gets its
    // own row named after the file.
    for (const QString& file : QDir(JetFixture(QStringLiteral("access-written")))
                                   .entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
        QTest::newRow(qPrintable(file)) << QStringLiteral("access-written/") + file << "--drivers"
                                        << "in.mdb: it holds no table 'table_1'";
    }
}

void JetToolTest::refusedFilesLeaveNothingBehind() {
    QFETCH(QString, fixture);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    CopyJetFixture(fixture, dir_->path(), QStringLiteral("in.mdb"));
    QStringList arguments{QStringLiteral("convert"), QStringLiteral("--password=kavrel"),
                          QStringLiteral("in.mdb"), QStringLiteral("out.mdb")};
    // Same placement as in the conversion test: the kind option, if any, comes right after
    // convert.
    if (!kind.isEmpty()) arguments.insert(1, kind);
    const ToolRun run = RunCatalogueTool(arguments, dir_->path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, QStringLiteral("quarrow-catalogue: ") + message + u'\n');
    // Only the copied input remains; out.mdb must not exist even partly.
    QCOMPARE(FolderContents(dir_->path()).keys(), QStringList{QStringLiteral("in.mdb")});
}

void JetToolTest::progressLinesForTheProgram() {
    CopyJetFixture(QStringLiteral("vek-jet4.mdb"), dir_->path(), QStringLiteral("in.mdb"));
    const ToolRun run = RunCatalogueTool(
        {QStringLiteral("convert"), QStringLiteral("--password=kavrel"),
         QStringLiteral("--progress-lines"), QStringLiteral("in.mdb"), QStringLiteral("out.mdb")},
        dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Carriage returns are stripped so that lines ended with \r\n, or rewritten in place with \r,
    // still split into one entry per report.
    const QStringList lines =
        QString::fromLatin1(run.out).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    qint64 last = 0;
    for (const QString& line : lines) {
        const QStringList words = line.split(u' ');
        QCOMPARE(words.size(), 3);
        QCOMPARE(words[0], QStringLiteral("rows"));
        // Each line has the form "rows done total"; done never decreases, and the total stays at
        // the fixture's row count.
        QVERIFY(words[1].toLongLong() >= last);
        QCOMPARE(words[2], QStringLiteral("2011"));
        last = words[1].toLongLong();
    }
    // The last report must show the work complete, done equal to total.
    QCOMPARE(lines.last(), QStringLiteral("rows 2011 2011"));
}

void JetToolTest::exportReadsAJetCatalogueAndLeavesItAlone() {
    CopyJetFixture(QStringLiteral("vek-jet4.mdb"), dir_->path(), QStringLiteral("vek.mdb"));
    const ToolRun run = RunCatalogueTool(
        {QStringLiteral("export"), QStringLiteral("vek.mdb"), QStringLiteral("--password=kavrel")},
        dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The export's TSV output is parsed back into a table and compared to the fixture, with absent
    // values as empty text because TSV cannot carry them.
    const QString difference = TableDifference(
        withoutAbsentValues(JetFixtureTable(QStringLiteral("vek-jet4.tsv"))), ParseTsv(run.out));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Export writes to stdout only; the folder still holds just the input, byte for byte as
    // copied.
    QCOMPARE(FolderContents(dir_->path()).keys(), QStringList{QStringLiteral("vek.mdb")});
    QVERIFY(FolderContents(dir_->path()).value(QStringLiteral("vek.mdb")) ==
            JetFixtureBytes(QStringLiteral("vek-jet4.mdb")));
}

void JetToolTest::exportOfAJetCatalogueChecksItsPassword() {
    CopyJetFixture(QStringLiteral("vek-jet4-otherpassword.mdb"), dir_->path(),
                   QStringLiteral("vek.mdb"));
    const ToolRun run = RunCatalogueTool(
        {QStringLiteral("export"), QStringLiteral("vek.mdb"), QStringLiteral("--password=kavrel")},
        dir_->path());
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err, QStringLiteral("quarrow-catalogue: vek.mdb: Not a valid password.\n"));
    // On a wrong password nothing at all is written to stdout, not even a header.
    QCOMPARE(run.out, QByteArray());
}

void JetToolTest::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Arguments follow the convert word that usageErrors adds; this row has no --password at all.
    QTest::newRow("no password") << QStringList{QStringLiteral("in.mdb"), QStringLiteral("out.mdb")}
                                 << "--password is missing";
    QTest::newRow("one file") << QStringList{QStringLiteral("--password=kavrel"),
                                             QStringLiteral("in.mdb")}
                              << "convert takes the Jet file and the file to write";
    QTest::newRow("both kinds") << QStringList{QStringLiteral("--password=kavrel"),
                                               QStringLiteral("--drivers"),
                                               QStringLiteral("--devices"),
                                               QStringLiteral("in.mdb"), QStringLiteral("out.mdb")}
                                << "--drivers and --devices exclude each other";
}

void JetToolTest::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ToolRun run =
        RunCatalogueTool(QStringList{QStringLiteral("convert")} + arguments, dir_->path());
    QCOMPARE(run.exitCode, 2);
    // The specific message must be the first line of stderr.
    QVERIFY2(run.err.startsWith(QStringLiteral("quarrow-catalogue: ") + message + u'\n'),
             qPrintable(run.err));
    // Every usage error is also followed by the convert usage text, which includes this synopsis.
    QVERIFY(run.err.contains(QStringLiteral("quarrow-catalogue convert --password P")));
}

QTEST_GUILESS_MAIN(JetToolTest)
#include "tst_jet_tool.moc"
