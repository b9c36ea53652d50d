// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the pen holds: its scans (one text block each), its kept translated words, its
// status values and its configuration; and the records it builds from them for the wire.

#include <QByteArray>
#include <array>
#include <cstdint>
#include <vector>

namespace vellix::emulator {

struct PenChar {
    std::uint8_t code = 0x20;  // in the pen's own code set
    std::uint8_t attr = 0xC0;  // quality class in bits 7..6, size class in bits 1..0
    bool operator==(const PenChar&) const = default;
};

inline std::uint8_t makeAttr(int quality, int size)
{
    return static_cast<std::uint8_t>(((quality & 3) << 6) | (size & 3));
}
inline int qualityOf(std::uint8_t attr) { return attr >> 6; }
inline int sizeOf(std::uint8_t attr) { return attr & 3; }

using Scan = std::vector<PenChar>;

// A kept word is three bytes whose meaning only the pen knows.
struct KeptWord {
    std::array<std::uint8_t, 3> data {};
    bool operator==(const KeptWord&) const = default;
};

struct PenStatus {
    std::uint8_t freePercent = 100;
    std::uint8_t battery = 3;
    std::uint8_t versionMajor = 1;
    std::uint8_t versionMinor = 0;
    bool operator==(const PenStatus&) const = default;
};

struct PenConfig {
    std::uint8_t mode = 0;   // 0 capture text, 1 translate
    std::uint8_t menu = 0;   // language indexes: 0 DEUTSCH, 1 ENGLISH, 2 FRANÇAIS, 3 ESPAÑOL, 4 ITALIANO
    std::uint8_t source = 0;
    std::uint8_t target = 1; // 0 or 1 only
    bool operator==(const PenConfig&) const = default;
};

struct PenMemory {
    std::vector<Scan> scans;
    std::vector<KeptWord> words;
    PenStatus status;
    PenConfig config;
    bool operator==(const PenMemory&) const = default;
};

// A scan longer than this does not fit the one-byte length of a block.
constexpr int kMaxScanLength = 255;

// How the check byte of a block of 128 characters or more is computed: over all 2·L bytes,
// or over 2·L taken modulo 256 bytes, as an 8-bit byte counter would.
enum class LongScanCheck { Full, Wrapped };

// 0x84, L, L pairs of code and attribute, check byte. Scans beyond kMaxScanLength are cut.
QByteArray textBlock(const Scan& scan, LongScanCheck check = LongScanCheck::Full);
// 0x84, the three data bytes, their XOR.
QByteArray keptWordRecord(const KeptWord& word);
// 0x82, mode, menu, source and target language, free memory, battery, version major, minor.
QByteArray statusRecord(const PenStatus& status, const PenConfig& config);

} // namespace vellix::emulator
