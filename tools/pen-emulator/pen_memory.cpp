// SPDX-License-Identifier: GPL-3.0-or-later
#include "pen_memory.h"

#include <algorithm>

namespace vellix::emulator {

QByteArray textBlock(const Scan& scan, LongScanCheck check)
{
    // A scan longer than 255 characters is cut to 255 so its length fits the one length byte.
    const int length = std::min<int>(static_cast<int>(scan.size()), kMaxScanLength);
    QByteArray block;
    block.reserve(3 + 2 * length);
    block.append(char(0x84));
    block.append(char(length));
    for (int i = 0; i < length; ++i) {
        block.append(char(scan[i].code));
        block.append(char(scan[i].attr));
    }
    int covered = 2 * length;
    // With Wrapped, a scan of 200 characters gives 400 bytes, and only the first 400 & 0xFF = 144
    // are checked; up to 127 characters nothing changes.
    if (check == LongScanCheck::Wrapped)
        covered &= 0xFF;
    std::uint8_t x = 0;
    // Starts at index 2, after the 0x84 header and the length byte.
    for (int i = 0; i < covered; ++i)
        x ^= static_cast<std::uint8_t>(block[2 + i]);
    block.append(char(x));
    return block;
}

QByteArray keptWordRecord(const KeptWord& word)
{
    QByteArray record;
    record.append(char(0x84));
    for (std::uint8_t b : word.data)
        record.append(char(b));
    record.append(char(word.data[0] ^ word.data[1] ^ word.data[2]));
    return record;
}

QByteArray statusRecord(const PenStatus& status, const PenConfig& config)
{
    QByteArray record;
    // Nine bytes with no check byte, unlike text blocks and kept-word records.
    for (std::uint8_t b : {std::uint8_t(0x82), config.mode, config.menu, config.source, config.target,
                           status.freePercent, status.battery, status.versionMajor, status.versionMinor})
        record.append(char(b));
    return record;
}

} // namespace vellix::emulator
