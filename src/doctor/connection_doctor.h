// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The diagnosis of a serial device that does not work, in the order a user would check it:
// is it there, may I open it, does someone else have it, does a braille display service or a
// modem manager take it, and does a pen answer on it. Reads only the four roots it is given
// (and the results of the live checks passed in), so tests run it on fixture trees.

#include "doctor/device_open_check.h"
#include "doctor/finding.h"
#include "doctor/system_roots.h"

#include <optional>

namespace vellix::doctor {

struct DoctorInput {
    QString device;                       // the device the settings name
    std::optional<OpenResult> open;       // what opening it gave, when it was tried
    std::optional<bool> penAnswered;      // what greeting the pen gave, when it was tried
};

// Every finding, in the order of the checks; a list with only Ready (or PenAnswered) when
// nothing stands in the way.
QList<Finding> diagnose(const SystemRoots& roots, const DoctorInput& input);

// The names under which the services the doctor knows run.
inline const char* const kBrailleServiceName = "brltty";
inline const char* const kModemManagerName = "ModemManager";

// The udev rule that tells the modem manager to leave an adapter alone.
QString modemManagerRule(const SerialDeviceInfo& device);

} // namespace vellix::doctor
