/*
 * Checks, through a separate process, that the program finds its skin only in the folder that
 * holds the executable and never in the current folder, and that ending the skinned program leaves
 * its temporary folder empty. `start` copies the probe into a temporary folder with `placeProgram`
 * and runs it from another folder. It then parses each line of its standard output into a `Report`
 * with `parse`. The first test's rows choose what lies beside the program, while the current
 * folder always holds a decoy skin. The second test sends the temporary-folder variables to fresh
 * folders, waits for the probe's `up` line, ends it by signal or lets it quit, and then lists what
 * is left.
 */
#include "CatalogueWriter.h"
#include "SkinFixtures.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;
using namespace Qt::StringLiterals;

// What the program reported when it was started.
struct Report {
    // One entry for each `dialog` line, in output order; the test expects text of the form
    // `Quarrow|…|plain`.
    QStringList dialogs;
    // Only the last `stylesheet` line counts; the tests expect `set` or `none`.
    QString styleSheet;
    QString active;
    // One entry for each `visible` line, such as `Form1 1`: a window name and 1 or 0.
    QStringList visible;
    // One entry for each `section` line, such as `Form1.Button9 BUTTON`: window.control, then the
    // skin section.
    QStringList sections;
};

namespace {

// Each line's value is everything after its first space, and lines with any other prefix are
// ignored. Empty output therefore gives an empty Report, and every comparison against it then
// fails.
Report parse(const QString& output) {
    Report report;
    // Lines end with LF, or on Windows with CR LF.
    for (QString line : output.split(u'\n', Qt::SkipEmptyParts)) {
        // Without this, a Windows value such as `set\r` would never equal `set`.
        if (line.endsWith(u'\r')) line.chop(1);
        // With no end field given, `section` keeps fields 1 to the last. For example, `section
        // Form1.Button9 BUTTON` yields `Form1.Button9 BUTTON` with its inner space intact.
        const QString value = line.section(u' ', 1);
        if (line.startsWith(u"dialog ")) report.dialogs << value;
        if (line.startsWith(u"stylesheet ")) report.styleSheet = value;
        if (line.startsWith(u"active ")) report.active = value;
        if (line.startsWith(u"visible ")) report.visible << value;
        if (line.startsWith(u"section ")) report.sections << value;
    }
    return report;
}

}  // namespace

// The program as it starts: the skin beside the executable, looked up by the
// main window's creation handler, and a current folder somewhere else.
class SkinStartupTest : public QObject {
    Q_OBJECT

private slots:
    void skinBesideTheProgram_data();
    void skinBesideTheProgram();
    void nothingIsLeftInTheTemporaryFolder_data();
    void nothingIsLeftInTheTemporaryFolder();

private:
    // Returns an empty Report if the copy fails, the probe times out or it exits with a non-zero
    // code.
    Report start(const QString& programFolder, const QString& currentFolder);
};

namespace {

// The probe copied into `programFolder` under the program's name, so that it
// looks for the skin there.
QString placeProgram(const QString& programFolder) {
    // The copy takes the program's own name, so its lookup beside the executable points at
    // `programFolder`.
    const QString program = programFolder + u"/quarrow"_s;
    if (!QFile::copy(QStringLiteral(QUARROW_SKIN_PROBE), program)) return {};
    // Adds the owner's execute permission so the copied probe can be started.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    return program;
}

}  // namespace

Report SkinStartupTest::start(const QString& programFolder, const QString& currentFolder) {
    const QString program = placeProgram(programFolder);
    if (program.isEmpty()) return {};
    QProcess process;
    // The current folder differs from the program folder, so a lookup made relative to it would
    // find the decoy skin instead.
    process.setWorkingDirectory(currentFolder);
    // The probe's standard error goes straight to the test's own, so only standard output is
    // parsed.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    // Waits at most 120000 ms (two minutes).
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    return parse(QString::fromUtf8(process.readAllStandardOutput()));
}

// For each row: what is placed beside the program, whether the current folder gets a catalogue,
// whether the skin should end up set, and the text the single error box must contain (empty means
// no box).
void SkinStartupTest::skinBesideTheProgram_data() {
    QTest::addColumn<QString>("besideProgram");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<bool>("skinned");
    QTest::addColumn<QString>("error");
    QTest::newRow("packed file") << "packed" << true << true << "";
    // A missing catalogue still raises its error box, but the skin is loaded anyway.
    QTest::newRow("packed file, no catalogue") << "packed" << false << true << "vek.mdb";
    QTest::newRow("skin folder") << "folder" << true << true << "";
    // The current folder holds both the packed skin and the skin folder, yet nothing is found,
    // because only the program's own folder is searched.
    QTest::newRow("neither, though the current folder has both") << "none" << true << false << "";
    QTest::newRow("packed file that is not a zip") << "not a zip" << true << false << "Shine.asz";
    QTest::newRow("Options.dat that is not valid")
        << "bad options" << true << false << "Options.dat";
}

void SkinStartupTest::skinBesideTheProgram() {
    QFETCH(QString, besideProgram);
    QFETCH(bool, catalogue);
    QFETCH(bool, skinned);
    QFETCH(QString, error);
    QTemporaryDir program;
    QTemporaryDir current;
    // The catalogue, a header row with no data rows, goes only into the current folder.
    if (catalogue) {
        WriteDriverCatalogue(current.filePath(u"vek.mdb"_s), u"kavrel"_s,
                             {{u"Наименование"_s, u"Устройство"_s, u"os"_s, u"Размер"_s,
                               u"Версия"_s, u"url"_s, u"URLdr"_s, u"ver"_s},
                              {}});
    }
    // Both forms of the skin lie in the current folder on every row, so any row that is skinned
    // must have read the copy beside the program.
    WriteSkinArchive(current.filePath(u"Shine.asz"_s), ShineFiles());
    WriteSkinFolder(current.path(), ShineFiles());
    const QString packed = program.filePath(u"Shine.asz"_s);
    if (besideProgram == u"packed") WriteSkinArchive(packed, ShineFiles());
    if (besideProgram == u"folder") WriteSkinFolder(program.path(), ShineFiles());
    // The packed skin's file name, holding text that is not a zip archive.
    if (besideProgram == u"not a zip") WriteFile(packed, "PK but no zip");
    if (besideProgram == u"bad options") {
        // The skin folder with an Options.dat whose section header lacks its closing bracket.
        WriteSkinFolder(program.path(), ShineWithOptions("[SKIN\nVersion=1.0\n"));
    }

    const Report report = start(program.path(), current.path());

    // Whatever happens with the skin, the main window is shown and the other three stay hidden.
    QCOMPARE(report.visible, QStringList({u"Form1 1"_s, u"Form2 0"_s, u"Form3 0"_s, u"Form4 0"_s}));
    QCOMPARE(report.styleSheet, skinned ? u"set"_s : u"none"_s);
    if (error.isEmpty()) {
        QCOMPARE(report.dialogs, QStringList());
    } else {
        // The error box, once, and the program goes on. The box comes before
        // the skin is set up, so it has the plain look.
        QCOMPARE(report.dialogs.size(), 1);
        const QString& box = report.dialogs.front();
        // The box shows the program's title and names the file at fault.
        QVERIFY2(box.startsWith(u"Quarrow|") && box.contains(error), qPrintable(box));
        QVERIFY2(box.endsWith(u"|plain"), qPrintable(box));
    }
    // Only a skinned start reports an active manager and skin sections.
    if (!skinned) return;
    QCOMPARE(report.active, u"1"_s);
    // A sample of windows and controls from Form1 to Form4, each with the section it must be
    // given.
    for (const QString& expected :
         {u"Form1.Form1 FORM"_s, u"Form1.Button9 BUTTON"_s, u"Form1.DBGrid1 EDIT"_s,
          u"Form2.Form2 FORM"_s, u"Form3.Form3 FORM"_s, u"Form3.sButton26 SPEEDBUTTON"_s,
          u"Form4.Form4 FORM"_s, u"Form4.CheckBox1 CHECKBOX"_s}) {
        QVERIFY2(report.sections.contains(expected), qPrintable(expected));
    }
}

// Each row pairs a way of ending the probe with the form of the skin beside it.
void SkinStartupTest::nothingIsLeftInTheTemporaryFolder_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("skin");
    QTest::newRow("SIGTERM, packed skin") << "SIGTERM"
                                          << "packed";
    QTest::newRow("SIGKILL, packed skin") << "SIGKILL"
                                          << "packed";
    QTest::newRow("SIGKILL, skin folder") << "SIGKILL"
                                          << "folder";
    // A normal end is checked only with the packed skin; the probe quits by itself because it gets
    // no argument.
    QTest::newRow("normal end, packed skin") << "quit"
                                             << "packed";
}

// The skinned program, ended from outside once its window is up, leaves its
// temporary folder as it found it: the skin's pictures never go to disk.
void SkinStartupTest::nothingIsLeftInTheTemporaryFolder() {
    QFETCH(QString, end);
    QFETCH(QString, skin);
#if defined(Q_OS_WIN)
    if (end == u"SIGTERM") {
        QSKIP(
            "Windows has no SIGTERM that one program sends another: QProcess::terminate() "
            "only asks the windows to close; the outright ending is the SIGKILL rows.");
    }
#endif
    QTemporaryDir programFolder;
    QTemporaryDir current;
    // Given to the probe as its temporary folder; it must still be empty when the probe has ended.
    QTemporaryDir temporary;
    QTemporaryDir runtime;  // else Qt makes its runtime folder in the temporary one
    // Without a catalogue in the current folder, the probe would show an error box.
    WriteDriverCatalogue(current.filePath(u"vek.mdb"_s), u"kavrel"_s,
                         {DriverCatalogueColumns(), {}});
    if (skin == u"packed") {
        WriteSkinArchive(programFolder.filePath(u"Shine.asz"_s), ShineFiles());
    } else {
        WriteSkinFolder(programFolder.path(), ShineFiles());
    }
    const QString program = placeProgram(programFolder.path());
    // Without a copied probe there is nothing to run, and the test stops here.
    QVERIFY(!program.isEmpty());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Linux names the temporary folder TMPDIR, Windows TMP and TEMP.
    for (const QString& name : {u"TMPDIR"_s, u"TMP"_s, u"TEMP"_s}) {
        // Windows reads these variables with backslashes, so the path is converted to native
        // separators.
        environment.insert(name, QDir::toNativeSeparators(temporary.path()));
    }
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(current.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The signal rows pass `--stay-up` so the probe keeps running until it is ended from outside.
    process.start(program, end == u"quit" ? QStringList() : QStringList{u"--stay-up"_s});
    QVERIFY(process.waitForStarted(120000));
    QByteArray output;
    // Windows ends the probe's lines with CR LF.
    const auto readOutput = [&] {
        output += process.readAllStandardOutput();
        output.replace("\r\n", "\n");
    };
    // Reads until the `up` line arrives, the probe exits, or no output comes for 120000 ms.
    while (!output.contains("\nup\n") && process.state() == QProcess::Running &&
           process.waitForReadyRead(120000)) {
        readOutput();
    }
    // On Unix, `terminate` sends SIGTERM and `kill` sends SIGKILL.
    if (end == u"SIGTERM") process.terminate();
    if (end == u"SIGKILL") process.kill();
    // A probe that has already ended needs no wait.
    QVERIFY(process.state() == QProcess::NotRunning || process.waitForFinished(120000));
    // Picks up whatever output arrived after the loop stopped.
    readOutput();

    QVERIFY2(output.contains("stylesheet set\n"), output.constData());
    if (end == u"quit") {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    } else {
        // An ended probe prints nothing after `up`, and Qt counts a process ended by a signal as a
        // crash exit.
        QVERIFY2(output.endsWith("\nup\n"), output.constData());
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }
    // Hidden and system entries are listed as well, so dot-files or sockets left behind also fail
    // the test.
    const QStringList left =
        QDir(temporary.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u", ")));
}

QUARROW_TEST_MAIN(SkinStartupTest)
#include "tst_skin_startup.moc"
