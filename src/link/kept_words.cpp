// SPDX-License-Identifier: GPL-3.0-or-later
#include "kept_words.h"

#include "com_port_interface.h"
#include "language/messages.h"
#include "platform/error.h"

namespace vellix {

// Passes when the XOR of the first four bytes is zero, so the last of those four acts as a check
// byte: 0x12, 0x34, 0x56 need 0x70.
bool KeptWords::recordCheck(const std::array<std::uint8_t, kRecordSize>& record)
{
    return (record[0] ^ record[1] ^ record[2] ^ record[3]) == 0;
}

bool KeptWords::store(const std::array<std::uint8_t, kRecordSize>& record)
{
    // A failed check stores nothing, so the stored lines always come in whole words.
    if (!recordCheck(record))
        return false;
    // Each byte becomes one decimal text line, which wordBytes parses back.
    for (std::uint8_t byte : record)
        lines_.append(QString::number(byte));
    return true;
}

bool KeptWords::checkAndStore(ComPortInterface& port)
{
    if (port.bytesWaiting() < kRecordSize)
        return false;
    std::array<std::uint8_t, kRecordSize> record{};
    // Bytes are only peeked until the check passes, so a failed record stays in the port's input.
    for (int n = 0; n < kRecordSize; ++n)
        record[n] = port.peekByte(static_cast<std::uint16_t>(n + 1));
    if (!recordCheck(record))
        return false;
    for (int n = 0; n < kRecordSize; ++n)
        port.readByte();
    return store(record);
}

void KeptWords::trim(int keep)
{
    // Counted wide: a keep count near the int range keeps every word instead of overflowing.
    const qsizetype excess = qsizetype(lineCount()) - qsizetype(kRecordSize) * std::max(0, keep);
    // Drops the oldest lines and keeps the last `keep` words; a negative count removes every word.
    if (excess > 0)
        lines_.erase(lines_.begin(), lines_.begin() + excess);
}

// `index` counts lines, not words, so callers step it by kRecordSize.
std::array<std::uint8_t, KeptWords::kRecordSize> KeptWords::wordBytes(int index) const
{
    if (!hasWordAt(index))
        throw Error(messageText(QStringLiteral("@keptWordMissing")).arg(index));
    std::array<std::uint8_t, kRecordSize> bytes{};
    for (int n = 0; n < kRecordSize; ++n) {
        const QString& line = lines_[index + n];
        bool ok = false;
        const uint value = line.trimmed().toUInt(&ok, 10);
        // Accepts only decimal 0 to 255, ignoring surrounding spaces; any other line throws.
        if (!ok || value > 255)
            throw Error(messageText(QStringLiteral("@keptWordNotNumber")).arg(line));
        bytes[n] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

} // namespace vellix
