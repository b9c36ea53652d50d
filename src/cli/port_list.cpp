// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_list.h"

#include "cli_texts.h"
#include "doctor/serial_device_scan.h"

#include <QFileInfo>

namespace vellix::cli {

namespace {

// A by-id link and the node it points to are one device.
QString canonical(const QString& path)
{
    // canonicalFilePath resolves symbolic links and is empty for a path that does not exist; the
    // path itself is kept then.
    const QString target = QFileInfo(path).canonicalFilePath();
    return target.isEmpty() ? path : target;
}

} // namespace

QList<PortEntry> listPorts(const doctor::SystemRoots& roots, const QStringList& comDevices, int chosenCom)
{
    QList<PortEntry> out;
    QStringList present;
    // Scanned devices come first, in scan order. Only a USB device gets a description.
    for (const doctor::SerialDeviceInfo& info : doctor::scanSerialDevices(roots)) {
        PortEntry entry;
        entry.device = info.path;
        entry.description = info.isUsb() ? info.description() : QString();
        present << canonical(info.path);
        out << entry;
    }
    // A device the settings name that the scan does not know (a pseudo-terminal, say) is
    // listed when it is there.
    for (const QString& device : comDevices) {
        // Skips an empty name, a path that does not exist, and a device already listed under any
        // of its names.
        if (device.isEmpty() || !QFileInfo::exists(device) || present.contains(canonical(device)))
            continue;
        PortEntry entry;
        entry.device = device;
        // Recorded as present, so a device named by several COM numbers is listed only once.
        present << canonical(device);
        out << entry;
    }
    for (PortEntry& entry : out) {
        const QString node = canonical(entry.device);
        // n is the 1-based COM number. A device can collect several: if ComDevice1 and ComDevice3
        // both lead to the same node, it gets {1, 3}. A chosenCom of 0 never matches.
        for (int n = 1; n <= comDevices.size(); ++n) {
            if (canonical(comDevices[n - 1]) != node)
                continue;
            entry.comNumbers << n;
            entry.chosen = entry.chosen || n == chosenCom;
        }
    }
    return out;
}

QString formatPorts(const QList<PortEntry>& ports)
{
    QString out;
    for (const PortEntry& entry : ports) {
        QStringList coms;
        for (int n : entry.comNumbers)
            coms << QStringLiteral("COM%1").arg(n);
        // A negative field width left-aligns and pads the device to 28 characters and the COM list
        // to 10. Longer values are not cut.
        QString line = QStringLiteral("%1 %2 %3").arg(entry.chosen ? QLatin1Char('*') : QLatin1Char(' '))
                           .arg(entry.device, -28)
                           .arg(coms.isEmpty() ? cliText("@cliNoComNumber") : coms.join(QLatin1Char(' ')), -10);
        if (!entry.description.isEmpty())
            line += QLatin1Char(' ') + entry.description;
        // Drops the padding left at the end when there is no description.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out += line + QLatin1Char('\n');
    }
    return out;
}

} // namespace vellix::cli
