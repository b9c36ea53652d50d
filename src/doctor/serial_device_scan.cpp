// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/serial_device_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sys/stat.h>

namespace vellix::doctor {

namespace {

QStringView withoutLeadingZeros(QStringView digits)
{
    // At least one digit is kept, so "000" becomes "0" and "007" becomes "7".
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return digits;
}

// A one-line sysfs attribute, trimmed; empty when it is not there or not readable.
QString attribute(const QString& folder, const char* name)
{
    // At most 256 bytes are read.
    QFile f(folder + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(256)).trimmed();
}

// The USB device folder above a tty's device folder: the first folder upwards with an
// idVendor, never above the sysfs root.
QString usbFolderAbove(const QString& sysRoot, QString folder)
{
    // Both paths are canonical, so the prefix test holds on a linked sysfs root; each pass drops
    // the last path component, and reaching the root without an idVendor gives empty.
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
    // A failed stat or lstat gives 0, which ranks below any real time in newestDevice.
    if ((followLink ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0)
        return 0;
    // A by-id link is never changed after udev made it; its time is the plug-in time. A
    // device node's status change time is when udev gave it its group and mode.
    return followLink ? st.st_ctim.tv_sec : st.st_mtim.tv_sec;
}

// Resolved by-id links: canonical device path to link path.
QList<QPair<QString, QString>> byIdLinks(const SystemRoots& roots)
{
    QList<QPair<QString, QString>> links;
    const QDir dir(roots.dev + QStringLiteral("/serial/by-id"));
    // Entries come in name order, and a link whose target does not resolve is dropped.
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
    // There is no break, so when several by-id links name one node the last in name order is kept.
    for (const auto& link : links)
        if (link.first == canonical)
            info.byIdPath = link.second;

    const QString classFolder = roots.sys + QStringLiteral("/class/tty/") + info.name;
    // The tty's class entry links to its device folder; when that does not resolve, driver and USB
    // fields stay empty.
    const QString deviceFolder = QFileInfo(classFolder + QStringLiteral("/device")).canonicalFilePath();
    if (!deviceFolder.isEmpty()) {
        info.driver = QFileInfo(QFileInfo(deviceFolder + QStringLiteral("/driver")).canonicalFilePath()).fileName();
        const QString usb = usbFolderAbove(roots.sys, deviceFolder);
        if (!usb.isEmpty()) {
            // Ids are lower-cased; the other attributes are kept as sysfs gives them.
            info.vendorId = attribute(usb, "idVendor").toLower();
            info.productId = attribute(usb, "idProduct").toLower();
            info.manufacturer = attribute(usb, "manufacturer");
            info.product = attribute(usb, "product");
            info.serial = attribute(usb, "serial");
        }
    }
    // A device with a by-id link takes the link's own modification time (lstat), any other the
    // node's status change time (stat).
    info.appearedSecs = info.byIdPath.isEmpty() ? changeTimeSecs(nodePath, true)
                                                : changeTimeSecs(info.byIdPath, false);
    return info;
}

} // namespace

QString SerialDeviceInfo::description() const
{
    // Manufacturer QinHeng Electronics, product USB Serial, ids 1a86:7523 and serial 12345 give
    // "QinHeng Electronics USB Serial (1a86:7523, S/N 12345)"; with no manufacturer the join's
    // leading space is trimmed away.
    QString text = QStringList({manufacturer, product}).join(QLatin1Char(' ')).trimmed();
    QStringList ids;
    if (isUsb())
        ids << vendorId + QLatin1Char(':') + productId;
    if (!serial.isEmpty())
        ids << QStringLiteral("S/N ") + serial;
    if (!ids.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QLatin1Char('(') + ids.join(QStringLiteral(", ")) + QLatin1Char(')');
    // A device with no text and no ids is shown by its bare name.
    return text.isEmpty() ? name : text;
}

bool naturalDeviceLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // A run of digits on both sides compares as a number: after dropping leading zeros the
        // shorter run is smaller, and runs of equal length compare digit by digit. For ttyS2
        // against ttyS10, 2 meets 10, length 1 against 2, so ttyS2 comes first.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ie = i, je = j;
            while (ie < a.size() && a[ie].isDigit())
                ++ie;
            while (je < b.size() && b[je].isDigit())
                ++je;
            const QStringView na = withoutLeadingZeros(QStringView(a).mid(i, ie - i));
            const QStringView nb = withoutLeadingZeros(QStringView(b).mid(j, je - j));
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            i = ie;
            j = je;
            continue;
        }
        // Other characters compare by their UTF-16 code unit value.
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one string runs out, the one with less left is smaller; equal strings, or ones
    // differing only in leading zeros such as ttyS02 and ttyS2, are neither less than the other.
    return a.size() - i < b.size() - j;
}

QList<SerialDeviceInfo> scanSerialDevices(const SystemRoots& roots)
{
    // The by-id links are read once and shared by every node described.
    const auto links = byIdLinks(roots);
    const QDir dev(roots.dev);
    QStringList names = dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"), QStringLiteral("ttyS*")},
                                      QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), naturalDeviceLess);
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
        // A by-id link is described as its node, so path and name are the node's; the given link
        // fills byIdPath only when no scanned link matched that node.
        SerialDeviceInfo info = describeNode(roots, byId ? canonical : path, links);
        if (byId && info.byIdPath.isEmpty())
            info.byIdPath = path;
        return info;
    }
    // A path that does not resolve gives an entry with only path and name set, the name being its
    // last path component.
    SerialDeviceInfo missing;
    missing.path = path;
    missing.name = QFileInfo(path).fileName();
    return missing;
}

int newestDevice(const QList<SerialDeviceInfo>& devices)
{
    int newest = -1;
    // The strict comparison keeps the first of equal times, so a tie goes to the earlier entry.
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
        // Folders without a readable idVendor are skipped; the rest come in name order.
        if (vendor.isEmpty())
            continue;
        found.append({folder, vendor, attribute(folder, "idProduct").toLower(), attribute(folder, "manufacturer"),
                      attribute(folder, "product"), attribute(folder, "serial")});
    }
    return found;
}

} // namespace vellix::doctor
