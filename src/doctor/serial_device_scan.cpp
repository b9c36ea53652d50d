// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/serial_device_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace vellix::doctor {

namespace {

// A one-line sysfs attribute, trimmed; empty when it is not there or not readable.
QString attribute(const QString& folder, const char* name)
{
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(256)).trimmed();
}

// The USB device folder above a tty's device folder: the first folder upwards with an
// idVendor, never above the sysfs root.
QString usbFolderAbove(const QString& sysRoot, QString folder)
{
    const QString root = QFileInfo(sysRoot).canonicalFilePath();
    while (!folder.isEmpty() && folder.size() > root.size() && folder.startsWith(root)) {
        if (QFileInfo::exists(folder + QStringLiteral("/idVendor")))
            return folder;
        folder = QFileInfo(folder).path();
    }
    return {};
}

qint64 changeTimeSecs(const QString& path, bool followLink)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if ((followLink ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0)
        return 0;
    // A by-id link is never changed after udev made it; its time is the plug-in time. A
    // device node's status change time is when udev gave it its group and mode.
    return followLink ? st.st_ctim.tv_sec : st.st_mtim.tv_sec;
}

bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = a.size(), j = b.size();
    while (i > 0 && a[i - 1].isDigit())
        --i;
    while (j > 0 && b[j - 1].isDigit())
        --j;
    const QStringView pa = QStringView(a).left(i), pb = QStringView(b).left(j);
    if (pa != pb)
        return pa < pb;
    return a.mid(i).toLongLong() < b.mid(j).toLongLong();
}

// Resolved by-id links: canonical device path to link path.
QList<QPair<QString, QString>> byIdLinks(const SystemRoots& roots)
{
    QList<QPair<QString, QString>> links;
    const QDir dir(roots.dev + QStringLiteral("/serial/by-id"));
    for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString target = link.canonicalFilePath();
        if (!target.isEmpty())
            links.append({target, link.absoluteFilePath()});
    }
    return links;
}

SerialDeviceInfo describeNode(const SystemRoots& roots, const QString& nodePath,
                              const QList<QPair<QString, QString>>& links)
{
    SerialDeviceInfo info;
    info.path = nodePath;
    info.name = QFileInfo(nodePath).fileName();
    const QString canonical = QFileInfo(nodePath).canonicalFilePath();
    for (const auto& link : links)
        if (link.first == canonical)
            info.byIdPath = link.second;

    const QString classFolder = roots.sys + QStringLiteral("/class/tty/") + info.name;
    const QString deviceFolder = QFileInfo(classFolder + QStringLiteral("/device")).canonicalFilePath();
    if (!deviceFolder.isEmpty()) {
        info.driver = QFileInfo(QFileInfo(deviceFolder + QStringLiteral("/driver")).canonicalFilePath()).fileName();
        const QString usb = usbFolderAbove(roots.sys, deviceFolder);
        if (!usb.isEmpty()) {
            info.vendorId = attribute(usb, "idVendor").toLower();
            info.productId = attribute(usb, "idProduct").toLower();
            info.manufacturer = attribute(usb, "manufacturer");
            info.product = attribute(usb, "product");
            info.serial = attribute(usb, "serial");
        }
    }
    info.appearedSecs = info.byIdPath.isEmpty() ? changeTimeSecs(nodePath, true)
                                                : changeTimeSecs(info.byIdPath, false);
    return info;
}

} // namespace

QString SerialDeviceInfo::description() const
{
    QString text = QStringList({manufacturer, product}).join(QLatin1Char(' ')).trimmed();
    QStringList ids;
    if (isUsb())
        ids << vendorId + QLatin1Char(':') + productId;
    if (!serial.isEmpty())
        ids << QStringLiteral("S/N ") + serial;
    if (!ids.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + ids.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text.isEmpty() ? name : text;
}

QList<SerialDeviceInfo> scanSerialDevices(const SystemRoots& roots)
{
    const auto links = byIdLinks(roots);
    const QDir dev(roots.dev);
    QStringList names = dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("ttyS*")},
                                      QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), naturalLess);
    QList<SerialDeviceInfo> devices;
    for (const QString& name : names) {
        SerialDeviceInfo info = describeNode(roots, dev.filePath(name), links);
        // The kernel makes ttyS0..ttyS31 whether a port is there or not; only those whose
        // device is more than the 8250 placeholder driver are worth offering.
        if (name.startsWith(QLatin1String("ttyS")) && !info.isUsb() &&
            (info.driver.isEmpty() || info.driver == QLatin1String("serial8250")))
            continue;
        devices.append(info);
    }
    return devices;
}

SerialDeviceInfo describeDevice(const SystemRoots& roots, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty()) {
        const auto links = byIdLinks(roots);
        // A by-id link stands for the node it names; any other path (a node, or a link of
        // its own such as /dev/ttyPen) is the device under its own name.
        const bool byId = QFileInfo(path).absolutePath() == QFileInfo(roots.dev + QStringLiteral("/serial/by-id")).absoluteFilePath();
        SerialDeviceInfo info = describeNode(roots, byId ? canonical : path, links);
        if (byId && info.byIdPath.isEmpty())
            info.byIdPath = path;
        return info;
    }
    SerialDeviceInfo missing;
    missing.path = path;
    missing.name = QFileInfo(path).fileName();
    return missing;
}

int newestDevice(const QList<SerialDeviceInfo>& devices)
{
    int newest = -1;
    for (int i = 0; i < devices.size(); ++i)
        if (newest < 0 || devices[i].appearedSecs > devices[newest].appearedSecs)
            newest = i;
    return newest;
}

QList<UsbDevice> scanUsbDevices(const SystemRoots& roots)
{
    QList<UsbDevice> found;
    const QDir dir(roots.sys + QStringLiteral("/bus/usb/devices"));
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString folder = entry.absoluteFilePath();
        const QString vendor = attribute(folder, "idVendor").toLower();
        if (vendor.isEmpty())
            continue;
        found.append({folder, vendor, attribute(folder, "idProduct").toLower(), attribute(folder, "manufacturer"),
                      attribute(folder, "product"), attribute(folder, "serial")});
    }
    return found;
}

} // namespace vellix::doctor
