// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/serial_devices.h"

#include "doctor/serial_device_scan.h"

#include <QDir>
#include <algorithm>

namespace vellix {

namespace {

QStringList entries(const QString& folder, const QStringList& patterns)
{
    const QDir dir(folder);
    // Device nodes count as "system" entries; devices the user may not open yet (no dialout
    // group) are listed too, since opening one then says why it fails.
    QStringList names = dir.entryList(patterns, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), doctor::naturalDeviceLess);
    QStringList paths;
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

} // namespace

QStringList listSerialDevices(const QString& devRoot)
{
    QStringList devices;
    devices += entries(devRoot, {QStringLiteral("ttyS*")});
    devices += entries(devRoot, {QStringLiteral("ttyUSB*")});
    devices += entries(devRoot, {QStringLiteral("ttyACM*")});
    devices += entries(devRoot + QStringLiteral("/serial/by-id"), {QStringLiteral("*")});
    return devices;
}

} // namespace vellix
