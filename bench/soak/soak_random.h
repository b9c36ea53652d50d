// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The soak's source of chance. Everything a run does is drawn from one seed, so that a run
// that went wrong can be run again alone. Only the raw 64-bit output of the engine is used
// (the standard distributions may differ between library versions), so a seed means the
// same run wherever the soak is built.

#include <cstdint>
#include <initializer_list>
#include <random>
#include <utility>

namespace vellix::soak {

class SoakRandom {
public:
    explicit SoakRandom(std::uint64_t seed) : engine_(seed) {}

    std::uint64_t next() { return engine_(); }

    // 0 .. n-1; 0 when n <= 0.
    int below(int n)
    {
        return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n));
    }
    // lo .. hi, both included.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True with the given chance (0..1).
    bool chance(double p) { return unit() < p; }
    // [0, 1)
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    std::uint8_t byte() { return static_cast<std::uint8_t>(next() & 0xFF); }

    // An index chosen by weight.
    int weighted(std::initializer_list<int> weights)
    {
        int total = 0;
        for (int w : weights)
            total += w;
        int pick = below(total);
        int index = 0;
        for (int w : weights) {
            if (pick < w)
                return index;
            pick -= w;
            ++index;
        }
        return index - 1;
    }

private:
    std::mt19937_64 engine_;
};

} // namespace vellix::soak
