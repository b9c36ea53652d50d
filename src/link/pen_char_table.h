// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen's character set. The pen stores characters in its own 8-bit code set; the text
// window works in Windows-1252 codes, which the program turns into Unicode for display.

#include <array>
#include <cstdint>

namespace vellix {

// penCharTable[pen code] is the Windows-1252 code the text window shows for it. Line feed is
// the only control code that passes; the other low codes are the pen's typographic signs.
extern const std::array<std::uint8_t, 256> penCharTable;

// The Unicode character of a pen code: penCharTable, then Windows-1252.
char16_t penCharToUnicode(std::uint8_t penCode);

} // namespace vellix
