// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/serial_devices.h"

#include <QDir>
#include <algorithm>

namespace vellix {

namespace {

QStringView withoutLeadingZeros(QStringView digits)
{
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    return digits;
}

// ttyS2 before ttyS10: runs of digits compare by their value.
bool naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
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
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

QStringList entries(const QString& folder, const QStringList& patterns)
{
    const QDir dir(folder);
    // Device nodes count as "system" entries; devices the user may not open yet (no dialout
    // group) are listed too, since opening one then says why it fails.
    QStringList names = dir.entryList(patterns, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(), naturalLess);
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
