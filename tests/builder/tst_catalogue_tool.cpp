/*
 * Runs the catalogue tool as a separate process through RunCatalogueTool, feeding it standard
 * input, and checks its exit code, its standard error text, its standard output and the files left
 * in the folder. A build is checked by reading it back with the tool's own export command and
 * comparing the text. Data-driven slots pair a _data table with a body that fetches its columns.
 * Most tests share the fixture's one temporary folder dir_, so each uses output names of its own
 * and looks only at files starting with that name. Tests that need an empty folder make their own
 * QTemporaryDir. The helpers build driver rows, create existing outputs of several kinds, and
 * reduce a path to a fingerprint, so that a refused build can be shown to have left it unchanged.
 */
#include "CatalogueWriter.h"
#include "TestSupport.h"
#include "ToolProcess.h"
#include "TsvReader.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Builds one driver row of eight tab-separated fields: the given name and seven fixed values,
// ending in a newline and encoded as UTF-8. The tests below count on eight fields. Appending one
// more field reports "9 field(s)", and the one-byte-over cases depend on the eight-value row
// overhead.
QByteArray driverRow(const QString& name) {
    return (name +
            QStringLiteral("\tВидеокарта\tWindows XP, Vista, 7\t12,4 МБ\t6.14.13.1\t"
                           "www.nvidia.com/drivers\thttps://www.nvidia.com/drivers\t2026.12\n"))
        .toUtf8();
}

// Returns an empty array both for an empty file and for one that cannot be opened, so callers
// cannot tell these apart.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What an existing output is before a build is pointed at it.
enum class Existing {
    TextFile,
    EmptyFile,
    // Made with the test library's writer, so it is a catalogue that a drivers build accepts as
    // its own kind, according to the data rows below.
    DriverCatalogue,
    DeviceCatalogue,
    Folder,
    // This kind and DeadLink cannot be made on Windows: makeExisting returns false there, and the
    // test using them is skipped.
    Fifo,
    DeadLink
};

// Makes `path` what `kind` says; false where this system cannot.
bool makeExisting(Existing kind, const QString& path) {
    switch (kind) {
        case Existing::TextFile:
        // EmptyFile shares this branch. Opening for writing creates or truncates the file to zero
        // bytes, and only TextFile writes anything. The file is closed when QFile goes out of
        // scope.
        case Existing::EmptyFile: {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) return false;
            if (kind == Existing::TextFile) file.write("notes that are not a catalogue\n");
            return true;
        }
        case Existing::DriverCatalogue:
            // Writes the driver header and one row, parsed by ParseTsv, under the same password
            // that the builds in these tests use. The branch then returns true.
            WriteDriverCatalogue(
                path, QStringLiteral("kavrel"),
                ParseTsv(DriverHeaderLine() + driverRow(QStringLiteral("Intel I219-V"))));
            return true;
        case Existing::DeviceCatalogue:
            // A device table with two named columns and one row, written under the same password.
            WriteDeviceCatalogue(path, QStringLiteral("kavrel"),
                                 {{QStringLiteral("Код"), QStringLiteral("device")},
                                  {{QStringLiteral("1"), QStringLiteral("PCI\\VEN_8086")}}});
            return true;
        case Existing::Folder:
            // mkpath also returns true when the folder is already there.
            return QDir().mkpath(path);
        case Existing::Fifo:
#if defined(Q_OS_WIN)
            return false;
#else
            // Creates a named pipe in place of the output. Any process that opened it for reading
            // or writing would block, so the expected refusal must come before any such open.
            return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
#endif
        case Existing::DeadLink:
#if defined(Q_OS_WIN)
            return false;
#else
            // The relative target resolves beside the link, in a folder with no such file. The
            // link therefore points to nothing, and the expected message shows the target as
            // '<folder>/nowhere.mdb'.
            return QFile::link(QStringLiteral("nowhere.mdb"), path);
#endif
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// The bytes of a file, or what a folder, pipe or link is.
QByteArray stateOf(const QString& path) {
    // isDir and isFile follow symbolic links, so isSymLink is checked first. Otherwise a link to a
    // folder would read as "folder" and a link to a file as that file's contents.
    const QFileInfo info(path);
    if (info.isSymLink()) return "link to " + info.symLinkTarget().toUtf8();
    if (info.isDir()) return "folder";
    if (!info.isFile()) return "not a regular file";
    // A 32-byte SHA-256 digest of the bytes. A missing path never gets here, because isFile is
    // false for it and it reads as "not a regular file".
    return QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256);
}

// Splits exported text into rows of fields. Empty lines are skipped, so the final newline adds no
// row, and a count includes the header. For example, 3000 sample rows give 3001.
QList<QStringList> tsvRows(const QByteArray& text) {
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts)) {
        rows.append(line.split(u'\t'));
    }
    return rows;
}

}  // namespace

// Lets Existing be a column type in QTest::addColumn and be fetched with QFETCH.
Q_DECLARE_METATYPE(Existing)

class TestCatalogueTool : public QObject {
    Q_OBJECT

private slots:
    // Each *_data slot fills the rows that QTest passes, one at a time, to the slot of the same
    // name without the suffix.
    void badDriverInputStopsTheBuild_data();
    void badDriverInputStopsTheBuild();
    void failedBuildKeepsThePreviousCatalogue();
    void driversThenExportGivesTheRowsBack_data();
    void driversThenExportGivesTheRowsBack();
    void exportRefusesAWrongPassword();
    void folderAndFileNamedInCyrillicWithBlanks();
    void usageErrors_data();
    void usageErrors();
    void helpNamesEveryCommand();
    void versionIsPrinted();
    void messagesNameTheirFile_data();
    void messagesNameTheirFile();
    void exportNeedsADriverOrDeviceTable();
    void progressIsShownOnlyOnATerminal();
    void sampleIsTheSameForTheSameSeed();
    void sampleLooksLikeADriverCatalogue();
    void smallSampleStillHasTheExampleModel();
    void sampleWithoutKnownDevicesIsRefused();
    void mixedNamesAddAKindOfDeviceInRussianToEveryName();
    void valuesTheProgramCannotReadAreRefused_data();
    void valuesTheProgramCannotReadAreRefused();
    void anOutputThatIsNotACatalogueIsKept_data();
    void anOutputThatIsNotACatalogueIsKept();
    void aSymbolicLinkKeepsLeadingToTheNewCatalogue();
    void aReplacedCatalogueKeepsItsPermissions();

private:
    // One folder for every slot of this object, kept until the object is destroyed. Files from
    // earlier slots stay in it, which is why each test uses names of its own.
    QTemporaryDir dir_;
};

// Each row gives the input bytes, the line number the tool must report, and a fragment its message
// must contain.
void TestCatalogueTool::badDriverInputStopsTheBuild_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");

    const QByteArray header = DriverHeaderLine();
    const QByteArray good = driverRow(QStringLiteral("NVIDIA GeForce 7300 GT"));
    QByteArray manyRows = header;
    for (int i = 0; i < 1000; ++i) manyRows += good;

    QTest::newRow("too few fields") << header + good + "a\tb\n" << 3 << "2 field(s)";
    QTest::newRow("too many fields") << header + good.chopped(1) + "\textra\n" << 2 << "9 field(s)";
    QTest::newRow("blank line among rows") << header + good + "\n" + good << 3 << "line is empty";
    QTest::newRow("blank line at the end") << header + good + "\n" << 3 << "line is empty";
    QTest::newRow("invalid UTF-8")
        << header + good + good + "GeForce \xC3\x28" + good.mid(7) << 4 << "not valid UTF-8";
    QTest::newRow("UTF-8 cut off at the end of a line") << header + good.chopped(1) + "\xD0\n"
                                                        << 2 << "not valid UTF-8";
    QTest::newRow("invalid UTF-8 in the header")
        << "\xFF" + header + good << 1 << "not valid UTF-8";
    QTest::newRow("error after many rows") << manyRows + "broken\n" << 1002 << "1 field(s)";
    QTest::newRow("positions 1 to 4 broken")
        << QStringLiteral("Устройство\tНаименование\tos\tРазмер\tВерсия\turl\tURLdr\tver\n")
                   .toUtf8() +
               good
        << 1 << "must be 'Устройство'";
    // Seven names with no 'ver', so the header lacks one required column.
    QTest::newRow("column missing")
        << QStringLiteral("Наименование\tУстройство\tos\tРазмер\tВерсия\turl\tURLdr\n").toUtf8()
        << 1 << "lacks the column 'ver'";
    // chopped(1) removes the header's newline, so the repeated "url" is a ninth name on the same
    // line.
    QTest::newRow("column named twice") << header.chopped(1) + "\turl\n" << 1 << "named twice";
    QTest::newRow("column without a name") << header.chopped(1) + "\t\n" << 1 << "without a name";
    QTest::newRow("no header") << QByteArray() << 1 << "header line";

    QByteArray crOnly = header + good + good;
    crOnly.replace('\n', '\r');
    QTest::newRow("lines ending in CR only") << crOnly << 1 << "the lines end in CR only";
    QTest::newRow("CR inside a row")
        << header + good + good.left(10) + "\r" + good.mid(10) << 3 << "holds a CR";
    const QString text = QString::fromUtf8(header + good);
    // The header and row as raw UTF-16 code units in this machine's byte order, two bytes per
    // unit.
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16 with a byte order mark")
        << QByteArray("\xFF\xFE") + utf16 << 1 << "the text is UTF-16";
    QTest::newRow("UTF-16 without one") << utf16 << 1 << "is the text UTF-16?";
    QTest::newRow("NUL in a value")
        << header + good + good.left(5) + QByteArray(1, '\0') + good.mid(5) << 3 << "NUL byte";
    // The driver header has eight names. Adding 493 gives 501 columns, one over the 500 limit.
    QByteArray columns501 = header.chopped(1);
    for (int c = 0; c < 493; ++c) columns501 += "\tc" + QByteArray::number(c);
    QTest::newRow("501 columns") << columns501 + "\n"
                                 << 1
                                 << "the header names 501 columns; the program reads tables of "
                                    "at most 500 columns";
    // 8 + 2992 gives 3000 names, and the message reports that count.
    QByteArray columns3000 = header.chopped(1);
    for (int c = 0; c < 2992; ++c) columns3000 += "\tc" + QByteArray::number(c);
    QTest::newRow("3000 columns") << columns3000 + "\n" << 1 << "names 3000 columns";
    // 25000 bytes in one name already reaches the limit, and the other eight names push the total
    // over it.
    QTest::newRow("names too long together")
        << header.chopped(1) + "\t" + QByteArray(25000, 'n') + "\n"
        << 1 << "bytes together; the program reads tables whose names take at most 25000 bytes";
    // Three spellings of the same engine-reserved name, each added as a ninth column.
    for (const char* name : {"oid", "_ROWID_", "rowid"}) {
        QTest::newRow(qPrintable(QStringLiteral("column named %1").arg(QLatin1String(name))))
            << header.chopped(1) + "\t" + name + "\n"
            << 1 << "reserved by the database engine";
    }
}

// Each refused input must end with exit code 2 and a message naming the line. No file starting
// with out.mdb may remain: neither the output nor a temporary file beside it.
void TestCatalogueTool::badDriverInputStopsTheBuild() {
    QFETCH(QByteArray, input);
    QFETCH(int, line);
    QFETCH(QString, message);

    const ToolRun run = RunCatalogueTool({QStringLiteral("drivers"), QStringLiteral("--password"),
                                          QStringLiteral("kavrel"), QStringLiteral("out.mdb")},
                                         dir_.path(), input);

    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("line %1: ").arg(line)), qPrintable(run.err));
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(FilesStartingWith(dir_.path(), QStringLiteral("out.mdb")), QStringList());
}

// A good build, then a refused build to the same path. Export must return the first input byte for
// byte, and keep.mdb must be the only file of that name.
void TestCatalogueTool::failedBuildKeepsThePreviousCatalogue() {
    const QStringList arguments{QStringLiteral("drivers"), QStringLiteral("--password"),
                                QStringLiteral("kavrel"), QStringLiteral("keep.mdb")};
    const QByteArray first = DriverHeaderLine() + driverRow(QStringLiteral("Realtek RTL8139"));
    QCOMPARE(RunCatalogueTool(arguments, dir_.path(), first).exitCode, 0);

    QCOMPARE(RunCatalogueTool(arguments, dir_.path(), DriverHeaderLine() + "broken\n").exitCode, 2);

    const ToolRun exported =
        RunCatalogueTool({QStringLiteral("export"), QStringLiteral("keep.mdb"),
                          QStringLiteral("--password"), QStringLiteral("kavrel")},
                         dir_.path());
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.out, first);
    QCOMPARE(FilesStartingWith(dir_.path(), QStringLiteral("keep.mdb")),
             QStringList{QStringLiteral("keep.mdb")});
}

// Each row builds from input and expects export to return expected.
void TestCatalogueTool::driversThenExportGivesTheRowsBack_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // A ninth column, Cyrillic, quotes, wildcards, empty values and a name
    // outside the Basic Multilingual Plane, in an order that is not sorted.
    const QByteArray table = QStringLiteral(
                                 "Наименование\tУстройство\tos\tРазмер\tВерсия\turl\tURLdr\tver\t"
                                 "Примечание\n"
                                 "Realtek HD Audio\tЗвуковая карта\tWindows 7\t250,0 МБ\t6.0.9\t"
                                 "www.realtek.com\t\t2026.12\tбез быстрой ссылки\n"
                                 "Драйвер «Ёлка» 100% O'Neil_\tДругое\t\t1 КБ\t1\tх.рф\t"
                                 "http://х.рф\t2026.12\t\"кавычки\"\n"
                                 "\t\t\t\t\t\t\t2026.12\t\n"
                                 "Emoji 🚀 driver\tВидеокарта\tWindows 11\t3,1 МБ\t2\ta.example\t"
                                 "https://a.example\t2026.12\t.\n")
                                 .toUtf8();
    // The default build and one with --plain must both give the same table back.
    QTest::newRow("trigram table") << QStringList() << table << table;
    QTest::newRow("plain table") << QStringList{QStringLiteral("--plain")} << table << table;

    // A UTF-8 byte order mark and CR LF line ends in the input. Export returns plain LF text
    // without the mark, which is why expected differs from input in this row.
    QByteArray windows = "\xEF\xBB\xBF" + table;
    windows.replace("\n", "\r\n");
    QTest::newRow("byte order mark and CR LF") << QStringList() << windows << table;
}

void TestCatalogueTool::driversThenExportGivesTheRowsBack() {
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    // The password contains a blank and is passed as a single argument, so it must reach the tool
    // unsplit.
    const ToolRun built =
        RunCatalogueTool(QStringList{QStringLiteral("drivers"), QStringLiteral("--password"),
                                     QStringLiteral("p w")} +
                             options + QStringList{QStringLiteral("round.mdb")},
                         dir_.path(), input);
    QVERIFY2(built.exitCode == 0, qPrintable(built.err));

    const ToolRun exported =
        RunCatalogueTool({QStringLiteral("export"), QStringLiteral("round.mdb"),
                          QStringLiteral("--password"), QStringLiteral("p w")},
                         dir_.path());
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    // Compared as strings so that a failure prints readable Cyrillic rather than bytes.
    QCOMPARE(QString::fromUtf8(exported.out), QString::fromUtf8(expected));
}

void TestCatalogueTool::exportRefusesAWrongPassword() {
    const QByteArray input = DriverHeaderLine() + driverRow(QStringLiteral("Intel I219-V"));
    QCOMPARE(RunCatalogueTool({QStringLiteral("drivers"), QStringLiteral("--password"),
                               QStringLiteral("kavrel"), QStringLiteral("locked.mdb")},
                              dir_.path(), input)
                 .exitCode,
             0);

    // The password differs from the build's only in the case of its first letter.
    const ToolRun run = RunCatalogueTool({QStringLiteral("export"), QStringLiteral("locked.mdb"),
                                          QStringLiteral("--password"), QStringLiteral("Kavrel")},
                                         dir_.path());
    // A refused password ends with code 2, a message naming the file, and nothing on standard
    // output.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("locked.mdb: Not a valid password.")),
             qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
}

// Windows hands such names to a program only in its wide-character command
// line, and opens them only through its wide-character calls.
void TestCatalogueTool::folderAndFileNamedInCyrillicWithBlanks() {
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("Драйверы и базы")));
    const QString file = QStringLiteral("Драйверы и базы/каталог драйверов.mdb");
    const QByteArray input = DriverHeaderLine() + driverRow(QStringLiteral("Радеон 9600"));
    const ToolRun built = RunCatalogueTool(
        {QStringLiteral("drivers"), QStringLiteral("--password"), QStringLiteral("kavrel"), file},
        dir_.path(), input);
    QVERIFY2(built.exitCode == 0, qPrintable(built.err));
    // The build's report on standard error names the file exactly as given, blanks and Cyrillic
    // included.
    QVERIFY2(built.err.contains(file), qPrintable(built.err));
    QVERIFY(QFileInfo::exists(QDir(dir_.path()).filePath(file)));

    const ToolRun exported = RunCatalogueTool(
        {QStringLiteral("export"), file, QStringLiteral("--password"), QStringLiteral("kavrel")},
        dir_.path());
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    // The text read back equals the input, header included.
    QCOMPARE(exported.out, input);
}

// Each row gives the arguments and a fragment of the expected error. Every case must fail with
// code 2 and print the usage text.
void TestCatalogueTool::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString password = QStringLiteral("--password");
    const QString out = QStringLiteral("usage.mdb");
    QTest::newRow("no command") << QStringList() << "a command is missing";
    QTest::newRow("unknown command")
        << QStringList{QStringLiteral("build"), out} << "unknown command 'build'";
    QTest::newRow("no file") << QStringList{QStringLiteral("drivers"), password,
                                            QStringLiteral("p")}
                             << "file name is missing";
    QTest::newRow("two files") << QStringList{QStringLiteral("export"), out, out, password,
                                              QStringLiteral("p")}
                               << "only one file name";
    QTest::newRow("no password") << QStringList{QStringLiteral("sample"), out}
                                 << "--password is missing";
    QTest::newRow("password without value")
        << QStringList{QStringLiteral("devices"), out, password} << "Missing value after";
    QTest::newRow("rows not a number")
        << QStringList{QStringLiteral("sample"), QStringLiteral("--rows"),
                       QStringLiteral("many"),   password,
                       QStringLiteral("p"),      out}
        << "--rows takes a whole number";
    // --rows=0 gets the same message as a non-number, so the tool takes a positive count only.
    QTest::newRow("no rows") << QStringList{QStringLiteral("sample"), QStringLiteral("--rows=0"),
                                            password, QStringLiteral("p"), out}
                             << "--rows takes a whole number";
    // An empty --password= is refused by each of the four commands, export included.
    for (const char* command : {"drivers", "sample", "devices", "export"}) {
        QTest::newRow(qPrintable(QStringLiteral("empty password, %1").arg(QLatin1String(command))))
            << QStringList{QString::fromLatin1(command), QStringLiteral("--password="), out}
            << "--password may not be empty";
    }
    QTest::newRow("wait not a number")
        << QStringList{QStringLiteral("drivers"), QStringLiteral("--wait=soon"), password,
                       QStringLiteral("p"), out}
        << "--wait takes a whole number from 0 to 86400";
    // --force belongs only to the building commands, so export rejects it as unknown.
    QTest::newRow("force for export")
        << QStringList{QStringLiteral("export"), out, QStringLiteral("--force"), password,
                       QStringLiteral("p")}
        << "Unknown option 'force'";
    // --usb takes a value for devices, but sample rejects the option as unknown.
    QTest::newRow("option of another command")
        << QStringList{QStringLiteral("sample"), QStringLiteral("--usb"),
                       QStringLiteral("x"),      password,
                       QStringLiteral("p"),      out}
        << "Unknown option 'usb'";
}

void TestCatalogueTool::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const ToolRun run = RunCatalogueTool(arguments, dir_.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Usage:")), qPrintable(run.err));
    // No file starting with "usage" may be created by any refused command line.
    QCOMPARE(FilesStartingWith(dir_.path(), QStringLiteral("usage")), QStringList());
}

void TestCatalogueTool::helpNamesEveryCommand() {
    const ToolRun run = RunCatalogueTool({QStringLiteral("--help")}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    const QString usage = QString::fromUtf8(run.out);
    // Each command must appear after the program name in the help text, as in a usage line.
    for (const char* command : {"drivers", "sample", "export", "devices"}) {
        QVERIFY2(usage.contains(QStringLiteral("quarrow-catalogue ") + QLatin1String(command)),
                 command);
    }
    QVERIFY2(usage.contains(QStringLiteral("is not replaced unless --force is given")),
             qPrintable(usage));
    QVERIFY2(usage.contains(QStringLiteral("--wait S sets how long a build waits")),
             qPrintable(usage));
}

void TestCatalogueTool::versionIsPrinted() {
    const ToolRun run = RunCatalogueTool({QStringLiteral("--version")}, dir_.path());
    QCOMPARE(run.exitCode, 0);
    // The whole of standard output is compared, trailing newline included.
    QCOMPARE(run.out, QByteArray("quarrow-catalogue (Quarrow) 1.3\n"));
}

// Exit code 1 is expected where writing the output fails, here a catalogue in a folder that does
// not exist. Code 2 is expected for refused input, arguments or registries.
void TestCatalogueTool::messagesNameTheirFile_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QString password = QStringLiteral("--password=kavrel");
    QTest::newRow("bad row on standard input")
        << QStringList{QStringLiteral("drivers"), password, QStringLiteral("named.mdb")}
        << DriverHeaderLine() + "a\tb\n"
        << 2 << "standard input: line 2: 2 field(s)";
    QTest::newRow("catalogue in a folder that is not there")
        << QStringList{QStringLiteral("drivers"), password, QStringLiteral("no/such/named.mdb")}
        << DriverHeaderLine() + driverRow(QStringLiteral("Intel I219-V")) << 1
        << "no/such/named.mdb: ";
    QTest::newRow("registry not there")
        << QStringList{QStringLiteral("sample"), QStringLiteral("--pci=missing.ids"), password,
                       QStringLiteral("named.mdb")}
        << QByteArray() << 2 << "missing.ids: cannot read it";
    QTest::newRow("catalogue not there")
        << QStringList{QStringLiteral("export"), QStringLiteral("named-missing.mdb"), password}
        << QByteArray() << 2 << "named-missing.mdb: ";
    // A readable text file containing no vendor lines.
    QTest::newRow("registry of no vendor")
        << QStringList{QStringLiteral("devices"), QStringLiteral("--pci=/etc/passwd"), password,
                       QStringLiteral("named.mdb")}
        << QByteArray() << 2 << "/etc/passwd: no vendor could be read from it";
}

void TestCatalogueTool::messagesNameTheirFile() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const ToolRun run = RunCatalogueTool(arguments, dir_.path(), input);
    QCOMPARE(run.exitCode, exitCode);
    // startsWith: the message must be the first thing on standard error, after the program name
    // and the file it concerns.
    QVERIFY2(run.err.startsWith(QStringLiteral("quarrow-catalogue: ") + message),
             qPrintable(run.err));
    QCOMPARE(run.out, QByteArray());
    // "named" covers both named.mdb and named-missing.mdb, so no case may leave either behind.
    QCOMPARE(FilesStartingWith(dir_.path(), QStringLiteral("named")), QStringList());
}

void TestCatalogueTool::exportNeedsADriverOrDeviceTable() {
    // An empty file is an empty database, which opens with any password.
    QFile empty(dir_.filePath(QStringLiteral("blank.mdb")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const ToolRun run = RunCatalogueTool({QStringLiteral("export"), QStringLiteral("blank.mdb"),
                                          QStringLiteral("--password=kavrel")},
                                         dir_.path());
    QCOMPARE(run.exitCode, 2);
    // Compared whole: one line naming both table names the tool looks for.
    QCOMPARE(run.err,
             QStringLiteral("quarrow-catalogue: blank.mdb: it holds neither a driver table "
                            "(table_1) nor a device table (device)\n"));
    QCOMPARE(run.out, QByteArray());
}

// 200000 rows make the build long enough for progress lines to be drawn on a terminal.
void TestCatalogueTool::progressIsShownOnlyOnATerminal() {
    const QStringList arguments{QStringLiteral("sample"), QStringLiteral("--rows=200000"),
                                QStringLiteral("--password=kavrel"), QStringLiteral("long.mdb")};
    const ToolRun piped = RunCatalogueTool(arguments, dir_.path());
    QVERIFY2(piped.exitCode == 0, qPrintable(piped.err));
    // On a pipe, standard error holds only the final report, with no progress lines.
    QCOMPARE(piped.err,
             QStringLiteral("quarrow-catalogue: wrote 200000 sample rows to long.mdb\n"));

#if defined(Q_OS_WIN)
    QSKIP(
        "The piped half ran; for the terminal half this suite has no console of Windows to "
        "give the tool (script(1) gives it a terminal on Linux).");
#endif
    // script(1) gives the tool a terminal and copies what it shows.
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty()) QSKIP("script (util-linux) is not installed");
    // The tool's path plus the same arguments, but with a different output file, so that the
    // progress text matched below names long-terminal.mdb.
    QStringList command{QDir(BuildDir()).filePath(QStringLiteral("quarrow-catalogue"))};
    command += arguments;
    command.last() = QStringLiteral("long-terminal.mdb");
    QProcess process;
    process.setWorkingDirectory(dir_.path());
    // -q suppresses script's own messages, -e passes on the tool's exit code, and -c runs the
    // command joined into one string. The typescript goes to /dev/null, and what the terminal
    // showed is read from script's standard output.
    process.start(script,
                  {QStringLiteral("-qec"), command.join(u' '), QStringLiteral("/dev/null")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QString shown = QString::fromUtf8(process.readAllStandardOutput());
    // Progress lines start with CR so that each one redraws the last. Counts use comma grouping,
    // for example "200,000".
    const QRegularExpression progress(QStringLiteral(
        "\\rlong-terminal\\.mdb: [0-9,]+ rows \\(\\d+%\\), [0-9,]+ rows/s, \\d+ s left"));
    QVERIFY2(progress.match(shown).hasMatch(), qPrintable(shown));
    QVERIFY2(shown.contains(
                 QStringLiteral("long-terminal.mdb: 200,000 rows, building the search index")),
             qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("wrote 200000 sample rows to long-terminal.mdb")),
             qPrintable(shown));
}

void TestCatalogueTool::sampleIsTheSameForTheSameSeed() {
    // Builds 3000 rows with the given seed and returns the exported text. A failed build is only
    // logged; its export output then fails the comparisons below.
    auto sample = [this](const QString& file, const QString& seed) {
        const ToolRun built =
            RunCatalogueTool({QStringLiteral("sample"), QStringLiteral("--rows"),
                              QStringLiteral("3000"), QStringLiteral("--seed"), seed,
                              QStringLiteral("--password"), QStringLiteral("kavrel"), file},
                             dir_.path());
        if (built.exitCode != 0) qWarning("%s", qPrintable(built.err));
        return RunCatalogueTool({QStringLiteral("export"), file, QStringLiteral("--password"),
                                 QStringLiteral("kavrel")},
                                dir_.path())
            .out;
    };
    const QByteArray first = sample(QStringLiteral("seed-a.mdb"), QStringLiteral("7"));
    const QByteArray again = sample(QStringLiteral("seed-b.mdb"), QStringLiteral("7"));
    const QByteArray other = sample(QStringLiteral("seed-c.mdb"), QStringLiteral("8"));

    // 3000 rows plus the header line.
    QCOMPARE(tsvRows(first).size(), 3001);
    QVERIFY(first == again);
    // Same seed gives identical text, while seed 8 gives different text.
    QVERIFY(first != other);
}

void TestCatalogueTool::sampleLooksLikeADriverCatalogue() {
    // No --rows, so the tool's default count is used; 5001 lines below means 5000 rows plus the
    // header.
    const ToolRun built = RunCatalogueTool({QStringLiteral("sample"), QStringLiteral("--password"),
                                            QStringLiteral("kavrel"), QStringLiteral("look.mdb")},
                                           dir_.path());
    QVERIFY2(built.exitCode == 0, qPrintable(built.err));
    const QList<QStringList> rows =
        tsvRows(RunCatalogueTool({QStringLiteral("export"), QStringLiteral("look.mdb"),
                                  QStringLiteral("--password"), QStringLiteral("kavrel")},
                                 dir_.path())
                    .out);

    QCOMPARE(rows.value(0), tsvRows(DriverHeaderLine()).value(0));
    QCOMPARE(rows.size(), 5001);
    const QSet<QString> kinds{QStringLiteral("Видеокарта"),
                              QStringLiteral("Сетевая карта"),
                              QStringLiteral("Звуковая карта"),
                              QStringLiteral("Контроллер USB"),
                              QStringLiteral("Wi-Fi адаптер"),
                              QStringLiteral("Bluetooth-адаптер"),
                              QStringLiteral("Контроллер SATA/RAID"),
                              QStringLiteral("Кардридер"),
                              QStringLiteral("Контроллер FireWire"),
                              QStringLiteral("ТВ-тюнер"),
                              QStringLiteral("Модем"),
                              QStringLiteral("Чипсет")};
    // Sizes such as "12,4 МБ" or "1 КБ": a whole number with at most one decimal digit after a
    // comma.
    const QRegularExpression size(QStringLiteral("^\\d+(,\\d)? (МБ|КБ)$"));
    // Four dot-separated numbers, as in 6.14.13.1.
    const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    int noSystems = 0;
    int noFastAddress = 0;
    int example = 0;
    int notebook = 0;
    QSet<QString> names;
    for (const QStringList& row : rows.mid(1)) {
        QCOMPARE(row.size(), 8);
        names.insert(row[0]);
        if (row[0].contains(QStringLiteral("7300 GT"))) ++example;
        if (row[0].contains(QStringLiteral("НОУТБУК"), Qt::CaseInsensitive)) ++notebook;
        QVERIFY2(kinds.contains(row[1]), qPrintable(row[1]));
        if (row[2].isEmpty()) ++noSystems;
        QVERIFY2(size.match(row[3]).hasMatch(), qPrintable(row[3]));
        QVERIFY2(version.match(row[4]).hasMatch(), qPrintable(row[4]));
        // Column 6 is a bare address with no scheme. Column 7 is either empty or that same address
        // with an http or https scheme in front.
        QVERIFY2(!row[5].isEmpty() && !row[5].contains(QStringLiteral("://")), qPrintable(row[5]));
        if (row[6].isEmpty()) {
            ++noFastAddress;
        } else {
            QVERIFY2(row[6] == QStringLiteral("https://") + row[5] ||
                         row[6] == QStringLiteral("http://") + row[5],
                     qPrintable(row[6]));
        }
        QCOMPARE(row[7], QStringLiteral("2026.12"));
    }
    // One in twenty and one in ten, with room for chance.
    QVERIFY2(noSystems > 150 && noSystems < 400, qPrintable(QString::number(noSystems)));
    QVERIFY2(noFastAddress > 350 && noFastAddress < 700,
             qPrintable(QString::number(noFastAddress)));
    // The model "7300 GT" must appear at least ten times in names.
    QVERIFY2(example >= 10, qPrintable(QString::number(example)));
    // About one name in 200 has a Russian qualifier, half of them for notebooks.
    QVERIFY2(notebook >= 5 && notebook <= 25, qPrintable(QString::number(notebook)));
    // More than 500 distinct names among the 5000 rows.
    QVERIFY2(names.size() > 500, qPrintable(QString::number(names.size())));
}

void TestCatalogueTool::smallSampleStillHasTheExampleModel() {
    const ToolRun built = RunCatalogueTool(
        {QStringLiteral("sample"), QStringLiteral("--rows"), QStringLiteral("10"),
         QStringLiteral("--password"), QStringLiteral("kavrel"), QStringLiteral("small.mdb")},
        dir_.path());
    QVERIFY2(built.exitCode == 0, qPrintable(built.err));
    const QByteArray text =
        RunCatalogueTool({QStringLiteral("export"), QStringLiteral("small.mdb"),
                          QStringLiteral("--password"), QStringLiteral("kavrel")},
                         dir_.path())
            .out;
    // Ten rows plus the header.
    QCOMPARE(tsvRows(text).size(), 11);
    // Even ten rows must contain the example model at least three times, counted anywhere in the
    // text.
    QVERIFY2(text.count("7300 GT") >= 3, text.constData());
}

void TestCatalogueTool::sampleWithoutKnownDevicesIsRefused() {
    QFile ids(dir_.filePath(QStringLiteral("unknown.ids")));
    QVERIFY(ids.open(QIODevice::WriteOnly));
    // A registry in the format that --pci reads, whose entries the tool does not take as known
    // devices. The build must stop with code 2 and create no output.
    ids.write("0001  SafeNet (wrong ID)\n\t0001  Some Ethernet controller\n");
    ids.close();

    const ToolRun run = RunCatalogueTool(
        {QStringLiteral("sample"), QStringLiteral("--pci"), QStringLiteral("unknown.ids"),
         QStringLiteral("--password"), QStringLiteral("kavrel"), QStringLiteral("none.mdb")},
        dir_.path());
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("lists no device")), qPrintable(run.err));
    QCOMPARE(FilesStartingWith(dir_.path(), QStringLiteral("none.mdb")), QStringList());
}

void TestCatalogueTool::mixedNamesAddAKindOfDeviceInRussianToEveryName() {
    // Builds 500 rows, with extra options appended, and exports them. A failed build returns an
    // empty list, so the size check below fails visibly.
    const auto sample = [this](const QString& file, const QStringList& extra) {
        const ToolRun built = RunCatalogueTool(
            QStringList{QStringLiteral("sample"), QStringLiteral("--rows"), QStringLiteral("500"),
                        QStringLiteral("--password"), QStringLiteral("kavrel"), file} +
                extra,
            dir_.path());
        if (built.exitCode != 0) return QList<QStringList>();
        return tsvRows(RunCatalogueTool({QStringLiteral("export"), file,
                                         QStringLiteral("--password"), QStringLiteral("kavrel")},
                                        dir_.path())
                           .out);
    };
    const QList<QStringList> maker = sample(QStringLiteral("maker.mdb"), {});
    const QList<QStringList> mixed =
        sample(QStringLiteral("mixed.mdb"), {QStringLiteral("--mixed-names")});
    // 500 rows plus the header.
    QCOMPARE(mixed.size(), 501);
    QCOMPARE(maker.size(), mixed.size());
    const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // One or two lowercase Cyrillic words after a blank, followed by " (" or the end of the name.
    const QRegularExpression cyrillicWord(QStringLiteral(" [а-яё]+( [а-яё]+)?( \\(|$)"));
    // Row 0 is the header and is skipped.
    for (qsizetype r = 1; r < mixed.size(); ++r) {
        const QString& name = mixed[r][0];
        // Every mixed name keeps Latin letters and gains the Cyrillic word. The name from the
        // plain build, up to any " (" and followed by a blank, must begin the mixed one: for "X
        // (y)" the mixed name must start "X ".
        QVERIFY2(latin.match(name).hasMatch() && cyrillicWord.match(name).hasMatch(),
                 qPrintable(name));
        // The same rows otherwise: only the name has the word added.
        QVERIFY2(name.startsWith(maker[r][0].section(QStringLiteral(" ("), 0, 0) + u' '),
                 qPrintable(name + QStringLiteral(" / ") + maker[r][0]));
        // Both builds use the same options apart from --mixed-names, and every column but the name
        // must match row for row.
        QCOMPARE(mixed[r].mid(1), maker[r].mid(1));
    }
}

void TestCatalogueTool::valuesTheProgramCannotReadAreRefused_data() {
    QTest::addColumn<qsizetype>("nameBytes");
    QTest::addColumn<qsizetype>("otherBytes");
    QTest::addColumn<QString>("message");
    // The program's connections read values and rows of up to 100,000,000
    // bytes; a row of eight text values takes 12 bytes of its own besides.
    QTest::newRow("a name one byte over")
        << qsizetype(100'000'001) << qsizetype(0)
        << "line 2: the value in column 'Наименование' takes 100,000,001 bytes; the program "
           "reads values of at most 100,000,000 bytes";
    // 99,999,989 bytes of name plus the 12 bytes of row overhead gives 100,000,001, one over the
    // row limit.
    QTest::newRow("a row one byte over")
        << qsizetype(99'999'989) << qsizetype(0)
        << "line 2: the row takes 100,000,001 bytes with its values together";
    // 50,000,000 + 50,000,000 + 12 = 100,000,012. Only the shared prefix of that number is
    // matched.
    QTest::newRow("two values of half the most")
        << qsizetype(50'000'000) << qsizetype(50'000'000) << "line 2: the row takes 100,000,";
}

void TestCatalogueTool::valuesTheProgramCannotReadAreRefused() {
    QFETCH(qsizetype, nameBytes);
    QFETCH(qsizetype, otherBytes);
    QFETCH(QString, message);

    const QByteArray input = DriverHeaderLine() + QByteArray(nameBytes, 'n') + '\t' +
                             QByteArray(otherBytes, 'd') + "\t\t\t\t\t\t\n";
    const ToolRun run = RunCatalogueTool({QStringLiteral("drivers"), QStringLiteral("--password"),
                                          QStringLiteral("kavrel"), QStringLiteral("huge.mdb")},
                                         dir_.path(), input);
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("standard input: ") + message), qPrintable(run.err));
    // No output and no temporary file of huge.mdb may remain after the refusal.
    QCOMPARE(FilesStartingWith(dir_.path(), QStringLiteral("huge.mdb")), QStringList());
}

// Each row gives what already stands at the output, the command, whether --force is given, the
// expected exit code and, on failure, the message after "out.mdb: ".
void TestCatalogueTool::anOutputThatIsNotACatalogueIsKept_data() {
    QTest::addColumn<Existing>("existing");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // %1 is filled with the table that marks the kind of catalogue the command builds.
    const QString notReplaced = QStringLiteral(
        "it is not a catalogue of the kind being built (an SQLite database with the table %1), "
        "so the build does not replace it; give --force to replace it all the same");
    const QString drivers = notReplaced.arg(QStringLiteral("table_1"));
    QTest::newRow("a text file") << Existing::TextFile << "drivers" << false << 2 << drivers;
    QTest::newRow("a text file, forced") << Existing::TextFile << "drivers" << true << 0 << "";
    // An empty file is replaced without --force.
    QTest::newRow("an empty file") << Existing::EmptyFile << "sample" << false << 0 << "";
    // sample builds a driver catalogue, so a device catalogue is not its kind and is kept.
    QTest::newRow("a device catalogue for drivers")
        << Existing::DeviceCatalogue << "sample" << false << 2 << drivers;
    QTest::newRow("a driver catalogue for devices")
        << Existing::DriverCatalogue << "devices" << false << 2
        << notReplaced.arg(QStringLiteral("device"));
    QTest::newRow("a driver catalogue")
        << Existing::DriverCatalogue << "drivers" << false << 0 << "";
    // A folder, a pipe and a dangling link are refused whether or not --force is given.
    for (const bool force : {false, true}) {
        const QString forced = force ? QStringLiteral(", forced") : QString();
        QTest::newRow(qPrintable(QStringLiteral("a folder") + forced))
            << Existing::Folder << "drivers" << force << 2 << "it is a folder";
        QTest::newRow(qPrintable(QStringLiteral("a named pipe") + forced))
            << Existing::Fifo << "drivers" << force << 2
            << "it is not a regular file but a device, pipe or socket, which a build never "
               "replaces";
        QTest::newRow(qPrintable(QStringLiteral("a link to nothing") + forced))
            << Existing::DeadLink << "drivers" << force << 2
            << "it is a symbolic link to '<folder>/nowhere.mdb', which does not exist";
    }
}

void TestCatalogueTool::anOutputThatIsNotACatalogueIsKept() {
    QFETCH(Existing, existing);
    QFETCH(QString, command);
    QFETCH(bool, force);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath(QStringLiteral("out.mdb"));
    // Only Fifo and DeadLink on Windows reach this skip.
    if (!makeExisting(existing, output)) QSKIP("This system has no such file.");
    // Recorded before the build, to show either a change or none at all.
    const QByteArray before = stateOf(output);
    QStringList arguments{command, QStringLiteral("--password"), QStringLiteral("kavrel"),
                          QStringLiteral("out.mdb")};
    if (force) arguments.append(QStringLiteral("--force"));
    QByteArray input;
    // drivers reads rows from standard input. sample is kept to ten rows. devices needs registries
    // for both of its options.
    if (command == u"drivers") input = DriverHeaderLine() + driverRow(QStringLiteral("Realtek"));
    if (command == u"sample") arguments.append(QStringLiteral("--rows=10"));
    if (command == u"devices") {
        // Registries of one vendor, wherever the system keeps its own.
        for (const char* kind : {"pci", "usb"}) {
            // Written into dir_, not into folder, so the registries do not appear in the folder
            // listing checked at the end.
            const QString registry =
                dir_.filePath(QStringLiteral("one-vendor.%1.ids").arg(QLatin1String(kind)));
            QFile file(registry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("8086  Intel Corporation\n\t1533  I210 Gigabit Network Connection\n");
            file.close();
            arguments.append(QStringLiteral("--%1=%2").arg(QLatin1String(kind), registry));
        }
    }

    const ToolRun run = RunCatalogueTool(arguments, folder.path(), input);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        // A success must really have replaced the output, and the new file must export with the
        // password.
        QVERIFY(stateOf(output) != before);
        const ToolRun exported =
            RunCatalogueTool({QStringLiteral("export"), QStringLiteral("out.mdb"),
                              QStringLiteral("--password"), QStringLiteral("kavrel")},
                             folder.path());
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    } else {
        // The temporary folder's path is unknown when the data rows are made, so it is filled in
        // here.
        message.replace(QStringLiteral("<folder>"), folder.path());
        QCOMPARE(run.err, QStringLiteral("quarrow-catalogue: out.mdb: ") + message + u'\n');
        QCOMPARE(stateOf(output), before);
    }
    // Nothing else is left beside it: no temporary file, no lock.
    QCOMPARE(LeftAfterBuilds(folder.path()), QStringList{QStringLiteral("out.mdb")});
}

// The output name is a relative link into a subfolder, which holds a driver catalogue.
void TestCatalogueTool::aSymbolicLinkKeepsLeadingToTheNewCatalogue() {
#if defined(Q_OS_WIN)
    QSKIP("Symbolic links on Windows need a privilege that users do not have by default.");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("shared")));
    const QString target = folder.filePath(QStringLiteral("shared/vek.mdb"));
    const QString link = folder.filePath(QStringLiteral("vek.mdb"));
    QVERIFY(makeExisting(Existing::DriverCatalogue, target));
    QVERIFY(QFile::link(QStringLiteral("shared/vek.mdb"), link));

    const QByteArray rows = DriverHeaderLine() + driverRow(QStringLiteral("Radeon 9600"));
    const ToolRun run = RunCatalogueTool({QStringLiteral("drivers"), QStringLiteral("--password"),
                                          QStringLiteral("kavrel"), QStringLiteral("vek.mdb")},
                                         folder.path(), rows);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));

    // After the build, vek.mdb is still a link to the same target, and the new rows are read
    // through it.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    const ToolRun exported =
        RunCatalogueTool({QStringLiteral("export"), QStringLiteral("vek.mdb"),
                          QStringLiteral("--password"), QStringLiteral("kavrel")},
                         folder.path());
    QCOMPARE(exported.out, rows);
    // Hidden and system entries are listed too, so a leftover temporary or lock file in either
    // folder would fail these comparisons.
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("shared"), QStringLiteral("vek.mdb")}));
    QCOMPARE(QDir(folder.filePath(QStringLiteral("shared")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("vek.mdb")});
}

void TestCatalogueTool::aReplacedCatalogueKeepsItsPermissions() {
#if defined(Q_OS_WIN)
    QSKIP("Windows keeps permissions in access lists, which a replaced file inherits anyway.");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString output = folder.filePath(QStringLiteral("vek.mdb"));
    QVERIFY(makeExisting(Existing::DriverCatalogue, output));
    // Shared with a group that deletes rows too.
    const QFile::Permissions shared =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    QVERIFY(QFile::setPermissions(output, shared));

    const ToolRun run =
        RunCatalogueTool({QStringLiteral("sample"), QStringLiteral("--rows=10"),
                          QStringLiteral("--password=kavrel"), QStringLiteral("vek.mdb")},
                         folder.path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // QFile's User bits mirror those of the running user, here the owner, so they are masked out.
    // The comparison then covers only the owner, group and other bits of the replaced file.
    QCOMPARE(QFile::permissions(output) & ~(QFile::ReadUser | QFile::WriteUser), shared);
}

// QTEST_GUILESS_MAIN runs every private slot under a QCoreApplication. The moc include is needed
// because this .cpp declares a Q_OBJECT class.
QTEST_GUILESS_MAIN(TestCatalogueTool)
#include "tst_catalogue_tool.moc"
