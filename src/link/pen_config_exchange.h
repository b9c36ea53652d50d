// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen configuration dialog as the link needs it while it reads the pen's status record
// and writes a new configuration. The dialog implements it; the link only frames the
// exchange (command bytes, timing, failures).

#include <array>
#include <cstdint>

namespace vellix {

class ComPortInterface;

class PenConfigExchange {
public:
    virtual ~PenConfigExchange() = default;

    // The pen has answered 0x82: takes the rest of the status record from the port (only
    // the bytes that are waiting) into the dialog's fields. `replyByte` is the link's last
    // reply byte: the record's mode byte goes there. A port failure is raised to the link.
    virtual void readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte) = 0;
    // The four bytes after 0x03: mode, menu language, source language, target language.
    virtual std::array<std::uint8_t, 4> configurationBytes() = 0;
    // Shows the dialog's panel `Panel1` once the read has ended.
    virtual void showPanel() = 0;
    // Closes the dialog after a failed read.
    virtual void closeDialog() = 0;
};

} // namespace vellix
