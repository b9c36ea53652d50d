// SPDX-License-Identifier: GPL-3.0-or-later
#include "pen_charset.h"

#include "platform/cp1252.h"

#include <array>

namespace vellix::emulator {

namespace {

constexpr std::array<std::uint8_t, 256> makeTable()
{
    std::array<std::uint8_t, 256> t {};
    for (int c = 0; c < 256; ++c)
        t[c] = static_cast<std::uint8_t>(c);
    for (int c = 0x02; c <= 0x0F; ++c)
        t[c] = 0x20;
    t[0x0A] = 0x0A;
    t[0x00] = 0x9C; // œ
    t[0x01] = 0x8C; // Œ
    t[0x10] = 0xBB; // »
    t[0x11] = 0xAB; // «
    t[0x12] = 0x93; // “
    t[0x13] = 0x94; // ”
    t[0x14] = t[0x18] = t[0x1E] = 0x5E;
    t[0x15] = t[0x19] = t[0x1F] = 0x76;
    t[0x16] = 0xF8;
    t[0x17] = 0xAC;
    t[0x1A] = 0x3E;
    t[0x1B] = 0x3C;
    t[0x1C] = 0x8B;
    t[0x1D] = 0x9B;
    t[0x7F] = 0x8D;
    for (int c = 0x80; c <= 0x9F; ++c)
        t[c] = 0xB8;
    t[0xA0] = 0xA6;
    t[0xA8] = 0x83;
    t[0xA9] = 0xD8;
    t[0xAC] = t[0xAD] = 0xB8;
    t[0xAE] = 0xA4;
    t[0xAF] = 0xB4;
    t[0xB4] = 0xDE;
    return t;
}

constexpr std::array<std::uint8_t, 256> kPenToCp1252 = makeTable();

// Windows-1252 code -> pen code, -1 where no pen code shows as it.
constexpr std::array<int, 256> makeInverse()
{
    std::array<int, 256> inv {};
    for (int& v : inv)
        v = -1;
    for (int p = 255; p >= 0; --p)
        inv[kPenToCp1252[p]] = p; // descending, so the lowest code wins
    for (int c = 0; c < 256; ++c)
        if (kPenToCp1252[c] == c)
            inv[c] = c; // a code that shows as itself is the natural choice ...
    for (int p = 0x1F; p >= 0; --p)
        if (kPenToCp1252[p] >= 0x80)
            inv[kPenToCp1252[p]] = p; // ... except where the pen has a code of its own (« » œ ø)
    return inv;
}

constexpr std::array<int, 256> kCp1252ToPen = makeInverse();

} // namespace

std::uint8_t penCodeToCp1252(std::uint8_t penCode)
{
    return kPenToCp1252[penCode];
}

char32_t penCodeToUnicode(std::uint8_t penCode)
{
    return cp1252ToUnicode(kPenToCp1252[penCode]);
}

std::optional<std::uint8_t> penCodeForCharacter(char32_t ch)
{
    if (ch > 0xFFFF)
        return std::nullopt;
    const int cp = unicodeToCp1252(static_cast<char16_t>(ch));
    if (cp < 0 || kCp1252ToPen[cp] < 0)
        return std::nullopt;
    // The code page's five undefined codes decode to C1 controls; only 0x8D is reachable
    // (pen code 0x7F) and it is no character a scenario means to write.
    if (cp >= 0x80 && cp <= 0x9F && cp1252ToUnicode(static_cast<std::uint8_t>(cp)) == ch && ch < 0xA0)
        return std::nullopt;
    return static_cast<std::uint8_t>(kCp1252ToPen[cp]);
}

} // namespace vellix::emulator
