// SPDX-License-Identifier: GPL-3.0-or-later
// The pen's character table, row by row, and the Unicode the text window finally shows.
#include "link/pen_char_table.h"

#include <gtest/gtest.h>

using vellix::penCharTable;
using vellix::penCharToUnicode;

namespace {

struct Row {
    int from, to;     // pen codes, inclusive
    int expected;     // Windows-1252 code, or -1 for "the same code"
};

// Every row of the pen's table; a code not named here keeps its own value.
const Row kRows[] = {
    {0x20, 0x7E, -1},   {0xA1, 0xFF, -1},   {0x0A, 0x0A, 0x0A}, {0x02, 0x09, 0x20},
    {0x0B, 0x0F, 0x20}, {0x00, 0x00, 0x9C}, {0x01, 0x01, 0x8C}, {0x10, 0x10, 0xBB},
    {0x11, 0x11, 0xAB}, {0x12, 0x12, 0x93}, {0x13, 0x13, 0x94}, {0x14, 0x14, 0x5E},
    {0x18, 0x18, 0x5E}, {0x1E, 0x1E, 0x5E}, {0x15, 0x15, 0x76}, {0x19, 0x19, 0x76},
    {0x1F, 0x1F, 0x76}, {0x16, 0x16, 0xF8}, {0x17, 0x17, 0xAC}, {0x1A, 0x1A, 0x3E},
    {0x1B, 0x1B, 0x3C}, {0x1C, 0x1C, 0x8B}, {0x1D, 0x1D, 0x9B}, {0x7F, 0x7F, 0x8D},
    {0x80, 0x9F, 0xB8}, {0xA0, 0xA0, 0xA6}, {0xA8, 0xA8, 0x83}, {0xA9, 0xA9, 0xD8},
    {0xAC, 0xAD, 0xB8}, {0xAE, 0xAE, 0xA4}, {0xAF, 0xAF, 0xB4}, {0xB4, 0xB4, 0xDE},
};

} // namespace

TEST(PenCharTable, EveryCodeFollowsItsRow)
{
    // Later rows override the two identity ranges, as in the table.
    int expected[256];
    bool covered[256] = {};
    for (const Row& row : kRows) {
        for (int code = row.from; code <= row.to; ++code) {
            expected[code] = row.expected < 0 ? code : row.expected;
            covered[code] = true;
        }
    }
    for (int code = 0; code < 256; ++code) {
        ASSERT_TRUE(covered[code]) << "pen code " << code << " has no row";
        EXPECT_EQ(penCharTable[code], expected[code]) << "pen code 0x" << std::hex << code;
    }
}

TEST(PenCharTable, TextWindowShowsUnicodeOfTheCodePage)
{
    struct Case { int pen; char16_t shown; };
    const Case cases[] = {
        {0x00, u'\u0153'}, // œ
        {0x01, u'\u0152'}, // Œ
        {0x12, u'\u201C'}, {0x13, u'\u201D'}, // double quotation marks
        {0x1C, u'\u2039'}, {0x1D, u'\u203A'}, // single angle quotation marks
        {0x85, u'\u00B8'}, // cedilla
        {0xA8, u'\u0192'}, // ƒ
        {0xE4, u'\u00E4'}, // ä
        {0x48, u'H'},
        {0x0A, u'\n'},
        {0x05, u' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(penCharToUnicode(static_cast<std::uint8_t>(c.pen)), c.shown) << "pen code " << c.pen;
}
