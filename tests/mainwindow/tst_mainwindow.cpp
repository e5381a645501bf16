/*
 * Tests the main window TForm1 against a driver catalogue file written into a temporary current
 * folder. Each test writes its rows with makeCatalogue, then builds the window with createWindow,
 * which attaches a model tester, shows it and waits until it is exposed. The tests then drive the
 * window with key clicks, mouse clicks and SearchInMainWindow. They check the grid's model, the
 * counter sLabel3, the status edit sEdit1, the two queries and the targets a RecordingLauncher
 * captures. cleanup deletes the program-wide Form1 and drops the folder, so every test starts from
 * a new file and a new window.
 */
#include "CatalogueWriter.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "db/Query.h"
#include "mainwindow/TForm1.h"
#include "widgets/DBGrid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Column list shared by every catalogue written here; the field order of driver() rows must match
// it.
const QStringList kColumns = quarrow::test::DriverCatalogueColumns();

QStringList driver(const QString& name, const QString& url = QStringLiteral("example.com/d.zip")) {
    return {name,
            QStringLiteral("Видеокарта"),
            QStringLiteral("Windows XP"),
            QStringLiteral("12 МБ"),
            QStringLiteral("1.0"),
            url,
            QStringLiteral("http://") + url,
            QStringLiteral("2026.12")};
}

// Status texts compared exactly against sEdit1 after a search with results, an empty box and a
// search that finds nothing; they must match the window's wording character for character.
const QString kChoose = QStringLiteral("Выберите в таблице драйвер ,а за тем качать !!!");
const QString kEnter = QStringLiteral("Внимание ! Введите поисковый запрос !");
const QString kNothing =
    QStringLiteral("Драйвер не найден измените поисковый запрос, либо сообщите в службу поддержки");

}  // namespace

// Each slot runs between init and cleanup, and each _data slot feeds rows to the slot of the same
// name without its suffix.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstFocusIsTheGrid();
    void buttonCaptionsAreNotCut();
    void gridFontsFollowTheFirstSearch();
    void searchTrimsAndFindsEveryCase();
    void trimRemovesControlCharactersOnly_data();
    void trimRemovesControlCharactersOnly();
    void blankTextFindsEveryNamedRow();
    void emptyBoxWarnsAndKeepsEverything_data();
    void emptyBoxWarnsAndKeepsEverything();
    void searchThatFindsNothing();
    void secondSearchReplacesTheResult();
    void enterInGridDownloadsTheCurrentRow();
    void enterActsInTheWindowItWasPressedIn();
    void otherCharactersDoNothingInTheGrid();
    void deletionAsksAndRemovesFromFile_data();
    void deletionAsksAndRemovesFromFile();
    void deletionOnEmptyGridDoesNothing();

private:
    void makeCatalogue(const QList<QStringList>& rows);
    void createWindow();

    // Owns the temporary current folder the catalogue is written into.
    std::unique_ptr<TemporaryCurrentFolder> folder_;
};

void MainWindowTest::init() { folder_ = std::make_unique<TemporaryCurrentFolder>(); }

void MainWindowTest::cleanup() {
    // Form1 is deleted before folder_ is reset, so the window is gone before its folder is
    // removed; nulling it leaves no dangling program-wide pointer for the next test.
    delete Form1;
    Form1 = nullptr;
    folder_.reset();
}

void MainWindowTest::makeCatalogue(const QList<QStringList>& rows) {
    // Tests call this before createWindow, so the file exists when the window is built.
    WriteDriverCatalogue(folder_->filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         {kColumns, rows});
}

void MainWindowTest::createWindow() {
    Form1 = new TForm1;
    // Every reset, removal and row change the grid's model makes is checked.
    new QAbstractItemModelTester(Form1->DBGrid1->model(),
                                 QAbstractItemModelTester::FailureReportingMode::QtTest, Form1);
    Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void MainWindowTest::firstFocusIsTheGrid() {
    makeCatalogue({driver(QStringLiteral("a"))});
    createWindow();
    // Polls, because focus settles through the event loop after the window is shown.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->DBGrid1));
}

void MainWindowTest::buttonCaptionsAreNotCut() {
    makeCatalogue({driver(QStringLiteral("a"))});
    createWindow();
    // Each button's text must fit its contents rectangle within 2 pixels: a contents width of 75
    // accepts text 77 wide and fails at 78. Only TsButton buttons measure with word wrap, and a
    // failure names the button.
    for (QPushButton* button : Form1->findChildren<QPushButton*>()) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const bool wraps = button->inherits("quarrow::TsButton");
        const QRect needed = button->fontMetrics().boundingRect(
            contents, Qt::AlignCenter | (wraps ? Qt::TextWordWrap : 0), button->text());
        QVERIFY2(needed.width() <= contents.width() + 2 && needed.height() <= contents.height() + 2,
                 qPrintable(button->objectName()));
    }
}

// The grid's own font until the first search sets its name; the os column
// keeps a font of its own.
void MainWindowTest::gridFontsFollowTheFirstSearch() {
    makeCatalogue({driver(QStringLiteral("a"))});
    createWindow();
    auto* model = Form1->DBGrid1->model();
    // Before any search the grid keeps its own font; after it, Arial at 10 points, and column 2's
    // FontRole still reports Arial.
    QCOMPARE(Form1->DBGrid1->font().family(), QStringLiteral("MS Sans Serif"));
    SearchInMainWindow(QStringLiteral("a"));
    QCOMPARE(Form1->DBGrid1->font().family(), QStringLiteral("Arial"));
    QCOMPARE(Form1->DBGrid1->font().pointSize(), 10);
    QCOMPARE(model->data(model->index(0, 2), Qt::FontRole).value<QFont>().family(),
             QStringLiteral("Arial"));
    // The result holds eight columns; the grid shows its five.
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("a"));
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("Видеокарта"));
}

void MainWindowTest::searchTrimsAndFindsEveryCase() {
    makeCatalogue({driver(QStringLiteral("NVIDIA GeForce 7300 GT")),
                   driver(QStringLiteral("Radeon")), driver(QStringLiteral("geforce 7300 gt go"))});
    createWindow();
    // Blanks around the text are trimmed back into the box. Matching ignores case: both GeForce
    // rows match "7300 GT" and Radeon does not.
    QTest::keyClicks(Form1->Edit1, QStringLiteral("  7300 GT  "));
    QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    QCOMPARE(Form1->Edit1->text(), QStringLiteral("7300 GT"));
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), 2);
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("2"));
    QCOMPARE(Form1->sEdit1->text(), kChoose);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->DBGrid1));
    // A fresh result selects row 0, and DBEdit2 follows it with the first match's name.
    QCOMPARE(Form1->ADOQuery1->currentRow(), 0);
    QCOMPARE(Form1->DBEdit2->text(), QStringLiteral("NVIDIA GeForce 7300 GT"));
    // The typed text is bound, never written into the statement.
    QVERIFY(Form1->ADOQuery1->sqlText().startsWith(
        QStringLiteral("SELECT * FROM table_1 WHERE Наименование LIKE ?")));
    QVERIFY(!Form1->ADOQuery1->sqlText().contains(QStringLiteral("7300")));
    // The search text is wrapped in % on both sides and passed as the only parameter; ADOQuery2
    // stays closed.
    QCOMPARE(Form1->ADOQuery1->parameters().value(0), QStringLiteral("%7300 GT%"));
    QVERIFY(!Form1->ADOQuery2->isOpen());
}

void MainWindowTest::trimRemovesControlCharactersOnly_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("trimmed");
    // Only characters up to the space (code 0x20 or below) are trimmed at the ends; 0x7f and the
    // no-break space stay, as do blanks inside the text.
    QTest::newRow("blanks") << "  a  "
                            << "a";
    QTest::newRow("tab and breaks") << "\t\r\na\n"
                                    << "a";
    QTest::newRow("control characters") << QStringLiteral(
                                               "\x01\x1f"
                                               "a\x7f")
                                        << QStringLiteral("a\x7f");
    QTest::newRow("inner blanks stay") << " a  b "
                                       << "a  b";
    QTest::newRow("no-break space stays")
        << QStringLiteral(" \u00a0a\u00a0 ") << QStringLiteral("\u00a0a\u00a0");
    QTest::newRow("only blanks") << "   "
                                 << "";
}

void MainWindowTest::trimRemovesControlCharactersOnly() {
    QFETCH(QString, typed);
    QFETCH(QString, trimmed);
    makeCatalogue({driver(QStringLiteral("a"))});
    createWindow();
    SearchInMainWindow(typed);
    QCOMPARE(Form1->Edit1->text(), trimmed);
}

void MainWindowTest::blankTextFindsEveryNamedRow() {
    QStringList unnamed = driver(QString());
    unnamed[0] = QString();
    makeCatalogue({driver(QStringLiteral("a")), unnamed, driver(QStringLiteral("b"))});
    createWindow();
    // Blank text trims to empty, yet the search still runs and lists both named rows while the row
    // with an empty name is left out.
    SearchInMainWindow(QStringLiteral("   "));
    QCOMPARE(Form1->Edit1->text(), QString());
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("2"));
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), 2);
}

void MainWindowTest::emptyBoxWarnsAndKeepsEverything_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("button") << false;
    QTest::newRow("enter") << true;
}

void MainWindowTest::emptyBoxWarnsAndKeepsEverything() {
    QFETCH(bool, byEnter);
    makeCatalogue({driver(QStringLiteral("a")), driver(QStringLiteral("ab"))});
    createWindow();
    // A first search fills the grid so the test can prove an empty box keeps that result.
    SearchInMainWindow(QStringLiteral("a"));
    Form1->Edit1->clear();
    bool returnReachedTheBox = false;
    // Records whether Enter got through to the box's own returnPressed signal.
    connect(Form1->Edit1, &QLineEdit::returnPressed, this, [&] { returnReachedTheBox = true; });
    if (byEnter) {
        Form1->Edit1->setFocus();
        QTest::keyClick(Form1->Edit1, Qt::Key_Return);
    } else {
        QTest::mouseClick(Form1->Button2, Qt::LeftButton);
    }
    // Both the button and Enter warn, return focus to the box, keep the counter and grid and open
    // no dialog; Enter is taken before QLineEdit emits returnPressed.
    QCOMPARE(Form1->sEdit1->text(), kEnter);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Form1->Edit1));
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("2"));
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), 2);
    QVERIFY(!returnReachedTheBox);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MainWindowTest::searchThatFindsNothing() {
    makeCatalogue({driver(QStringLiteral("a"))});
    createWindow();
    SearchInMainWindow(QStringLiteral("zzz"));
    // A search with no match leaves the query open with zero rows, and DBEdit1 shows nothing.
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("0"));
    QCOMPARE(Form1->sEdit1->text(), kNothing);
    QVERIFY(Form1->ADOQuery1->isOpen());
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), 0);
    QCOMPARE(Form1->DBEdit1->text(), QString());
}

void MainWindowTest::secondSearchReplacesTheResult() {
    QList<QStringList> rows;
    // Twelve rows named "match 0" to "match 11" plus one non-match.
    for (int k = 0; k < 12; ++k) rows.append(driver(QStringLiteral("match %1").arg(k)));
    rows.append(driver(QStringLiteral("other")));
    makeCatalogue(rows);
    createWindow();
    SearchInMainWindow(QStringLiteral("match"));
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("12"));
    // Moving the grid's current index to row 5 moves the query row, so DBEdit2 shows "match 5".
    Form1->DBGrid1->setCurrentIndex(Form1->DBGrid1->model()->index(5, 1));
    QCOMPARE(Form1->DBEdit2->text(), QStringLiteral("match 5"));
    SearchInMainWindow(QStringLiteral("other"));
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("1"));
    // The second search starts again at row 0 instead of keeping row 5.
    QCOMPARE(Form1->ADOQuery1->currentRow(), 0);
    QCOMPARE(Form1->DBEdit2->text(), QStringLiteral("other"));
}

void MainWindowTest::enterInGridDownloadsTheCurrentRow() {
    makeCatalogue({driver(QStringLiteral("a1"), QStringLiteral("one.example/a1.zip")),
                   driver(QStringLiteral("a2"), QStringLiteral("two.example/a 2.zip"))});
    createWindow();
    // The launcher records targets while it lives, so it is made before Enter is pressed.
    RecordingLauncher launcher;
    SearchInMainWindow(QStringLiteral("a"));
    // Down moves from a1 to a2, so the second row's link is launched, its blank kept as is.
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Down);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Return);
    QCOMPARE(launcher.targets, QStringList{QStringLiteral("http://two.example/a 2.zip")});
}

void MainWindowTest::enterActsInTheWindowItWasPressedIn() {
    makeCatalogue({driver(QStringLiteral("a1"), QStringLiteral("one.example/a1.zip")),
                   driver(QStringLiteral("b1"), QStringLiteral("two.example/b1.zip"))});
    createWindow();
    SearchInMainWindow(QStringLiteral("a"));
    // A second main window, which the program-wide reference does not name.
    TForm1 other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    RecordingLauncher launcher;
    QTest::keyClicks(other.Edit1, QStringLiteral("b"));
    QTest::keyClick(other.Edit1, Qt::Key_Return);
    QCOMPARE(other.sLabel3->text(), QStringLiteral("1"));
    // Enter in the second window's grid launches that window's row, and Form1 keeps its own
    // current row a1.
    QTest::keyClick(other.DBGrid1, Qt::Key_Return);
    QCOMPARE(launcher.targets, QStringList{QStringLiteral("http://two.example/b1.zip")});
    QCOMPARE(Form1->DBEdit2->text(), QStringLiteral("a1"));
}

void MainWindowTest::otherCharactersDoNothingInTheGrid() {
    // Each name begins with a character typed below: a view's search by
    // typed text would move to it.
    makeCatalogue({driver(QStringLiteral("GeForce 7300")), driver(QStringLiteral("Radeon 9600")),
                   driver(QStringLiteral("7800 GTX")), driver(QStringLiteral("ATI 9600"))});
    createWindow();
    RecordingLauncher launcher;
    // Each of the four names contains "0", so all four rows are found.
    SearchInMainWindow(QStringLiteral("0"));
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("4"));
    DBGrid* grid = Form1->DBGrid1;
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // Letters, digits and a space typed into the grid move no row, launch nothing and open no
    // dialog.
    QTest::keyClicks(grid, QStringLiteral("R7A r"));
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 1));
    QCOMPARE(Form1->ADOQuery1->currentRow(), 0);
    QCOMPARE(Form1->DBEdit2->text(), QStringLiteral("GeForce 7300"));
    QVERIFY(launcher.targets.isEmpty());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MainWindowTest::deletionAsksAndRemovesFromFile_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("remaining");
    // An empty answer closes the dialog as Esc would; only OK removes a row, taking two rows down
    // to one.
    QTest::newRow("OK") << "OK" << 1;
    QTest::newRow("Cancel") << "Cancel" << 2;
    QTest::newRow("Esc") << "" << 2;
}

void MainWindowTest::deletionAsksAndRemovesFromFile() {
    QFETCH(QString, answer);
    QFETCH(int, remaining);
    makeCatalogue({driver(QStringLiteral("a1")), driver(QStringLiteral("a2"))});
    createWindow();
    SearchInMainWindow(QStringLiteral("a"));
    // Set up before the key press so the dialog is answered as it opens; the returned record holds
    // its title, text and buttons.
    auto seen = AnswerNextDialog(answer);
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    // Waits, since the dialog appears through the event loop.
    QTRY_VERIFY(seen->seen);
    QCOMPARE(seen->title, QStringLiteral("Confirm"));
    QCOMPARE(seen->text, QStringLiteral("Delete record?"));
    QCOMPARE(seen->buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), remaining);
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("2"));  // the counter keeps the number found
    // Searching again reads the file, so the count shows whether the row left the file; after OK
    // the removed row was a1 at row 0, so a2 comes first.
    SearchInMainWindow(QStringLiteral("a"));
    QCOMPARE(Form1->sLabel3->text(), QString::number(remaining));
    if (remaining == 1) QCOMPARE(Form1->DBEdit2->text(), QStringLiteral("a2"));
}

void MainWindowTest::deletionOnEmptyGridDoesNothing() {
    makeCatalogue({driver(QStringLiteral("a"))});
    createWindow();
    // Ctrl+Delete before any search and again on an empty result must not ask for confirmation.
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);  // not yet searched
    SearchInMainWindow(QStringLiteral("zzz"));
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);  // empty result
    // Gives any dialog 50 ms to open before checking that none is shown.
    QTest::qWait(50);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Supplies main for this test class.
QUARROW_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
