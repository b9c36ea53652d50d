// SPDX-License-Identifier: GPL-3.0-or-later
// The scanned text as the text window shows it after a whole fetch, for the rendering rules
// of separators, the last blank, empty blocks and the attributes by class.
#include "editor/rich_edit.h"
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>

using namespace vellix;
using namespace vellix::test;

namespace {

// Builds a scan straight from raw pen codes, with every code carrying the same attribute byte; an
// empty vector gives a scan with no characters, which the empty-block case relies on.
PenScan raw(std::vector<std::uint8_t> codes, std::uint8_t attr = 0xC1)
{
    PenScan s;
    s.codes = std::move(codes);
    s.attrs.assign(s.codes.size(), attr);
    return s;
}

QTextCharFormat formatOfChar(RichEdit* edit, int documentPosition)
{
    QTextCursor cursor(edit->document());
    // QTextCursor::charFormat reports the format of the character before the cursor, so the cursor
    // stands one past the asked position; for position 0 it sits at 1 and reads the first
    // character.
    cursor.setPosition(documentPosition + 1);
    return cursor.charFormat();
}

} // namespace

TEST(LinkRendering, TextOfAWholeFetch)
{
    // The enumerators equal the separator indices of the settings, so a case's value goes straight
    // into trennzeichenIndex.
    enum Sep { TAB = 0, BLANK = 1, LF = 2, NONE = 3 };
    struct Case {
        const char* name;
        int separator;
        bool lastBlank;
        const char* existing;
        std::vector<PenScan> scans;
        QString expected;
    };
    // Traced: two scans with the line-feed separator give "ABC\r\nDEF", eight characters, since
    // each line feed goes into the window as CR LF; with "old" already present the fetch lands in
    // front of it.
    const Case cases[] = {
        {"blank", BLANK, true, "", {PenScan::text("ABC"), PenScan::text("DEF")}, "ABC DEF"},
        {"none", NONE, true, "", {PenScan::text("ABC"), PenScan::text("DEF")}, "ABCDEF"},
        {"line feed", LF, true, "", {PenScan::text("ABC"), PenScan::text("DEF")}, "ABC\r\nDEF"},
        {"tab", TAB, true, "", {PenScan::text("ABC"), PenScan::text("DEF")}, "ABC\tDEF"},
        {"first block into a filled window", BLANK, true, "old", {PenScan::text("ABC")}, "ABCold"},
        {"empty block: the separator alone", BLANK, true, "", {PenScan::text("AB"), raw({})}, "AB "},
        {"last blank dropped", BLANK, false, "", {PenScan::text("AB "), PenScan::text("CD")},
         "AB CD"},
        {"last blank shown", NONE, true, "", {PenScan::text("AB "), PenScan::text("CD")}, "AB CD"},
        {"scan starting with a line feed", BLANK, true, "",
         {PenScan::text("AB"), PenScan::text("\nCD")}, "AB\r\nCD"},
        {"scan after a line feed", BLANK, true, "", {PenScan::text("AB\n"), PenScan::text("CD")},
         "AB\r\nCD"},
        {"pen codes through the table", NONE, true, "", {raw({0x85, 0x00, 0x12, 0x41, 0x13})},
         QString::fromUtf16(u"\u00B8\u0153\u201CA\u201D")},
        {"a long scan of 255 characters", NONE, true, "",
         {PenScan::text(std::string(255, 'w').c_str())}, QString(255, QLatin1Char('w'))},
    };
    // Each case builds its own rig, so no settings, text or count carries over to the next case.
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.trennzeichenIndex = c.separator;
        rig.settings.showLastBlank = c.lastBlank;
        rig.host.edit->setText(QLatin1String(c.existing));
        rig.pen->scans = c.scans;
        rig.link().B_TavikClick();
        rig.run();
        EXPECT_EQ(rig.host.edit->text(), c.expected) << c.name;
        // The count covers only fetched characters: for "ABCold" it is 6 minus the 3 of "old", and
        // the line-feed case counts 8.
        EXPECT_EQ(rig.link().charsLoaded(), c.expected.size() - QString(c.existing).size()) << c.name;
    }
}

TEST(LinkRendering, ColourAndSizeByClass)
{
    struct Case {
        const char* name;
        bool colour, size;
        std::uint8_t attr;
        QColor expectedColour;
        int expectedSize;
    };
    const Case cases[] = {
        {"very good, very large", true, true, 0xC3, QColor(0x11, 0x22, 0x33), 30},
        {"bad, small", true, true, 0x00, QColor(0xAA, 0xBB, 0xCC), 6},
        {"colour off: black", false, true, 0x00, QColor(0, 0, 0), 6},
    };
    for (const Case& c : cases) {
        LinkRig rig;
        rig.settings.showFarbe = c.colour;
        rig.settings.showSize = c.size;
        // Colours are stored with red in the lowest byte: 0x332211 in slot 0 comes out as
        // QColor(0x11, 0x22, 0x33).
        rig.settings.farbe[0] = 0x332211;
        rig.settings.farbe[3] = 0xCCBBAA;
        rig.settings.schrifthoehe[0] = 6;
        rig.settings.schrifthoehe[3] = 30;
        rig.settings.showBold = true;
        rig.settings.showKursiv = true;
        rig.settings.schriftMonospace = QStringLiteral("DejaVu Sans Mono");
        // Per the cases, attribute 0xC3 takes its colour from slot 0 but its size from slot 3, and
        // 0x00 the reverse, so the two tables run in opposite orders; with colour off the text is
        // black.
        rig.pen->scans = {PenScan::text("ab", c.attr)};
        rig.link().B_TavikClick();
        rig.run();
        ASSERT_EQ(rig.host.edit->text(), QStringLiteral("ab")) << c.name;
        for (int i = 0; i < 2; ++i) {
            const QTextCharFormat f = formatOfChar(rig.host.edit, i);
            EXPECT_EQ(f.foreground().color(), c.expectedColour) << c.name;
            EXPECT_EQ(f.fontPointSize(), c.expectedSize) << c.name;
            EXPECT_EQ(f.fontWeight(), QFont::Bold) << c.name;
            EXPECT_TRUE(f.fontItalic()) << c.name;
            EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans Mono"));
        }
    }
}
