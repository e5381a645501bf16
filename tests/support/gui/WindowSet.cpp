/*
 * Test-side wrappers around the program's window set and its globals Form1 and Form4, plus
 * WindowFixture. The fixture gives each test its own temporary current folder, writes a catalogue
 * there, and opens the windows over it.
 */
#include "WindowSet.h"

#include "CatalogueWriter.h"
#include "devices/TForm4.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"

#include <QTest>

namespace quarrow::test {

void CreateWindows() { CreateWindowSet(); }

void DestroyWindows() { DestroyWindowSet(); }

void SearchInMainWindow(const QString& text) {
    Form1->Edit1->setText(text);
    QTest::mouseClick(Form1->Button2, Qt::LeftButton);
}

void SearchInDeviceWindow(const QString& text) {
    Form4->Edit1->setText(text);
    QTest::mouseClick(Form4->Button2, Qt::LeftButton);
}

WindowFixture::~WindowFixture() {
    // Destroys only windows that open() created. It runs before the member folder_ is destroyed,
    // so the windows go before their folder.
    if (open_) DestroyWindows();
}

void WindowFixture::writeDrivers(const QList<QStringList>& rows) const {
    // The catalogue is written as vek.mdb in the fixture's folder, with the columns from
    // DriverCatalogueColumns.
    WriteDriverCatalogue(filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         {DriverCatalogueColumns(), rows});
}

bool WindowFixture::open() {
    CreateWindows();
    open_ = true;
    // open_ is set before waiting, so the windows are destroyed even when this returns false.
    return QTest::qWaitForWindowExposed(Form1);
}

}  // namespace quarrow::test
