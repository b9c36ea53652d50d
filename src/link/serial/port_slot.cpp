// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_slot.h"

#include "link/com_port_error.h"

#include <mutex>

namespace vellix {

namespace {

// One count for the whole process: it limits open ports across every TApdComPort, not per object.
std::mutex slotMutex;
int slotsInUse = 0;

} // namespace

PortSlot::PortSlot()
{
    std::lock_guard lock(slotMutex);
    // The test and the increment run under one lock, so two threads cannot both take the last
    // slot.
    if (slotsInUse >= kMaxOpenPorts)
        throw ComPortError(ComErrorKind::NoHandles);
    ++slotsInUse;
}

PortSlot::~PortSlot()
{
    std::lock_guard lock(slotMutex);
    // A constructor that threw never counted, and no destructor runs for it, so only taken slots
    // are given back.
    --slotsInUse;
}

int PortSlot::inUse()
{
    std::lock_guard lock(slotMutex);
    return slotsInUse;
}

} // namespace vellix
