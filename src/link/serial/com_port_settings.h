// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every setting a serial port object holds, with the class defaults and the values the pen
// link uses. A plain value: the port keeps one, the termios builder reads one.

#include <cstdint>

namespace vellix {

// The driver's parity code equals the enumeration value (even = 2).
enum class ParityMode : std::uint8_t { pNone = 0, pOdd = 1, pEven = 2, pMark = 3, pSpace = 4 };

// Hardware flow control options, combinable as bit flags.
enum HWFlowOption : std::uint8_t {
    hwfUseDTR = 0x01,
    hwfUseRTS = 0x02,
    hwfRequireDSR = 0x04,
    hwfRequireCTS = 0x08,
};
using HWFlowFlags = std::uint8_t;

enum class SWFlowMode : std::uint8_t { swfNone, swfReceive, swfTransmit, swfBoth };

// Trace and log switches; this port writes no trace or log file, whatever they say.
enum class TraceLogState : std::uint8_t { Off, On, Dump, Append, Clear, Pause };

struct ComPortSettings {
    std::uint16_t ComNumber = 0;
    std::int32_t Baud = 19200;
    ParityMode Parity = ParityMode::pNone;
    std::uint16_t DataBits = 8;
    std::uint16_t StopBits = 1;
    std::uint16_t InSize = 4096;
    std::uint16_t OutSize = 4096;
    bool AutoOpen = true;
    bool DTR = true;
    bool RTS = true;
    HWFlowFlags HWFlowOptions = 0;
    SWFlowMode SWFlowOptions = SWFlowMode::swfNone;
    std::uint8_t XOnChar = 0x11;
    std::uint8_t XOffChar = 0x13;
    std::uint16_t BufferFull = 0;
    std::uint16_t BufferResume = 0;
    std::uint16_t TriggerLength = 1;
    std::uint16_t CommNotificationLevel = 10;
    TraceLogState Tracing = TraceLogState::Off;
    TraceLogState Logging = TraceLogState::Off;

    bool operator==(const ComPortSettings&) const = default;

    // The defaults of a freshly made port object.
    static ComPortSettings classDefaults() { return {}; }
    // What the pen link sets on its port: 300 Bd, even parity, 8 data bits, 1 stop bit,
    // large driver queues, no automatic open, DTR low, RTS high, no flow control, no
    // data-arrived notifications (the link polls).
    static ComPortSettings penLink();
};

// A flow-control threshold above the receive queue could never be reached: it becomes nine
// tenths of the queue (truncated).
std::uint16_t effectiveBufferFull(std::uint16_t bufferFull, std::uint16_t inSize);

} // namespace vellix
