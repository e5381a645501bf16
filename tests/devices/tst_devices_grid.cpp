/*
 * Drives the device window TForm4 through its editable grid DBGrid1 with real mouse clicks and
 * keys, checking three things. The vertical header marks (current, editing, new), the rows shown
 * through the grid's model, and the rows stored in dev.mdb. Each test function starts from a fresh
 * folder holding a three-row catalogue, a new window, and a search for "_" that lists all three
 * rows. Edits stay in the grid, marked as editing, until the row is left, the window closes or a
 * search runs; only then is the row written. A refused write shows an AppMessageBox and leaves
 * both the file and the typed value in place.
 */
#include "DevicesFixture.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "db/Query.h"
#include "devices/TForm4.h"
#include "widgets/EditableDBGrid.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <optional>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Rows in the "code|device" form that WriteDevices writes and that ShownRows and StoredDevices
// return; codes 1 to 3 leave 4 as the next number the catalogue hands out.
const QStringList kRows{QStringLiteral("1|PCI\\VEN_10DE&DEV_0393 GeForce 7300 GT"),
                        QStringLiteral("2|PCI\\VEN_8086&DEV_27DC Intel PRO/100 VE"),
                        QStringLiteral("3|USB\\VID_046D&PID_C52B Logitech Unifying")};

// The three vertical-header marks: current row, row with an unwritten change, and new row.
const QString kCurrent = QStringLiteral("\u25B6");
const QString kEditing = QStringLiteral("I");
const QString kNew = QStringLiteral("*");

// The four ways changeIsWrittenWhenLeavingTheRow leaves an edited row.
enum class Leave { DownInEditor, EnterThenUp, ClickOtherRow, NewSearch };

}  // namespace

// Registers Leave with the meta-type system so QTest::addColumn<Leave> can carry it in data rows.
Q_DECLARE_METATYPE(Leave)

class DeviceGridTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keystrokeStartsEditingTheCell();
    void typingRightAfterAClickEditsTheClickedCell_data();
    void typingRightAfterAClickEditsTheClickedCell();
    void clickOnTheCurrentCellOpensItsEditor();
    void changeIsWrittenWhenLeavingTheRow_data();
    void changeIsWrittenWhenLeavingTheRow();
    void escapeDropsTheChange_data();
    void escapeDropsTheChange();
    void newRowIsWrittenWhenLeftWithAValue_data();
    void newRowIsWrittenWhenLeftWithAValue();
    void newRowTakesATypedCode();
    void newRowsInAnEmptyResult();
    void untouchedNewRowIsDropped_data();
    void untouchedNewRowIsDropped();
    void deletionAsksFirst_data();
    void deletionAsksFirst();
    void refusedChangeLeavesFileAndGrid_data();
    void refusedChangeLeavesFileAndGrid();
    void refusedChangeStopsTheSearch();
    void refusedDeletionKeepsTheRow();
    void changedCodeKeepsTheRowEditable();
    void closingTheWindowWritesTheChangedRow_data();
    void closingTheWindowWritesTheChangedRow();
    void refusedWriteKeepsTheWindowOpen();

private:
    void createWindow();
    // Form4 is the window that createWindow stores; it is valid only between init and cleanup.
    EditableDBGrid* grid() const { return Form4->DBGrid1; }
    QAbstractItemModel* model() const { return Form4->DBGrid1->model(); }
    QString catalogue() const { return folder_->filePath(QStringLiteral("dev.mdb")); }
    // The header mark of one row, read as display text from the vertical header; an empty string
    // means no mark.
    QString indicator(int row) const {
        return model()->headerData(row, Qt::Vertical, Qt::DisplayRole).toString();
    }
    QStringList indicators() const;
    void clickCell(int row, int column);
    QLineEdit* typeInCell(int row, int column, const QString& text);
    QLineEdit* typeHere(const QString& text);
    void pressEnter(QLineEdit* editor);
    // Keys go where a keyboard's keys go: to the widget with the focus.
    static void typeIntoFocus(const QString& text);

    // Owns the temporary current folder, in which catalogue() names dev.mdb.
    std::unique_ptr<TemporaryCurrentFolder> folder_;
    // Records what the window launches; refusedChangeStopsTheSearch counts its targets.
    std::unique_ptr<RecordingLauncher> launcher_;
};

// Runs before every data row. The search fills the grid; without it the model would have no rows
// to click.
void DeviceGridTest::init() {
    folder_ = std::make_unique<TemporaryCurrentFolder>();
    launcher_ = std::make_unique<RecordingLauncher>();
    WriteDevices(catalogue(), kRows);
    createWindow();
    SearchInDeviceWindow(QStringLiteral("_"));
}

void DeviceGridTest::cleanup() {
    // Form4 is deleted and nulled before the launcher and the folder go, so no later test sees a
    // dangling window.
    delete Form4;
    Form4 = nullptr;
    launcher_.reset();
    folder_.reset();
}

// Builds and shows the window and waits until it is active, since key clicks and focusWidget()
// depend on it having keyboard focus.
void DeviceGridTest::createWindow() {
    Form4 = new TForm4;
    Form4->makeContents();
    // The model tester is parented to Form4, so it is deleted with the window. It turns any
    // inconsistent row insertion or removal signal from the grid's model into a test failure.
    new QAbstractItemModelTester(Form4->DBGrid1->model(),
                                 QAbstractItemModelTester::FailureReportingMode::QtTest, Form4);
    Form4->show();
    QVERIFY(QTest::qWaitForWindowActive(Form4));
}

QStringList DeviceGridTest::indicators() const {
    QStringList marks;
    for (int r = 0; r < model()->rowCount(); ++r) marks.append(indicator(r));
    return marks;
}

// Clicks the centre of the cell's visual rectangle in the viewport, the same place a user would
// click.
void DeviceGridTest::clickCell(int row, int column) {
    const QModelIndex index = model()->index(row, column);
    // A click on the current cell would start editing it after a delay.
    if (grid()->currentIndex() == index) return;
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(index).center());
}

QLineEdit* DeviceGridTest::typeHere(const QString& text) {
    // F2 opens the editor on the current cell; if none opens, nullptr is returned and callers fail
    // on their QVERIFY.
    QTest::keyClick(grid(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (editor == nullptr) return nullptr;
    // Selecting all makes the typed text replace the cell's value instead of being appended to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

QLineEdit* DeviceGridTest::typeInCell(int row, int column, const QString& text) {
    clickCell(row, column);
    return typeHere(text);
}

void DeviceGridTest::pressEnter(QLineEdit* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over from the event queue.
    QCoreApplication::processEvents();
}

// The focus widget is looked up again for each key: once the first key opens an editor, the
// remaining keys go to that editor. Only ASCII text is typed here, so toLatin1 keeps every
// character.
void DeviceGridTest::typeIntoFocus(const QString& text) {
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Column 0 gets a new numeric code and column 1 a new device text for the first row.
void DeviceGridTest::typingRightAfterAClickEditsTheClickedCell_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    // The first key typed begins the next row's value.
    QTest::newRow("ID") << 0 << QStringLiteral("25");
    QTest::newRow("device") << 1 << QStringLiteral("USB\\VID_0781&PID_5567 SanDisk Cruzer");
}

// A second click on the current cell, followed at once by typing, must edit the clicked cell. No
// key may be lost, and no key may go to another cell before the delayed editor would appear.
void DeviceGridTest::typingRightAfterAClickEditsTheClickedCell() {
    QFETCH(int, column);
    QFETCH(QString, typed);
    clickCell(0, column);
    QCOMPARE(grid()->currentIndex(), model()->index(0, column));
    // Clicked again and typed into before a double click could have come.
    const QModelIndex aimed = model()->index(0, column);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(aimed).center());
    typeIntoFocus(typed);
    QCOMPARE(grid()->currentIndex(), aimed);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), typed);
    // Down commits the editor's text and leaves the row, which writes it and makes row 1 current.
    QTest::keyClick(editor, Qt::Key_Down);

    // The grid keeps its order, but StoredDevices lists rows by numeric code. With the new ID 25
    // the first row is stored last: 2, 3, 25.
    QStringList expected = kRows;
    expected[0] = column == 0 ? QStringLiteral("25|") + kRows[0].section(u'|', 1)
                              : QStringLiteral("1|") + typed;
    QCOMPARE(ShownRows(model()), expected);
    QCOMPARE(grid()->currentIndex().row(), 1);
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return a.section(u'|', 0, 0).toInt() < b.section(u'|', 0, 0).toInt();
    });
    QCOMPARE(StoredDevices(catalogue()), expected);
}

// A second click on the current cell opens its editor after a delay, hence QTRY_VERIFY; Esc then
// closes it with the value unchanged.
void DeviceGridTest::clickOnTheCurrentCellOpensItsEditor() {
    clickCell(1, 1);
    const QModelIndex clicked = model()->index(1, 1);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(clicked).center());
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QCOMPARE(editor->text(), kRows[1].section(u'|', 1));
    QCOMPARE(grid()->currentIndex(), clicked);
    QTest::keyClick(editor, Qt::Key_Escape);

    // A double click opens none: the first click of it selects.
    const QModelIndex other = model()->index(2, 1);
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(other).center());
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(other).center());
    // Waiting past the double-click interval gives any delayed editor time to open; focus must
    // still be on the grid itself, and nothing is written.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QCOMPARE(QApplication::focusWidget(), grid());
    QCOMPARE(StoredDevices(catalogue()), kRows);
}

// A printable key on the grid opens the editor with that key as its whole text, replacing the old
// value.
void DeviceGridTest::keystrokeStartsEditingTheCell() {
    clickCell(1, 1);
    QTest::keyClicks(grid(), QStringLiteral("X"));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), QStringLiteral("X"));
    pressEnter(editor);
    QCOMPARE(model()->index(1, 1).data().toString(), QStringLiteral("X"));
    // After Enter the row shows the new value and the editing mark, yet the file keeps the old
    // text until the row is left.
    QCOMPARE(indicators(), (QStringList{QString(), kEditing, QString()}));
    QCOMPARE(StoredDevices(catalogue()), kRows);
}

// currentAfter is the row expected to be current once the edited row 1 has been left.
void DeviceGridTest::changeIsWrittenWhenLeavingTheRow_data() {
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<int>("currentAfter");
    // Down from row 1 goes to 2; Up and a click on row 0 go to 0; a new search starts again at the
    // first row.
    QTest::newRow("down arrow in the editor") << Leave::DownInEditor << 2;
    QTest::newRow("Enter, then up arrow") << Leave::EnterThenUp << 0;
    QTest::newRow("click on another row") << Leave::ClickOtherRow << 0;
    QTest::newRow("a new search") << Leave::NewSearch << 0;
}

void DeviceGridTest::changeIsWrittenWhenLeavingTheRow() {
    QFETCH(Leave, leave);
    QFETCH(int, currentAfter);
    const QString changed = QStringLiteral("PCI\\VEN_8086&DEV_24C2 Intel 82801DB USB");
    QLineEdit* editor = typeInCell(1, 1, changed);
    QVERIFY(editor != nullptr);
    // Down in the open editor commits and leaves in one step; the other ways first commit with
    // Enter and leave from the grid.
    if (leave != Leave::DownInEditor) {
        pressEnter(editor);
        QCOMPARE(indicators(), (QStringList{QString(), kEditing, QString()}));
        QCOMPARE(model()->index(1, 1).data().toString(), changed);
    }
    // Still nothing in the file: committing a cell only marks the row.
    QCOMPARE(StoredDevices(catalogue()), kRows);

    switch (leave) {
        case Leave::DownInEditor:
            QTest::keyClick(editor, Qt::Key_Down);
            break;
        case Leave::EnterThenUp:
            QTest::keyClick(grid(), Qt::Key_Up);
            break;
        case Leave::ClickOtherRow:
            clickCell(0, 0);
            break;
        case Leave::NewSearch:
            SearchInDeviceWindow(QStringLiteral("_"));
            break;
    }

    // Whichever way the row is left, the change is both stored and shown. Grid and query agree on
    // the current row, which carries the current mark. No editing mark remains, and the count
    // label still says 3.
    QStringList expected = kRows;
    expected[1] = QStringLiteral("2|") + changed;
    QCOMPARE(StoredDevices(catalogue()), expected);
    QCOMPARE(ShownRows(model()), expected);
    QCOMPARE(grid()->currentIndex().row(), currentAfter);
    QCOMPARE(Form4->ADOQuery1->currentRow(), currentAfter);
    QCOMPARE(indicator(currentAfter), kCurrent);
    QVERIFY(!indicators().contains(kEditing));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));
}

// enterFirst commits the text before Esc; secondCell also edits the ID cell of the same row before
// pressing Esc.
void DeviceGridTest::escapeDropsTheChange_data() {
    QTest::addColumn<bool>("enterFirst");
    QTest::addColumn<bool>("secondCell");
    QTest::newRow("Esc in the editor") << false << false;
    QTest::newRow("Esc in the grid after Enter") << true << false;
    QTest::newRow("two cells: Esc in the editor, then in the grid") << true << true;
}

void DeviceGridTest::escapeDropsTheChange() {
    QFETCH(bool, enterFirst);
    QFETCH(bool, secondCell);
    QLineEdit* editor = typeInCell(1, 1, QStringLiteral("typed by mistake"));
    QVERIFY(editor != nullptr);
    if (enterFirst) pressEnter(editor);
    // The second cell's editor is opened with F2 on the ID column, to the left, while row 1
    // already carries its committed device text.
    if (secondCell) {
        QTest::keyClick(grid(), Qt::Key_Left);
        editor = typeHere(QStringLiteral("9"));
        QVERIFY(editor != nullptr);
    }
    // Esc in an open editor drops only that editor's text. With Enter pressed first the row keeps
    // its editing mark, and a second Esc, on the grid, drops the whole row's change.
    if (!enterFirst || secondCell) QTest::keyClick(editor, Qt::Key_Escape);
    if (enterFirst) {
        QCOMPARE(indicator(1), kEditing);
        QTest::keyClick(grid(), Qt::Key_Escape);
    }

    // The grid shows the stored rows again and row 1 is plain current; leaving it with Down must
    // then write nothing.
    QCOMPARE(ShownRows(model()), kRows);
    QCOMPARE(indicators(), (QStringList{QString(), kCurrent, QString()}));
    QTest::keyClick(grid(), Qt::Key_Down);
    QCOMPARE(grid()->currentIndex().row(), 2);
    QCOMPARE(StoredDevices(catalogue()), kRows);
    QCOMPARE(ShownRows(model()), kRows);
}

// Insert places a new row above the current one (row 1); Down on the last row (2) appends one at
// 3.
void DeviceGridTest::newRowIsWrittenWhenLeftWithAValue_data() {
    QTest::addColumn<bool>("append");
    QTest::addColumn<int>("at");
    QTest::newRow("Insert above the current row") << false << 1;
    QTest::newRow("down arrow on the last row") << true << 3;
}

void DeviceGridTest::newRowIsWrittenWhenLeftWithAValue() {
    QFETCH(bool, append);
    QFETCH(int, at);
    const QString added = QStringLiteral("PCI\\VEN_1002&DEV_9802 AMD Radeon HD 6310");
    clickCell(append ? 2 : 1, 1);
    // Either key adds one row to the grid, empty in its ID cell and carrying the new-row mark, and
    // makes it current.
    QTest::keyClick(grid(), append ? Qt::Key_Down : Qt::Key_Insert);
    QCOMPARE(model()->rowCount(), 4);
    QCOMPARE(grid()->currentIndex().row(), at);
    QCOMPARE(indicator(at), kNew);
    QCOMPARE(model()->index(at, 0).data().toString(), QString());

    QLineEdit* editor = typeHere(added);
    QVERIFY(editor != nullptr);
    pressEnter(editor);
    // Enter alone does not write a new row; leaving it with Up does.
    QCOMPARE(StoredDevices(catalogue()), kRows);
    QTest::keyClick(grid(), Qt::Key_Up);

    // The catalogue numbers the new row itself.
    const QString stored = QStringLiteral("4|") + added;
    // The stored row takes the next code, 4, and is listed last in code order, while the grid
    // shows it where it was inserted. Up left the cursor one row above it.
    QCOMPARE(StoredDevices(catalogue()), QStringList(kRows) << stored);
    QStringList shown = kRows;
    shown.insert(at, stored);
    QCOMPARE(ShownRows(model()), shown);
    QCOMPARE(grid()->currentIndex().row(), at - 1);
    QCOMPARE(Form4->ADOQuery1->currentRow(), at - 1);
    QVERIFY(!indicators().contains(kNew));
    // The count label still shows the last search's count until a new search runs; that search
    // then shows 4.
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));

    SearchInDeviceWindow(QStringLiteral("_"));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("4"));
}

// Down on the last row starts a new row; 10 goes into its ID, Tab moves to the device cell, and Up
// writes the row with code 10 instead of a numbered one.
void DeviceGridTest::newRowTakesATypedCode() {
    clickCell(2, 0);
    QTest::keyClick(grid(), Qt::Key_Down);
    QLineEdit* editor = typeHere(QStringLiteral("10"));
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    editor = typeHere(QStringLiteral("USB\\VID_0781&PID_5567 SanDisk Cruzer"));
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_Up);
    const QStringList expected = QStringList(kRows)
                                 << QStringLiteral("10|USB\\VID_0781&PID_5567 SanDisk Cruzer");
    QCOMPARE(StoredDevices(catalogue()), expected);
    QCOMPARE(ShownRows(model()), expected);
}

// A search with no result leaves zero rows. Insert must still give one new row to type into.
void DeviceGridTest::newRowsInAnEmptyResult() {
    SearchInDeviceWindow(QStringLiteral("no such device"));
    QCOMPARE(model()->rowCount(), 0);
    QTest::keyClick(grid(), Qt::Key_Insert);
    QCOMPARE(indicators(), QStringList{kNew});
    // Moves to the device column of the new row so typeHere edits the text, not the ID.
    clickCell(0, 1);
    QLineEdit* editor = typeHere(QStringLiteral("first"));
    QVERIFY(editor != nullptr);
    pressEnter(editor);

    // Down on a new row with a value writes it and starts the next one.
    QTest::keyClick(grid(), Qt::Key_Down);
    const QString stored = QStringLiteral("4|first");
    QCOMPARE(StoredDevices(catalogue()), QStringList(kRows) << stored);
    // The written row gets code 4, and the following empty new row is shown as "|", with empty
    // code and text.
    QCOMPARE(ShownRows(model()), (QStringList{stored, QStringLiteral("|")}));
    QCOMPARE(indicators(), (QStringList{QString(), kNew}));

    // Leaving the untouched second new row drops it; the label keeps the search's count of 0.
    QTest::keyClick(grid(), Qt::Key_Up);
    QCOMPARE(ShownRows(model()), QStringList{stored});
    QCOMPARE(indicators(), QStringList{kCurrent});
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("0"));
}

// Six ways of making a new row and leaving it without a value; the test picks its steps by
// searching the data row's text.
void DeviceGridTest::untouchedNewRowIsDropped_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"Insert, up arrow", "down arrow at the end, down again, up arrow",
                            "Insert, focus to the text box", "Insert, Esc",
                            "Insert, typed and erased, up arrow", "Insert, Ctrl+Delete, OK"}) {
        QTest::newRow(how) << QString::fromLatin1(how);
    }
}

void DeviceGridTest::untouchedNewRowIsDropped() {
    QFETCH(QString, how);
    // Only the "down arrow at the end" case starts on the last row and appends with Down; all
    // others use Insert on row 1.
    const bool atEnd = how.startsWith(u"down");
    const int from = atEnd ? 2 : 1;
    clickCell(from, 1);
    QTest::keyClick(grid(), atEnd ? Qt::Key_Down : Qt::Key_Insert);
    QCOMPARE(model()->rowCount(), 4);
    const int at = grid()->currentIndex().row();
    QCOMPARE(indicator(at), kNew);

    // Down on an untouched new row adds no further row and keeps the cursor there.
    if (how.contains(u"down again")) {
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(model()->rowCount(), 4);
        QCOMPARE(grid()->currentIndex().row(), at);
    }
    // Typing a letter and erasing it before Enter leaves the row with no value, so it counts as
    // untouched.
    if (how.contains(u"typed and erased")) {
        QLineEdit* editor = typeHere(QStringLiteral("a"));
        QVERIFY(editor != nullptr);
        QTest::keyClick(editor, Qt::Key_Backspace);
        pressEnter(editor);
    }
    if (how.endsWith(u"up arrow")) QTest::keyClick(grid(), Qt::Key_Up);
    if (how.contains(u"text box")) QTest::mouseClick(Form4->Edit1, Qt::LeftButton);
    if (how.contains(u"Esc")) QTest::keyClick(grid(), Qt::Key_Escape);
    if (how.contains(u"Ctrl+Delete")) {
        // Deleting a new row still asks for confirmation, with the same question as for stored
        // rows.
        const auto seen = AnswerNextDialog(QStringLiteral("OK"));
        QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(seen->seen);
        QCOMPARE(seen->text, QStringLiteral("Delete record?"));
    }

    // In every case the grid returns to the three stored rows. A valid current row exists, the
    // query's current row matches the grid's, and the file is unchanged.
    QCOMPARE(ShownRows(model()), kRows);
    QVERIFY(!indicators().contains(kNew));
    QVERIFY(grid()->currentIndex().isValid());
    QCOMPARE(Form4->ADOQuery1->currentRow(), grid()->currentIndex().row());
    QCOMPARE(StoredDevices(catalogue()), kRows);
}

void DeviceGridTest::deletionAsksFirst_data() {
    QTest::addColumn<QString>("answer");  // empty: Esc
    QTest::addColumn<bool>("deleted");
    QTest::newRow("OK") << QStringLiteral("OK") << true;
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("Esc") << QString() << false;
}

// Ctrl+Delete on row 1 shows a "Confirm" dialog with OK and Cancel; only OK removes the row from
// both the file and the grid.
void DeviceGridTest::deletionAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    clickCell(1, 1);
    const auto seen = AnswerNextDialog(answer);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, QStringLiteral("Confirm"));
    QCOMPARE(seen->text, QStringLiteral("Delete record?"));
    QCOMPARE(seen->buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));

    QStringList expected = kRows;
    if (deleted) expected.removeAt(1);
    QCOMPARE(StoredDevices(catalogue()), expected);
    QCOMPARE(ShownRows(model()), expected);
    // The row that took the deleted one's place is current.
    QCOMPARE(grid()->currentIndex().row(), 1);
    // The query is positioned on the same row as the grid: code 3 after deleting code 2, else
    // still 2.
    QCOMPARE(Form4->ADOQuery1->fieldByName(QStringLiteral("Код")),
             deleted ? QStringLiteral("3") : QStringLiteral("2"));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));
}

// Each row gives a value the catalogue refuses, or a lock that refuses any write, and the error
// text expected in the app's message box.
void DeviceGridTest::refusedChangeLeavesFileAndGrid_data() {
    QTest::addColumn<bool>("locked");  // by another writer while the row is written
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("text into ID") << false << false << 0 << QStringLiteral("abc")
                                  << QStringLiteral("datatype mismatch.");
    QTest::newRow("another row's ID") << false << false << 0 << QStringLiteral("3")
                                      << QStringLiteral("UNIQUE constraint failed: device.Код.");
    QTest::newRow("new row with a taken ID")
        << false << true << 0 << QStringLiteral("1")
        << QStringLiteral("UNIQUE constraint failed: device.Код.");
    QTest::newRow("catalogue refuses changes")
        << true << false << 1 << QStringLiteral("x") << QStringLiteral("database is locked.");
    QTest::newRow("catalogue refuses new rows")
        << true << true << 1 << QStringLiteral("x") << QStringLiteral("database is locked.");
}

void DeviceGridTest::refusedChangeLeavesFileAndGrid() {
    QFETCH(bool, locked);
    QFETCH(bool, newRow);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);

    // A new row is appended after the last row (2), at index 3; otherwise row 1 is edited.
    const int row = newRow ? 3 : 1;
    clickCell(newRow ? 2 : 1, column);
    if (newRow) QTest::keyClick(grid(), Qt::Key_Down);
    QLineEdit* editor = typeHere(typed);
    QVERIFY(editor != nullptr);
    pressEnter(editor);
    // Records the row's mark after Enter (editing or new) so it can be checked to be the same
    // after the refusal.
    const QString mark = indicator(row);

    std::optional<WriteLock> lock;
    // The lock is taken only for the locked cases and must really be held, or the write would
    // succeed.
    if (locked) QVERIFY(lock.emplace(catalogue()).isHeld());
    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    // Up tries to write the row; the message box opens and is answered within this key click, so
    // the lock can be released right after.
    QTest::keyClick(grid(), Qt::Key_Up);
    lock.reset();
    QVERIFY(seen->seen);
    QCOMPARE(seen->objectName, QStringLiteral("AppMessageBox"));
    QCOMPARE(seen->title, QStringLiteral("Quarrow"));
    QCOMPARE(seen->text, message);

    // Nothing written; the user stays on the row with what was typed.
    QCOMPARE(StoredDevices(catalogue()), kRows);
    QCOMPARE(grid()->currentIndex().row(), row);
    QCOMPARE(indicator(row), mark);
    QCOMPARE(model()->index(row, column).data().toString(), typed);
    QCOMPARE(grid()->selectionModel()->selectedIndexes(), QModelIndexList{grid()->currentIndex()});

    // Esc drops the refused change, or the refused new row, and leaving with Up then writes
    // nothing.
    QTest::keyClick(grid(), Qt::Key_Escape);
    QCOMPARE(ShownRows(model()), kRows);
    QTest::keyClick(grid(), Qt::Key_Up);
    QCOMPARE(StoredDevices(catalogue()), kRows);
    QCOMPARE(ShownRows(model()), kRows);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));
}

// A search while the ID holds "abc" first tries to write the row, and the refusal stops the
// search.
void DeviceGridTest::refusedChangeStopsTheSearch() {
    QLineEdit* editor = typeInCell(0, 0, QStringLiteral("abc"));
    QVERIFY(editor != nullptr);
    // With CheckBox1 checked the search also sends a lookup through the launcher; the launcher
    // receives exactly one target.
    Form4->CheckBox1->setChecked(true);
    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    SearchInDeviceWindow(QStringLiteral("Intel"));
    QVERIFY(seen->seen);
    QCOMPARE(seen->text, QStringLiteral("datatype mismatch."));
    // The lookup went out before the catalogue was touched; the result and
    // the change wait for the user.
    QCOMPARE(launcher_->targets.size(), 1);
    // The grid still holds the old three rows with the typed "abc" and the editing mark, and the
    // label still says 3.
    QCOMPARE(model()->rowCount(), 3);
    QCOMPARE(model()->index(0, 0).data().toString(), QStringLiteral("abc"));
    QCOMPARE(indicator(0), kEditing);
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("3"));

    // Row 0's ID cell is already current, so clickCell does not click; Esc then drops the change,
    // and the repeated search lists only the Intel row.
    clickCell(0, 0);
    QTest::keyClick(grid(), Qt::Key_Escape);
    SearchInDeviceWindow(QStringLiteral("Intel"));
    QCOMPARE(ShownRows(model()), QStringList{kRows[1]});
    QCOMPARE(StoredDevices(catalogue()), kRows);
}

// A confirmed deletion that the locked catalogue refuses must leave the row in the file and in the
// grid, still current.
void DeviceGridTest::refusedDeletionKeepsTheRow() {
    clickCell(1, 1);
    std::optional<WriteLock> lock(std::in_place, catalogue());
    QVERIFY(lock->isHeld());
    const auto confirm = std::make_shared<SeenDialog>();
    const auto error = std::make_shared<SeenDialog>();
    // The second handler is registered from inside the first. It therefore catches the dialog that
    // follows the confirmation, the error box, and each dialog is accepted with Return.
    WhenNextDialogAppears([confirm, error](QWidget* dialog) {
        *confirm = Describe(dialog);
        WhenNextDialogAppears([error](QWidget* box) {
            *error = Describe(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(confirm->seen);
    // QTRY because the error box may open after the key click has returned.
    QTRY_VERIFY(error->seen);
    lock.reset();
    QCOMPARE(error->text, QStringLiteral("database is locked."));
    QCOMPARE(StoredDevices(catalogue()), kRows);
    QCOMPARE(ShownRows(model()), kRows);
    QCOMPARE(grid()->currentIndex().row(), 1);
}

// After the code of row 0 is changed from 1 to 7, the grid must go on working with the row under
// its new code: a later rename and a deletion both reach the stored row 7.
void DeviceGridTest::changedCodeKeepsTheRowEditable() {
    QLineEdit* editor = typeInCell(0, 0, QStringLiteral("7"));
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_Down);
    // The stored list is in code order, so code 7 now comes last; the grid still shows the row
    // first.
    QCOMPARE(StoredDevices(catalogue()),
             (QStringList{kRows[1], kRows[2],
                          QStringLiteral("7|PCI\\VEN_10DE&DEV_0393 GeForce 7300 GT")}));
    QCOMPARE(model()->index(0, 0).data().toString(), QStringLiteral("7"));

    editor = typeInCell(0, 1, QStringLiteral("renamed"));
    QVERIFY(editor != nullptr);
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(StoredDevices(catalogue()),
             (QStringList{kRows[1], kRows[2], QStringLiteral("7|renamed")}));
    QCOMPARE(ShownRows(model()), (QStringList{QStringLiteral("7|renamed"), kRows[1], kRows[2]}));

    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    clickCell(0, 1);
    QTest::keyClick(grid(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(seen->seen);
    QCOMPARE(StoredDevices(catalogue()), (QStringList{kRows[1], kRows[2]}));
}

// Ways of leaving an edit pending at close. Only "Esc" and "untouched" must write nothing.
void DeviceGridTest::closingTheWindowWritesTheChangedRow_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("written");
    QTest::newRow("typed, Enter") << QStringLiteral("Enter") << true;
    QTest::newRow("typed, the editor still open") << QStringLiteral("editor") << true;
    QTest::newRow("new row, Enter") << QStringLiteral("new row") << true;
    QTest::newRow("typed, Enter, Esc") << QStringLiteral("Esc") << false;
    QTest::newRow("untouched new row") << QStringLiteral("untouched") << false;
}

void DeviceGridTest::closingTheWindowWritesTheChangedRow() {
    QFETCH(QString, how);
    QFETCH(bool, written);
    const QString typed = QStringLiteral("PCI\\VEN_8086&DEV_24C2 Intel 82801DB USB");
    // "new row" and "untouched" append a new row with Down on the last row; the rest edit row 1.
    const bool newRow = how.contains(u"new row") || how == u"untouched";
    clickCell(newRow ? 2 : 1, 1);
    if (newRow) QTest::keyClick(grid(), Qt::Key_Down);
    if (how != u"untouched") {
        QLineEdit* editor = typeHere(typed);
        QVERIFY(editor != nullptr);
        if (how != u"editor") pressEnter(editor);
        if (how == u"Esc") QTest::keyClick(grid(), Qt::Key_Escape);
    }
    QCOMPARE(StoredDevices(catalogue()), kRows);

    // Records every dialog shown during close; closing with a writable catalogue must show none.
    ShownDialogs dialogs(true);
    QVERIFY(Form4->close());
    QVERIFY(!Form4->isVisible());
    QCOMPARE(dialogs.dialogs.size(), 0);
    QStringList expected = kRows;
    // An appended row is stored with the next code, 4; an edited row 1 keeps code 2.
    if (written && newRow) expected.append(QStringLiteral("4|") + typed);
    if (written && !newRow) expected[1] = QStringLiteral("2|") + typed;
    QCOMPARE(StoredDevices(catalogue()), expected);

    // Shown again, the grid shows the file's rows, with no change pending.
    Form4->show();
    QVERIFY(QTest::qWaitForWindowActive(Form4));
    QVERIFY(!indicators().contains(kEditing) && !indicators().contains(kNew));
    QStringList shown = kRows;
    if (written && newRow) shown.append(expected.last());
    if (written && !newRow) shown[1] = expected[1];
    QCOMPARE(ShownRows(model()), shown);
}

// Under a write lock, close() tries to write the committed change, shows the error and returns
// false.
void DeviceGridTest::refusedWriteKeepsTheWindowOpen() {
    QLineEdit* editor = typeInCell(1, 1, QStringLiteral("typed"));
    QVERIFY(editor != nullptr);
    pressEnter(editor);
    {
        WriteLock lock(catalogue());
        QVERIFY(lock.isHeld());
        const auto seen = AnswerNextDialog(QStringLiteral("OK"));
        QVERIFY(!Form4->close());
        QVERIFY(seen->seen);
        QCOMPARE(seen->objectName, QStringLiteral("AppMessageBox"));
        QCOMPARE(seen->text, QStringLiteral("database is locked."));
    }
    // The window stays, with what was typed, for the user to retry or drop.
    QVERIFY(Form4->isVisible());
    QCOMPARE(indicator(1), kEditing);
    QCOMPARE(model()->index(1, 1).data().toString(), QStringLiteral("typed"));
    QCOMPARE(StoredDevices(catalogue()), kRows);

    // Esc drops the pending change, after which close() succeeds with nothing written.
    QTest::keyClick(grid(), Qt::Key_Escape);
    QVERIFY(Form4->close());
    QCOMPARE(StoredDevices(catalogue()), kRows);
}

QUARROW_TEST_MAIN(DeviceGridTest)
#include "tst_devices_grid.moc"
