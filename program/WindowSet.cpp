#include "WindowSet.h"

#include "about/TForm2.h"
#include "devices/TForm4.h"
#include "devices/TForm5.h"
#include "dialogs/Dialogs.h"
#include "forms/ShowModal.h"
#include "mainwindow/TForm1.h"
#include "vendors/TForm3.h"

namespace quarrow {

namespace {

// Makes a window of the set and lets its reference name it.
template <typename Window>
void makeWindow(QPointer<Window>& member, Window*& reference) {
    member = new Window;
    reference = member;
}

template <typename Window>
void deleteWindow(QPointer<Window>& member, Window*& reference) {
    if (member != nullptr && reference == member) reference = nullptr;
    delete member.data();
}

}  // namespace

WindowSet::~WindowSet() {
    deleteWindow(deviceList_, Form5);
    deleteWindow(devices_, Form4);
    deleteWindow(vendors_, Form3);
    deleteWindow(about_, Form2);
    deleteWindow(main_, Form1);
}

void WindowSet::create() {
    makeWindow(main_, Form1);
    CentreOnScreen(main_);
    main_->show();
    makeWindow(about_, Form2);
    makeWindow(vendors_, Form3);
    makeWindow(devices_, Form4);
    makeWindow(deviceList_, Form5);
    main_->setShownWindows({about_, vendors_, devices_, deviceList_});
    devices_->setDeviceListWindow(deviceList_);
    deviceList_->setActions({[this](const QString& code) { searchDeviceCode(code); },
                             [this](const QString& name) { searchDrivers(name); }});
}

// A device chosen in the device list: the unknown-device window searches
// for its code, with its lookup ticks as they are, and shows the result.
void WindowSet::searchDeviceCode(const QString& code) {
    // The list can be opened from the main window before the unknown-device
    // window was ever shown.
    devices_->makeContents();
    devices_->Edit1->setText(code);
    devices_->Button2->click();
    ShowOrUncover(devices_, deviceList_);
}

// "ДРАЙВЕРЫ" in the device list: the main window's own search for the
// device's name; the windows over the main window close so that its result
// shows.
void WindowSet::searchDrivers(const QString& name) {
    deviceList_->close();
    devices_->close();
    main_->Edit1->setText(name);
    main_->Button2->click();
}

}  // namespace quarrow
