// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_settings.h"

#include <array>
#include <utility>

namespace vellix {

namespace {

// Both speedForBaud and baudForSpeed scan this table linearly. The closing {0, B0} lets
// baudForSpeed map B0 to 0, while speedForBaud rejects 0 before it scans.
constexpr std::array<std::pair<std::int32_t, speed_t>, 31> kSpeeds {{
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200},
    {300, B300}, {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {576000, B576000},
    {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000},
    {4000000, B4000000}, {0, B0},
}};

constexpr tcflag_t kFramingFlags = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

} // namespace

// A rate must match an entry exactly: 19200 gives B19200, while 14400 has no entry and gives none.
std::optional<speed_t> speedForBaud(std::int32_t baud)
{
    // 0 would hang up the line (drop DTR), never a speed to run at.
    if (baud <= 0)
        return std::nullopt;
    for (const auto& [rate, code] : kSpeeds) {
        if (rate == baud)
            return code;
    }
    return std::nullopt;
}

std::int32_t baudForSpeed(speed_t speed)
{
    for (const auto& [rate, code] : kSpeeds) {
        if (code == speed)
            return rate;
    }
    return 0;
}

// The checks that can fail come first, so nothing is built for settings the driver cannot take.
// For penLink(), 300 gives B300, 8 data bits give CS8, even parity sets PARENB alone, one stop bit
// leaves CSTOPB clear, and no flow flags are set.
std::optional<termios> buildLineSettings(const termios& reported, const ComPortSettings& settings)
{
    const std::optional<speed_t> speed = speedForBaud(settings.Baud);
    if (!speed)
        return std::nullopt;

    tcflag_t size = 0;
    switch (settings.DataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: return std::nullopt;
    }
    // termios has RTS/CTS flow only, both directions at once; DTR/DSR flow has no flag.
    if (settings.HWFlowOptions & (hwfUseDTR | hwfRequireDSR))
        return std::nullopt;

    termios t = reported;
    // cfmakeraw clears parity and leaves flow control alone, so both are set after it.
    cfmakeraw(&t);
    // Software flow and input parity handling are cleared here, and all framing bits and RTS/CTS
    // on the next line. That way only what the settings ask for is switched on afterwards.
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNPAR | PARMRK);
    t.c_cflag &= ~(kFramingFlags | CRTSCTS);
    t.c_cflag |= size | CLOCAL | CREAD;

    switch (settings.Parity) {
    case ParityMode::pNone: break;
    case ParityMode::pOdd: t.c_cflag |= PARENB | PARODD; break;
    case ParityMode::pEven: t.c_cflag |= PARENB; break;
    // CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), without it always 0
    // (space).
    case ParityMode::pMark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case ParityMode::pSpace: t.c_cflag |= PARENB | CMSPAR; break;
    }
    // Only 2 selects two stop bits; any other value, 0 included, gives one.
    if (settings.StopBits == 2)
        t.c_cflag |= CSTOPB;

    if (settings.HWFlowOptions & (hwfUseRTS | hwfRequireCTS))
        t.c_cflag |= CRTSCTS;
    // IXON makes the driver obey XON/XOFF from the far side while transmitting, and IXOFF makes it
    // send them when its receive queue fills.
    if (settings.SWFlowOptions == SWFlowMode::swfTransmit || settings.SWFlowOptions == SWFlowMode::swfBoth)
        t.c_iflag |= IXON;
    if (settings.SWFlowOptions == SWFlowMode::swfReceive || settings.SWFlowOptions == SWFlowMode::swfBoth)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(settings.XOnChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(settings.XOffChar);

    // Reads are non-blocking and driven by poll(); one byte is enough to report readable.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    cfsetispeed(&t, *speed);
    cfsetospeed(&t, *speed);
    return t;
}

bool lineSettingsApplied(const termios& wanted, const termios& actual, bool pseudoTerminal)
{
    if (cfgetispeed(&actual) != cfgetispeed(&wanted) || cfgetospeed(&actual) != cfgetospeed(&wanted))
        return false;
    if ((actual.c_cflag & CRTSCTS) != (wanted.c_cflag & CRTSCTS))
        return false;
    if ((actual.c_iflag & (IXON | IXOFF)) != (wanted.c_iflag & (IXON | IXOFF)))
        return false;
    // Speed and flow control were compared before this return, so they must match on any device;
    // for a pseudo-terminal only the framing bits are skipped.
    if (pseudoTerminal)
        return true;
    return (actual.c_cflag & kFramingFlags) == (wanted.c_cflag & kFramingFlags);
}

} // namespace vellix
