// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pieces of the link benchmarks without widgets: scan generation, and process figures (CPU
// time, peak memory).

#include <cstdint>
#include <ctime>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace vellix::bench {

// Scans of `length` characters whose attribute classes change every few characters, as
// from a page of mixed print.
inline std::vector<std::vector<std::uint8_t>> makeScanBodies(int count, int length,
                                                             std::uint32_t seed = 7)
{
    std::mt19937 rng(seed);
    const char letters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ,.;:-";
    std::vector<std::vector<std::uint8_t>> out;
    out.reserve(count);
    for (int s = 0; s < count; ++s) {
        std::vector<std::uint8_t> body;
        std::uint8_t attr = 0xC1;
        std::uint8_t check = 0;
        for (int i = 0; i < length; ++i) {
            if (rng() % 4 == 0)
                attr = static_cast<std::uint8_t>(((rng() % 4) << 6) | (rng() % 4));
            std::uint8_t code = static_cast<std::uint8_t>(letters[rng() % (sizeof letters - 1)]);
            if (rng() % 40 == 0)
                code = 0xE4; // ä
            body.push_back(code);
            body.push_back(attr);
            check ^= code ^ attr;
        }
        body.push_back(check);
        out.push_back(std::move(body));
    }
    return out;
}

inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

inline long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace vellix::bench
