// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Time as the link sees it. The link's ticks wait inside themselves for a few bytes and let
// pending window messages run meanwhile; it also times how long the text window takes to
// take a batch of text. The program runs on SystemLinkClock; tests pass a simulated clock so
// that a 20-second time-out runs in a moment.

#include <cstdint>

namespace vellix {

class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Monotonic milliseconds.
    virtual std::int64_t nowMs() = 0;
    // Monotonic microseconds, as fine as the clock has them.
    virtual std::int64_t nowMicros() { return nowMs() * 1000; }
    // Lets pending window messages run once.
    virtual void processEvents() = 0;
    // One pause between two checks of an in-tick wait for a byte: window messages run and a
    // little time passes.
    virtual void waitStep() = 0;
    // Waits until nowMicros() reaches the given time (less than a millisecond away).
    virtual void waitUntilMicros(std::int64_t micros)
    {
        while (nowMicros() < micros)
            waitStep();
    }
};

class SystemLinkClock final : public LinkClock {
public:
    SystemLinkClock();
    std::int64_t nowMs() override;
    std::int64_t nowMicros() override;
    void processEvents() override;
    void waitStep() override;
    void waitUntilMicros(std::int64_t micros) override;

private:
    std::int64_t startNs_;
};

// The clock the program uses when none is given.
LinkClock& systemLinkClock();

} // namespace vellix
