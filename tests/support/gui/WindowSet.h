#pragma once

#include "TestSupport.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quarrow::test {

// The program's window set, made and deleted as start-up and the end of the
// process do. Suites go through these two and never name the program's own
// functions, so that how the program holds its windows can change here alone.
void CreateWindows();
void DestroyWindows();

// Types `text` into a search window's box and clicks its "ПОИСК", as the
// user does: the main window's driver search, the device window's search.
void SearchInMainWindow(const QString& text);
void SearchInDeviceWindow(const QString& text);

// A fresh current folder for the catalogues a test writes, and the window
// set over them: created by open(), destroyed with the fixture before the
// folder goes.
class WindowFixture {
public:
    WindowFixture() = default;
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return folder_.filePath(name); }

    // vek.mdb with the catalogue's password, `rows` in the driver columns.
    void writeDrivers(const QList<QStringList>& rows) const;

    // Creates the window set; returns whether the main window came on screen.
    [[nodiscard]] bool open();

private:
    TemporaryCurrentFolder folder_;
    bool open_ = false;
};

}  // namespace quarrow::test
