// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial devices present on this machine, offered in the settings dialog's device list.

#include <QString>
#include <QStringList>

namespace vellix {

// /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM* and /dev/serial/by-id/*, each group in natural
// order (ttyS2 before ttyS10). devRoot replaces "/dev" in tests.
QStringList listSerialDevices(const QString& devRoot = QStringLiteral("/dev"));

} // namespace vellix
