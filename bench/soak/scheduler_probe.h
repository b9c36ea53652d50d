// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How late the machine wakes a thread that only sleeps. On a loaded machine the event loop
// of the program turns late for reasons that are not the program's; a thread of the soak
// that does nothing but sleep 10 ms at a time shows how late the machine itself is, so the
// event loop's figure can be read against it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace vellix::soak {

class SchedulerProbe {
public:
    SchedulerProbe()
        : thread_([this] { loop(); })
    {
    }
    ~SchedulerProbe()
    {
        stop_ = true;
        thread_.join();
    }
    SchedulerProbe(const SchedulerProbe&) = delete;
    SchedulerProbe& operator=(const SchedulerProbe&) = delete;

    // The longest wake-up, in ms from the start of a 10 ms sleep, since the last reset.
    std::int64_t longestMs() const { return longest_; }
    int lateWakeUps() const { return late_; } // later than 100 ms, since the probe began
    void reset() { longest_ = 0; }

private:
    void loop()
    {
        using namespace std::chrono;
        while (!stop_) {
            const auto before = steady_clock::now();
            std::this_thread::sleep_for(milliseconds(10));
            const std::int64_t ms = duration_cast<milliseconds>(steady_clock::now() - before).count();
            if (ms > 100)
                ++late_;
            std::int64_t seen = longest_;
            while (ms > seen && !longest_.compare_exchange_weak(seen, ms)) {
            }
        }
    }

    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> longest_{0};
    std::atomic<int> late_{0};
    std::thread thread_;
};

} // namespace vellix::soak
