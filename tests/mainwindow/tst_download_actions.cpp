/*
 * Drives the main window's download, search and window buttons, and its result grid, with
 * simulated mouse and keyboard input. It checks what each action hands to the shell launcher and
 * which dialog it raises. init makes a fresh WindowFixture and RecordingLauncher for each test, so
 * recorded targets start empty. start() writes the given drivers as catalogue rows and opens the
 * windows, and SearchInMainWindow then fills the grid. A dialog is answered by AnswerNextDialog,
 * set up before the click, which records the dialog's object name, title, text, buttons and icon.
 * Opened targets pile up in launcher_->targets in the order they were opened.
 */
#include "CatalogueWriter.h"
#include "ModalWindow.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "about/TForm2.h"
#include "db/Query.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "shell/OpenInShell.h"
#include "vendors/TForm3.h"
#include "widgets/DBGrid.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// The maker's web catalogue as the build names it, spelled out here so that
// a wrong endpoint shows up as a wrong target.
const QString kCatalogueSearch = QStringLiteral("http://") +
                                 QStringLiteral(QUARROW_CATALOGUE_HOST) +
                                 QStringLiteral("/search/?q=");
// The bare catalogue address that the question texts name, without a scheme.
const QString kCatalogueAddress = QStringLiteral("www.") + QStringLiteral(QUARROW_CATALOGUE_HOST);
// The title of every not-found question.
const QString kCaption = QStringLiteral("ДРАЙВЕР НЕ НАЙДЕН !");

// One catalogue row. Only the name must be given; tests clear or replace os, url and urlDr to
// reach each case.
struct Driver {
    QString name;
    QString os = QStringLiteral("Windows XP, Windows 7");
    QString url = QStringLiteral("drivers.example.org/nv/7300.zip");
    QString urlDr = QStringLiteral("http://dl.example.org/7300.exe");

    // The column order is fixed: name, device kind, os, size, version, url, urlDr, and a last
    // field. The details dialog in doubleClickShowsDetails reads kind, os, size and version from
    // these positions.
    QStringList row() const {
        return {name,
                QStringLiteral("Видеокарта"),
                os,
                QStringLiteral("12 МБ"),
                QStringLiteral("93.71"),
                url,
                urlDr,
                QStringLiteral("2026.1")};
    }
};

// The expected text of the grid's not-found question. Lines are split by bare "\r", and the
// searched text appears twice, in quotes. lastLineStart differs between click and double click,
// which is why it is passed in.
QString notFoundQuestion(const QString& searched, const QString& lastLineStart) {
    return QStringLiteral("ИЗВИНИТЕ,  ДРАЙВЕР \"") + searched +
           QStringLiteral(
               "\" НЕ НАЙДЕН :( \r\rРЕШЕНИЕ ПРОБЛЕМЫ:\r\r"
               "1.ИЗМИНИТЕ ПОИСКОВЫЙ ЗАПРОС ! \r2.ОБНОВИТЕ БАЗУ ДАННЫХ !\r\r") +
           lastLineStart + u'"' + searched + QStringLiteral("\" на сайте: ") + kCatalogueAddress +
           QStringLiteral(" ???");
}

// The expected text when the current row has no fast link. It names the row's driver, which is
// empty before any search.
QString missingDriverQuestion(const QString& name) {
    return QStringLiteral("ИЗВИНИТЕ, ПОКА ДРАЙВЕРА \" - ") + name +
           QStringLiteral(
               "\" НЕТ В  БАЗЕ :( \r\rРЕШЕНИЕ ПРОБЛЕМЫ:\r\r"
               "1.ПРОВЕРИТЬ - ВЫДЕЛЕН ЛИ ДРАЙВЕР В ТАБЛИЦЕ РЕЗУЛЬТАТОВ ?\r"
               "2.ПОПРОБУЙТЕ ЩЕЛКНУТЬ (МЕДЛЕННЫЙ) ВАРИАНТ ! \r"
               "3.ОБНОВИТЕ БАЗУ ДАННЫХ !\r\r Поискать на сайте: ") +
           kCatalogueAddress + QStringLiteral(" ???");
}

enum class GridAction { Click, DoubleClick };

}  // namespace

// Registered so that GridAction can be a column in QTest data.
Q_DECLARE_METATYPE(GridAction)

class DownloadActionsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void slowDownloadPutsHttpInFront_data();
    void slowDownloadPutsHttpInFront();
    void slowDownloadWithoutLink_data();
    void slowDownloadWithoutLink();
    void fastDownloadOpensWebAddressUnchanged_data();
    void fastDownloadOpensWebAddressUnchanged();
    void fastDownloadRefusesWhatIsNotAWebAddress_data();
    void fastDownloadRefusesWhatIsNotAWebAddress();
    void fastDownloadWithoutLinkOffersCatalogueSearch_data();
    void fastDownloadWithoutLinkOffersCatalogueSearch();
    void fastDownloadBeforeAnySearchNamesNothing();
    void gridWithoutADriverOffersCatalogueSearch_data();
    void gridWithoutADriverOffersCatalogueSearch();
    void gridBeforeAnySearchReportsMissingField_data();
    void gridBeforeAnySearchReportsMissingField();
    void singleClickOnRowWithDriverDoesNothing();
    void doubleClickShowsDetails();
    void catalogueSearchButton_data();
    void catalogueSearchButton();
    void fixedLinksIgnoreTheSearchText_data();
    void fixedLinksIgnoreTheSearchText();
    void windowButtonsShowTheirWindowModally_data();
    void windowButtonsShowTheirWindowModally();

private:
    void start(const QList<Driver>& drivers);
    void gridAction(GridAction action, int row = 0);

    std::unique_ptr<WindowFixture> windows_;
    std::unique_ptr<RecordingLauncher> launcher_;
};

void DownloadActionsTest::init() {
    windows_ = std::make_unique<WindowFixture>();
    launcher_ = std::make_unique<RecordingLauncher>();
}

void DownloadActionsTest::cleanup() {
    windows_.reset();
    launcher_.reset();
}

// The rows are written before open(), so the windows load this catalogue.
void DownloadActionsTest::start(const QList<Driver>& drivers) {
    QList<QStringList> rows;
    for (const Driver& driver : drivers) rows.append(driver.row());
    windows_->writeDrivers(rows);
    QVERIFY(windows_->open());
}

void DownloadActionsTest::gridAction(GridAction action, int row) {
    DBGrid* grid = Form1->DBGrid1;
    // Column 1 of the given row. The index is invalid when the grid has no rows or fewer than row
    // + 1.
    const QModelIndex cell = grid->model()->index(row, 1);
    // Over the empty first row when the grid has no rows.
    const QPoint at = cell.isValid() ? grid->visualRect(cell).center()
                                     : QPoint(20, grid->verticalHeader()->defaultSectionSize() / 2);
    if (action == GridAction::Click) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
}

void DownloadActionsTest::slowDownloadPutsHttpInFront_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("target");
    QTest::newRow("host and path") << "drivers.example.org/nv/7300.zip"
                                   << "http://drivers.example.org/nv/7300.zip";
    QTest::newRow("path without host") << "/files/a b.zip"
                                       << "http:///files/a b.zip";
    QTest::newRow("already with a scheme") << "http://example.com/a.zip"
                                           << "http://http://example.com/a.zip";
    QTest::newRow("blank, & and Cyrillic") << "example.com/Драйвер 1.zip?a=1&b=#2"
                                           << "http://example.com/Драйвер 1.zip?a=1&b=#2";
}

void DownloadActionsTest::slowDownloadPutsHttpInFront() {
    QFETCH(QString, url);
    QFETCH(QString, target);
    Driver driver{QStringLiteral("GeForce 7300 GT")};
    driver.url = url;
    start({driver});
    SearchInMainWindow(QStringLiteral("7300"));

    // Each press adds one target, so after Enter the list holds the same target twice.
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    QCOMPARE(launcher_->targets, QStringList{target});
    // Enter in the grid is the same slow download.
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Return);
    QCOMPARE(launcher_->targets, (QStringList{target, target}));
}

void DownloadActionsTest::slowDownloadWithoutLink_data() {
    QTest::addColumn<bool>("searchFirst");
    QTest::addColumn<bool>("byEnterInGrid");
    QTest::newRow("row without url") << true << false;
    // Before any search the grid is empty, so the same message appears as for a row without a
    // link.
    QTest::newRow("before any search") << false << false;
    QTest::newRow("before any search, Enter in the grid") << false << true;
}

void DownloadActionsTest::slowDownloadWithoutLink() {
    QFETCH(bool, searchFirst);
    QFETCH(bool, byEnterInGrid);
    Driver driver{QStringLiteral("Radeon 9600")};
    driver.url.clear();
    start({driver});
    if (searchFirst) SearchInMainWindow(QStringLiteral("Radeon"));

    auto seen = AnswerNextDialog(QStringLiteral("OK"));
    if (byEnterInGrid) {
        QTest::keyClick(Form1->DBGrid1, Qt::Key_Return);
    } else {
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    }
    // QTRY_VERIFY keeps retrying until the dialog has been seen or its default timeout runs out.
    QTRY_VERIFY(seen->seen);
    QCOMPARE(seen->objectName, QStringLiteral("TMessageForm"));
    QCOMPARE(seen->title, QStringLiteral("Quarrow"));
    QCOMPARE(seen->text, QStringLiteral("Нет ссылки на драйвер !"));
    QCOMPARE(seen->buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(launcher_->targets.isEmpty());
}

void DownloadActionsTest::fastDownloadOpensWebAddressUnchanged_data() {
    QTest::addColumn<QString>("urlDr");
    // http, https and ftp are all accepted in any case, and the link is opened exactly as stored,
    // blanks included.
    QTest::newRow("http") << "http://dl.example.org/7300.exe";
    QTest::newRow("scheme in capitals") << "HTTP://Example.com/d.zip";
    QTest::newRow("https") << "https://dl.example.org/a b.zip";
    QTest::newRow("ftp") << "ftp://ftp.example.org/pub/drv.zip";
}

void DownloadActionsTest::fastDownloadOpensWebAddressUnchanged() {
    QFETCH(QString, urlDr);
    Driver driver{QStringLiteral("GeForce 7300 GT")};
    driver.urlDr = urlDr;
    start({driver});
    SearchInMainWindow(QStringLiteral("7300"));

    QTest::mouseClick(Form1->Button9, Qt::LeftButton);
    QCOMPARE(launcher_->targets, QStringList{urlDr});
}

void DownloadActionsTest::fastDownloadRefusesWhatIsNotAWebAddress_data() {
    QTest::addColumn<QString>("urlDr");
    QTest::addColumn<QString>("shown");
    QTest::newRow("local file") << "file:///bin/sh"
                                << "file:///bin/sh";
    QTest::newRow("script") << "javascript:alert(1)"
                            << "javascript:alert(1)";
    QTest::newRow("program") << "C:\\x.exe"
                             << "C:\\x.exe";
    QTest::newRow("option") << "-x"
                            << "-x";
    // The message shows the line break as "?", so the quoted text differs from the stored link.
    QTest::newRow("line break") << "http://ok\nnext"
                                << "http://ok?next";
    QTest::newRow("scheme alone") << "http://"
                                  << "http://";
}

// A catalogue comes from outside the program: only a web address may leave
// it through the fast download, never a local file, a program or an option.
void DownloadActionsTest::fastDownloadRefusesWhatIsNotAWebAddress() {
    QFETCH(QString, urlDr);
    QFETCH(QString, shown);
    Driver driver{QStringLiteral("GeForce 7300 GT")};
    driver.urlDr = urlDr;
    start({driver});
    SearchInMainWindow(QStringLiteral("7300"));

    auto seen = AnswerNextDialog(QStringLiteral("OK"));
    QTest::mouseClick(Form1->Button9, Qt::LeftButton);
    QVERIFY(seen->seen);
    QCOMPARE(seen->objectName, QStringLiteral("AppMessageBox"));
    QCOMPARE(seen->icon, int(QMessageBox::Critical));
    // The refused link must appear in double quotes within the message, and nothing may have been
    // opened.
    QVERIFY2(seen->text.contains(u'"' + shown + u'"'), qPrintable(seen->text));
    QVERIFY(launcher_->targets.isEmpty());
}

void DownloadActionsTest::fastDownloadWithoutLinkOffersCatalogueSearch_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("targets");
    // Only OK opens the search. Cancel and a closed dialog (empty answer) open nothing. The query
    // is the trimmed search box, percent-encoded, with the blank as %20.
    QTest::newRow("OK") << "OK" << QStringList{kCatalogueSearch + QStringLiteral("radeon%2096")};
    QTest::newRow("Cancel") << "Cancel" << QStringList();
    QTest::newRow("closed") << "" << QStringList();
}

void DownloadActionsTest::fastDownloadWithoutLinkOffersCatalogueSearch() {
    QFETCH(QString, answer);
    QFETCH(QStringList, targets);
    Driver driver{QStringLiteral("ATI Radeon 9600 \"Pro\"")};
    driver.urlDr.clear();
    start({driver});
    SearchInMainWindow(QStringLiteral("  radeon 96 "));

    auto seen = AnswerNextDialog(answer);
    QTest::mouseClick(Form1->Button9, Qt::LeftButton);
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, kCaption);
    // The question names the row; the web search uses the search box.
    QCOMPARE(seen->text, missingDriverQuestion(driver.name));
    QCOMPARE(seen->buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    QCOMPARE(seen->icon, int(QMessageBox::Question));
    QCOMPARE(launcher_->targets, targets);
    // The search box is trimmed by the time the question appears, and that trimmed text is what
    // the web search uses.
    QCOMPARE(Form1->Edit1->text(), QStringLiteral("radeon 96"));
}

// With no current row the question names an empty driver, but the web search still uses the typed
// text "7300 GT".
void DownloadActionsTest::fastDownloadBeforeAnySearchNamesNothing() {
    start({Driver{QStringLiteral("GeForce 7300 GT")}});
    Form1->Edit1->setText(QStringLiteral("7300 GT"));

    auto seen = AnswerNextDialog(QStringLiteral("OK"));
    QTest::mouseClick(Form1->Button9, Qt::LeftButton);
    QVERIFY(seen->seen);
    QCOMPARE(seen->text, missingDriverQuestion(QString()));
    QCOMPARE(launcher_->targets, QStringList{kCatalogueSearch + QStringLiteral("7300%20GT")});
}

void DownloadActionsTest::gridWithoutADriverOffersCatalogueSearch_data() {
    QTest::addColumn<QString>("searched");
    QTest::addColumn<int>("found");
    QTest::addColumn<GridAction>("action");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("lastLineStart");
    QTest::addColumn<bool>("opens");
    // Each row sets what is searched, how many rows it must find, the grid action, the answer, how
    // the question's last line starts, and whether the web search opens.
    QTest::addColumn<QString>("query");  // the search text as the web search gets it
    // A row without operating systems has no usable driver; an empty result
    // none at all.
    const QString noDriver = QStringLiteral("звук real");
    // The search text percent-encoded, as the web search receives it.
    const QString noDriverQuery = QStringLiteral("%D0%B7%D0%B2%D1%83%D0%BA%20real");
    const QString nothing = QStringLiteral("Нет & такого #1");
    const QString nothingQuery =
        QStringLiteral("%D0%9D%D0%B5%D1%82%20%26%20%D1%82%D0%B0%D0%BA%D0%BE%D0%B3%D0%BE%20%231");
    // A click and a double click give question texts that differ only in a leading blank on the
    // last line.
    const QString click = QStringLiteral("Поискать ");
    const QString doubleClick = QStringLiteral(" Поискать ");
    QTest::newRow("row without driver, click, OK")
        << noDriver << 1 << GridAction::Click << "OK" << click << true << noDriverQuery;
    QTest::newRow("row without driver, click, Cancel")
        << noDriver << 1 << GridAction::Click << "Cancel" << click << false << noDriverQuery;
    QTest::newRow("row without driver, double click, OK")
        << noDriver << 1 << GridAction::DoubleClick << "OK" << doubleClick << true << noDriverQuery;
    QTest::newRow("row without driver, double click, Cancel")
        << noDriver << 1 << GridAction::DoubleClick << "Cancel" << doubleClick << false
        << noDriverQuery;
    QTest::newRow("empty result, click, OK")
        << nothing << 0 << GridAction::Click << "OK" << click << true << nothingQuery;
    QTest::newRow("empty result, double click, OK")
        << nothing << 0 << GridAction::DoubleClick << "OK" << doubleClick << true << nothingQuery;
}

void DownloadActionsTest::gridWithoutADriverOffersCatalogueSearch() {
    QFETCH(QString, searched);
    QFETCH(int, found);
    QFETCH(GridAction, action);
    QFETCH(QString, answer);
    QFETCH(QString, lastLineStart);
    QFETCH(bool, opens);
    QFETCH(QString, query);
    // The row with cleared os is the one without a usable driver; the second row gives the "empty
    // result" searches something not to match.
    Driver withoutDriver{QStringLiteral("Звук Realtek AC97")};
    withoutDriver.os.clear();
    start({withoutDriver, Driver{QStringLiteral("GeForce 7300 GT")}});
    SearchInMainWindow(searched);
    // The row count is checked before and after, so the action must leave the result set as it
    // was.
    QCOMPARE(Form1->ADOQuery1->rowCount(), found);

    auto seen = AnswerNextDialog(answer);
    gridAction(action);
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, kCaption);
    QCOMPARE(seen->text, notFoundQuestion(searched, lastLineStart));
    QCOMPARE(seen->buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
    QCOMPARE(seen->icon, int(QMessageBox::Question));
    QCOMPARE(launcher_->targets, opens ? QStringList{kCatalogueSearch + query} : QStringList());
    QCOMPARE(Form1->ADOQuery1->rowCount(), found);
}

void DownloadActionsTest::gridBeforeAnySearchReportsMissingField_data() {
    QTest::addColumn<GridAction>("action");
    QTest::newRow("click on the empty first row") << GridAction::Click;
    QTest::newRow("double click") << GridAction::DoubleClick;
}

void DownloadActionsTest::gridBeforeAnySearchReportsMissingField() {
    QFETCH(GridAction, action);
    start({Driver{QStringLiteral("GeForce 7300 GT")}});

    auto seen = AnswerNextDialog(QStringLiteral("OK"));
    gridAction(action);
    QVERIFY(seen->seen);
    QCOMPARE(seen->objectName, QStringLiteral("AppMessageBox"));
    QCOMPARE(seen->icon, int(QMessageBox::Critical));
    // Before any search the grid's query has no "os" field. Clicking the empty first row then
    // raises a Critical box with this error text, and nothing is opened.
    QCOMPARE(seen->text, QStringLiteral("ADOQuery1: Field 'os' not found."));
    QVERIFY(launcher_->targets.isEmpty());
}

void DownloadActionsTest::singleClickOnRowWithDriverDoesNothing() {
    start({Driver{QStringLiteral("GeForce 7300 GT")}, Driver{QStringLiteral("GeForce 7300 LE")}});
    SearchInMainWindow(QStringLiteral("7300"));

    gridAction(GridAction::Click, 1);
    // A single click only moves the current row to 1. No dialog appears and nothing is opened.
    QCOMPARE(Form1->ADOQuery1->currentRow(), 1);
    QVERIFY(launcher_->targets.isEmpty());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void DownloadActionsTest::doubleClickShowsDetails() {
    Driver first{QStringLiteral("GeForce 7300 GT")};
    Driver second{QStringLiteral("GeForce 7300 LE")};
    second.os = QStringLiteral("Windows 98/ME");
    start({first, second});
    SearchInMainWindow(QStringLiteral("7300"));
    // Selecting row 1 first makes the details come from the second driver.
    gridAction(GridAction::Click, 1);

    auto seen = AnswerNextDialog(QStringLiteral("OK"));
    gridAction(GridAction::DoubleClick, 1);
    QVERIFY(seen->seen);
    QCOMPARE(seen->objectName, QStringLiteral("TMessageForm"));
    // The details show the row's kind, name, os, size and version. Only the os value is framed by
    // "\r\n"; the other lines end in "\r".
    QCOMPARE(seen->text, QStringLiteral("ОБЩАЯ ИНФОРМАЦИЯ ! \r\r"
                                        "Устройство - Видеокарта\r"
                                        "Наименование - GeForce 7300 LE\r"
                                        "Операционная система - \r\nWindows 98/ME\r\n"
                                        "Размер - 12 МБ\r"
                                        "Версия - 93.71"));
    QCOMPARE(seen->buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(launcher_->targets.isEmpty());
}

void DownloadActionsTest::catalogueSearchButton_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("messages");
    // An empty box opens nothing and shows a warning in sEdit1 instead.
    QTest::newRow("empty box") << "" << QStringList() << "Внимание ! Введите поисковый запрос !";
    QTest::newRow("7300 GT") << "7300 GT"
                             << QStringList{kCatalogueSearch + QStringLiteral("7300%20GT")} << "";
    // The text is sent untrimmed: its leading and trailing blanks become %20 at both ends of the
    // query.
    QTest::newRow("untrimmed, Cyrillic, & and #")
        << " Звук & видео #2 "
        << QStringList{kCatalogueSearch + QStringLiteral("%20%D0%97%D0%B2%D1%83%D0%BA%20%26%20%D0%"
                                                         "B2%D0%B8%D0%B4%D0%B5%D0%BE%20%232%20")}
        << "";
}

void DownloadActionsTest::catalogueSearchButton() {
    QFETCH(QString, typed);
    QFETCH(QStringList, targets);
    QFETCH(QString, messages);
    start({Driver{QStringLiteral("GeForce 7300 GT")}});
    Form1->Edit1->setText(typed);
    // sEdit1 is cleared and focus moved to the grid first, so the last three comparisons show what
    // the button itself does: it sets the message, keeps the box text, and gives the box the
    // focus.
    Form1->sEdit1->clear();
    Form1->DBGrid1->setFocus();

    QTest::mouseClick(Form1->Button5, Qt::LeftButton);
    QCOMPARE(launcher_->targets, targets);
    QCOMPARE(Form1->sEdit1->text(), messages);
    QCOMPARE(Form1->Edit1->text(), typed);
    QCOMPARE(Form1->focusWidget(), Form1->Edit1);
}

void DownloadActionsTest::fixedLinksIgnoreTheSearchText_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("target");
    const QString home = QStringLiteral("http://") + QStringLiteral(QUARROW_HOME_HOST);
    const QString catalogue = QStringLiteral("http://") + QStringLiteral(QUARROW_CATALOGUE_HOST);
    QTest::newRow("Label1") << "Label1" << home;
    QTest::newRow("sButton1 Ostrel") << "sButton1" << home + QStringLiteral("/index.php?do=search");
    QTest::newRow("sButton2 support") << "sButton2" << catalogue + QStringLiteral("/index/0-3");
    // Button6 opens "dz.cmd" only where the desktop runs the device manager script. Otherwise it
    // shows Form5, which windowButtonsShowTheirWindowModally covers.
    if (DesktopRunsDeviceManagerScript()) {
        QTest::newRow("Button6 device manager") << "Button6"
                                                << "dz.cmd";
    }
}

void DownloadActionsTest::fixedLinksIgnoreTheSearchText() {
    QFETCH(QString, control);
    QFETCH(QString, target);
    start({Driver{QStringLiteral("GeForce 7300 GT")}});
    SearchInMainWindow(QStringLiteral("7300 GT"));

    QWidget* widget = Form1->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // Clicked twice, after a search, so that both the fixed target and the absence of any dialog
    // hold on each click.
    QTest::mouseClick(widget, Qt::LeftButton);
    QTest::mouseClick(widget, Qt::LeftButton);
    QCOMPARE(launcher_->targets, (QStringList{target, target}));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void DownloadActionsTest::windowButtonsShowTheirWindowModally_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("О программе") << "Button3"
                                 << "Form2";
    QTest::newRow("Производители") << "Button7"
                                   << "Form3";
    QTest::newRow("НУ") << "Button8"
                        << "Form4";
    // The same condition, reversed, as in fixedLinksIgnoreTheSearchText_data, so Button6 is tested
    // in exactly one of the two functions.
    if (!DesktopRunsDeviceManagerScript()) {
        QTest::newRow("ДУ shows this computer's devices") << "Button6"
                                                          << "Form5";
    }
}

void DownloadActionsTest::windowButtonsShowTheirWindowModally() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    start({Driver{QStringLiteral("GeForce 7300 GT")}});
    // The device list reads no hardware here.
    Form5->setDeviceReader([] { return HardwareScan{}; });
    QWidget* const windows[] = {Form2, Form3, Form4, Form5};
    QWidget* shown = nullptr;
    // Picks the expected window among the four by object name. An unknown name leaves shown null
    // and fails below.
    for (QWidget* candidate : windows) {
        if (candidate->objectName() == window) shown = candidate;
    }
    QVERIFY(shown != nullptr);

    // Shown twice, to check that the window opens modally again after being hidden.
    for (int showing = 0; showing < 2; ++showing) {
        bool wasModal = false;
        bool mainWindowBlocked = false;
        WhenShownModally(shown, [&] {
            wasModal = shown->isModal();
            // The main window counts as blocked when some widget other than Form1 is the active
            // modal widget.
            mainWindowBlocked = QApplication::activeModalWidget() != Form1;
            shown->hide();
        });
        QTest::mouseClick(Form1->findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY(wasModal);
        QVERIFY(mainWindowBlocked);
        QVERIFY(!shown->isVisible());
    }
    QVERIFY(launcher_->targets.isEmpty());
}

QUARROW_TEST_MAIN(DownloadActionsTest)
#include "tst_download_actions.moc"
