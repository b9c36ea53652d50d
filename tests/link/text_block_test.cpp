// SPDX-License-Identifier: GPL-3.0-or-later
// Text blocks: the check over every byte, and the rendering rules for separators, the last
// blank, the character table and the attributes by class.
#include "link/text_block.h"
#include "support/fake_port.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vellix;
using vellix::test::FakePort;

namespace {

// One block as the pen sends it, as codes and their attribute bytes; `attrs` must be empty or hold
// exactly one byte per code, since body indexes it by the code's position.
struct Scan {
    std::string codes;               // pen codes
    std::vector<std::uint8_t> attrs; // one per code; empty = all 0xC1
};

// 2·L + 1 bytes after L: pairs and the XOR check byte.
std::vector<std::uint8_t> body(const Scan& scan)
{
    std::vector<std::uint8_t> out;
    // Running XOR of every code and attribute byte. For "Hi" with 0xC1 twice: 0x48^0xC1^0x69^0xC1
    // = 0x48^0x69 = 0x21, since the equal attributes cancel.
    std::uint8_t x = 0;
    for (size_t i = 0; i < scan.codes.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(scan.codes[i]);
        const std::uint8_t attr = scan.attrs.empty() ? 0xC1 : scan.attrs[i];
        out.push_back(code);
        out.push_back(attr);
        x ^= code ^ attr;
    }
    // The check byte closes the block; an empty scan yields the single byte 0.
    out.push_back(x);
    return out;
}

// Keeps each inserted character and its attributes in step, so a test can compare text and
// attributes by the same index.
struct Recorder : TextSink {
    QString text;
    std::vector<CharAttributes> attrs;
    void insert(char16_t ch, const CharAttributes& a) override
    {
        text += QChar(ch);
        attrs.push_back(a);
    }
};

// Renders scans one after the other as a fetch does, starting into a window that holds
// `existing` characters.
QString renderScans(const std::vector<Scan>& scans, RenderSwitches switches, int existing = 0)
{
    // One cursor and sink serve all scans, so whatever renderTextBlock carries from one block to
    // the next reaches the following block, as in a fetch.
    Recorder sink;
    RenderCursor cursor;
    const RenderPalette palette;
    for (const Scan& scan : scans) {
        const auto bytes = body(scan);
        // Tells renderTextBlock whether the window holds any character yet, counting both the
        // `existing` ones and those rendered by earlier scans: with existing 0, the first scan
        // gets true and the scan after "ABC" gets false.
        const bool empty = existing + sink.text.size() == 0;
        renderTextBlock(bytes, static_cast<int>(scan.codes.size()), empty, switches, palette,
                        cursor, sink);
    }
    return sink.text;
}

RenderSwitches separatedBy(std::uint8_t separator, bool showLastBlank = false)
{
    // Only the separator and the last-blank switch are set; every other switch keeps its default.
    RenderSwitches s;
    s.separator = separator;
    s.showLastBlank = showLastBlank;
    return s;
}

} // namespace

TEST(TextBlockCheck, CoversEveryByteOfEveryLength)
{
    // Lengths include zero, values on both sides of 128, and 255, the largest count a byte can
    // hold.
    for (int length : {0, 1, 2, 127, 128, 129, 200, 255}) {
        Scan scan;
        for (int i = 0; i < length; ++i)
            scan.codes += static_cast<char>('A' + i % 26);
        scan.attrs.assign(length, 0x41);
        auto bytes = body(scan);
        EXPECT_TRUE(textBlockCheck(bytes, length)) << "L = " << length;
        if (length == 0)
            continue;
        // A damaged byte anywhere in the block must be caught, the last pair byte included.
        for (int damaged : {0, length, 2 * length - 1}) {
            auto bad = bytes;
            // Flipping one bit in any single byte changes the XOR of the pairs, so it no longer
            // matches the check byte.
            bad[damaged] ^= 0x10;
            EXPECT_FALSE(textBlockCheck(bad, length)) << "L = " << length << ", byte " << damaged;
        }
    }
}

TEST(TextBlockCheck, ReadsTheWaitingBytesWithoutTakingThem)
{
    FakePort port;
    port.setComNumber(1);
    port.open();
    const auto bytes = body({"Hi", {0xC1, 0xC1}});
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x48, 0xC1, 0x69, 0xC1, 0x21}));
    // All but the check byte are fed in: 4 of the 2·2+1 = 5 bytes a block of L = 2 needs.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        port.receive(bytes[i]);
    EXPECT_FALSE(textBlockCheck(port, 2)) << "the check byte has not arrived";
    port.receive(bytes.back());
    port.receive(0x84); // the next header may already wait behind it
    EXPECT_TRUE(textBlockCheck(port, 2));
    // Five block bytes plus the waiting header: the check left every byte in the port.
    EXPECT_EQ(port.bytesWaiting(), 6);
    // Byte 1 is the attribute of 'H'; turning 0xC1 into 0xC0 breaks the XOR, which shows the check
    // reads the port's waiting bytes.
    port.input[1] = 0xC0;
    EXPECT_FALSE(textBlockCheck(port, 2));
}

TEST(TextBlockRender, SeparatorAndLastBlankRules)
{
    // NONE (0) writes no separator at all, as the "none" case expects.
    const std::uint8_t TAB = 9, BLANK = 32, LF = 10, NONE = 0;
    struct Case {
        const char* name;
        std::vector<Scan> scans;
        RenderSwitches switches;
        int existing;
        QString expected;
    };
    const Case cases[] = {
        {"blank", {{"ABC", {}}, {"DEF", {}}}, separatedBy(BLANK), 0, "ABC DEF"},
        {"none", {{"ABC", {}}, {"DEF", {}}}, separatedBy(NONE), 0, "ABCDEF"},
        {"line feed", {{"ABC", {}}, {"DEF", {}}}, separatedBy(LF), 0, "ABC\nDEF"},
        {"tab", {{"ABC", {}}, {"DEF", {}}}, separatedBy(TAB), 0, "ABC\tDEF"},
        {"first block into a filled window", {{"ABC", {}}}, separatedBy(BLANK), 5, "ABC"},
        {"empty block writes the separator alone",
         {{"AB", {}}, {"", {}}}, separatedBy(BLANK), 0, "AB "},
        {"empty block into an empty window", {{"", {}}}, separatedBy(BLANK), 0, ""},
        {"last blank dropped, separator still follows",
         {{"AB ", {}}, {"CD", {}}}, separatedBy(BLANK, false), 0, "AB CD"},
        {"last blank kept", {{"AB ", {}}, {"CD", {}}}, separatedBy(LF, true), 0, "AB \nCD"},
        {"only the last blank of a scan", {{"A B ", {}}}, separatedBy(BLANK, false), 0, "A B"},
        {"a control code that maps to blank at the end is dropped too",
         {{"AB\x05", {}}}, separatedBy(BLANK, false), 0, "AB"},
        {"scan starting with a line feed", {{"AB", {}}, {"\nCD", {}}}, separatedBy(BLANK), 0,
         "AB\nCD"},
        {"scan after a line feed", {{"AB\n", {}}, {"CD", {}}}, separatedBy(BLANK), 0, "AB\nCD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderScans(c.scans, c.switches, c.existing), c.expected) << c.name;
}

TEST(TextBlockRender, CharactersGoThroughThePenTable)
{
    // Built with an explicit length of 5 so that the zero byte stays inside the string; each code
    // goes through the pen's table one for one, and 'Z' comes out unchanged.
    EXPECT_EQ(renderScans({{std::string("\x85\x00\x12Z\x13", 5), {}}}, separatedBy(0)),
              QString::fromUtf16(u"\u00B8\u0153\u201CZ\u201D"));
}

TEST(TextBlockRender, AttributesByClassAndSwitches)
{
    RenderPalette palette;
    palette.sizeOfClass[0] = 8;
    palette.sizeOfClass[3] = 16;
    palette.colorOfQuality[0] = 0x0000FF; // bad: red
    palette.colorOfQuality[3] = 0x000000; // very good: black
    palette.colorOfQuality[2] = 0xFF0000; // good: blue

    struct Case {
        const char* name;
        bool colour, size;
        std::vector<std::uint8_t> attrs;
        std::vector<CharAttributes> expected;
    };
    // The cases show the size class in the low two bits and the colour's quality in the top two:
    // 0xC3 gives class 3 for both, 0x83 gives colour 2 with size 3, and 0xBF gives colour 2 with
    // size 3.
    const Case cases[] = {
        {"both on", true, true, {0xC3, 0x00}, {{0x000000, 16, 0xC3}, {0x0000FF, 8, 0x00}}},
        {"colour off keeps black", false, true, {0x00, 0x80}, {{0, 8, 0x00}, {0, palette.sizeOfClass[0], 0x80}}},
        {"size off keeps the size it had", true, false, {0x83, 0x00}, {{0xFF0000, 0, 0x83}, {0x0000FF, 0, 0x00}}},
        // The pen's attribute byte goes along whole; the classes are read from their own bits.
        {"unused bits are ignored", true, true, {0xBF}, {{0xFF0000, 16, 0xBF}}},
    };
    for (const Case& c : cases) {
        RenderSwitches s;
        s.showColour = c.colour;
        s.showSize = c.size;
        // Every code is 'x', one per attribute byte, so only the attributes differ between the
        // cases.
        Scan scan{std::string(c.attrs.size(), 'x'), c.attrs};
        const auto bytes = body(scan);
        Recorder sink;
        RenderCursor cursor; // colour black and no size, as after the check
        renderTextBlock(bytes, static_cast<int>(c.attrs.size()), true, s, palette, cursor, sink);
        EXPECT_EQ(sink.attrs, c.expected) << c.name;
        // After rendering, the cursor holds the last attribute byte of the block.
        EXPECT_EQ(cursor.attrByte, c.attrs.back()) << c.name;
    }
}

TEST(TextBlockRender, SeparatorCarriesNoAttributeByte)
{
    Recorder sink;
    RenderCursor cursor;
    const RenderPalette palette;
    for (const Scan& scan : {Scan{"ab", {0x43, 0x83}}, Scan{"c", {0x03}}}) {
        const auto bytes = body(scan);
        // Only the first block starts into an empty window, so only the blocks after it are
        // preceded by the separator.
        renderTextBlock(bytes, static_cast<int>(scan.codes.size()), sink.text.isEmpty(),
                        separatedBy(' '), palette, cursor, sink);
    }
    ASSERT_EQ(sink.text, QStringLiteral("ab c"));
    const std::vector<int> attributes = {sink.attrs[0].attribute, sink.attrs[1].attribute,
                                         sink.attrs[2].attribute, sink.attrs[3].attribute};
    // The inserted separator carries -1 in place of an attribute byte, while each character keeps
    // the byte the pen sent with it.
    EXPECT_EQ(attributes, (std::vector<int>{0x43, 0x83, -1, 0x03}));
}

TEST(TextBlockRender, PaletteTakesColoursInReverseOrder)
{
    PcSettings settings;
    settings.farbe[0] = 1;
    settings.farbe[3] = 4;
    settings.schrifthoehe[2] = 20;
    // fromSettings reverses the colour order: farbe[0] goes to quality 3 and farbe[3] to quality
    // 0, while sizes keep their index.
    const RenderPalette palette = RenderPalette::fromSettings(settings);
    EXPECT_EQ(palette.colorOfQuality[3], 1) << "very good takes the first colour";
    EXPECT_EQ(palette.colorOfQuality[0], 4) << "bad takes the last colour";
    EXPECT_EQ(palette.sizeOfClass[2], 20);
}
