// SPDX-License-Identifier: GPL-3.0-or-later
// The rings behind the port: bytes come out in the order they went in, across the wrap.

#include "link/serial/byte_ring.h"

#include <cstring>
#include <gtest/gtest.h>

namespace vellix {
namespace {

TEST(ByteRing, BulkRunsAndSingleBytesKeepOrderAcrossTheWrap)
{
    ByteRing ring(8);
    std::uint8_t next = 0;     // next value to put in
    std::uint8_t expected = 0; // next value to come out
    const auto fill = [&](std::size_t n) {
        // As the reader thread does: into the free run, then commit what was put there.
        while (n > 0) {
            const std::span<std::uint8_t> space = ring.writable();
            ASSERT_FALSE(space.empty());
            const std::size_t k = std::min(n, space.size());
            for (std::size_t i = 0; i < k; ++i)
                space[i] = next++;
            ring.commit(k);
            n -= k;
        }
    };
    const auto drainRun = [&] {
        // As the writer thread does: one run, then drop what was written.
        const std::span<const std::uint8_t> run = ring.readable();
        for (const std::uint8_t b : run)
            EXPECT_EQ(b, expected++);
        ring.drop(run.size());
    };

    fill(5);
    std::uint8_t b = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ring.pop(b));
        EXPECT_EQ(b, expected++);
    }
    fill(6);                       // wraps: the head is at 3
    EXPECT_TRUE(ring.full());
    EXPECT_EQ(ring.writable().size(), 0u);
    EXPECT_FALSE(ring.push(0xFF));
    EXPECT_EQ(ring.at(0), expected);
    EXPECT_EQ(ring.at(7), static_cast<std::uint8_t>(next - 1));
    drainRun();                    // up to the end of the storage
    EXPECT_EQ(ring.size(), 3u);
    drainRun();                    // the wrapped part
    EXPECT_TRUE(ring.empty());
    EXPECT_FALSE(ring.pop(b));
    fill(8);
    EXPECT_EQ(ring.writable().size(), 0u);
    ring.clear();
    EXPECT_EQ(ring.writable().size(), 8u);
}

TEST(ByteRing, EmptyCapacityTakesNothing)
{
    ByteRing ring(0);
    EXPECT_TRUE(ring.full());
    EXPECT_FALSE(ring.push(1));
    EXPECT_TRUE(ring.writable().empty());
    EXPECT_TRUE(ring.readable().empty());
}

} // namespace
} // namespace vellix
