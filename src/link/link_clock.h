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
    // Lets pending window messages run once.
    virtual void processEvents() = 0;
    // One pause between two checks of an in-tick wait for a byte: window messages run and a
    // little time passes.
    virtual void waitStep() = 0;
};

class SystemLinkClock final : public LinkClock {
public:
    SystemLinkClock();
    std::int64_t nowMs() override;
    void processEvents() override;
    void waitStep() override;

private:
    std::int64_t startNs_;
};

// The clock the program uses when none is given.
LinkClock& systemLinkClock();

} // namespace vellix
