/*
 * Installs the build once with CMake into a temporary prefix, then checks the installed tree, the
 * desktop entry, the AppStream metadata and the installed launcher. initTestCase must run first:
 * it fills prefix_ and manifest_, which every other test reads. The launcher tests swap the
 * installed program for a shell stub that prints its working folder and arguments and also appends
 * them to stubLog(). The tests then compare that output or log with what stubStarted builds.
 * execArguments reads an Exec value by the desktop entry rules, so the test can start the command
 * exactly as a desktop would.
 */
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace quarrow::test;

namespace {

// Outcome of one child process; exitCode stays -1 when the process timed out or did not exit
// normally.
struct Run {
    int exitCode = -1;
    QString out;  // standard output and error together
};

// Waits up to 300000 ms (five minutes). On timeout the process is killed and waited for, so none
// is left behind, and the default Run (-1, empty output) is returned.
Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash gives -1, because exitCode() only means something after a normal exit.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Read only after the process ended; with merged channels this single read holds both standard
    // output and standard error.
    result.out = QString::fromLocal8Bit(process.readAll());
    return result;
}

// An unreadable or missing file gives an empty array, so it compares equal to an empty file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // On failure QVERIFY returns only from this helper; the calling test goes on but is already
    // marked failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Builds a path relative to the prefix; appFile("applications", ".desktop") gives "<data
// dir>/applications/<app id>.desktop".
QString appFile(const char* folder, const char* suffix) {
    return QStringLiteral("%1/%2/%3%4")
        .arg(QStringLiteral(QUARROW_DATA_DIR), QLatin1String(folder),
             QStringLiteral(QUARROW_APP_ID), QLatin1String(suffix));
}

// The command line of a desktop entry's Exec value, read by the rules of the
// freedesktop.org's desktop entry rules: first the escapes of every string value, then
// the quoting of arguments, then the field codes. Empty when the value breaks
// the rules.
QStringList execArguments(const QString& value) {
    // First pass: a backslash followed by s, n, t, r or another backslash becomes that character,
    // and any other backslash is kept as written. For example a\sb becomes "a b" and a\qb stays
    // a\qb.
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // QChar() past the end means a trailing lone backslash fails the contains test and is kept
        // literally.
        const QChar next = i + 1 < value.size() ? value[i + 1] : QChar();
        if (value[i] != u'\\' || !QStringLiteral("sntr\\").contains(next)) {
            unescaped += value[i];
            continue;
        }
        ++i;
        unescaped += next == u's'   ? QChar(u' ')
                     : next == u'n' ? QChar(u'\n')
                     : next == u't' ? QChar(u'\t')
                     : next == u'r' ? QChar(u'\r')
                                    : QChar(u'\\');
    }
    // Outside double quotes these characters make the value invalid, and the function returns an
    // empty list.
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString argument;
    // inArgument tells an empty quoted argument from no argument. A lone "" sets it, so the result
    // holds one empty string.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            const QChar next = i + 1 < unescaped.size() ? unescaped[i + 1] : QChar();
            // Inside quotes, a backslash escapes only ", `, $ and backslash; before any other
            // character it stays a literal backslash.
            if (c == u'\\' && QStringLiteral("\"`$\\").contains(next)) {
                argument += next;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                argument += c;
            }
        } else if (c == u' ') {
            if (inArgument) arguments.append(argument);
            argument.clear();
            inArgument = false;
        } else if (c == u'"') {
            // A quote may open in the middle of an argument, so a"b c" reads as the single
            // argument "ab c".
            quoted = inArgument = true;
        } else if (reserved.contains(c)) {
            return {};
        } else {
            argument += c;
            inArgument = true;
        }
    }
    // A quote left open at the end makes the whole value invalid.
    if (quoted) return {};
    if (inArgument) arguments.append(argument);
    for (QString& each : arguments) {
        // This entry has no field codes, so "%" stands only doubled.
        if (QString(each).remove(QStringLiteral("%%")).contains(u'%')) return {};
        each.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    return arguments;
}

// What the stub that stands in for the program prints and logs for one
// start: its folder, then each argument on a line (an empty line for none).
QString stubStarted(const QString& folder, const QStringList& arguments = {}) {
    // Mirrors the stub's pwd followed by printf '%s\n' "$@". With no arguments printf still prints
    // one newline, so stubStarted("/d") is "/d\n\n" and stubStarted("/d", {"--version"}) is
    // "/d\n--version\n".
    return folder + u'\n' + arguments.join(u'\n') + u'\n';
}

// Takes the first line starting with "Exec=" in any group; when there is none it returns empty,
// which execArguments turns into an empty list.
QString execValue(const QString& entry) {
    for (const QString& line : entry.split(u'\n')) {
        if (line.startsWith(QStringLiteral("Exec="))) return line.mid(5);
    }
    return {};
}

}  // namespace

// dir_ holds the prefixes, the fake home, the data folders and the stub log, so everything a test
// writes goes away with the object.
class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyInstalledFileIsInTheManifest();
    void desktopEntryStartsTheLauncher();
    void desktopEntryValidates();
    void metadataValidates();
    void launcherStartsTheProgramInTheDataFolder_data();
    void launcherStartsTheProgramInTheDataFolder();
    void launcherNeverReplacesTheUsersFiles();
    void desktopEntryStartsQuarrowFromAnyPrefix_data();
    void desktopEntryStartsQuarrowFromAnyPrefix();
    void launcherErrorsAreShownInABox_data();
    void launcherErrorsAreShownInABox();

private:
    // relative must not start with a slash; it is the kind of path appFile builds and manifest_
    // holds.
    QString installed(const QString& relative) const { return installedIn(prefix_, relative); }
    static QString installedIn(const QString& prefix, const QString& relative) {
        return prefix + u'/' + relative;
    }
    // Replaces the installed program under `prefix` by a stub that prints
    // its folder and arguments and adds them to stubLog().
    void replaceProgram(const QString& prefix);
    // Kept in dir_ and outside every prefix, so reinstalling into a prefix leaves it alone.
    QString stubLog() const { return dir_.filePath(QStringLiteral("stub.log")); }
    QProcessEnvironment launchEnvironment(const QStringList& environment) const;
    // Runs the installed launcher with the program replaced by the stub.
    Run launch(const QStringList& environment, const QStringList& arguments = {});

    QTemporaryDir dir_;
    QString prefix_;
    // Paths relative to prefix_, in the order the manifest lists them.
    QStringList manifest_;
};

void InstallTest::initTestCase() {
#if defined(Q_OS_WIN)
    QSKIP(
        "The desktop installation checked here (launcher, desktop entry, data folder) is the "
        "Linux one; on Windows, scripts/build-windows.sh makes the portable folder and the MSI, "
        "which its Wine test pass installs.");
#endif
    // Without the temporary folder no prefix can exist, so the remaining steps are not attempted.
    QVERIFY(dir_.isValid());
    // The prefix is dir_/usr; the other tests compare paths under it.
    prefix_ = dir_.filePath(QStringLiteral("usr"));
    // One component of its own writes install_manifest_Unspecified.txt, so
    // the build's install_manifest.txt from a real installation is kept.
    const Run install =
        run(QStringLiteral(QUARROW_CMAKE),
            {QStringLiteral("--install"), BuildDir(), QStringLiteral("--prefix"), prefix_,
             QStringLiteral("--component"), QStringLiteral("Unspecified")});
    // On failure the installer's combined output becomes the failure message.
    QVERIFY2(install.exitCode == 0, qPrintable(install.out));
    const QString manifest = QString::fromUtf8(
        contents(BuildDir() + QStringLiteral("/install_manifest_Unspecified.txt")));
    for (const QString& line : manifest.split(u'\n', Qt::SkipEmptyParts)) {
        // Drops the prefix and its slash, so "<prefix>/bin/quarrow" becomes "bin/quarrow"; this
        // expects every manifest line to start with prefix_.
        manifest_.append(line.mid(prefix_.size() + 1));
    }
}

void InstallTest::everyInstalledFileIsInTheManifest() {
    const QString program = QStringLiteral(QUARROW_PROGRAM_DIR);
    const QString data = QStringLiteral(QUARROW_DATA_DIR);
    // Each listed file must be in the manifest; the comparison with the disk below then requires
    // the manifest to list exactly what was installed, nothing more and nothing less.
    const QStringList expected{
        QStringLiteral(QUARROW_BIN_DIR "/quarrow"),
        QStringLiteral(QUARROW_BIN_DIR "/quarrow-catalogue"),
        program + QStringLiteral("/quarrow"),
        program + QStringLiteral("/quarrow-launcher"),
        program + QStringLiteral("/Shine.asz"),
        data + QStringLiteral("/quarrow/vek.mdb"),
        data + QStringLiteral("/quarrow/dev.mdb"),
        data + QStringLiteral("/quarrow/dz.cmd"),
        appFile("applications", ".desktop"),
        appFile("metainfo", ".metainfo.xml"),
        appFile("icons/hicolor/scalable/apps", ".svg"),
        appFile("icons/hicolor/48x48/apps", ".png"),
        appFile("icons/hicolor/256x256/apps", ".png"),
        QStringLiteral(QUARROW_MAN_DIR "/man1/quarrow.1.gz"),
        QStringLiteral(QUARROW_MAN_DIR "/man1/quarrow-catalogue.1.gz"),
        QStringLiteral(QUARROW_DOC_DIR "/LICENSE"),
        QStringLiteral(QUARROW_DOC_DIR "/copyright"),
    };
    for (const QString& file : expected) {
        QVERIFY2(manifest_.contains(file), qPrintable(file));
    }

    QStringList onDisk;
    // QDir::System also lists links whose target is missing, so a dangling link would count as an
    // installed file.
    QDirIterator it(prefix_, QDir::Files | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) onDisk.append(it.next().mid(prefix_.size() + 1));
    onDisk.sort();
    QStringList listed = manifest_;
    listed.sort();
    // Both lists are sorted, because manifest order and iteration order need not agree.
    QCOMPARE(onDisk, listed);

    // The command on the path is a link into the program's folder, where
    // the skin lies beside it.
    const QFileInfo command(installed(QStringLiteral(QUARROW_BIN_DIR "/quarrow")));
    // canonicalFilePath resolves the link on both sides, so equality means the command resolves to
    // the program in its folder.
    QVERIFY(command.isSymLink());
    QCOMPARE(command.canonicalFilePath(),
             QFileInfo(installed(program + QStringLiteral("/quarrow"))).canonicalFilePath());
}

void InstallTest::desktopEntryStartsTheLauncher() {
    const QString entry =
        QString::fromUtf8(contents(installed(appFile("applications", ".desktop"))));
    // The newlines on both sides make Exec match a whole line holding the absolute launcher path
    // under this prefix.
    QVERIFY2(entry.contains(QStringLiteral("\nExec=%1/%2/quarrow-launcher\n")
                                .arg(prefix_, QStringLiteral(QUARROW_PROGRAM_DIR))),
             qPrintable(entry));
    QVERIFY2(entry.contains(QStringLiteral("\nIcon=" QUARROW_APP_ID "\n")), qPrintable(entry));
}

void InstallTest::desktopEntryValidates() {
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The validator is optional on the test machine, so the test is skipped rather than failed
    // without it.
    if (validator.isEmpty()) QSKIP("desktop-file-validate (desktop-file-utils) is not installed");
    const Run check = run(validator, {installed(appFile("applications", ".desktop"))});
    // The validator can print warnings and still exit with 0, so empty output is required as well.
    QVERIFY2(check.exitCode == 0 && check.out.isEmpty(), qPrintable(check.out));
}

void InstallTest::metadataValidates() {
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (validator.isEmpty()) QSKIP("appstreamcli (appstream) is not installed");
    const Run check = run(
        validator, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                    QStringLiteral("--pedantic"), installed(appFile("metainfo", ".metainfo.xml"))});
    // Both the exit code and the success line are required.
    QVERIFY2(check.exitCode == 0, qPrintable(check.out));
    QVERIFY2(check.out.contains(QStringLiteral("Validation was successful")),
             qPrintable(check.out));
}

void InstallTest::replaceProgram(const QString& prefix) {
    // The stub stands in for the program: it shows where it was started and
    // with what, also when its output goes nowhere.
    const QString program = installedIn(prefix, QStringLiteral(QUARROW_PROGRAM_DIR "/quarrow"));
    // Removed first, so the stub is written as a new file instead of over the installed file's
    // contents.
    QFile::remove(program);
    // The script prints pwd and each argument on its own line, then appends the same lines to the
    // log, so a start is visible even when its output is discarded.
    writeFile(program,
              "#!/bin/sh\npwd\nprintf '%s\\n' \"$@\"\n{ pwd; printf '%s\\n' \"$@\"; } >> '" +
                  QFile::encodeName(stubLog()) + "'\n");
    // Only the owner's execute bit is added; the shell runs the stub through its #! line.
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // Clears the log, so it holds only the starts made after this replacement.
    QFile::remove(stubLog());
}

// XDG_DATA_HOME is removed and HOME points into dir_. A row that sets nothing therefore gets its
// data folder under the temporary home and never the real one.
QProcessEnvironment InstallTest::launchEnvironment(const QStringList& environment) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
    for (const QString& setting : environment) {
        // Each setting is split at its first "=", and the value keeps any later "=". Settings
        // given later override earlier ones and the system's.
        env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    }
    return env;
}

Run InstallTest::launch(const QStringList& environment, const QStringList& arguments) {
    // The stub is rewritten before every start, so the log reflects only this launch.
    replaceProgram(prefix_);
    return run(installed(QStringLiteral(QUARROW_PROGRAM_DIR "/quarrow-launcher")), arguments,
               launchEnvironment(environment));
}

// Each row pairs the environment the launcher gets with the data folder it must start the program
// in.
void InstallTest::launcherStartsTheProgramInTheDataFolder_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("folder");
    const QString home = dir_.filePath(QStringLiteral("home"));
    // With no XDG_DATA_HOME the folder is <home>/.local/share/quarrow.
    QTest::newRow("default") << QStringList() << home + QStringLiteral("/.local/share/quarrow");
    QTest::newRow("XDG_DATA_HOME")
        << QStringList{QStringLiteral("XDG_DATA_HOME=") + dir_.filePath(QStringLiteral("xdg"))}
        << dir_.filePath(QStringLiteral("xdg/quarrow"));
    // A relative folder is not a valid setting and is ignored.
    QTest::newRow("relative XDG_DATA_HOME") << QStringList{QStringLiteral("XDG_DATA_HOME=data")}
                                            << home + QStringLiteral("/.local/share/quarrow");
}

void InstallTest::launcherStartsTheProgramInTheDataFolder() {
    QFETCH(QStringList, environment);
    QFETCH(QString, folder);

    // --version reaches the stub unchanged, which shows the launcher hands its own arguments on to
    // the program.
    const Run started = launch(environment, {QStringLiteral("--version")});
    QCOMPARE(started.exitCode, 0);
    // The stub printed its working folder first, so this proves the program ran in the data
    // folder.
    QCOMPARE(started.out, folder + QStringLiteral("\n--version\n"));
    // Each data file must now be in the folder, writable, and byte for byte the installed one.
    for (const char* name : {"vek.mdb", "dev.mdb", "dz.cmd"}) {
        const QString copy = folder + u'/' + QLatin1String(name);
        QVERIFY2(QFileInfo(copy).isWritable(), name);
        QVERIFY2(contents(copy) == contents(installed(QStringLiteral(QUARROW_DATA_DIR "/quarrow/") +
                                                      QLatin1String(name))),
                 name);
    }
}

// The first launch creates and fills the folder. The user then overwrites vek.mdb and deletes
// dz.cmd. The second launch must keep the edit, restore only the missing file and add nothing
// else.
void InstallTest::launcherNeverReplacesTheUsersFiles() {
    const QString folder = dir_.filePath(QStringLiteral("own/quarrow"));
    const QStringList environment{QStringLiteral("XDG_DATA_HOME=") +
                                  dir_.filePath(QStringLiteral("own"))};
    QCOMPARE(launch(environment).exitCode, 0);

    writeFile(folder + QStringLiteral("/vek.mdb"), "the user's own catalogue");
    QFile::remove(folder + QStringLiteral("/dz.cmd"));
    QCOMPARE(launch(environment).exitCode, 0);

    QCOMPARE(contents(folder + QStringLiteral("/vek.mdb")), QByteArray("the user's own catalogue"));
    QVERIFY(QFile::exists(folder + QStringLiteral("/dz.cmd")));
    // QDir::Hidden makes hidden files count too; the list comes back in name order, QDir's default
    // sorting.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("dev.mdb"), QStringLiteral("dz.cmd"),
                          QStringLiteral("vek.mdb")}));
}

void InstallTest::desktopEntryStartsQuarrowFromAnyPrefix_data() {
    QTest::addColumn<QString>("folder");
    // Each needs quoting in the entry: a blank parts arguments, "$" and "'"
    // mean something to a shell. ("%" is written "%%" as the desktop entry
    // rules ask, but GLib looks for the program under the name as written, so no
    // GLib desktop can start a program whose path holds one.)
    QTest::newRow("a blank") << "Program Files";
    QTest::newRow("a dollar") << "cost$HOME";
    QTest::newRow("a quote") << "it's";
}

void InstallTest::desktopEntryStartsQuarrowFromAnyPrefix() {
    QFETCH(QString, folder);
    // A second installation, into a prefix whose path holds the row's awkward character.
    const QString prefix = dir_.filePath(folder + QStringLiteral("/usr"));
    const Run install = run(QStringLiteral(QUARROW_CMAKE),
                            {QStringLiteral("--install"), BuildDir(), QStringLiteral("--prefix"),
                             prefix, QStringLiteral("--component"), QStringLiteral("Unspecified")});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out));
    const QString entry = installedIn(prefix, appFile("applications", ".desktop"));

    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // Here the validator is optional; without it the entry is still parsed and started by hand
    // below.
    if (!validator.isEmpty()) {
        const Run check = run(validator, {entry});
        QVERIFY2(check.exitCode == 0 && check.out.isEmpty(), qPrintable(check.out));
    }

    const QString exec = execValue(QString::fromUtf8(contents(entry)));
    // Exactly one argument equal to the launcher path proves the entry quoted and escaped the path
    // correctly.
    const QStringList command = execArguments(exec);
    QCOMPARE(command, QStringList{installedIn(
                          prefix, QStringLiteral(QUARROW_PROGRAM_DIR "/quarrow-launcher"))});
    replaceProgram(prefix);
    const QStringList environment{QStringLiteral("XDG_DATA_HOME=") +
                                  dir_.filePath(QStringLiteral("entry"))};
    const QString data = dir_.filePath(QStringLiteral("entry/quarrow"));
    // Started straight from the parsed path with no shell in between, as a desktop would start it.
    const Run started = run(command.front(), {}, launchEnvironment(environment));
    QCOMPARE(started.exitCode, 0);
    // The entry passes no arguments, so the log shows the data folder and an empty line.
    QCOMPARE(started.out, stubStarted(data));

    // The same through GLib, as a GNOME or Xfce desktop starts the entry.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) QSKIP("gio (libglib2.0-bin) is not installed; the entry was read by hand");
    // The direct start above already wrote to the log; clearing it leaves room only for the start
    // made through gio.
    QFile::remove(stubLog());
    QProcess launch;
    launch.setProcessEnvironment(launchEnvironment(environment));
    // The started program outlives gio and must not write into a closed pipe.
    launch.setStandardOutputFile(QProcess::nullDevice());
    launch.setStandardErrorFile(QProcess::nullDevice());
    launch.start(gio, {QStringLiteral("launch"), entry});
    // gio must return within 60000 ms and report success.
    QVERIFY(launch.waitForFinished(60000));
    QCOMPARE(launch.exitCode(), 0);
    // Polls for up to 30000 ms, because gio returns without waiting for the started program.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromUtf8(contents(stubLog())), stubStarted(data), 30000);
}

void InstallTest::launcherErrorsAreShownInABox_data() {
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("starts");

    const QString file = dir_.filePath(QStringLiteral("taken"));
    // The test body creates dir_/taken/quarrow as a file, so XDG_DATA_HOME=dir_/taken gives a data
    // folder that is a file.
    QTest::newRow("the data folder is a file")
        << file
        << QStringLiteral(
               "Cannot start Quarrow: its data folder %1/quarrow is a file, not a "
               "folder. Move the file elsewhere; Quarrow then creates the folder at "
               "its next start.")
               .arg(file)
        << false;
    // Making folders below taken/quarrow fails because that path is a file; LC_ALL=C fixes the
    // wording "Not a directory".
    QTest::newRow("the data folder cannot be created")
        << file + QStringLiteral("/quarrow/sub")
        << QStringLiteral(
               "Cannot start Quarrow: its data folder %1/quarrow/sub/quarrow cannot "
               "be created: Not a directory.")
               .arg(file)
        << false;
    const QString home = dir_.filePath(QStringLiteral("full"));
    QTest::newRow("copying fails")
        << home
        << QStringLiteral(
               "Quarrow starts without these files, which could not be copied into "
               "its data folder %1/quarrow:\ndev.mdb: No space left on device\n"
               "dz.cmd: No space left on device\nvek.mdb: No space left on device")
               .arg(home)
        << true;
}

void InstallTest::launcherErrorsAreShownInABox() {
    QFETCH(QString, dataHome);
    QFETCH(QString, message);
    QFETCH(bool, starts);

    // A file in the way of the data folder.
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("taken")));
    writeFile(dir_.filePath(QStringLiteral("taken/quarrow")), "not a folder");
    // A stand-in for cp that finds the disk full.
    const QString bin = dir_.filePath(QStringLiteral("full-disk-bin"));
    QVERIFY(QDir(bin).mkpath(QStringLiteral(".")));
    writeFile(bin + QStringLiteral("/cp"),
              "#!/bin/sh\nfor last; do :; done\n"
              "echo \"cp: error writing '$last': No space left on device\" >&2\nexit 1\n");
    QFile::setPermissions(bin + QStringLiteral("/cp"), QFile::ReadOwner | QFile::ExeOwner);

    const Run started = launch({QStringLiteral("XDG_DATA_HOME=") + dataHome,
                                QStringLiteral("PATH=") + bin + u':' + qEnvironmentVariable("PATH"),
                                QStringLiteral("LC_ALL=C")});
    // Exit 1 when the program cannot start; 0 when it starts in spite of the failed copies.
    QCOMPARE(started.exitCode, starts ? 0 : 1);
    // Standard error has it, the box shows it, and the program starts only
    // when it can.
    const QString data = dataHome + QStringLiteral("/quarrow");
    // The launcher first runs the program with --show-error and the message, in its own working
    // folder (the test's, since run sets none). Only when it can start does it run the program
    // again in the data folder.
    QString shown = stubStarted(QDir::currentPath(), {QStringLiteral("--show-error"), message});
    if (starts) shown += stubStarted(data);
    QCOMPARE(QString::fromUtf8(contents(stubLog())), shown);
    // The same message also comes first in the merged output, prefixed with "quarrow-launcher: ".
    QVERIFY2(started.out.startsWith(QStringLiteral("quarrow-launcher: ") + message + u'\n'),
             qPrintable(started.out));
}

QTEST_GUILESS_MAIN(InstallTest)
#include "tst_install.moc"
