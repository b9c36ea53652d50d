// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `vellix-cli ports`: the serial devices present, each with the COM numbers that stand for it
// in the settings file (key ComDevice<n>, else /dev/ttyS<n-1>), and the one chosen there.

#include <QString>
#include <QStringList>

namespace vellix::doctor {
struct SystemRoots;
}

namespace vellix::cli {

struct PortEntry {
    QString device;
    QString description;    // vendor and model of a USB adapter, empty for others
    QList<int> comNumbers;  // COM numbers that open this device
    bool chosen = false;    // the settings' port opens it
};

// `comDevices` is the device of COM 1..12; `chosenCom` the settings' COM number (0: none).
QList<PortEntry> listPorts(const doctor::SystemRoots& roots, const QStringList& comDevices, int chosenCom);

// One line per device, for the terminal.
QString formatPorts(const QList<PortEntry>& ports);

} // namespace vellix::cli
