// SPDX-License-Identifier: GPL-3.0-or-later
// What a fetch must leave in the text window, worked out from the pen's scans: the soak
// trusts this to tell a good fetch from a bad one, so every rule of the rendering is here.
#include "soak/expected_text.h"

#include <gtest/gtest.h>

using namespace vellix::soak;
using vellix::emulator::PenChar;
using vellix::emulator::Scan;

namespace {

// A scan from pen codes written as a Latin-1 string; quality 3, size 1.
Scan scan(const QByteArray& codes)
{
    Scan s;
    for (char c : codes)
        s.push_back(PenChar{static_cast<std::uint8_t>(c), 0xC1});
    return s;
}

} // namespace

// Each case gives the scans, whether the window starts empty, the separator byte and
// showLastBlank. For example, "AB " then "CD" with a blank separator gives "AB CD" when the final
// blank is hidden, since it still counts as the separator, and "AB  CD" when it is shown. A line
// feed comes out as \r\n, and a scan that starts or ends with one takes no separator.
TEST(ExpectedText, SeparatorAndLastBlankRules)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> scans;
        bool windowEmpty;
        std::uint8_t separator;
        bool showLastBlank;
        QString text;
    };
    const Case cases[] = {
        {"blank between scans", {"ABC", "DEF"}, true, 32, true, "ABC DEF"},
        {"no separator", {"ABC", "DEF"}, true, 0, true, "ABCDEF"},
        {"line feed separator", {"ABC", "DEF"}, true, 10, true, "ABC\r\nDEF"},
        {"tab separator", {"ABC", "DEF"}, true, 9, true, "ABC\tDEF"},
        {"first scan into a full window gets none", {"ABC"}, false, 32, true, "ABC"},
        {"a final blank is dropped but still separates", {"AB ", "CD"}, true, 32, false, "AB CD"},
        {"a final blank is kept when shown", {"AB ", "CD"}, true, 32, true, "AB  CD"},
        {"a code that shows as a blank ends the scan like one", {QByteArray("AB\x05"), "CD"}, true, 0, false, "ABCD"},
        {"a scan that starts with a line feed gets none", {"AB", "\nCD"}, true, 32, true, "AB\r\nCD"},
        {"after a scan that ends with a line feed none", {"AB\n", "CD"}, true, 32, true, "AB\r\nCD"},
        {"an empty scan brings the separator alone", {"AB", "", "CD"}, true, 32, true, "AB  CD"},
        {"an empty first scan into an empty window brings nothing", {"", "CD"}, true, 32, true, "CD"},
        {"the pen's own codes", {QByteArray("\x00\x01\x85\xA0", 4)}, true, 0, true, QStringLiteral("œŒ¸¦")},
    };
    // Every scan must leave one end offset in scanEnds, and the last one must equal the text's
    // length, so the offsets mark where each scan's output stops.
    for (const Case& c : cases) {
        std::vector<Scan> scans;
        for (const QByteArray& codes : c.scans)
            scans.push_back(scan(codes));
        const ExpectedText out = renderScans(scans, c.windowEmpty, RenderRules{c.separator, c.showLastBlank});
        EXPECT_EQ(out.text, c.text) << c.name;
        ASSERT_EQ(out.scanEnds.size(), scans.size()) << c.name;
        EXPECT_EQ(out.scanEnds.back(), out.text.size()) << c.name;
    }
}

// Each character's attribute byte becomes the quality and size of its piece: 0xC1 gives 3 and 1,
// 0x42 gives 1 and 2. A line feed becomes a LineBreak piece.
TEST(ExpectedText, PiecesCarryTheClassesOfTheirCharacters)
{
    Scan s{{'H', 0xC1}, {'\n', 0x00}, {'i', 0x42}};
    const ExpectedText out = renderScans({s}, true, RenderRules{0, true});
    ASSERT_EQ(out.pieces.size(), 3u);
    EXPECT_EQ(out.pieces[0].quality, 3);
    EXPECT_EQ(out.pieces[0].size, 1);
    EXPECT_EQ(out.pieces[1].kind, ExpectedPiece::LineBreak);
    EXPECT_EQ(out.pieces[2].quality, 1);
    EXPECT_EQ(out.pieces[2].size, 2);
}

// wholeScansIn gives how many scans, counted from the first, in order and joined by their
// separators, the fetched text is exactly made of. It gives -1 for anything else: a cut scan, a
// trailing separator, a repeat, a gap, or more than exists.
TEST(ExpectedText, WholeScansFromTheFirstOnOnly)
{
    const ExpectedText all = renderScans({scan("one"), scan("two"), scan("three")}, true, RenderRules{32, true});
    struct Case {
        const char* name;
        QString fetched;
        int whole;
    };
    const Case cases[] = {
        {"nothing", "", 0},
        {"one scan", "one", 1},
        {"two scans", "one two", 2},
        {"all", "one two three", 3},
        {"half a scan", "one tw", -1},
        {"a separator without its scan", "one ", -1},
        {"a scan twice", "one one two", -1},
        {"a scan missing", "one three", -1},
        {"more than the pen holds", "one two three three", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wholeScansIn(c.fetched, all), c.whole) << c.name;
}

// fetchedPart takes what stands at the caret beyond the text before. With caret 2 in "abcd", the
// text after "ab<new>cd" keeps "ab" in front and "cd" behind, leaving "<new>". It returns false
// when either side changed or text was lost.
TEST(ExpectedText, FetchedPartIsWhatCameInAtTheCaret)
{
    QString fetched;
    EXPECT_TRUE(fetchedPart("ab<new>cd", "abcd", 2, fetched));
    EXPECT_EQ(fetched, "<new>");
    EXPECT_TRUE(fetchedPart("abcd", "abcd", 4, fetched));
    EXPECT_TRUE(fetched.isEmpty());
    EXPECT_FALSE(fetchedPart("aX<new>cd", "abcd", 2, fetched)) << "the text before the caret changed";
    EXPECT_FALSE(fetchedPart("ab<new>c", "abcd", 2, fetched)) << "the text after the caret changed";
    EXPECT_FALSE(fetchedPart("abc", "abcd", 2, fetched)) << "text was lost";
}
