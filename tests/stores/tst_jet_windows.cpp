/*
 * Drives the program's real windows over a test folder into which Access (Jet) catalogues are
 * copied, checking that each window converts a Jet catalogue the first time it reaches it and
 * keeps the original beside it. Each test gets a fresh WindowFixture and RecordingLauncher from
 * init(); cleanup() destroys them and puts the converter settings back. A Dialogs object, created
 * before the windows open, records every dialog box that shows and closes it. The helpers read
 * rows from the live query and from the fixture's TSV and sort both, so the two lists compare
 * without regard to row order.
 */
#include "CatalogueWriter.h"
#include "JetFixtures.h"
#include "ModalWindow.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "about/TForm2.h"
#include "db/Connection.h"
#include "db/Query.h"
#include "devices/DeviceListModel.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "forms/ShowModal.h"
#include "hardware/HardwareDevice.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "stores/JetCatalogueConversion.h"
#include "widgets/DBGrid.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// The notice text: %1 takes the catalogue's name as given, %2 the full path of the kept original.
const QString kNoticeStart = QStringLiteral(
    "Каталог %1 был базой данных Access (Jet) и переведён в "
    "формат Quarrow; исходный файл сохранён как %2");

// Records the text of every dialog that shows while it lives and closes it
// at once, but for the conversion's progress dialog, which it notes and, if
// asked to, cancels.
class Dialogs : public QObject {
public:
    // The filter is installed application-wide, so a Dialogs object must exist before the windows
    // open or their dialogs are missed.
    explicit Dialogs(bool cancelProgress = false) : cancelProgress_(cancelProgress) {
        qApp->installEventFilter(this);
    }
    // Removing the filter ends the recording when the object goes out of scope, so each test sees
    // only its own dialogs.
    ~Dialogs() override { qApp->removeEventFilter(this); }

    // Each recorded dialog's text, in the order the dialogs showed.
    QStringList texts;
    bool progressShown = false;

protected:
    // Only Show events of top-level QDialogs are looked at. It returns false in every case, so
    // each dialog still shows normally.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() != QEvent::Show || dialog == nullptr || !dialog->isWindow()) {
            return false;
        }
        // The progress dialog is recognised by its object name and is never recorded or closed, so
        // a test sees only a flag for it.
        if (dialog->objectName() == u"ConversionProgress") {
            progressShown = true;
            if (cancelProgress_) {
                // The click is queued so that it runs from the event loop once the show has
                // finished, not inside the Show event.
                QMetaObject::invokeMethod(
                    dialog,
                    [dialog] {
                        // The first QPushButton found among the dialog's children is taken to be
                        // its cancel button.
                        if (auto* cancel = dialog->findChild<QPushButton*>()) cancel->click();
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }
        // What is recorded is the text that Describe gives for the dialog.
        texts.append(Describe(dialog).text);
        // Queued like the cancel above: the reject runs once the dialog is up. For a modal dialog
        // this ends its loop as rejected, and the window goes on.
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }

private:
    // Set only by the constructor; false leaves the progress dialog running.
    bool cancelProgress_;
};

// The path the program names a file of the current folder by.
QString inCurrentFolder(const QString& name) {
    // Resolves the name against the process's current folder, cleans the path and uses native
    // separators. For example, "vek.mdb.jet" in /tmp/t gives "/tmp/t/vek.mdb.jet", with
    // backslashes on Windows.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(name)));
}

// The catalogue name goes in as it is given, while the kept file's name is made into a full path.
QString notice(const QString& catalogue, const QString& kept) {
    return kNoticeStart.arg(catalogue, inCurrentFolder(kept));
}

// Every row of a query's result, absent values as the empty text they read as.
QList<QStringList> resultRows(const Query& query) {
    // Sorted at the end, so a comparison with fixtureRows does not depend on the query's order.
    QList<QStringList> rows;
    for (int row = 0; row < query.rowCount(); ++row) {
        QStringList values;
        // Every column of the result is taken, in the query's field order.
        for (int column = 0; column < query.fieldNames().size(); ++column) {
            values.append(query.value(row, column));
        }
        rows.append(values);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows of a fixture's table whose `column` holds `text`, absent values
// as empty text.
QList<QStringList> fixtureRows(const QString& tsv, int column, const QString& text) {
    QList<QStringList> rows;
    // Each row is taken by value, so replacing its nulls does not touch the fixture table.
    for (QStringList row : JetFixtureTable(tsv).rows) {
        // A null cell never matches. An empty `text` matches every non-null cell, so QString()
        // selects every row that has a value in that column.
        if (row[column].isNull() || !row[column].contains(text, Qt::CaseInsensitive)) continue;
        for (QString& value : row) {
            // Null cells become empty text, as the query shows them.
            if (value.isNull()) value = QStringLiteral("");
        }
        rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

}  // namespace

// Each private slot is a Qt Test case. init() and cleanup() run around every one, so no test sees
// windows or converter settings left by another.
class JetWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowConvertsAtStartUp();
    void everyRowOfTheCatalogueIsShown();
    void deletedRowStaysDeletedAfterARestart();
    void jetFilePutInPlaceOfTheOpenCatalogueIsConverted();
    void valuesShowInTheirTextForms_data();
    void valuesShowInTheirTextForms();
    void aboutConvertsWhenShown();
    void unknownDeviceWindowConvertsAtItsSearch();
    void deviceListConvertsWhenShown();
    void refusedFilesAreReportedAndLeftAlone_data();
    void refusedFilesAreReportedAndLeftAlone();
    void faultyReaderLeavesEveryFile_data();
    void faultyReaderLeavesEveryFile();
    void cancelLeavesTheFolderAsItWas();
    void keptOriginalNeverReplacesAFile();

private:
    void copyIn(const QString& fixture, const QString& name = QStringLiteral("vek.mdb"));
    void createWindows();
    QString showAboutVersion();

    // The windows and their folder for the current test. They are made in init() and destroyed
    // first in cleanup().
    std::unique_ptr<WindowFixture> windows_;
    std::unique_ptr<RecordingLauncher> launcher_;
};

// Every test starts with the converter built with the program.
void JetWindowsTest::initTestCase() { SetCatalogueConverterPath(BuiltCatalogueTool()); }

void JetWindowsTest::init() {
    windows_ = std::make_unique<WindowFixture>();
    launcher_ = std::make_unique<RecordingLauncher>();
}

void JetWindowsTest::cleanup() {
    // The windows go first, before the converter settings they may use are restored.
    windows_.reset();
    SetCatalogueConverterPath(BuiltCatalogueTool());
    // 120'000 ms is 120 s. faultyReaderLeavesEveryFile lowers this to 2000, and resetting it here
    // keeps that from reaching the next test.
    SetConverterSilenceLimitMs(120'000);
    qunsetenv("QUARROW_STAND_IN");
    launcher_.reset();
}

// With the default name, the fixture takes the place of the main catalogue, vek.mdb.
void JetWindowsTest::copyIn(const QString& fixture, const QString& name) {
    CopyJetFixture(fixture, windows_->path(), name);
}

// A failed QVERIFY returns only from this helper, and the test that called it goes on.
void JetWindowsTest::createWindows() { QVERIFY(windows_->open()); }

// The handler has to be registered before the click, because the modal About window blocks until
// it is closed. It reads DBEdit1 and then closes the window with sButton1.
QString JetWindowsTest::showAboutVersion() {
    QString version;
    WhenShownModally(Form2, [&] {
        version = Form2->DBEdit1->text();
        QTest::mouseClick(Form2->sButton1, Qt::LeftButton);
    });
    // The click that the tests expect to open Form2 modally. It returns once the handler has
    // closed it.
    QTest::mouseClick(Form1->Button3, Qt::LeftButton);
    return version;
}

void JetWindowsTest::mainWindowConvertsAtStartUp() {
    copyIn(QStringLiteral("vek-jet4.mdb"));
    // Created before the windows open, so that anything shown while they open is recorded.
    Dialogs dialogs;
    createWindows();
    // At start-up the main window reports the conversion in sEdit1, not in a box.
    QCOMPARE(dialogs.texts, QStringList());
    QCOMPARE(Form1->sEdit1->text(),
             notice(QStringLiteral("vek.mdb"), QStringLiteral("vek.mdb.jet")));
    QVERIFY(Form1->ADOConnection1->isOpen());
    const QMap<QString, QByteArray> files = FolderContents(windows_->path());
    // The map's keys come out sorted, so this checks that exactly these two files are present.
    QCOMPARE(files.keys(), (QStringList{QStringLiteral("vek.mdb"), QStringLiteral("vek.mdb.jet")}));
    QVERIFY(files.value(QStringLiteral("vek.mdb.jet")) ==
            JetFixtureBytes(QStringLiteral("vek-jet4.mdb")));
    // The new vek.mdb must start with the SQLite file header.
    QVERIFY(files.value(QStringLiteral("vek.mdb")).startsWith("SQLite format 3"));

    SearchInMainWindow(QStringLiteral("7300 GT"));
    const QList<QStringList> expected =
        fixtureRows(QStringLiteral("vek-jet4.tsv"), 0, QStringLiteral("7300 GT"));
    // Requiring more than one row keeps the comparison below from passing on trivial results.
    QVERIFY(expected.size() > 1);
    QCOMPARE(resultRows(*Form1->ADOQuery1), expected);
    QCOMPARE(Form1->sLabel3->text(), QString::number(expected.size()));
    // The About window reads the converted catalogue, and expects the version 2011.05.
    QCOMPARE(showAboutVersion(), QStringLiteral("2011.05"));
    QCOMPARE(dialogs.texts, QStringList());
}

void JetWindowsTest::everyRowOfTheCatalogueIsShown() {
    copyIn(QStringLiteral("vek-jet4.mdb"));
    createWindows();
    // Blanks trim to nothing: every row with a name is found, the rows
    // beyond the basic plane and in CJK among them.
    SearchInMainWindow(QStringLiteral(" "));
    // An empty text keeps every fixture row whose column 0 is not null, and there are 2010 of
    // them.
    const QList<QStringList> expected = fixtureRows(QStringLiteral("vek-jet4.tsv"), 0, QString());
    QCOMPARE(expected.size(), 2010);
    QCOMPARE(resultRows(*Form1->ADOQuery1), expected);
    // A search for this single character finds exactly one row, and DBEdit2 shows its name.
    SearchInMainWindow(QStringLiteral("🙂"));
    QCOMPARE(Form1->sLabel3->text(), QStringLiteral("1"));
    QCOMPARE(Form1->DBEdit2->text(), QStringLiteral("Emoji 🙂 and CJK 漢字 name"));
}

void JetWindowsTest::deletedRowStaysDeletedAfterARestart() {
    copyIn(QStringLiteral("vek-jet4.mdb"));
    createWindows();
    SearchInMainWindow(QStringLiteral("7300 GT"));
    const int found = Form1->ADOQuery1->rowCount();
    const QString deletedUrl = Form1->DBEdit1->text();
    // The answer is set up before the key press that brings up the confirmation.
    auto confirm = AnswerNextDialog(QStringLiteral("OK"));
    QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    // QTRY waits, because the confirmation may come only once events have been processed.
    QTRY_VERIFY(confirm->seen);
    QCOMPARE(confirm->text, QStringLiteral("Delete record?"));
    QCOMPARE(Form1->ADOQuery1->rowCount(), found - 1);

    // The window set again, as at the next start: nothing left to convert.
    DestroyWindows();
    // Created only for the second start, so the delete confirmation above is not among its texts.
    Dialogs dialogs;
    createWindows();
    // The catalogue is already SQLite, so no conversion notice appears.
    QVERIFY(!Form1->sEdit1->text().startsWith(QStringLiteral("Каталог")));
    QCOMPARE(FolderContents(windows_->path()).keys(),
             (QStringList{QStringLiteral("vek.mdb"), QStringLiteral("vek.mdb.jet")}));
    SearchInMainWindow(QStringLiteral("7300 GT"));
    QCOMPARE(Form1->sLabel3->text(), QString::number(found - 1));
    // Column 5 of every remaining row differs from the DBEdit1 text that the deleted row showed.
    for (int row = 0; row < Form1->ADOQuery1->rowCount(); ++row) {
        QVERIFY(Form1->ADOQuery1->value(row, 5) != deletedUrl);
    }
    QCOMPARE(dialogs.texts, QStringList());
}

// A search reads the head of a file it has found not to be Jet only once
// the file's place, size or time has changed: a Jet file put where the open,
// converted catalogue was is converted at the next search and then read.
void JetWindowsTest::jetFilePutInPlaceOfTheOpenCatalogueIsConverted() {
    copyIn(QStringLiteral("vek-jet4.mdb"));
    createWindows();
    SearchInMainWindow(QStringLiteral("7300 GT"));
    const QString found = Form1->sLabel3->text();
    QVERIFY(found.toInt() > 1);

    // Copies the Jet fixture over the converted vek.mdb while the main window stays open.
    copyIn(QStringLiteral("vek-jet4.mdb"));
    Dialogs dialogs;
    SearchInMainWindow(QStringLiteral("7300 GT"));
    QCOMPARE(dialogs.texts, QStringList());
    // vek.mdb.jet is already taken by the first original, so the second one is kept as
    // vek.mdb.jet.1.
    QCOMPARE(Form1->sEdit1->text(),
             notice(QStringLiteral("vek.mdb"), QStringLiteral("vek.mdb.jet.1")));
    QCOMPARE(Form1->sLabel3->text(), found);
    QVERIFY(FolderContents(windows_->path())
                .value(QStringLiteral("vek.mdb"))
                .startsWith("SQLite format 3"));
}

void JetWindowsTest::valuesShowInTheirTextForms_data() {
    // Whose name the search finds, and every value of its row as text; an
    // absent value is a null QString (the grid shows it as empty text).
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("values");
    // A null QString. It compares equal to empty text, and only the stored-file check below tells
    // the two apart.
    const QString absent;
    const QString empty = QStringLiteral("");
    // Наименование, Устройство, os, Размер (Long Integer), Версия (Double),
    // url, URLdr, ver (Date/Time), Проверен (Yes/No), Цена (Currency).
    QTest::newRow("numbers, a date at midnight, Yes")
        << "NVIDIA GeForce 7300 GT"
        << QStringList{QStringLiteral("NVIDIA GeForce 7300 GT"),
                       QStringLiteral("Видеокарта"),
                       QStringLiteral("Windows XP"),
                       QStringLiteral("85123"),
                       QStringLiteral("93,71"),
                       QStringLiteral("drivers.example.org/nv/7300gt.exe"),
                       QStringLiteral("http://drivers.example.org/fast/7300gt.exe"),
                       QStringLiteral("17.05.2011"),
                       QStringLiteral("True"),
                       QStringLiteral("0")};
    QTest::newRow("absent values, a date with its time, No")
        << "Realtek RTL8111E"
        << QStringList{QStringLiteral("Realtek RTL8111E"),
                       QStringLiteral("Сетевая карта"),
                       absent,
                       absent,
                       QStringLiteral("7,048"),
                       QStringLiteral("drivers.example.org/rt/8111.zip"),
                       absent,
                       QStringLiteral("17.05.2011 13:45:10"),
                       QStringLiteral("False"),
                       absent};
    QTest::newRow("empty text, zeros, money") << "Intel 82540EM"
                                              << QStringList{QStringLiteral("Intel 82540EM"),
                                                             absent,
                                                             empty,
                                                             QStringLiteral("0"),
                                                             QStringLiteral("0"),
                                                             empty,
                                                             empty,
                                                             absent,
                                                             QStringLiteral("False"),
                                                             QStringLiteral("12,5")};
}

void JetWindowsTest::valuesShowInTheirTextForms() {
    QFETCH(QString, name);
    QFETCH(QStringList, values);
    copyIn(QStringLiteral("vek-jet4-types.mdb"));
    createWindows();
    SearchInMainWindow(name);
    // Each name in the data is expected to match exactly one row.
    QCOMPARE(Form1->ADOQuery1->rowCount(), 1);
    const QStringList columns = Form1->ADOQuery1->fieldNames();
    // Every field of the row has an expected value, and every expected value has a field.
    QCOMPARE(columns.size(), values.size());
    for (int c = 0; c < columns.size(); ++c) {
        // An absent value reads as empty text.
        QCOMPARE(Form1->ADOQuery1->fieldByName(columns[c]), values[c]);
    }
    // Absent values stay absent in the file.
    const CatalogueTable stored = ReadCatalogueTable(windows_->filePath(QStringLiteral("vek.mdb")),
                                                     QStringLiteral("table_1"));
    // Finds the stored row by its value in column 0.
    const auto row = std::find_if(stored.rows.begin(), stored.rows.end(),
                                  [&](const QStringList& r) { return r[0] == name; });
    QVERIFY(row != stored.rows.end());
    const QString difference = TableDifference({columns, {values}}, {stored.columns, {*row}});
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void JetWindowsTest::aboutConvertsWhenShown() {
    // The main window finds no catalogue at start-up; one is copied in
    // before About is shown.
    Dialogs dialogs;
    createWindows();
    // With no catalogue present, opening the windows brings up exactly one box.
    QCOMPARE(dialogs.texts.size(), 1);
    copyIn(QStringLiteral("vek-jet4.mdb"));
    QCOMPARE(showAboutVersion(), QStringLiteral("2011.05"));
    // Unlike the main window at start-up, About reports the conversion in a box.
    QCOMPARE(dialogs.texts.size(), 2);
    QCOMPARE(dialogs.texts.last(),
             notice(QStringLiteral("vek.mdb"), QStringLiteral("vek.mdb.jet")));
    QVERIFY(FolderContents(windows_->path()).value(QStringLiteral("vek.mdb.jet")) ==
            JetFixtureBytes(QStringLiteral("vek-jet4.mdb")));
}

void JetWindowsTest::unknownDeviceWindowConvertsAtItsSearch() {
    // An empty driver list is written before the windows open.
    windows_->writeDrivers({});
    copyIn(QStringLiteral("dev-jet4.mdb"), QStringLiteral("dev.mdb"));
    createWindows();
    Form4->makeContents();
    Dialogs dialogs;
    // The search for "%" is expected to find every device row; the fixture rows with a value in
    // column 1 are the expected ones, 528 of them.
    Form4->Edit1->setText(QStringLiteral("%"));
    Form4->Button2->click();
    QCOMPARE(dialogs.texts,
             QStringList{notice(QStringLiteral("dev.mdb"), QStringLiteral("dev.mdb.jet"))});
    QVERIFY(FolderContents(windows_->path()).value(QStringLiteral("dev.mdb.jet")) ==
            JetFixtureBytes(QStringLiteral("dev-jet4.mdb")));
    QCOMPARE(resultRows(*Form4->ADOQuery1),
             fixtureRows(QStringLiteral("dev-jet4.tsv"), 1, QString()));
    QCOMPARE(Form4->sLabel3->text(), QStringLiteral("528"));
}

void JetWindowsTest::deviceListConvertsWhenShown() {
    windows_->writeDrivers({});
    copyIn(QStringLiteral("dev-jet4.mdb"), QStringLiteral("dev.mdb"));
    createWindows();
    // A device that the catalogue's first row names.
    Form5->setDeviceReader([] {
        HardwareScan scan;
        HardwareDevice device;
        device.vendor = 0x0795;
        device.device = 0x6663;
        device.location = QStringLiteral("0000:00:01.0");
        scan.devices.append(device);
        return scan;
    });
    Dialogs dialogs;
    QString name;
    // Registered before ShowModal, because that call blocks. It reads the name in row 0 and then
    // closes the window.
    WhenShownModally(Form5, [&] {
        name = Form5->Grid1Model->index(0, DeviceListModel::NameColumn).data().toString();
        Form5->close();
    });
    ShowModal(Form5);
    QCOMPARE(dialogs.texts,
             QStringList{notice(QStringLiteral("dev.mdb"), QStringLiteral("dev.mdb.jet"))});
    QCOMPARE(name, QStringLiteral("Wired Inc. Butane II (MPEG2 encoder board)"));
}

void JetWindowsTest::refusedFilesAreReportedAndLeftAlone_data() {
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("reason");  // empty: the password's message alone
    QTest::newRow("another password") << "vek-jet4-otherpassword.mdb" << QString();
    QTest::newRow("no table_1") << "vek-jet4-notable.mdb"
                                << "it holds no table 'table_1'";
    // Each .mdb file in the access-written fixture folder adds one row, and each is expected to be
    // refused for the same reason.
    for (const QString& file : QDir(JetFixture(QStringLiteral("access-written")))
                                   .entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
        QTest::newRow(qPrintable(file))
            << QStringLiteral("access-written/") + file << "it holds no table 'table_1'";
    }
}

void JetWindowsTest::refusedFilesAreReportedAndLeftAlone() {
    QFETCH(QString, fixture);
    QFETCH(QString, reason);
    copyIn(fixture);
    const QMap<QString, QByteArray> before = FolderContents(windows_->path());
    // An empty reason means only the password message is expected; any other reason is put into
    // the conversion error text.
    const QString message = reason.isEmpty()
                                ? QStringLiteral("Not a valid password.")
                                : QStringLiteral("Cannot convert '%1' from the Jet format: %2")
                                      .arg(inCurrentFolder(QStringLiteral("vek.mdb")), reason);
    Dialogs dialogs;
    createWindows();
    QCOMPARE(dialogs.texts, QStringList{message});
    QVERIFY(!Form1->ADOConnection1->isOpen());
    // The folder is compared byte for byte, so a refused file must not be renamed, kept or partly
    // written.
    QVERIFY(FolderContents(windows_->path()) == before);
    // Each search tries again, and ends the same way.
    SearchInMainWindow(QStringLiteral("7300 GT"));
    QCOMPARE(dialogs.texts, (QStringList{message, message}));
    QVERIFY(FolderContents(windows_->path()) == before);
}

void JetWindowsTest::faultyReaderLeavesEveryFile_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    // A reader that aborts crashes on Linux; on Windows it ends with exit
    // code 3. Either way the box says what became of it.
    QTest::newRow("crash") << "crash"
                           << "the Jet reader (crashed|ended with exit code 3)";
    QTest::newRow("crash with part of the output written")
        << "partial"
        << "the Jet reader (crashed|ended with exit code 3)";
    QTest::newRow("no answer") << "silent"
                               << "the Jet reader reported nothing for 2 s and was ended";
}

void JetWindowsTest::faultyReaderLeavesEveryFile() {
    QFETCH(QString, how);
    QFETCH(QString, reason);
    copyIn(QStringLiteral("vek-jet4.mdb"));
    const QMap<QString, QByteArray> before = FolderContents(windows_->path());
    SetCatalogueConverterPath(StandInConverter());
    SetConverterSilenceLimitMs(2000);
    qputenv("QUARROW_STAND_IN", how.toUtf8());
    Dialogs dialogs;
    createWindows();
    QCOMPARE(dialogs.texts.size(), 1);
    // Anchored at both ends. The path is escaped, the reason is not, and an optional period may
    // follow the reason.
    const QRegularExpression expected(
        QStringLiteral("^Cannot convert '%1' from the Jet format: %2\\.? The file is left as it "
                       "was\\.$")
            .arg(QRegularExpression::escape(inCurrentFolder(QStringLiteral("vek.mdb"))), reason));
    QVERIFY2(expected.match(dialogs.texts.first()).hasMatch(), qPrintable(dialogs.texts.first()));
    QVERIFY(!Form1->ADOConnection1->isOpen());
    // Comparing the keys first makes a stray file show up as a readable name list before the
    // byte-for-byte check.
    QCOMPARE(FolderContents(windows_->path()).keys(), before.keys());
    QVERIFY(FolderContents(windows_->path()) == before);
}

void JetWindowsTest::cancelLeavesTheFolderAsItWas() {
    copyIn(QStringLiteral("vek-jet4.mdb"));
    const QMap<QString, QByteArray> before = FolderContents(windows_->path());
    SetCatalogueConverterPath(StandInConverter());
    qputenv("QUARROW_STAND_IN", "slow");
    // true makes the filter press cancel on the progress dialog as soon as it shows.
    Dialogs dialogs(true);
    createWindows();
    // Without this check, the test could pass even if no conversion was started.
    QVERIFY(dialogs.progressShown);
    // Cancelling is the user's own choice: no box follows it.
    QCOMPARE(dialogs.texts, QStringList());
    QVERIFY(!Form1->ADOConnection1->isOpen());
    QCOMPARE(FolderContents(windows_->path()).keys(), before.keys());
    QVERIFY(FolderContents(windows_->path()) == before);
}

void JetWindowsTest::keptOriginalNeverReplacesAFile() {
    copyIn(QStringLiteral("vek-jet4.mdb"));
    // A file already holds the name vek.mdb.jet, and its contents must survive the conversion.
    QFile taken(windows_->filePath(QStringLiteral("vek.mdb.jet")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();
    Dialogs dialogs;
    createWindows();
    QCOMPARE(dialogs.texts, QStringList());
    // The original is kept under the next free name, vek.mdb.jet.1.
    QCOMPARE(Form1->sEdit1->text(),
             notice(QStringLiteral("vek.mdb"), QStringLiteral("vek.mdb.jet.1")));
    const QMap<QString, QByteArray> files = FolderContents(windows_->path());
    QCOMPARE(files.keys(), (QStringList{QStringLiteral("vek.mdb"), QStringLiteral("vek.mdb.jet"),
                                        QStringLiteral("vek.mdb.jet.1")}));
    // The file that was already there still holds its own bytes.
    QCOMPARE(files.value(QStringLiteral("vek.mdb.jet")), QByteArray("someone else's"));
    QVERIFY(files.value(QStringLiteral("vek.mdb.jet.1")) ==
            JetFixtureBytes(QStringLiteral("vek-jet4.mdb")));
}

QUARROW_TEST_MAIN(JetWindowsTest)
#include "tst_jet_windows.moc"
