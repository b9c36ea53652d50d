// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line settings as a pure function: from what the driver reports and what the port
// holds, the termios the device should get, and the check that the driver really took them
// (tcsetattr succeeds as soon as any part applied, so the settings are read back).

#include "com_port_settings.h"

#include <cstdint>
#include <optional>
#include <termios.h>

namespace vellix {

// The driver's speed constant for a bit rate; none when the rate has no constant.
std::optional<speed_t> speedForBaud(std::int32_t baud);
// The bit rate of a speed constant; 0 for B0 or an unknown constant.
std::int32_t baudForSpeed(speed_t speed);

// Raw 8-bit line: no echo, no line editing, no character translation, no signals, the
// receiver on and modem status lines ignored (a pen has no carrier detect), with parity,
// data bits, stop bits and flow control as the settings say. Everything else keeps what
// the driver reported. None when the driver interface cannot express the settings: a speed
// without a constant, data bits outside 5..8, or DTR/DSR flow control.
std::optional<termios> buildLineSettings(const termios& reported, const ComPortSettings& settings);

// Whether the driver took what was asked. A pseudo-terminal always reports 8 data bits and
// no parity whatever it is given; it has no line those would matter on, so for one only the
// speed and the flow control must match.
bool lineSettingsApplied(const termios& wanted, const termios& actual, bool pseudoTerminal);

} // namespace vellix
