// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Processes from <proc>: which are running by name, and which hold a given device open
// (from their /proc/<pid>/fd links, as far as this user may read them).

#include "doctor/system_roots.h"

#include <QList>
#include <QString>

namespace vellix::doctor {

struct ProcessInfo {
    int pid = 0;
    QString name; // from <proc>/<pid>/comm
};

// Every process whose name is one of names.
QList<ProcessInfo> processesNamed(const SystemRoots& roots, const QStringList& names);

// Every other process with an open descriptor on the device (its canonical path is compared,
// so a by-id link and the node are the same device). This process itself is left out.
QList<ProcessInfo> processesHolding(const SystemRoots& roots, const QString& device);

// Whether the process has a pseudo-terminal master open: on a pseudo-terminal it is the far
// end of the line (a device emulator), not another user of the device.
bool holdsPtyMaster(const SystemRoots& roots, int pid);

// The holders that use the device as a serial port: on a pseudo-terminal, the process
// behind its master side is left out.
QList<ProcessInfo> processesUsing(const SystemRoots& roots, const QString& device);

} // namespace vellix::doctor
