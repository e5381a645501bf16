#pragma once

#include "ResultTable.h"

#include <QList>
#include <QString>

namespace quarrow::bench {

// Drives the real window set, created in a folder holding a working copy of
// the 1,000,000-row vek.mdb, as a user would (an application object must
// exist):
//   - blanks typed into the search box and ПОИСК clicked, `searches` times:
//     the time to the grid's first screen painted and the counter set, and
//     the growth of resident memory;
//   - scrolling to the end of that result and paging back, a full paint of
//     the grid after every step;
//   - Ctrl+Delete answered with OK in the real confirmation dialog, in that
//     result and in a selective one, then searching again for each row.
QList<ResultRow> MeasureMainWindow(int searches);

// A process's first search in the main window and the one after it, from
// ПОИСК clicked to the first screen painted and the count shown, and the
// most memory the process held (VmHWM) after each.
struct FirstSearches {
    double firstMs = 0;
    double secondMs = 0;
    double peakAfterFirstMb = 0;
    double peakAfterSecondMb = 0;
    int found = 0;
};
// `typed` into the search box of the window set, made on the generated
// 1,000,000-row vek.mdb itself.
FirstSearches MeasureFirstSearches(const QString& typed);

}  // namespace quarrow::bench
