/*
 * Drives the real main window inside this process with Qt Test and times what a user would see:
 * searches up to the first painted screen, paging by keys and scroll bar, and deleting rows with
 * and without the confirmation dialog. MainWindowSession moves the current directory to a
 * catalogue, creates the window set and waits for it to be exposed; its destructor destroys the
 * window set and restores the directory. measure turns medians and worst steps into ResultRow
 * entries against fixed goals. Memory comes from /proc/self/status and page faults from getrusage.
 * UnexpectedDialogGuard ends the process if a modal dialog appears when none is expected.
 */
#include "WindowMeasurement.h"

#include "BenchData.h"
#include "db/Query.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "widgets/DBGrid.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace quarrow::bench {

namespace {

// Rows in the generated catalogue; the blank search must find all of them.
constexpr qint64 kRows = 1'000'000;
// Goal for one search, from the click to the first screen painted.
constexpr double kFirstScreenMs = 500;
// Goal for resident memory growth over the first search.
constexpr double kMostGrowthMb = 150;
// One frame of a 60 Hz screen: a step that paints within it never stutters.
constexpr double kSmoothStepMs = 1000.0 / 60;
// Goal for one deletion, from the key to the row gone from the grid.
constexpr double kDeletionMs = 50;
// Page steps after the first Ctrl+Home or Ctrl+End, so each run of steps has 6 entries.
constexpr int kPages = 5;
// Deletions of each kind per result; each loop removes two rows, one through the dialog and one
// directly.
constexpr int kDeletions = 3;

struct Memory {
    double residentMb = 0;
    double peakMb = 0;
};

// Lines look like "VmRSS:    204800 kB". simplified splits them into label, number and unit, and
// the kB figure over 1024 gives MB, here 200.0. A field missing from the file leaves its value at
// 0.
Memory processMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read /proc/self/status");
    Memory memory;
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2) continue;
        const double mb = fields[1].toDouble() / 1024;
        if (fields[0] == "VmRSS:") memory.residentMb = mb;
        if (fields[0] == "VmHWM:") memory.peakMb = mb;
    }
    return memory;
}

double milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// An even count averages the two middle values: {12, 10, 14, 20} sorts to {10, 12, 14, 20} and
// gives (12 + 14) / 2 = 13.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

DBGrid* grid() { return Form1->DBGrid1; }

Query* results() { return Form1->ADOQuery1; }

// Types `text` into `box` as a user would: ASCII as key presses, any other
// character as an input method delivers it, committed text (Qt Test's key
// clicks know ASCII only).
void typeText(QWidget* box, const QString& text) {
    // Splits the text into runs that are all ASCII or all other characters, and sends each run the
    // way its kind needs: "café" goes as key clicks for "caf" and one committed input method event
    // for "é".
    qsizetype from = 0;
    while (from < text.size()) {
        const bool ascii = text[from].unicode() < 0x80;
        qsizetype to = from;
        while (to < text.size() && (text[to].unicode() < 0x80) == ascii) ++to;
        const QString run = text.mid(from, to - from);
        if (ascii) {
            QTest::keyClicks(box, run);
        } else {
            QInputMethodEvent committed;
            committed.setCommitString(run);
            QCoreApplication::sendEvent(box, &committed);
        }
        from = to;
    }
}

// What the screen shows next: pending events handled, then every visible
// row of the grid painted.
void paintGrid() {
    QCoreApplication::processEvents();
    // Grabbing the viewport renders every visible row now instead of at a later update, so a timed
    // step includes the paint.
    const QPixmap screen = grid()->viewport()->grab();
    if (screen.isNull()) throw std::runtime_error("the grid painted nothing");
}

// A dialog that nobody expects would wait for an answer forever; say what
// it was and stop instead.
class UnexpectedDialogGuard : public QObject {
public:
    // Checks every 250 ms for an active modal widget. Unless expect(true) is in force, it prints
    // the dialog's title and label texts and ends the process at once with status 2, skipping all
    // destructors.
    UnexpectedDialogGuard() {
        timer_.callOnTimeout(this, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr || expected_) return;
            QStringList texts;
            for (const QLabel* label : dialog->findChildren<QLabel*>()) texts.append(label->text());
            std::fprintf(stderr, "quarrow-measure: unexpected dialog '%s': %s\n",
                         qPrintable(dialog->windowTitle()), qPrintable(texts.join(u' ')));
            std::_Exit(2);
        });
        timer_.start(250);
    }
    void expect(bool expected) { expected_ = expected; }

private:
    QTimer timer_;
    bool expected_ = false;
};

// Presses OK in the confirmation dialog once it is on the screen, as a user
// who has read it would; notes when that was.
class ConfirmationAnswer : public QObject {
public:
    ConfirmationAnswer() {
        // A zero timeout checks on every pass of the event loop. It waits until the dialog's
        // window is exposed and has a child button named "OK".
        timer_.callOnTimeout(this, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr || dialog->windowHandle() == nullptr ||
                !dialog->windowHandle()->isExposed()) {
                return;
            }
            auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("OK"));
            if (ok == nullptr) return;
            // The timer stops before the click, so the check does not run again for the closing
            // dialog. answeredAt is in nanoseconds on the caller's clock.
            timer_.stop();
            answeredAt = clock->nsecsElapsed();
            ok->click();
        });
    }
    // Takes a clock that is already started. answeredAt goes back to -1, so a call with no dialog
    // answered shows up to the caller as a negative value.
    void start(const QElapsedTimer* since) {
        clock = since;
        answeredAt = -1;
        timer_.start(0);
    }

    const QElapsedTimer* clock = nullptr;
    qint64 answeredAt = -1;

private:
    QTimer timer_;
};

// Where the time of one search goes, in milliseconds.
struct SearchPhases {
    double total = 0;
    double freePrevious = 0;  // closing the previous result
    double select = 0;        // the search statement, rows kept
    double showRows = 0;      // the grid and field boxes following the result
    double paint = 0;         // the first screen painted
    double pageFaults = 0;    // memory touched for the first time, in 4 KB pages
};

// Minor page faults so far for the whole process; search takes the difference across one search.
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Each phase is reduced to its median over the searches, chosen by a pointer to member. Page
// faults go through the same median and print as a count.
QString describe(const std::vector<SearchPhases>& searches) {
    const auto medianOf = [&searches](double SearchPhases::*phase) {
        std::vector<double> values;
        for (const SearchPhases& s : searches) values.push_back(s.*phase);
        return Milliseconds(median(values));
    };
    std::vector<double> faults;
    for (const SearchPhases& s : searches) faults.push_back(s.pageFaults);
    return QStringLiteral(
               "select %1, grid %2, paint %3, closing the previous result %4; %5 page faults")
        .arg(medianOf(&SearchPhases::select), medianOf(&SearchPhases::showRows),
             medianOf(&SearchPhases::paint), medianOf(&SearchPhases::freePrevious),
             Thousands(qint64(median(faults))));
}

// Opens the file only to get a descriptor for fsync; a failed open or a failed sync throws.
void syncToDisk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0) {
        throw std::runtime_error("cannot write the copy of vek.mdb to the disk");
    }
}

// Which catalogue the window opens: a copy of its own, which deleting rows
// may change, or the generated one itself, for searching only.
enum class Catalogue { Copy, Generated };

// Holds one main window for the length of a measurement. Members are destroyed after the
// destructor body, so folder_ and its copy of vek.mdb go away only after DestroyWindowSet.
class MainWindowSession {
public:
    // Copy gives the window its own catalogue in folder_, which deletions may change; Generated
    // opens the generated folder, for searching only.
    explicit MainWindowSession(Catalogue which = Catalogue::Copy) {
        const CatalogueFiles catalogue = DriverCatalogue(kRows);
        previous_ = QDir::currentPath();
        if (which == Catalogue::Copy) {
            QDir::setCurrent(copied(catalogue.catalogue));
        } else {
            QDir::setCurrent(catalogue.folder);
        }
        CreateWindowSet();
        if (!QTest::qWaitForWindowExposed(Form1)) throw std::runtime_error("Form1 is not shown");
        QCoreApplication::processEvents();
    }
    ~MainWindowSession() {
        DestroyWindowSet();
        QDir::setCurrent(previous_);
    }
    MainWindowSession(const MainWindowSession&) = delete;
    MainWindowSession& operator=(const MainWindowSession&) = delete;

    QList<ResultRow> measure(int searches);
    // The first search for `typed` and the one after it.
    FirstSearches firstSearches(const QString& typed);

private:
    QString copied(const QString& catalogue);
    SearchPhases search(const QString& typed);
    double step(const std::function<void()>& action);
    std::vector<double> keySteps(Qt::Key first, Qt::Key then);
    std::vector<double> scrollBarSteps();
    struct Deletion {
        double keyToGone = 0;
        double toAnswer = 0;
        double answerToRemoved = 0;
        QStringList values;
    };
    Deletion deleteWithDialog();
    double deleteDirectly(QStringList& values);
    QStringList currentValues() const;
    bool searchFinds(const QStringList& values, int nameColumn);
    QList<ResultRow> deletions(const QString& typed, const QString& description);

    // QTemporaryDir replaces the XXXXXX with a unique suffix; the folder lives under DataFolder.
    QTemporaryDir folder_{QDir(DataFolder()).filePath(QStringLiteral("window-XXXXXX"))};
    QString previous_;
    UnexpectedDialogGuard guard_;
};

QString MainWindowSession::copied(const QString& catalogue) {
    if (!folder_.isValid()) throw std::runtime_error("cannot make a working folder");
    std::fprintf(stderr, "Copying %s\n", qPrintable(catalogue));
    const QString copy = folder_.filePath(QStringLiteral("vek.mdb"));
    if (!QFile::copy(catalogue, copy)) throw std::runtime_error("cannot copy vek.mdb");
    // A catalogue the user searches was not written a moment ago: the copy
    // goes to the disk now, not while the first search reads it.
    syncToDisk(copy);
    // Returns the folder, not the file, because the session makes it the current directory.
    return folder_.path();
}

FirstSearches MainWindowSession::firstSearches(const QString& typed) {
    // Two searches for the same text: the first opens a result and the second replaces it. Peak
    // memory is VmHWM read after each, and found counts the rows of the second result.
    FirstSearches figures;
    figures.firstMs = search(typed).total;
    figures.peakAfterFirstMb = processMemory().peakMb;
    figures.secondMs = search(typed).total;
    figures.peakAfterSecondMb = processMemory().peakMb;
    figures.found = results()->rowCount();
    return figures;
}

SearchPhases MainWindowSession::search(const QString& typed) {
    // Clearing and typing happen before the clock starts, so only the click and what follows are
    // timed.
    Form1->Edit1->clear();
    typeText(Form1->Edit1, typed);
    // A result that is already open is closed by this search, which gives an extra pair of resets
    // before the new one.
    const bool replacing = results()->isOpen();
    QElapsedTimer timer;
    std::vector<double> resultsReady, resultsShown;
    // noteIn returns a slot that appends the elapsed milliseconds to the given vector each time
    // its signal comes.
    const auto noteIn = [&timer](std::vector<double>& times) {
        return [&timer, &times] { times.push_back(milliseconds(timer)); };
    };
    // Connected after the grid and the field boxes, so that "shown" comes
    // after they have followed the new result.
    const QList<QMetaObject::Connection> connections{
        QObject::connect(results(), &Query::aboutToReset, noteIn(resultsReady)),
        QObject::connect(results(), &Query::resultReset, noteIn(resultsShown)),
    };
    const long faultsBefore = minorFaults();
    timer.start();
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    const double clicked = milliseconds(timer);
    paintGrid();
    SearchPhases phases;
    phases.total = milliseconds(timer);
    phases.pageFaults = double(minorFaults() - faultsBefore);
    for (const auto& connection : connections) QObject::disconnect(connection);
    // The count label must match the grid's rows, and at least one resultReset must have come, or
    // the phases below cannot be worked out.
    if (Form1->sLabel3->text() != QString::number(grid()->model()->rowCount()) ||
        resultsShown.empty()) {
        throw std::runtime_error("the counter does not match the grid");
    }
    // With a previous result, the first resultReset ends its closing and the last pair belongs to
    // the new result. Example: ready at 5 and 200 ms, shown at 30 and 250 ms, the click returning
    // at 260 ms and a total of 300 ms give freePrevious 30, select 170, showRows 50 and paint 40.
    phases.freePrevious = replacing ? resultsShown.front() : 0;
    phases.select = resultsReady.back() - phases.freePrevious;
    phases.showRows = resultsShown.back() - resultsReady.back();
    phases.paint = phases.total - clicked;
    return phases;
}

// Times one user step from the action to the grid painted.
double MainWindowSession::step(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    paintGrid();
    return milliseconds(timer);
}

// One Ctrl-modified jump with first, then kPages presses of then, each timed with its paint: 6
// values.
std::vector<double> MainWindowSession::keySteps(Qt::Key first, Qt::Key then) {
    std::vector<double> steps{
        step([first] { QTest::keyClick(grid(), first, Qt::ControlModifier); })};
    for (int page = 0; page < kPages; ++page) {
        steps.push_back(step([then] { QTest::keyClick(grid(), then); }));
    }
    return steps;
}

// Jumps to the bottom by setting the maximum value, then takes kPages page steps back up: 6 values
// in all.
std::vector<double> MainWindowSession::scrollBarSteps() {
    QScrollBar* bar = grid()->verticalScrollBar();
    std::vector<double> steps{step([bar] { bar->setValue(bar->maximum()); })};
    for (int page = 0; page < kPages; ++page) {
        steps.push_back(step([bar] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }));
    }
    return steps;
}

// Values of the current row, one per field of the result in field order, used later to look for it
// again.
QStringList MainWindowSession::currentValues() const {
    QStringList values;
    for (int c = 0; c < results()->fieldNames().size(); ++c) values.append(results()->field(c));
    return values;
}

// Times Ctrl+Delete on the grid until the row is gone and painted. The guard allows the dialog
// only during this time, and ConfirmationAnswer presses its OK.
MainWindowSession::Deletion MainWindowSession::deleteWithDialog() {
    Deletion deletion;
    deletion.values = currentValues();
    const int before = results()->rowCount();
    QElapsedTimer timer;
    qint64 removedAt = -1;
    const QMetaObject::Connection removed = QObject::connect(
        results(), &Query::rowRemoved, [&removedAt, &timer] { removedAt = timer.nsecsElapsed(); });
    ConfirmationAnswer answer;
    guard_.expect(true);
    timer.start();
    answer.start(&timer);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    paintGrid();
    deletion.keyToGone = milliseconds(timer);
    guard_.expect(false);
    QObject::disconnect(removed);
    // Throws unless the dialog was answered, rowRemoved fired and exactly one row left the result.
    if (answer.answeredAt < 0 || removedAt < 0 || results()->rowCount() != before - 1) {
        throw std::runtime_error("Ctrl+Delete did not delete the row");
    }
    // Both times are on the deletion's clock: answered at 120 ms and removed at 135 ms give
    // toAnswer 120 and answerToRemoved 15.
    deletion.toAnswer = double(answer.answeredAt) / 1e6;
    deletion.answerToRemoved = double(removedAt - answer.answeredAt) / 1e6;
    return deletion;
}

double MainWindowSession::deleteDirectly(QStringList& values) {
    // Fills values with the current row before deleting it, and times the deletion together with
    // the repaint.
    values = currentValues();
    return step([] { results()->deleteCurrent(); });
}

bool MainWindowSession::searchFinds(const QStringList& values, int nameColumn) {
    // Searches by the row's value in nameColumn, then compares every column of each row found; one
    // full match means the row is still there.
    search(values[nameColumn]);
    for (int r = 0; r < results()->rowCount(); ++r) {
        bool same = true;
        for (int c = 0; c < values.size() && same; ++c) same = results()->value(r, c) == values[c];
        if (same) return true;
    }
    return false;
}

// Deletes kDeletions rows through the dialog and as many directly from the
// result of `typed`, then searches for every one of them again.
QList<ResultRow> MainWindowSession::deletions(const QString& typed, const QString& description) {
    // The result's count is read once. Each loop then deletes two rows, so with kDeletions at 3
    // the second search must find found - 6.
    search(typed);
    const int found = results()->rowCount();
    std::vector<double> withDialog, toAnswer, afterAnswer, direct;
    QList<QStringList> deleted;
    for (int k = 0; k < kDeletions; ++k) {
        const Deletion deletion = deleteWithDialog();
        withDialog.push_back(deletion.keyToGone);
        toAnswer.push_back(deletion.toAnswer);
        afterAnswer.push_back(deletion.answerToRemoved);
        deleted.append(deletion.values);
        QStringList values;
        direct.push_back(deleteDirectly(values));
        deleted.append(values);
    }
    search(typed);
    // gone needs both the right count and none of the deleted rows found again by name.
    bool gone = results()->rowCount() == found - 2 * kDeletions;
    // The name column is looked up by its field name in the result.
    const int name = results()->fieldIndex(QStringLiteral("Наименование"));
    for (const QStringList& values : deleted) gone = gone && !searchFinds(values, name);

    const double total = median(withDialog);
    const double limit = kDeletionMs;
    // Two rows: the dialog path and the direct Query::deleteCurrent path. The median of each must
    // stay under kDeletionMs, and both fail if any deleted row is found again.
    return {
        {QStringLiteral("4"),
         QStringLiteral("Ctrl+Delete, OK in the dialog, row gone from the grid; %1 (%2 found), "
                        "median of %3; dialog shown and answered %4, deletion after OK %5; "
                        "searched again: %6")
             .arg(description, Thousands(found))
             .arg(kDeletions)
             .arg(Milliseconds(median(toAnswer)), Milliseconds(median(afterAnswer)),
                  gone ? QStringLiteral("not found") : QStringLiteral("STILL FOUND")),
         Milliseconds(total), QStringLiteral("%1 (goal)").arg(Milliseconds(limit)),
         Ratio(total, limit), total < limit && gone},
        {QStringLiteral("4"),
         QStringLiteral("Query::deleteCurrent and repaint, no dialog; %1, median of %2")
             .arg(description)
             .arg(kDeletions),
         Milliseconds(median(direct)), QStringLiteral("%1 (goal)").arg(Milliseconds(limit)),
         Ratio(median(direct), limit), median(direct) < limit && gone},
    };
}

QList<ResultRow> MainWindowSession::measure(int searches) {
    // The blank text matches every row; the first search must find all kRows before the rest run.
    const QString blanks = QStringLiteral("   ");
    const Memory before = processMemory();
    std::vector<SearchPhases> phases{search(blanks)};
    const Memory afterFirst = processMemory();
    if (results()->rowCount() != kRows) throw std::runtime_error("the blank search missed rows");
    // Each further search replaces the result, giving searches values of total in all.
    for (int run = 1; run < searches; ++run) phases.push_back(search(blanks));
    const Memory afterAll = processMemory();
    std::vector<double> times;
    for (const SearchPhases& p : phases) times.push_back(p.total);

    const std::vector<double> top = keySteps(Qt::Key_Home, Qt::Key_PageDown);
    const std::vector<double> end = keySteps(Qt::Key_End, Qt::Key_PageUp);
    const std::vector<double> bar = scrollBarSteps();
    // Leaves the grid back at its top after the steps at the end.
    QTest::keyClick(grid(), Qt::Key_Home, Qt::ControlModifier);

    const double first = times.front();
    const double typical = median(times);
    // Growth is resident memory after the first search minus resident memory before it. The peak
    // is measured from the same base and clamped at zero. Example: 80 MB before and 200 MB after
    // give 120 MB, under the 150 MB goal.
    const double growth = afterFirst.residentMb - before.residentMb;
    const double peakGrowth = std::max(0.0, afterFirst.peakMb - before.residentMb);
    // Worst steps are judged against one 60 Hz frame; the worst Home step only appears in the
    // text.
    const double endWorst = *std::max_element(end.begin(), end.end());
    const double barWorst = *std::max_element(bar.begin(), bar.end());
    const double topWorst = *std::max_element(top.begin(), top.end());
    const QString all = QStringLiteral("blanks, vek.mdb 1,000,000 rows, all found");
    QList<ResultRow> rows{
        {QStringLiteral("3"),
         QStringLiteral("ПОИСК clicked to first screen painted and count shown, first search; "
                        "%1; %2")
             .arg(all, describe({phases.front()})),
         Milliseconds(first), QStringLiteral("%1 (goal)").arg(Milliseconds(kFirstScreenMs)),
         Ratio(first, kFirstScreenMs), first <= kFirstScreenMs},
        {QStringLiteral("3"),
         QStringLiteral("the same, median of %1 searches (slowest %2); %3")
             .arg(searches)
             .arg(Milliseconds(*std::max_element(times.begin(), times.end())), describe(phases)),
         Milliseconds(typical), QStringLiteral("%1 (goal)").arg(Milliseconds(kFirstScreenMs)),
         Ratio(typical, kFirstScreenMs), typical <= kFirstScreenMs},
        {QStringLiteral("3"),
         QStringLiteral("resident memory (VmRSS) growth over %1 before the first search; "
                        "peak (VmHWM) growth %2; after %3 searches %4")
             .arg(Megabytes(before.residentMb), Megabytes(peakGrowth))
             .arg(searches)
             .arg(Megabytes(afterAll.residentMb - before.residentMb)),
         Megabytes(growth), QStringLiteral("%1 (goal)").arg(Megabytes(kMostGrowthMb)),
         Ratio(growth, kMostGrowthMb), growth <= kMostGrowthMb},
        {QStringLiteral("3"),
         QStringLiteral("Ctrl+End then %1 x PageUp, full paint after each: slowest step "
                        "(all %2 steps %3); at the top, Ctrl+Home then PageDown: slowest %4")
             .arg(kPages)
             .arg(end.size())
             .arg(Milliseconds(std::accumulate(end.begin(), end.end(), 0.0)),
                  Milliseconds(topWorst)),
         Milliseconds(endWorst), QStringLiteral("%1 (one frame)").arg(Milliseconds(kSmoothStepMs)),
         Ratio(endWorst, kSmoothStepMs), endWorst <= kSmoothStepMs},
        {QStringLiteral("3"),
         QStringLiteral("scroll bar to the end then %1 pages back, full paint after each: "
                        "slowest step (all %2 steps %3)")
             .arg(kPages)
             .arg(bar.size())
             .arg(Milliseconds(std::accumulate(bar.begin(), bar.end(), 0.0))),
         Milliseconds(barWorst), QStringLiteral("%1 (one frame)").arg(Milliseconds(kSmoothStepMs)),
         Ratio(barWorst, kSmoothStepMs), barWorst <= kSmoothStepMs},
    };
    // Deletions come last: once they have run, the blank search would no longer find all kRows
    // rows.
    rows += deletions(blanks, QStringLiteral("first row of the 1,000,000-row result"));
    rows += deletions(QStringLiteral("7300 GT"), QStringLiteral("first row of \"7300 GT\""));
    return rows;
}

}  // namespace

QList<ResultRow> MeasureMainWindow(int searches) {
    // Uses a copied catalogue, since its deletions change it.
    MainWindowSession session;
    return session.measure(searches);
}

FirstSearches MeasureFirstSearches(const QString& typed) {
    // Opens the generated catalogue itself; this path only searches, so no copy is made.
    MainWindowSession session(Catalogue::Generated);
    return session.firstSearches(typed);
}

}  // namespace quarrow::bench
