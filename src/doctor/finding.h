// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One finding of the connection doctor, as data: what it is, the facts that fill its text,
// and how to fix it. Texts are keys of the doctor's translation table ("@missing") whose
// %1, %2 ... take the facts; a command or rule the user is to enter is kept verbatim.

#include "doctor/serial_device_scan.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellix::doctor {

enum class FindingKind {
    Ready,           // the device opens and nothing stands in the way
    PenAnswered,     // ... and the pen answered the greeting
    DeviceMissing,   // the configured device does not exist; devices lists what is there
    NoPermission,    // the account is not in the device's group
    LoginLacksGroup, // the account is, but this login started before it was added
    Busy,            // another process holds the device (facts: pid, name)
    BusyUnknown,     // the device is taken, by a process this user cannot see
    BrailleService,  // a braille display service claims this adapter
    ModemManager,    // a modem manager probes this device
    OpenFailed,      // opening failed for another reason (facts: the system's error text)
    NoPenAnswer,     // the device opens, but no pen answers the greeting at any speed
};

struct Finding {
    FindingKind kind = FindingKind::Ready;
    QString textKey;        // what was found
    QStringList facts;      // %1, %2 ... of textKey
    QString fixKey;         // how to fix it; empty when there is nothing to do
    QStringList fixFacts;   // %1, %2 ... of fixKey
    QString command;        // a command line or rule to enter as it stands; may be empty
    QList<SerialDeviceInfo> devices; // DeviceMissing: the serial devices present
    int newest = -1;        // DeviceMissing: index of the one that appeared last

    bool isProblem() const { return kind != FindingKind::Ready && kind != FindingKind::PenAnswered; }
};

} // namespace vellix::doctor
