/*
 * Builds a fake Linux sysfs tree on disk for tests, with every path relative to root_ and resolved
 * by path(). The constructor makes the two bus device listings. addPci, addUsb and addUsbInterface
 * each write a device's attribute files under devices/, optionally bind a driver with bindDriver,
 * and then list the device on its bus with listOnBus. Each write helper first makes its parent
 * folder, so callers need not create folders in any order. Any failing filesystem step throws
 * std::runtime_error.
 */
#include "SysfsTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace quarrow::test {

namespace {

// Formats code as lowercase hex, padded with zeros to width, after prefix and ended by a newline:
// 0x10de with width 4 and prefix "0x" gives "0x10de\n", and 9 with width 2 and no prefix gives
// "09\n". rightJustified pads but does not truncate a longer number.
QByteArray hex(quint16 code, int width, const char* prefix) {
    return QByteArray(prefix) + QByteArray::number(code, 16).rightJustified(width, '0') + '\n';
}

}  // namespace

SysfsTree::SysfsTree(QString root) : root_(std::move(root)) {
    makeFolder(QStringLiteral("bus/pci/devices"));
    makeFolder(QStringLiteral("bus/usb/devices"));
}

void SysfsTree::makeFolder(const QString& relativePath) {
    // mkpath also succeeds when the folder already exists, so making a shared parent again is
    // harmless.
    if (!QDir().mkpath(path(relativePath))) {
        throw std::runtime_error("cannot make a folder of the sysfs tree");
    }
}

void SysfsTree::writeFile(const QString& relativePath, const QByteArray& content) {
    // The relative parent, such as "devices/pci0000:00/0000:01:00.0" for its "/vendor" file, is
    // made first so that open does not fail. WriteOnly truncates, so writing an existing attribute
    // replaces its content.
    makeFolder(QFileInfo(relativePath).path());
    QFile file(path(relativePath));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        throw std::runtime_error("cannot write a file of the sysfs tree");
    }
}

void SysfsTree::link(const QString& relativeLink, const QString& target) {
    makeFolder(QFileInfo(relativeLink).path());
    // QFile::link takes the target first and then the link's path. A second link at the same path
    // fails and throws.
    if (!QFile::link(target, path(relativeLink))) {
        throw std::runtime_error("cannot make a link in the sysfs tree");
    }
}

void SysfsTree::listOnBus(const QString& bus, const QString& name, const QString& folder) {
    // The target is absolute under root_: bus "pci" and name "0000:01:00.0" link
    // root/bus/pci/devices/0000:01:00.0 to root/devices/pci0000:00/0000:01:00.0.
    link(QStringLiteral("bus/%1/devices/%2").arg(bus, name), path(folder));
}

void SysfsTree::bindDriver(const QString& bus, const QString& folder, const QString& driver) {
    // An empty driver leaves the device unbound, with no driver link.
    if (driver.isEmpty()) return;
    const QString drivers = QStringLiteral("bus/%1/drivers/%2").arg(bus, driver);
    // Made so that the link resolves. Because makeFolder tolerates an existing folder, several
    // devices can share one driver.
    makeFolder(drivers);
    link(folder + QStringLiteral("/driver"), path(drivers));
}

void SysfsTree::addPci(const QString& address, quint16 vendor, quint16 device, quint16 subvendor,
                       quint16 subdevice, const QString& driver) {
    const QString folder = QStringLiteral("devices/pci0000:00/") + address;
    writeFile(folder + QStringLiteral("/vendor"), hex(vendor, 4, "0x"));
    writeFile(folder + QStringLiteral("/device"), hex(device, 4, "0x"));
    writeFile(folder + QStringLiteral("/subsystem_vendor"), hex(subvendor, 4, "0x"));
    writeFile(folder + QStringLiteral("/subsystem_device"), hex(subdevice, 4, "0x"));
    // Every PCI device gets this same class, whatever its ids.
    writeFile(folder + QStringLiteral("/class"), "0x030000\n");
    bindDriver(QStringLiteral("pci"), folder, driver);
    listOnBus(QStringLiteral("pci"), address, folder);
}

void SysfsTree::addUsb(const QString& name, quint16 vendor, quint16 product, quint8 deviceClass) {
    // USB devices sit under one fixed controller path. Their ids are written without the "0x" that
    // PCI files carry, so vendor 0x046d becomes "046d\n".
    const QString folder = QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/") + name;
    writeFile(folder + QStringLiteral("/idVendor"), hex(vendor, 4, ""));
    writeFile(folder + QStringLiteral("/idProduct"), hex(product, 4, ""));
    writeFile(folder + QStringLiteral("/bDeviceClass"), hex(deviceClass, 2, ""));
    // Every USB device is bound to the generic "usb" driver; its real drivers
    // are its interfaces'.
    bindDriver(QStringLiteral("usb"), folder, QStringLiteral("usb"));
    listOnBus(QStringLiteral("usb"), name, folder);
}

void SysfsTree::addUsbInterface(const QString& device, int number, const QString& driver) {
    // Device "1-2" and number 0 give "1-2:1.0", whose folder lies inside the device's folder.
    const QString name = device + QStringLiteral(":1.") + QString::number(number);
    const QString folder =
        QStringLiteral("devices/pci0000:00/0000:00:14.0/usb1/%1/%2").arg(device, name);
    // Every interface gets this same bInterfaceClass.
    writeFile(folder + QStringLiteral("/bInterfaceClass"), "03\n");
    bindDriver(QStringLiteral("usb"), folder, driver);
    listOnBus(QStringLiteral("usb"), name, folder);
}

}  // namespace quarrow::test
