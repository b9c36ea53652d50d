// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_config_exchange.h"

#include "link/com_port_interface.h"

#include <algorithm>

namespace vellix::cli {

// Masking keeps the low byte only, so -1 (no language chosen) goes out as 0xFF, while 256 would go
// out as 0.
void CliConfigExchange::setConfiguration(int mode, int menu, int text, int target)
{
    record_ = {static_cast<std::uint8_t>(mode & 0xFF), static_cast<std::uint8_t>(menu & 0xFF),
               static_cast<std::uint8_t>(text & 0xFF), static_cast<std::uint8_t>(target & 0xFF)};
}

void CliConfigExchange::readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte)
{
    // Each field takes its byte only when it is waiting, as the dialog reads it.
    status_ = PenStatus{};
    // Set before any byte is checked, so a record with no byte waiting still counts as answered,
    // with every field left unknown.
    status_.answered = true;
    if (port.byteReady()) {
        // The mode byte is also handed back through replyByte for the caller.
        replyByte = port.readByte();
        status_.mode = replyByte;
    }
    if (port.byteReady())
        status_.menu = port.readByte();
    if (port.byteReady())
        status_.text = port.readByte();
    if (port.byteReady())
        status_.target = port.readByte();
    if (port.byteReady())
        status_.memoryInUse = std::clamp(100 - int(port.readByte()), 0, 100);
    if (port.byteReady())
        status_.battery = std::clamp(int(port.readByte()) * 34, 0, 100);
    if (port.byteReady()) {
        const int major = port.readByte();
        const int minor = port.readByte();
        status_.version = std::make_pair(major, minor);
    }
}

} // namespace vellix::cli
