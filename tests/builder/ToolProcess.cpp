/*
 * Runs the built quarrow-catalogue as a child process for the builder tests and lists what builds
 * leave in a folder. RunCatalogueTool writes the input, then closes standard input so the tool
 * meets its end, and waits up to 120 seconds. A tool that does not start, does not finish or
 * crashes gives exitCode -1, and empty output in the first two cases. Standard error is decoded as
 * UTF-8 with CR LF turned into LF.
 */
#include "ToolProcess.h"

#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace quarrow::test {

ToolRun RunCatalogueTool(const QStringList& arguments, const QString& folder,
                         const QByteArray& input) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QDir(BuildDir()).filePath(QStringLiteral("quarrow-catalogue")), arguments);
    ToolRun run;
    if (!process.waitForStarted()) {
        qWarning("quarrow-catalogue did not start: %s", qPrintable(process.errorString()));
        return run;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        qWarning("quarrow-catalogue did not finish");
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    // Messages are text: Windows ends their lines with CR LF.
    run.err = QString::fromUtf8(process.readAllStandardError())
                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return run;
}

QByteArray DriverHeaderLine() {
    return QStringLiteral("Наименование\tУстройство\tos\tРазмер\tВерсия\turl\tURLdr\tver\n")
        .toUtf8();
}

QStringList FilesStartingWith(const QString& folder, const QString& prefix) {
    return QDir(folder).entryList({prefix + u'*'}, QDir::Files);
}

QStringList LeftAfterBuilds(const QString& folder) {
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
#if defined(Q_OS_WIN)
    // Only on Windows: build lock files stay there once a build has ended.
    left.removeIf([](const QString& name) { return name.endsWith(u".quarrow-build-lock"); });
#endif
    return left;
}

}  // namespace quarrow::test
