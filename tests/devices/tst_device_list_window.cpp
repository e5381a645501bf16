/*
 * Tests for the device list window Form5. init writes a sample catalogue and drivers, opens the
 * program's windows, and replaces Form5's device reader with one that counts readings and returns
 * computer_, so each showing lists that scan. Every test shows the list modally through
 * showDeviceList or WhenShownModally, acts inside the handler, and must close the window there for
 * ShowModal to return. The tests then follow hand-offs: Enter or a double click to the
 * unknown-device window Form4, the drivers button to the main window's search, and opening through
 * Form4's button. They also cover marking, clipboard, missing catalogue, long text and the address
 * label.
 */
#include "CatalogueWriter.h"
#include "ModalWindow.h"
#include "SampleComputer.h"
#include "WindowSet.h"
#include "WindowTestSupport.h"
#include "db/Connection.h"
#include "devices/DeviceListModel.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "forms/ShowModal.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"
#include "shell/Endpoints.h"

#include <sqlite3.h>
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Text expected in the main window's message field after a search that found drivers;
// kNothingFound is the text when none matched.
const QString kChooseDriver = QStringLiteral("Выберите в таблице драйвер ,а за тем качать !!!");
const QString kNothingFound =
    QStringLiteral("Драйвер не найден измените поисковый запрос, либо сообщите в службу поддержки");

// Rows of the sample list, by what they are.
enum SampleRow {
    HostBridge = 0,
    VendorOnly = 1,
    UsbWithoutDriver = 2,
    LanController = 3,
    SataController = 4,
    GraphicsCard = 5,
    UnknownDevice = 6,
    UsbReceiver = 7,
};

QStringList codesShown(const QAbstractItemModel* model) {
    QStringList codes;
    for (int row = 0; row < model->rowCount(); ++row) {
        // Keeps the first space-separated word of column 1, the hardware id the unknown-device
        // window shows in its results.
        codes.append(model->index(row, 1).data().toString().section(u' ', 0, 0));
    }
    return codes;
}

// Selection goes through the current index at column 0. Enter, Ctrl+C and Button1's enabling all
// act on the current row.
void selectRow(int row) { Form5->Grid1->setCurrentIndex(Form5->Grid1Model->index(row, 0)); }

}  // namespace

class DeviceListWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createdHiddenAndReadAtEveryShowing();
    void focusWhenShown();
    void listsDevicesWithoutDriverFirstAndMarked();
    void waitCursorWhileReading();
    void enterAndDoubleClickSearchTheUnknownDeviceWindow_data();
    void enterAndDoubleClickSearchTheUnknownDeviceWindow();
    void openedFromTheUnknownDeviceWindow();
    void unknownDeviceWindowGoesBackToTheList();
    void driversButtonRunsTheMainWindowsSearch_data();
    void driversButtonRunsTheMainWindowsSearch();
    void driversButtonNeedsADeviceName();
    void ctrlCCopiesTheId();
    void missingCatalogueStillListsTheDevices();
    void catalogueHeldByTheUnknownDeviceWindow();
    void noDevices();
    void longNamesAreCutShort();
    void addressOpensTheHomePageOnALeftClick();

private:
    // Shows the device list as "ДУ" does where the desktop runs no scripts,
    // and runs `inside` while it shows; `inside` must end the showing.
    void showDeviceList(std::function<void()> inside);
    QString catalogue() const { return windows_->filePath(QStringLiteral("dev.mdb")); }

    std::unique_ptr<WindowFixture> windows_;
    std::unique_ptr<RecordingLauncher> launcher_;
    HardwareScan computer_;
    // Number of times Form5 read the hardware; counts the calls of the reader set in init.
    int readings_ = 0;
};

void DeviceListWindowTest::init() {
    windows_ = std::make_unique<WindowFixture>();
    launcher_ = std::make_unique<RecordingLauncher>();
    computer_ = SampleComputerScan();
    // The catalogue and drivers are written before open(), so the program sees them from start-up.
    WriteSampleDeviceCatalogue(catalogue());
    const auto driver = [](const char* name) {
        return QStringList{QString::fromUtf8(name),
                           QStringLiteral("Видеокарта"),
                           QStringLiteral("Windows"),
                           QStringLiteral("38 МБ"),
                           QStringLiteral("1.0"),
                           QStringLiteral("drivers.example/a.zip"),
                           QString(),
                           QStringLiteral("2026.12")};
    };
    windows_->writeDrivers(
        {driver("GeForce 7300 GT"), driver("Radeon 9600"), driver("GeForce 7300 GT WHQL")});
    readings_ = 0;
    QVERIFY(windows_->open());
    // Form5 exists only after open(). The reader returns computer_ by value at each call, so
    // changing computer_ between showings changes the next list.
    Form5->setDeviceReader([this] {
        ++readings_;
        return computer_;
    });
}

void DeviceListWindowTest::cleanup() {
    windows_.reset();
    launcher_.reset();
}

void DeviceListWindowTest::showDeviceList(std::function<void()> inside) {
    WhenShownModally(Form5, std::move(inside));
    ShowModal(Form5);
    QVERIFY(!Form5->isVisible());
}

void DeviceListWindowTest::createdHiddenAndReadAtEveryShowing() {
    // Start-up creates the window after the unknown-device window and reads
    // nothing yet.
    QVERIFY(Form5 != nullptr);
    QVERIFY(!Form5->isVisible());
    QCOMPARE(readings_, 0);
    QVERIFY(!Form5->ADOConnection1->isOpen());
    QCOMPARE(Form5->Grid1Model->rowCount(), 0);
    // Nor does it make its controls, which would only delay the main window.
    QCOMPARE(Form5->findChild<QTableView*>(QStringLiteral("Grid1")), nullptr);

    // The first showing reads once and fills the model with every sample row.
    showDeviceList([] { Form5->close(); });
    QCOMPARE(readings_, 1);
    QCOMPARE(Form5->Grid1Model->rowCount(), SampleComputerRows().size());

    HardwareDevice added;
    added.vendor = 0x10de;
    added.device = 0x0393;
    added.drivers = QStringList{QStringLiteral("nvidia")};
    added.location = QStringLiteral("0000:04:00.0");
    computer_.devices.append(added);
    // Sorting puts the added device at its bus-order place. Its location 0000:04:00.0 lands it
    // where the USB receiver was, pushing that row down.
    SortInBusOrder(computer_.devices);
    showDeviceList([] { Form5->close(); });
    QCOMPARE(readings_, 2);
    QStringList expected = SampleComputerRows();
    // Shown rows are "id|name|driver". A device with a driver gets the name from the catalogue and
    // is not among the first, marked rows.
    expected.insert(UsbReceiver, QStringLiteral("PCI\\VEN_10DE&DEV_0393|NVIDIA Corporation G73 "
                                                "[GeForce 7300 GT]|nvidia"));
    QCOMPARE(ShownRows(Form5->Grid1Model), expected);
}

// Captions, sections and the keyboard's order are in the declared layout;
// here the focus when the list shows, on its first row, and Tab leaving the
// grid.
void DeviceListWindowTest::focusWhenShown() {
    QStringList order;
    showDeviceList([&order] {
        // A window that never became active is recorded in the order, so the comparison fails and
        // says so.
        if (!QTest::qWaitForWindowActive(Form5)) order.append(QStringLiteral("not active"));
        order.append(QApplication::focusWidget()->objectName());
        order.append(QString::number(Form5->Grid1->currentIndex().row()));
        // Two Tabs from the grid reach Button1 and wrap back to Grid1.
        for (int k = 0; k < 2; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order.append(QApplication::focusWidget()->objectName());
        }
        Form5->close();
    });
    QCOMPARE(order, (QStringList{QStringLiteral("Grid1"), QStringLiteral("0"),
                                 QStringLiteral("Button1"), QStringLiteral("Grid1")}));
}

void DeviceListWindowTest::listsDevicesWithoutDriverFirstAndMarked() {
    // Checks the model's signals and indexes stay consistent while the showing refills it.
    QAbstractItemModelTester tester(Form5->Grid1Model,
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    showDeviceList([] { Form5->close(); });
    QCOMPARE(ShownRows(Form5->Grid1Model), SampleComputerRows());
    // Eight devices in all: three without a driver, one whose details could not be read.
    QCOMPARE(Form5->sLabel3->text(), QStringLiteral("8, без драйвера: 3, не прочитано: 1"));
    QCOMPARE(Form5->sLabel3->width(), Form5->sLabel3->sizeHint().width());

    for (int row = 0; row < Form5->Grid1Model->rowCount(); ++row) {
        // Devices without a driver come first, here rows 0 to 2. Every cell of them is bold in the
        // warning colour; other rows have no foreground at all.
        const bool withoutDriver = row < 3;
        for (int column = 0; column < Form5->Grid1Model->columnCount(); ++column) {
            const QModelIndex cell = Form5->Grid1Model->index(row, column);
            QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), withoutDriver);
            QCOMPARE(cell.data(Qt::ForegroundRole).isValid(), withoutDriver);
            if (withoutDriver) {
                QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(),
                         DeviceListModel::warningColour());
            }
        }
    }
}

void DeviceListWindowTest::waitCursorWhileReading() {
    std::optional<Qt::CursorShape> whileReading;
    // The reader captures the application's override cursor at reading time; none must remain once
    // the showing is over.
    Form5->setDeviceReader([this, &whileReading] {
        const QCursor* cursor = QApplication::overrideCursor();
        if (cursor != nullptr) whileReading = cursor->shape();
        return computer_;
    });
    showDeviceList([] { Form5->close(); });
    QCOMPARE(whileReading, std::optional<Qt::CursorShape>(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void DeviceListWindowTest::enterAndDoubleClickSearchTheUnknownDeviceWindow_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<bool>("deviceLookup");
    QTest::addColumn<bool>("vendorLookup");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("found");
    // The expected code is the row's id without its bus prefix. The found list holds every
    // catalogue id that starts with it, and the count label shows how many.
    QTest::newRow("graphics card, Enter")
        << int(GraphicsCard) << false << false << false << "VEN_10DE&DEV_0393"
        << QStringList{QStringLiteral("PCI\\VEN_10DE&DEV_0393"),
                       QStringLiteral("PCI\\VEN_10DE&DEV_0393&SUBSYS_04011043"),
                       QStringLiteral("PCI\\VEN_10DE&DEV_0393&SUBSYS_82131043")};
    QTest::newRow("USB receiver, double click, both lookups")
        << int(UsbReceiver) << true << true << true << "VID_046D&PID_C52B"
        << QStringList{QStringLiteral("USB\\VID_046D&PID_C52B")};
    // A vendor-only device still yields a code, but no catalogue entry matches it, so the list and
    // count are empty and zero.
    QTest::newRow("vendor only, device lookup")
        << int(VendorOnly) << false << true << false << "VEN_1AF4&DEV_1045" << QStringList();
}

void DeviceListWindowTest::enterAndDoubleClickSearchTheUnknownDeviceWindow() {
    QFETCH(int, row);
    QFETCH(bool, doubleClick);
    QFETCH(bool, deviceLookup);
    QFETCH(bool, vendorLookup);
    QFETCH(QString, code);
    QFETCH(QStringList, found);
    // Form4's controls are made first so its check boxes exist to be set before any showing.
    Form4->makeContents();
    Form4->CheckBox1->setChecked(deviceLookup);
    Form4->CheckBox2->setChecked(vendorLookup);

    bool listUnderneath = false;
    bool listBackOnTop = false;
    showDeviceList([&] {
        selectRow(row);
        // Form4's handler runs while it shows over the list, which must still be visible beneath
        // it.
        WhenShownModally(Form4, [&] {
            listUnderneath = Form5->isVisible();
            Form4->close();
        });
        if (doubleClick) {
            // The double click lands on the centre of the row's column-1 cell, inside the viewport
            // where the grid takes mouse input.
            const QRect cell = Form5->Grid1->visualRect(Form5->Grid1Model->index(row, 1));
            QTest::mouseDClick(Form5->Grid1->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            QTest::keyClick(Form5->Grid1, Qt::Key_Return);
        }
        // Once Form4 closes, the list is the active modal window again.
        listBackOnTop = QApplication::activeModalWidget() == Form5;
        Form5->close();
    });
    QVERIFY(listUnderneath);
    QVERIFY(listBackOnTop);
    QCOMPARE(Form4->Edit1->text(), code);
    QCOMPARE(codesShown(Form4->DBGrid1->model()), found);
    QCOMPARE(Form4->sLabel3->text(), QString::number(found.size()));
    QStringList lookups;
    // Each ticked lookup opens its address with the code as query text, device lookup before
    // vendor lookup; with neither ticked nothing opens.
    if (deviceLookup) lookups.append(WithQueryText(DeviceLookupUrl(), code));
    if (vendorLookup) lookups.append(WithQueryText(VendorLookupUrl(), code));
    QCOMPARE(launcher_->targets, lookups);
}

void DeviceListWindowTest::openedFromTheUnknownDeviceWindow() {
    // НУ, then ЭТОТ ПК: the list opens over the unknown-device window; a
    // device chosen there closes the list and shows its search in the
    // window underneath.
    bool listShownOverIt = false;
    bool unknownDeviceWindowOnTop = false;
    // Both handlers are registered first; the click on Form1's Button8 below shows Form4, whose
    // Button3 opens the list over it.
    WhenShownModally(Form4, [&] {
        WhenShownModally(Form5, [&] {
            listShownOverIt = Form4->isVisible();
            selectRow(HostBridge);
            // Enter in the list closes it and runs the search in Form4, which is then the active
            // modal again.
            QTest::keyClick(Form5->Grid1, Qt::Key_Return);
        });
        QTest::mouseClick(Form4->Button3, Qt::LeftButton);
        unknownDeviceWindowOnTop = QApplication::activeModalWidget() == Form4;
        Form4->close();
    });
    QTest::mouseClick(Form1->Button8, Qt::LeftButton);
    QVERIFY(listShownOverIt);
    QVERIFY(unknownDeviceWindowOnTop);
    QVERIFY(!Form5->isVisible());
    QCOMPARE(Form4->Edit1->text(), QStringLiteral("VEN_8086&DEV_29C0"));
    QCOMPARE(codesShown(Form4->DBGrid1->model()),
             (QStringList{QStringLiteral("PCI\\VEN_8086&DEV_29C0"),
                          QStringLiteral("PCI\\VEN_8086&DEV_29C0&SUBSYS_82951043")}));
}

void DeviceListWindowTest::unknownDeviceWindowGoesBackToTheList() {
    // Shown over the list, the unknown-device window's ЭТОТ ПК uncovers the
    // list instead of showing it a second time.
    bool backOnTheList = false;
    showDeviceList([&backOnTheList] {
        // Form4's Button3 is pressed as soon as it shows, returning to the list instead of opening
        // the list a second time.
        WhenShownModally(Form4, [] { QTest::mouseClick(Form4->Button3, Qt::LeftButton); });
        selectRow(GraphicsCard);
        QTest::keyClick(Form5->Grid1, Qt::Key_Return);
        // The list must be the active modal with Form4 hidden, while Form4 keeps the code
        // searched.
        backOnTheList = QApplication::activeModalWidget() == Form5 && !Form4->isVisible();
        Form5->close();
    });
    QVERIFY(backOnTheList);
    QCOMPARE(Form4->Edit1->text(), QStringLiteral("VEN_10DE&DEV_0393"));
}

void DeviceListWindowTest::driversButtonRunsTheMainWindowsSearch_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("fromUnknownDeviceWindow");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("messages");
    // Two of the three drivers written in init contain "GeForce 7300 GT", so the count is "2" and
    // the message asks to choose one.
    QTest::newRow("graphics card") << int(GraphicsCard) << false << "GeForce 7300 GT"
                                   << "2" << kChooseDriver;
    QTest::newRow("graphics card, from НУ") << int(GraphicsCard) << true << "GeForce 7300 GT"
                                            << "2" << kChooseDriver;
    QTest::newRow("LAN controller, nothing found")
        << int(LanController) << false << "NM10/ICH7 Family LAN Controller"
        << "0" << kNothingFound;
    // The name searched is the device's description with its mode dropped, and no driver in init
    // matches it.
    QTest::newRow("SATA controller: the description without its mode")
        << int(SataController) << false << "NM10/ICH7 Family SATA Controller"
        << "0" << kNothingFound;
    QTest::newRow("USB without driver")
        << int(UsbWithoutDriver) << false << "RTL8153 Gigabit Ethernet Adapter"
        << "0" << kNothingFound;
}

void DeviceListWindowTest::driversButtonRunsTheMainWindowsSearch() {
    QFETCH(int, row);
    QFETCH(bool, fromUnknownDeviceWindow);
    QFETCH(QString, searched);
    QFETCH(QString, count);
    QFETCH(QString, messages);
    // Registers Form5's handler only. Button1 closes the list, and Form4 too when the list was
    // opened from it, then runs the main window's search.
    const auto pressDrivers = [row] {
        WhenShownModally(Form5, [row] {
            selectRow(row);
            QVERIFY(Form5->Button1->isEnabled());
            QTest::mouseClick(Form5->Button1, Qt::LeftButton);
        });
    };
    if (fromUnknownDeviceWindow) {
        WhenShownModally(Form4, [&] {
            pressDrivers();
            QTest::mouseClick(Form4->Button3, Qt::LeftButton);
        });
        // Form1's Button8 shows Form4, whose handler opens the list through Button3.
        QTest::mouseClick(Form1->Button8, Qt::LeftButton);
    } else {
        pressDrivers();
        ShowModal(Form5);
    }
    QVERIFY(!Form5->isVisible());
    QVERIFY(!Form4->isVisible());
    QCOMPARE(Form1->Edit1->text(), searched);
    QCOMPARE(Form1->sLabel3->text(), count);
    QCOMPARE(Form1->sEdit1->text(), messages);
    QCOMPARE(Form1->DBGrid1->model()->rowCount(), count.toInt());
    // After the search the focus is on the main window's results grid.
    QCOMPARE(Form1->focusWidget(), Form1->DBGrid1);
}

void DeviceListWindowTest::driversButtonNeedsADeviceName() {
    QMap<int, bool> enabled;
    showDeviceList([&enabled] {
        for (int row = 0; row < Form5->Grid1Model->rowCount(); ++row) {
            selectRow(row);
            enabled.insert(row, Form5->Button1->isEnabled());
        }
        Form5->close();
    });
    // Button1 is disabled exactly where the row has no device name: the vendor-only and the
    // unknown device.
    QCOMPARE(enabled.keys(false), (QList<int>{VendorOnly, UnknownDevice}));
}

void DeviceListWindowTest::ctrlCCopiesTheId() {
    QApplication::clipboard()->clear();
    showDeviceList([] {
        selectRow(SataController);
        QTest::keyClick(Form5->Grid1, Qt::Key_C, Qt::ControlModifier);
        Form5->close();
    });
    // Ctrl+C copies the full id of the current row, including its SUBSYS part.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("PCI\\VEN_8086&DEV_27C1&SUBSYS_81EC1043"));
}

void DeviceListWindowTest::missingCatalogueStillListsTheDevices() {
    QVERIFY(QFile::remove(catalogue()));
    // The one dialog the missing file raises is answered OK and recorded, so its title and text
    // can be checked.
    const auto seen = AnswerNextDialog(QStringLiteral("OK"));
    bool buttonEnabled = true;
    showDeviceList([&buttonEnabled] {
        selectRow(GraphicsCard);
        buttonEnabled = Form5->Button1->isEnabled();
        Form5->close();
    });
    QVERIFY(seen->seen);
    QCOMPARE(seen->title, QStringLiteral("Quarrow"));
    QVERIFY2(seen->text.contains(QStringLiteral("Could not find file")), qPrintable(seen->text));
    QStringList withoutNames;
    for (const QString& row : SampleComputerRows()) {
        // Without a catalogue every row keeps its id and driver, but its name is empty.
        withoutNames.append(row.section(u'|', 0, 0) + QStringLiteral("||") +
                            row.section(u'|', 2, 2));
    }
    QCOMPARE(ShownRows(Form5->Grid1Model), withoutNames);
    // With no names, the drivers button stays disabled even on the graphics card.
    QVERIFY(!buttonEnabled);
    // Counts come from the scan, so they match those shown with the catalogue present.
    QCOMPARE(Form5->sLabel3->text(), QStringLiteral("8, без драйвера: 3, не прочитано: 1"));
}

void DeviceListWindowTest::catalogueHeldByTheUnknownDeviceWindow() {
    // The unknown-device window's connection keeps other writers out of
    // dev.mdb; the list only reads, and reads beside it.
    Form4->makeContents();
    Form4->Edit1->setText(QStringLiteral("VEN_"));
    // A search for "VEN_" in Form4 opens its connection to the same catalogue and keeps it open.
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);
    QVERIFY(Form4->ADOConnection1->isOpen());
    ShownDialogs dialogs(true);
    showDeviceList([] { Form5->close(); });
    // Reading beside that connection raises no dialog and lists every row with its names.
    QVERIFY(dialogs.dialogs.isEmpty());
    QCOMPARE(ShownRows(Form5->Grid1Model), SampleComputerRows());
}

void DeviceListWindowTest::noDevices() {
    // An empty scan gives zero rows, so Enter, a double click and Ctrl+C find no current row to
    // act on.
    Form5->setDeviceReader([] { return HardwareScan{}; });
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    ShownDialogs dialogs(true);
    showDeviceList([] {
        QTest::keyClick(Form5->Grid1, Qt::Key_Return);
        QTest::mouseDClick(Form5->Grid1->viewport(), Qt::LeftButton, {},
                           Form5->Grid1->viewport()->rect().center());
        QTest::keyClick(Form5->Grid1, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!Form5->Button1->isEnabled());
        Form5->close();
    });
    QVERIFY(dialogs.dialogs.isEmpty());
    QCOMPARE(Form5->Grid1Model->rowCount(), 0);
    // With no devices at all, the label drops its "не прочитано" part.
    QCOMPARE(Form5->sLabel3->text(), QStringLiteral("0, без драйвера: 0"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
    QVERIFY(!Form4->isVisible());
    // Nothing was looked up, so the list's catalogue connection stays closed.
    QVERIFY(!Form5->ADOConnection1->isOpen());
}

void DeviceListWindowTest::longNamesAreCutShort() {
    // The graphics card's own row names it in 30 MB.
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(catalogue().toUtf8().constData(), &db), SQLITE_OK);
    // hex(zeroblob(15000000)) turns 15,000,000 zero bytes into 30,000,000 '0' characters. The LIKE
    // picks the one device entry whose text starts with that SUBSYS id and a space.
    const int changed =
        sqlite3_exec(db,
                     "UPDATE device SET device = device || ' ' || hex(zeroblob(15000000)) "
                     "WHERE device LIKE 'PCI\\VEN_10DE&DEV_0393&SUBSYS_04011043 %'",
                     nullptr, nullptr, nullptr);
    QCOMPARE(sqlite3_changes(db), 1);
    sqlite3_close(db);
    // The UPDATE's result is checked only after the handle is closed.
    QCOMPARE(changed, SQLITE_OK);

    QString shown;
    QString tip;
    showDeviceList([&] {
        // Painted, as the user sees it, with that row current.
        selectRow(GraphicsCard);
        // Grabbing paints the viewport, so the cell text is what a repaint with that row current
        // produces.
        Form5->Grid1->viewport()->grab();
        const QModelIndex name =
            Form5->Grid1Model->index(GraphicsCard, DeviceListModel::NameColumn);
        shown = name.data().toString();
        tip = name.data(Qt::ToolTipRole).toString();
        Form5->close();
    });
    const QString named = SampleComputerRows().at(GraphicsCard).section(u'|', 1, 1);
    // Shown text is cut to 2000 characters plus an ellipsis, 2001 in all, and the tooltip carries
    // the same cut text.
    QCOMPARE(shown.size(), 2001);
    QVERIFY2(shown.startsWith(named + QStringLiteral(" 0000")), qPrintable(shown.left(100)));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QCOMPARE(tip, shown);
    QStringList others = SampleComputerRows();
    others.removeAt(GraphicsCard);
    // Every other row is shown exactly as in the sample.
    QStringList rows = ShownRows(Form5->Grid1Model);
    rows.removeAt(GraphicsCard);
    QCOMPARE(rows, others);
}

void DeviceListWindowTest::addressOpensTheHomePageOnALeftClick() {
    showDeviceList([] {
        // A right click on the address opens nothing; only the left click opens the home page,
        // once.
        QTest::mouseClick(Form5->Label1, Qt::RightButton);
        QTest::mouseClick(Form5->Label1, Qt::LeftButton);
        Form5->close();
    });
    QCOMPARE(launcher_->targets, QStringList{HomePageUrl()});
}

// Starts the test run through the project's test main for this class; the .moc include supplies
// the meta-object code for the Q_OBJECT class in this file.
QUARROW_TEST_MAIN(DeviceListWindowTest)
#include "tst_device_list_window.moc"
