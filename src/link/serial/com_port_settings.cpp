// SPDX-License-Identifier: GPL-3.0-or-later
#include "com_port_settings.h"

namespace vellix {

ComPortSettings ComPortSettings::penLink()
{
    ComPortSettings s;
    s.Baud = 300;
    s.Parity = ParityMode::pEven;
    s.DataBits = 8;
    s.StopBits = 1;
    s.InSize = 18000;
    s.OutSize = 2078;
    s.AutoOpen = false;
    s.DTR = false;
    s.RTS = true;
    s.HWFlowOptions = 0;
    s.SWFlowOptions = SWFlowMode::swfNone;
    s.BufferFull = 1;
    s.BufferResume = 0;
    s.TriggerLength = 0;
    s.CommNotificationLevel = 1;
    return s;
}

// Only a threshold above the queue is replaced, and one equal to InSize stays. For example, 5000
// with an InSize of 4096 gives 4096 * 9 / 10 = 3686. The product is computed in int, so 65535 * 9
// cannot overflow.
std::uint16_t effectiveBufferFull(std::uint16_t bufferFull, std::uint16_t inSize)
{
    if (bufferFull > inSize)
        return static_cast<std::uint16_t>(inSize * 9 / 10);
    return bufferFull;
}

} // namespace vellix
