// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the program could open a serial device now, the way the port opens it
// (exclusively), without sending anything and without changing its line settings.

#include <QString>

namespace vellix::doctor {

enum class OpenOutcome {
    Opened,   // it opened; it is closed again
    Missing,  // no such device
    Denied,   // no permission
    Busy,     // another program has it open exclusively
    Locked,   // another program holds its lock
    Failed,   // any other error
};

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Failed;
    int error = 0;    // errno of the failure
};

OpenResult tryOpenDevice(const QString& path);

} // namespace vellix::doctor
