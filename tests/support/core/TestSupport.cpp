/*
 * Window-free helpers: a scoped switch of the current folder, a driver catalogue's column list,
 * the build folder read from the environment, and a one-time probe of whether file permissions
 * bind this process.
 */
#include "TestSupport.h"

#include <QFile>

namespace quarrow::test {

// previous_ is captured in the initializer, before the switch to the new folder.
TemporaryCurrentFolder::TemporaryCurrentFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

// Runs before the member dir_ is destroyed, so the process leaves the folder before it is removed.
TemporaryCurrentFolder::~TemporaryCurrentFolder() { QDir::setCurrent(previous_); }

QStringList DriverCatalogueColumns() {
    return {QStringLiteral("Наименование"), QStringLiteral("Устройство"), QStringLiteral("os"),
            QStringLiteral("Размер"),       QStringLiteral("Версия"),     QStringLiteral("url"),
            QStringLiteral("URLdr"),        QStringLiteral("ver")};
}

// Empty when QUARROW_BUILD_DIR is unset.
QString BuildDir() { return qEnvironmentVariable("QUARROW_BUILD_DIR"); }

bool FilePermissionsBind() {
    // Probed once per process and cached. A probe file that cannot be created counts as binding.
    // Owner write is restored afterwards so that the temporary folder can be removed.
    static const bool bind = [] {
        QTemporaryDir folder;
        const QString probe = folder.filePath(QStringLiteral("probe"));
        QFile file(probe);
        if (!file.open(QIODevice::WriteOnly)) return true;
        file.close();
        QFile::setPermissions(probe, QFile::ReadOwner | QFile::ReadUser);
        const bool refused = !file.open(QIODevice::ReadWrite);
        file.close();
        QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner);
        return refused;
    }();
    return bind;
}

}  // namespace quarrow::test
