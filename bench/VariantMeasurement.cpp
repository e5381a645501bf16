/*
 * Measures the program against its variants by running each measurement as a separate process and
 * collecting what that process prints. searchOnce runs a variant's quarrow-measure for one typed
 * text and records four figures. startOnce runs a start-up probe and records the time to the
 * window shown and the peak memory RunProgram reports. MeasureVariants builds one job per process
 * and runs all jobs once per round in rotating order. Every value goes into a Figures keyed by
 * figure and variant label, and printTable prints the medians as a Markdown table with ratios to
 * the first column.
 */
#include "VariantMeasurement.h"

#include "BenchData.h"
#include "ExposureProbe.h"
#include "ProcessRun.h"
#include "ResultTable.h"

#include <QDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace quarrow::bench {

namespace {

// One column of the table. The label is both its heading and its key in Figures, so two variants
// with the same label would share values. startsUp is false for other builds, which take part in
// the searches only.
struct Variant {
    QString label;
    QString measureProgram;  // quarrow-measure of this build or another
    QString option;          // an option of the probes (FileReading.h); empty for none
    bool startsUp = true;    // also measured at start-up
};

// Takes its argument by value, so sorting leaves the caller's vector alone. An odd count gives the
// middle value and an even count the mean of the two middle ones: {4, 1, 9, 3} sorts to {1, 3, 4,
// 9} and gives (3 + 4) / 2 = 3.5. An empty vector gives -1, which printTable shows as "-".
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The option goes after the program's own arguments; with no option the command comes back as
// given.
QStringList withOption(QStringList command, const Variant& variant) {
    if (!variant.option.isEmpty()) command.append(variant.option);
    return command;
}

// Every figure of every variant, one value per round.
class Figures {
public:
    // Figures keep the order in which they were first added, so the table's rows follow the order
    // of the first round's jobs. Later values for the same figure and variant are appended, one
    // per round.
    void add(const QString& figure, const QString& variant, double value) {
        values_[{figure, variant}].push_back(value);
        if (!figures_.contains(figure)) figures_.append(figure);
    }
    // -1 marks a figure never recorded for this variant, as for other builds' start-up or the
    // yardstick's searches.
    double medianOf(const QString& figure, const QString& variant) const {
        const auto found = values_.find({figure, variant});
        return found == values_.end() ? -1 : median(found->second);
    }
    const QStringList& figures() const { return figures_; }

private:
    std::map<std::pair<QString, QString>, std::vector<double>> values_;
    QStringList figures_;
};

// One search process: its first and second search for `typed` and its most
// memory after each.
void searchOnce(const Variant& variant, const QString& typed, const QString& name,
                Figures& figures) {
    // quarrow-measure prints one tab-separated line: first search ms, second search ms, peak MB
    // after the first, peak MB after the second, rows found.
    QByteArray printed;
    const QStringList command =
        withOption({variant.measureProgram, QStringLiteral("--first-search=") + typed}, variant);
    const int code = RunProgram(command, &printed);
    const QList<QByteArray> fields = printed.trimmed().split('\t');
    // A failed process, or a line without exactly five fields, throws and ends the whole
    // measurement instead of recording a partial round.
    if (code != 0 || fields.size() != 5) {
        throw std::runtime_error(qPrintable(QStringLiteral("%1 ended with %2 and printed '%3'")
                                                .arg(command.join(u' '))
                                                .arg(code)
                                                .arg(QString::fromUtf8(printed))));
    }
    // The figures are added as first search, its memory, second search, its memory; this sets
    // their row order in the table, not the field order.
    figures.add(QStringLiteral("first search for %1, ms").arg(name), variant.label,
                fields[0].toDouble());
    figures.add(QStringLiteral("most memory (VmHWM) after the first search for %1, MB").arg(name),
                variant.label, fields[2].toDouble());
    figures.add(QStringLiteral("second search for %1, ms").arg(name), variant.label,
                fields[1].toDouble());
    figures.add(QStringLiteral("most memory after the second search for %1, MB").arg(name),
                variant.label, fields[3].toDouble());
    std::fprintf(stderr, "  %s, %s: first %s ms, then %s ms; %s MB, then %s MB; %s found\n",
                 qPrintable(variant.label), qPrintable(name), fields[0].constData(),
                 fields[1].constData(), fields[2].constData(), fields[3].constData(),
                 fields[4].constData());
}

// One start-up process: from just before it starts to its window shown.
void startOnce(const QStringList& command, const QString& label, Figures& figures) {
    QByteArray printed;
    double peakMb = 0;
    // Read just before the process starts, to be subtracted from the nanoseconds the probe prints
    // when the window is shown.
    const long long started = MonotonicNanoseconds();
    const int code = RunProgram(command, &printed, &peakMb);
    bool ok = false;
    // The probe's whole output must parse as one integer; anything else, or a non-zero exit,
    // throws.
    const long long shown = printed.trimmed().toLongLong(&ok);
    if (code != 0 || !ok) {
        throw std::runtime_error(qPrintable(QStringLiteral("%1 ended with %2 and printed '%3'")
                                                .arg(command.join(u' '))
                                                .arg(code)
                                                .arg(QString::fromUtf8(printed))));
    }
    // Nanoseconds to milliseconds: started 2,000,000,000 and shown 2,350,000,000 give 350.0 ms.
    const double ms = double(shown - started) / 1e6;
    figures.add(QStringLiteral("start-up to the main window shown, ms"), label, ms);
    figures.add(QStringLiteral("start-up's most memory, MB"), label, peakMb);
    std::fprintf(stderr, "  %s, start-up: %.1f ms, %.1f MB\n", qPrintable(label), ms, peakMb);
}

// Values of 100 and above lose their decimals and smaller ones keep one: 1234.56 gives "1235" and
// 42.34 gives "42.3".
QString figureText(double value) {
    return value >= 100 ? QString::number(value, 'f', 0) : QString::number(value, 'f', 1);
}

// Markdown: a row per figure, a column per variant, each with its ratio to
// the program's.
void printTable(const Figures& figures, const QStringList& columns) {
    // The separator row leaves the figure column plain and makes every variant column "---:",
    // right-aligned.
    std::printf("| figure | %s |\n|---|", qPrintable(columns.join(QStringLiteral(" | "))));
    for (qsizetype c = 0; c < columns.size(); ++c) std::printf("---:|");
    std::printf("\n");
    for (const QString& figure : figures.figures()) {
        // The first column is the program, and its median is the ratio's denominator: 300 beside a
        // program figure of 400 prints "300 (0.75)".
        const double program = figures.medianOf(figure, columns.front());
        QStringList cells;
        for (const QString& column : columns) {
            const double value = figures.medianOf(figure, column);
            // A missing figure prints "-" with no ratio.
            if (value < 0) {
                cells.append(QStringLiteral("-"));
            } else if (column == columns.front()) {
                cells.append(figureText(value));
            } else {
                cells.append(QStringLiteral("%1 (%2)")
                                 .arg(figureText(value))
                                 .arg(QString::number(value / program, 'f', 2)));
            }
        }
        std::printf("| %s | %s |\n", qPrintable(figure),
                    qPrintable(cells.join(QStringLiteral(" | "))));
    }
}

}  // namespace

void MeasureVariants(const QString& programFolder, int rounds,
                     const QList<QPair<QString, QString>>& otherBuilds) {
    const QDir programs(programFolder);
    const QString measure = programs.filePath(QStringLiteral("quarrow-measure"));
    // Both built-in variants run the same quarrow-measure and differ only by the option added to
    // each command.
    std::vector<Variant> variants{
        {QStringLiteral("the program"), measure, {}},
        {QStringLiteral("memory-mapped (mmap_size)"), measure, QStringLiteral("--memory-mapped")},
    };
    for (const auto& [label, path] : otherBuilds) variants.push_back({label, path, {}, false});
    const QString oneLine = QStringLiteral("one line of text (the yardstick)");

    // Every process runs with the generated 1,000,000-row catalogue's folder as the current
    // directory, which is restored once all rounds are done.
    const CatalogueFiles catalogue = DriverCatalogue(1'000'000);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(catalogue.folder);
    Figures figures;
    // Each job is one process.
    std::vector<std::function<void()>> jobs;
    // Each job copies its Variant, since the loop variable goes away. It holds figures by
    // reference, which stays valid because all jobs run before this function returns. With no
    // other builds there are 2 blank searches, 2 "7300 GT" searches, 2 start-ups and the one-line
    // text window: 7 jobs.
    for (const Variant& variant : variants) {
        jobs.emplace_back([&figures, variant] {
            searchOnce(variant, QStringLiteral("   "), QStringLiteral("blanks"), figures);
        });
    }
    for (const Variant& variant : variants) {
        jobs.emplace_back([&figures, variant] {
            searchOnce(variant, QStringLiteral("7300 GT"), QStringLiteral("\"7300 GT\""), figures);
        });
    }
    const QString probe = programs.filePath(QStringLiteral("quarrow-startup-probe"));
    for (const Variant& variant : variants) {
        if (!variant.startsUp) continue;
        jobs.emplace_back([&figures, variant, probe] {
            startOnce(withOption({probe}, variant), variant.label, figures);
        });
    }
    const QStringList textWindow{programs.filePath(QStringLiteral("empty-window-probe")),
                                 QStringLiteral("--text")};
    jobs.emplace_back([&figures, textWindow, oneLine] { startOnce(textWindow, oneLine, figures); });

    for (int round = 0; round < rounds; ++round) {
        std::fprintf(stderr, "round %d of %d\n", round + 1, rounds);
        // A job that ran first, on a machine just settled, runs last next.
        if (round > 0) std::rotate(jobs.begin(), jobs.begin() + 1, jobs.end());
        for (const auto& job : jobs) job();
    }
    QDir::setCurrent(previous);

    QStringList columns;
    for (const Variant& variant : variants) columns.append(variant.label);
    // The yardstick column comes last. It has only start-up figures, so its search rows show "-".
    columns.append(oneLine);
    printTable(figures, columns);
}

}  // namespace quarrow::bench
