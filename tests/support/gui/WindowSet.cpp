#include "WindowSet.h"

#include "CatalogueWriter.h"
#include "mainwindow/TForm1.h"
#include "program/Startup.h"

#include <QTest>

namespace quarrow::test {

void CreateWindows() { CreateWindowSet(); }

void DestroyWindows() { DestroyWindowSet(); }

WindowFixture::~WindowFixture() {
    if (open_) DestroyWindows();
}

void WindowFixture::writeDrivers(const QList<QStringList>& rows) const {
    WriteDriverCatalogue(filePath(QStringLiteral("vek.mdb")), QStringLiteral("kavrel"),
                         {DriverCatalogueColumns(), rows});
}

bool WindowFixture::open() {
    CreateWindows();
    open_ = true;
    return QTest::qWaitForWindowExposed(Form1);
}

}  // namespace quarrow::test
