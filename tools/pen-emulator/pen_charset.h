// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen's character codes. The pen stores its own code set; the program shows each code
// through a 256-entry table into Windows-1252. The emulator keeps its memory as pen codes
// and lets scenarios be written as ordinary text, so it needs that table in reverse: for a
// character of the text, the pen code that the program will show as that character.

#include <QChar>
#include <cstdint>
#include <optional>

namespace vellix::emulator {

// The Windows-1252 code the program shows for a pen code.
std::uint8_t penCodeToCp1252(std::uint8_t penCode);

// The Unicode character the program shows for a pen code.
char32_t penCodeToUnicode(std::uint8_t penCode);

// The pen code that shows as this character: the pen's own code below 0x20 for the
// characters it has one for (œ Œ « » “ ” ‹ › ø ¬), else the code itself where the table
// maps a code to itself, else the lowest code that shows as it. None for characters the pen
// cannot produce (the euro sign, typographic apostrophes, tabs, most control codes ...).
std::optional<std::uint8_t> penCodeForCharacter(char32_t ch);

} // namespace vellix::emulator
