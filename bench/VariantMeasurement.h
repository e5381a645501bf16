#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace quarrow::bench {

// The program beside its variants (the file memory-mapped, FileReading.h;
// other builds), in one run: every round starts one process per variant and figure, the
// order rotating from round to round, so that all variants share the load of
// the moment. Figures: the first and second search in the main window for
// blanks (all 1,000,000 rows) and for "7300 GT", the most memory each search
// process held, and start-up to the main window shown with the probe's most
// memory, beside a window showing one line of text. Prints one table of
// medians, each variant's ratio to the program in brackets.
//
// `otherBuilds` adds variants that are another build's quarrow-measure
// (label, path), for mechanisms that cannot be left out at run time; they
// take part in the searches.
void MeasureVariants(const QString& programFolder, int rounds,
                     const QList<QPair<QString, QString>>& otherBuilds);

}  // namespace quarrow::bench
