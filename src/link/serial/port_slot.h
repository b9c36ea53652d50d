// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One of the process's slots for open ports. A port holds one while it is open; the slots
// are few so that a runaway caller cannot exhaust threads and descriptors.

namespace vellix {

class PortSlot {
public:
    static constexpr int kMaxOpenPorts = 50;

    PortSlot();   // raises ComPortError NoHandles when every slot is taken
    ~PortSlot();
    PortSlot(const PortSlot&) = delete;
    PortSlot& operator=(const PortSlot&) = delete;

    static int inUse();
};

} // namespace vellix
