// Measures Quarrow through its real windows on the offscreen platform:
//   quarrow-measure [--window] [--startup] [--searches=N] [--startup-runs=N]
//                   [--table=FILE]
// --window: the main window on the 1,000,000-row catalogue (search, memory,
// scrolling, deletion); --startup: start-up against a window showing one
// line of text. Both when neither is given. --table appends the comparison
// lines for bench/compare.sh; they are printed in any case.
//
//   quarrow-measure --variants [--rounds=N] [--other-build=LABEL=PATH]...
// The program beside its variants in one interleaved run (see
// VariantMeasurement.h); N rounds, 9 by default.
//
//   quarrow-measure --first-search=TEXT [--memory-mapped]
// One process of that run: the first two searches for TEXT in the main
// window, printed as "first ms, second ms, most memory after each in MB,
// rows found", tab-separated; --memory-mapped has the engine map the file
// (FileReading.h).

#include "FileReading.h"
#include "StartupMeasurement.h"
#include "VariantMeasurement.h"
#include "WindowMeasurement.h"
#include "program/QuarrowApplication.h"

#include <QCoreApplication>
#include <cstdio>

using namespace quarrow::bench;

namespace {

struct Options {
    bool window = false;
    bool startup = false;
    int searches = 5;
    int startupRuns = 15;
    QString table;
    bool variants = false;
    int rounds = 9;
    QList<QPair<QString, QString>> otherBuilds;
    QString firstSearch;
    bool searchOnly = false;
};

Options readOptions(const QStringList& arguments) {
    Options options;
    for (const QString& argument : arguments.mid(1)) {
        const QString value = argument.section(u'=', 1);
        if (argument == u"--window") {
            options.window = true;
        } else if (argument == u"--startup") {
            options.startup = true;
        } else if (argument.startsWith(u"--searches=")) {
            options.searches = std::max(1, value.toInt());
        } else if (argument.startsWith(u"--startup-runs=")) {
            options.startupRuns = std::max(1, value.toInt());
        } else if (argument.startsWith(u"--table=")) {
            options.table = value;
        } else if (argument == u"--variants") {
            options.variants = true;
        } else if (argument.startsWith(u"--rounds=")) {
            options.rounds = std::max(1, value.toInt());
        } else if (argument.startsWith(u"--other-build=")) {
            options.otherBuilds.append({value.section(u'=', 0, 0), value.section(u'=', 1)});
        } else if (argument.startsWith(u"--first-search=")) {
            options.firstSearch = argument.section(u'=', 1);
            options.searchOnly = true;
        } else {
            throw std::runtime_error(qPrintable(QStringLiteral("unknown option ") + argument));
        }
    }
    if (!options.window && !options.startup && !options.variants && !options.searchOnly) {
        options.window = options.startup = true;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    MapEveryFileWhenAsked(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    }
    quarrow::QuarrowApplication application(argc, argv);
    try {
        const Options options = readOptions(QCoreApplication::arguments());
        if (options.searchOnly) {
            const FirstSearches searches = MeasureFirstSearches(options.firstSearch);
            std::printf("%.2f\t%.2f\t%.1f\t%.1f\t%d\n", searches.firstMs, searches.secondMs,
                        searches.peakAfterFirstMb, searches.peakAfterSecondMb, searches.found);
            return 0;
        }
        if (options.variants) {
            MeasureVariants(QCoreApplication::applicationDirPath(), options.rounds,
                            options.otherBuilds);
            return 0;
        }
        QList<ResultRow> rows;
        if (options.startup) {
            rows += MeasureStartup(QCoreApplication::applicationDirPath(), options.startupRuns);
        }
        if (options.window) rows += MeasureMainWindow(options.searches);
        WriteRows(rows, QStringLiteral("-"));
        if (!options.table.isEmpty()) WriteRows(rows, options.table);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quarrow-measure: %s\n", error.what());
        return 1;
    }
    return 0;
}
