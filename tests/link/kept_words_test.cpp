// SPDX-License-Identifier: GPL-3.0-or-later
// The kept-words list: records in, trimming before the erase, bytes for the write-back.
#include "link/kept_words.h"
#include "platform/error.h"
#include "support/fake_port.h"

#include <gtest/gtest.h>

using vellix::KeptWords;
using vellix::test::FakePort;

namespace {

// Builds a four-byte record: three data bytes, then their XOR as the check byte. For example,
// word(1, 0, 0) gives {1, 0, 0, 1}.
std::array<std::uint8_t, 4> word(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return {a, b, c, static_cast<std::uint8_t>(a ^ b ^ c)};
}

// Gives a fake port set to COM number 1 and already opened, ready for receive() to queue bytes.
FakePort openPort()
{
    FakePort port;
    port.setComNumber(1);
    port.open();
    return port;
}

} // namespace

TEST(KeptWords, GoodRecordIsTakenAndStoredAsDecimalLines)
{
    FakePort port = openPort();
    // The check is 0x12 ^ 0x34 = 0x26, and 0x26 ^ 0x56 = 0x70, so this record is good. The
    // trailing 0x99 must stay queued. In decimal the four bytes are 18, 52, 86 and 112.
    port.receive({0x12, 0x34, 0x56, 0x70, 0x99});
    KeptWords words;
    ASSERT_TRUE(words.checkAndStore(port));
    EXPECT_EQ(words.lines(), QStringList({"18", "52", "86", "112"}));
    EXPECT_EQ(port.bytesWaiting(), 1) << "only the four record bytes are taken";
    const auto bytes = words.wordBytes(0);
    EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x12, 0x34, 0x56, 0x70}));
}

TEST(KeptWords, BadOrShortRecordTakesNothing)
{
    FakePort port = openPort();
    KeptWords words;
    // The check byte is one off the XOR 0x70, so the record is refused and all four bytes stay
    // waiting.
    port.receive({0x12, 0x34, 0x56, 0x71});
    EXPECT_FALSE(words.checkAndStore(port));
    EXPECT_EQ(port.bytesWaiting(), 4);
    // Replaces the queued bytes outright, so only three bytes are waiting.
    port.input = {0x00, 0x00, 0x00};
    EXPECT_FALSE(words.checkAndStore(port)) << "three bytes are no record yet";
    EXPECT_EQ(words.lineCount(), 0);
}

TEST(KeptWords, TrimKeepsTheMostRecentWords)
{
    // Each case gives the words fetched (first bytes 1..fetched), how many to keep, and the first
    // byte of the oldest word kept. For {21, 20, 2}, words 1..21 keep the newest twenty, 2..21.
    // For {2, 3, 1}, fewer than the limit are fetched, so all are kept.
    struct Case { int fetched; int keep; int firstKept; };
    const Case cases[] = {
        {5, 3, 3}, {2, 3, 1}, {0, 3, 0}, {4, 0, 0}, {20, 20, 1}, {21, 20, 2},
    };
    for (const Case& c : cases) {
        KeptWords words;
        for (int i = 1; i <= c.fetched; ++i)
            ASSERT_TRUE(words.store(word(static_cast<std::uint8_t>(i), 0, 0)));
        words.trim(c.keep);
        const int kept = std::min(c.fetched, c.keep);
        // Each word is four lines, so word w starts at line index 4 * w.
        ASSERT_EQ(words.lineCount(), 4 * kept) << c.fetched << " fetched, keep " << c.keep;
        for (int w = 0; w < kept; ++w)
            EXPECT_EQ(words.wordBytes(4 * w)[0], c.firstKept + w);
    }
}

TEST(KeptWords, WordBytesNeedAWholeWordOfNumbers)
{
    KeptWords words;
    // Five lines: index 1 still has four lines after it ("2", "3", "0", "7"), but index 2 has only
    // three.
    words.setLines({"1", "2", "3", "0", "7"});
    EXPECT_TRUE(words.hasWordAt(0));
    EXPECT_TRUE(words.hasWordAt(1));
    EXPECT_FALSE(words.hasWordAt(2)) << "a word needs four lines from its index on";
    EXPECT_FALSE(words.hasWordAt(4));
    EXPECT_THROW(words.wordBytes(4), vellix::Error);
    words.setLines({"1", "x", "3", "0"});
    EXPECT_THROW(words.wordBytes(0), vellix::Error);
    // 256 does not fit in a byte, so it throws like the non-number above.
    words.setLines({"1", "256", "3", "0"});
    EXPECT_THROW(words.wordBytes(0), vellix::Error);
}
