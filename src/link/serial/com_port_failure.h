// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One place that turns a system error number into the port's error family, and the port's
// own texts that name the device (for logs; the link words what it shows the user from the
// error's kind, device and group in the interface language, see link/port_messages.h).

#include "link/com_port_error.h"

#include <QString>

namespace vellix {

// What the port was doing when the system call failed: the same errno means different
// things there (EIO while opening is a port without hardware, EIO later is a lost device).
enum class PortActivity { Opening, Configuring, Transferring };

ComPortError comErrorFromErrno(int err, PortActivity activity, const QString& device);

// A device the user may not open: names the device and, when it is not root's, the group
// whose members may, with the usual way to join it.
QString accessDeniedText(const QString& device, const QString& group);
// The name of the group that owns the device file; empty when it cannot be found.
QString deviceGroupName(const QString& device);

QString inputOutputText(const QString& device, int err);
ComPortError inputOutputError(const QString& device, int err);
QString deviceGoneText(const QString& device, int err);
ComPortError deviceGoneError(const QString& device, int err);

} // namespace vellix
