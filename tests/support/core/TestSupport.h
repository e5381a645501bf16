#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What every suite may use without a window system: folders, the build's
// programs and the driver catalogue's columns. Suites that need nothing
// more start with QTEST_GUILESS_MAIN.
namespace quarrow::test {

// A fresh temporary folder made the current folder while the object lives.
class TemporaryCurrentFolder {
public:
    TemporaryCurrentFolder();
    ~TemporaryCurrentFolder();
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

// The columns of a driver catalogue's table_1, in an order the program
// accepts (Устройство, os, Размер and Версия at positions 1 to 4).
QStringList DriverCatalogueColumns();

// The folder with the built programs (quarrow, quarrow-catalogue).
QString BuildDir();

// Whether a file without write permission refuses this process's writes:
// not for Linux's superuser, nor for Wine run by it.
bool FilePermissionsBind();

}  // namespace quarrow::test
