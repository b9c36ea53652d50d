// SPDX-License-Identifier: GPL-3.0-or-later
#include "link_clock.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace vellix {

namespace {

std::int64_t steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A wait of 10000 checks should outlast a pen that answers a little late, whatever the
// speed of the machine, without keeping a core busy: each check sleeps this long.
constexpr std::chrono::microseconds kWaitStep{20};

} // namespace

SystemLinkClock::SystemLinkClock()
    : startNs_(steadyNs())
{
}

std::int64_t SystemLinkClock::nowMs()
{
    return (steadyNs() - startNs_) / 1000000;
}

std::int64_t SystemLinkClock::nowMicros()
{
    return (steadyNs() - startNs_) / 1000;
}

void SystemLinkClock::processEvents()
{
    QCoreApplication::processEvents();
}

void SystemLinkClock::waitStep()
{
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(kWaitStep);
}

void SystemLinkClock::waitUntilMicros(std::int64_t micros)
{
    // One sleep: the wait is shorter than a millisecond, too short to let window messages run.
    const std::int64_t left = micros - nowMicros();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(left));
}

LinkClock& systemLinkClock()
{
    // Never destroyed: the link's own thread may still tick while a process that ends by
    // exit() (its display gone, say) runs the destructors of statics.
    static SystemLinkClock* clock = new SystemLinkClock;
    return *clock;
}

} // namespace vellix
