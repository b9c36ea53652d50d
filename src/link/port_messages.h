// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port's failures worded for the user, in the current interface language. The
// port layer only says what failed (kind, device, group, errno); the wording happens here,
// where the link shows the cause behind "COM PORT ?".

#include "link/com_port_error.h"

#include <QString>

namespace vellix {

QString comPortErrorMessage(const ComPortError& error);

// Why a transfer on a device failed, for a system error number.
QString portErrorReason(int code);

} // namespace vellix
