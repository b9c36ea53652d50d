// SPDX-License-Identifier: GPL-3.0-or-later
#include "pen_char_table.h"

#include "platform/cp1252.h"

namespace vellix {

namespace {

constexpr std::array<std::uint8_t, 256> buildTable()
{
    std::array<std::uint8_t, 256> t{};
    for (int code = 0; code < 256; ++code)
        t[code] = static_cast<std::uint8_t>(code);

    // Low codes: the pen's signs; every control code but line feed shows as a blank.
    for (int code = 0x02; code <= 0x0F; ++code)
        t[code] = 0x20;
    t[0x0A] = 0x0A;
    t[0x00] = 0x9C; // œ
    t[0x01] = 0x8C; // Œ
    t[0x10] = 0xBB; // »
    t[0x11] = 0xAB; // «
    t[0x12] = 0x93; // left double quotation mark
    t[0x13] = 0x94; // right double quotation mark
    t[0x14] = t[0x18] = t[0x1E] = 0x5E; // ^
    t[0x15] = t[0x19] = t[0x1F] = 0x76; // v
    t[0x16] = 0xF8; // ø
    t[0x17] = 0xAC; // ¬
    t[0x1A] = 0x3E; // >
    t[0x1B] = 0x3C; // <
    t[0x1C] = 0x8B; // single left angle quotation mark
    t[0x1D] = 0x9B; // single right angle quotation mark
    t[0x7F] = 0x8D;

    // The pen's 0x80..0x9F are not characters of the text's code page: they show as cedilla.
    for (int code = 0x80; code <= 0x9F; ++code)
        t[code] = 0xB8;
    t[0xA0] = 0xA6; // ¦
    t[0xA8] = 0x83; // ƒ
    t[0xA9] = 0xD8; // Ø
    t[0xAC] = t[0xAD] = 0xB8; // ¸
    t[0xAE] = 0xA4; // ¤
    t[0xAF] = 0xB4; // ´
    t[0xB4] = 0xDE; // Þ
    return t;
}

} // namespace

const std::array<std::uint8_t, 256> penCharTable = buildTable();

char16_t penCharToUnicode(std::uint8_t penCode)
{
    return cp1252ToUnicode(penCharTable[penCode]);
}

} // namespace vellix
