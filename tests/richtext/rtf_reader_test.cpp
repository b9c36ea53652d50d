// SPDX-License-Identifier: GPL-3.0-or-later
// What the RTF reader makes of the constructs word processors write: text and its
// formatting, code pages, Unicode with its fallback, destinations, paragraphs, and bad input.
#include "rtf_test_support.h"

#include <gtest/gtest.h>

#include <QTextBlockFormat>

#include <random>

using namespace rtftest;
using vellix::RtfReader;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// The text of a one-line RTF body inside a default document header.
QString textOf(const QByteArray& body, const QByteArray& header = "\\ansi\\ansicpg1252\\deff0")
{
    const Read r = readRtf("{\\rtf1" + header + (header.endsWith('}') ? "" : " ") + body + "}");
    EXPECT_TRUE(r.ok) << body.constData() << ": " << r.error.toStdString();
    return plainOf(*r.doc);
}

} // namespace

TEST(RtfReader, WordPadDocument)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\tx720\\tqr\\tx4320\\f0\\fs20 "
        "Gr\\'fc\\'dfe \\cf1\\b rot\\b0\\cf0\\par\r\n"
        "\\i kursiv\\i0  \\ul unter\\ulnone  \\strike durch\\strike0\\tab x\\line y\\par\r\n"
        "\\pard\\qc\\f1\\fs28\\cf2 Euro \\'80 \\u1078? \\u-3913?\\par\r\n}\r\n";
    const Read r = readRtf(rtf);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(plainOf(*r.doc), u("Grüße rot\nkursiv unter durch\tx\vy\nEuro € ж \uF0B7"));
    EXPECT_EQ(r.doc->blockCount(), 3); // the final \par closes the last paragraph, opens none

    const QColor red(255, 0, 0), blue(0, 0, 255);
    const QList<TextRun> expected = {
        run(u("Grüße "), "Arial", 10),
        run("rot", "Arial", 10).colored(red).b(),
        run("\n"),
        run("kursiv", "Arial", 10).i(),
        run(" ", "Arial", 10),
        run("unter", "Arial", 10).u(),
        run(" ", "Arial", 10),
        run("durch", "Arial", 10).s(),
        run(u("\tx\u2028y"), "Arial", 10),
        run("\n"),
        run(u("Euro € ж \uF0B7"), "Times New Roman", 14).colored(blue),
    };
    EXPECT_EQ(runsOf(*r.doc), expected);

    // Tab stops are paragraph properties: \pard drops them, \tqr makes the next one right-aligned.
    const QTextBlock first = r.doc->begin();
    const QList<QTextOption::Tab> tabs = first.blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, RtfReader::tabPositionFromTwips(720));
    EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
    EXPECT_DOUBLE_EQ(tabs[1].position, RtfReader::tabPositionFromTwips(4320));
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    EXPECT_EQ(first.next().blockFormat().tabPositions().size(), 2);
    const QTextBlock last = r.doc->lastBlock();
    EXPECT_TRUE(last.blockFormat().tabPositions().isEmpty());
    EXPECT_EQ(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(RtfReader, GroupsSaveAndRestoreFormatting)
{
    const Read r = readRtf("{\\rtf1{\\fonttbl{\\f0 A;}{\\f1 B;}}{\\colortbl;\\red1\\green2\\blue3;}"
                           "\\f1\\fs30 a{\\b\\f0\\cf1 b{\\i\\plain c}d}e\\b f\\b0 g}");
    ASSERT_TRUE(r.ok);
    const QColor c(1, 2, 3);
    const QList<TextRun> expected = {
        run("a", "B", 15),
        run("b", "A", 15).colored(c).b(),
        run("c", "A", 12), // \plain: default font, 12 pt, nothing set
        run("d", "A", 15).colored(c).b(),
        run("e", "B", 15),
        run("f", "B", 15).b(),
        run("g", "B", 15),
    };
    EXPECT_EQ(runsOf(*r.doc), expected);
}

TEST(RtfReader, CharacterFormattingWords)
{
    struct Case { const char* body; bool bold, italic, underline, strike; };
    const Case cases[] = {
        {"\\b x", true, false, false, false},
        {"\\b1 x", true, false, false, false},
        {"\\b\\b0 x", false, false, false, false},
        {"\\i x", false, true, false, false},
        {"\\ul x", false, false, true, false},
        {"\\uldb x", false, false, true, false},
        {"\\ulwave x", false, false, true, false},
        {"\\ul\\ul0 x", false, false, false, false},
        {"\\ul\\ulnone x", false, false, false, false},
        {"\\strike x", false, false, false, true},
        {"\\striked1 x", false, false, false, true},
        {"\\b\\i\\ul\\strike\\plain x", false, false, false, false},
    };
    for (const Case& c : cases) {
        const Read r = readRtf(QByteArray("{\\rtf1 ") + c.body + "}");
        const QList<TextRun> runs = runsOf(*r.doc);
        ASSERT_EQ(runs.size(), 1) << c.body;
        EXPECT_EQ(runs[0].bold, c.bold) << c.body;
        EXPECT_EQ(runs[0].italic, c.italic) << c.body;
        EXPECT_EQ(runs[0].underline, c.underline) << c.body;
        EXPECT_EQ(runs[0].strike, c.strike) << c.body;
    }
}

TEST(RtfReader, CodePagesAndUnicode)
{
    struct Case { QByteArray header; QByteArray body; QString text; };
    const Case cases[] = {
        {"\\ansi\\ansicpg1252", "\\'e4\\'f6\\'fc\\'df \\'80\\'93x\\'94", u("äöüß €“x”")},
        {"\\ansi\\ansicpg1251", "\\'e0\\'e1\\'e2", u("абв")},
        {"\\ansi\\ansicpg1250", "\\'9a\\'e8", u("šč")},
        // A font's charset decides over the document's code page.
        {"\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}", "\\'e0\\f1\\'e0", u("àа")},
        {"\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1\\fcharset238\\cpg1251 B;}}", "\\f1\\'e0", u("а")},
        // Double-byte code pages: the bytes of one character belong together, also when
        // the second byte is written as a literal character or an escaped backslash.
        {"\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}", "\\'82\\'a0\\'82\\'a2", u("あい")},
        {"\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}", "\\'95\\\\\\'8e\\'a6", u("表示")},
        {"\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}", "\\'d6\\'d0\\'ce\\'c4", u("中文")},
        // 8-bit text written literally is in the code page as well.
        {"\\ansi\\ansicpg1251", "\xe0\xe1", u("аб")},
        // \uN is signed, and \ucN fallback bytes (text, \'hh, or a control word) are skipped.
        {"", "\\u228?\\u-10179?\\u-8704?", u("ä😀")},
        {"", "\\uc2\\u12354\\'82\\'a0x", u("あx")},
        {"", "\\uc2\\u12354 ab x", u("あ x")},
        {"", "\\uc0\\u228 x", u("äx")},
        {"", "{\\uc2\\u12354\\'82\\'a0}\\u228?y", u("あäy")},
        {"", "\\u8364\\'80!", u("€!")},
        {"", "\\u8364\\par x", u("€x")},
        {"", "{\\u8364}?", u("€?")}, // the group's end ends the fallback
        // Control symbols and special characters.
        {"", "a\\~b\\-c\\_d\\{\\}\\\\", u("a\u00A0b\u00ADc\u2011d{}\\")},
        {"", "\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote ", u("—–•‘’“”")},
        {"\\mac", "\\'8a", u("ä")},
        {"\\pc", "\\'84", u("ä")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.body, c.header), c.text) << c.header.constData() << " | " << c.body.constData();
}

TEST(RtfReader, SkipsDestinationsItCannotShow)
{
    struct Case { const char* body; const char* text; };
    const Case cases[] = {
        {"a{\\*\\unknown b}c", "ac"},
        {"a{\\*\\generator Writer;}c", "ac"},
        {"a{\\info{\\title T}{\\author X}}c", "ac"},
        {"a{\\stylesheet{\\s0 Normal;}}c", "ac"},
        {"a{\\pict\\wmetafile8\\picw10 0123456789abcdef}c", "ac"},
        {"a{\\pict\\bin4 }}}}c}d", "ad"},
        {"a{\\header b}{\\footer c}{\\footnote d}e", "ae"},
        {"a{\\object{\\*\\objdata 01}{\\result x}}c", "ac"},
        // A field shows its result, not its instruction.
        {"{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}", "link"},
        // Hidden text stays hidden.
        {"a{\\v hid\\'e4\\u228?\\tab}b\\v c\\v0 d", "abd"},
        // An unknown word is ignored, an unknown destination without \\* is read as text.
        {"a\\foo b\\bar12 c", "abc"},
        {"a{\\mystery b}c", "abc"},
        {"{\\pntext\\'b7\\tab}x", "\xc2\xb7\tx"},
        // Tables: cells separated by tabs, each row its own paragraph.
        {"\\trowd\\cellx100\\cellx200 a\\cell b\\cell\\row c\\cell d\\cell\\row", "a\tb\nc\td"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.body), QString::fromUtf8(c.text)) << c.body;
}

TEST(RtfReader, ParagraphBreaks)
{
    struct Case { const char* body; const char* text; int blocks; };
    const Case cases[] = {
        {"", "", 1},
        {"\\par", "", 1},
        {"a\\par", "a", 1},
        {"a\\par b", "a\nb", 2},
        {"a\\par\\par", "a\n", 2},
        {"\\par\\par", "\n", 2},
        {"a\\\r\nb", "a\nb", 2},
        {"a\\line b", "a\vb", 1},
        {"a\\sect b", "a\nb", 2},
    };
    for (const Case& c : cases) {
        const Read r = readRtf(QByteArray("{\\rtf1 ") + c.body + "}");
        EXPECT_EQ(plainOf(*r.doc), QString::fromUtf8(c.text)) << c.body;
        EXPECT_EQ(r.doc->blockCount(), c.blocks) << c.body;
    }
}

TEST(RtfReader, TabStopsAreOrderedAndCapped)
{
    QByteArray many;
    for (int i = 40; i > 0; --i)
        many += "\\tx" + QByteArray::number(i * 100);
    const Read r = readRtf("{\\rtf1\\pard" + many + "\\tx-5\\tx999999999 a\\par}");
    const QList<QTextOption::Tab> tabs = r.doc->begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), RtfReader::maxTabStops);
    for (qsizetype i = 1; i < tabs.size(); ++i)
        EXPECT_LT(tabs[i - 1].position, tabs[i].position);
    EXPECT_DOUBLE_EQ(tabs.back().position, RtfReader::tabPositionFromTwips(4000));
}

TEST(RtfReader, InsertsAtTheCursor)
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("[]"));
    cursor.setPosition(1);
    RtfReader reader;
    ASSERT_TRUE(reader.read(QByteArrayView("{\\rtf1 \\b x\\b0 y}"), cursor));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("[xy]"));
    EXPECT_EQ(cursor.position(), 3);
    // One edit block: a single undo takes the whole insertion back.
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("[]"));
}

TEST(RtfReader, RejectsWhatIsNoRtf)
{
    for (const char* data : {"", "hello", " {\\rtf1 x}", "{\\rt", "\xEF\xBB\xBF{\\rtf1 x}"}) {
        const Read r = readRtf(data);
        EXPECT_FALSE(r.ok) << data;
        EXPECT_FALSE(r.error.isEmpty()) << data;
        EXPECT_TRUE(r.doc->isEmpty()) << data;
    }
}

// Bad input of every kind ends with an error or with the text read so far, never with a
// crash or a hang; the sanitizer build checks the memory side.
TEST(RtfReader, MalformedInput)
{
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "x";
    static const char withControls[] = "{\\rtf1 a\0b\x01\x1f\x7f" "c}";
    const QByteArray deepOk = "{\\rtf1 " + QByteArray(RtfReader::maxGroupDepth - 2, '{') + "x";
    struct Case { QByteArray rtf; bool ok; const char* text; };
    const Case cases[] = {
        {"{\\rtf1 abc", true, "abc"},                        // truncated
        {"{\\rtf1 a\\b", true, "a"},
        {"{\\rtf1 a\\", true, "a"},
        {"{\\rtf1 a\\'", true, "a"},
        {"{\\rtf1 a\\'4", true, "a"},                       // half a hex byte: a control char, dropped
        {"{\\rtf1{\\fonttbl{\\f0 Ari", true, ""},
        {"{\\rtf1 {{{a", true, "a"},
        {"{\\rtf1 a}}}}b", true, "a"},                       // text after the document's end
        {"{\\rtf", true, ""},
        {deep, false, ""},
        {deepOk, true, "x"},
        {"{\\rtf1 \\fs99999999999 x\\fs-5 y}", true, "xy"},
        {"{\\rtf1 \\f2147483647\\cf99999\\cf-4 x}", true, "x"},
        {"{\\rtf1 \\u99999999?\\u-99999999?\\u2147483647?x}", true, "x"},
        {"{\\rtf1 \\uc2147483647\\u65 abc}d", true, "A"},
        {"{\\rtf1 \\uc-5\\u65 bc}", true, "Abc"},
        {"{\\rtf1 a\\bin2147483647 xyz", true, "a"},
        {"{\\rtf1 a\\ansicpg-1\\'e4\\ansicpg99999\\'e4}", true, "a\xc3\xa4\xc3\xa4"},
        {QByteArray(withControls, sizeof(withControls) - 1), true, "ab\x7f" "c"},
        {"{\\rtf1 {\\colortbl;;;;\\red999\\green-1\\blue;}\\cf4 x}", true, "x"},
        {"{\\rtf1 {\\fonttbl{\\f-1 A;}\\f;{\\f3}}\\f3 x}", true, "x"},
        {"{\\rtf1 \\*\\*\\* x}y", true, ""},
        {"{\\rtf1 a}" + QByteArray(100000, '}'), true, "a"},
    };
    for (const Case& c : cases) {
        const Read r = readRtf(c.rtf);
        EXPECT_EQ(r.ok, c.ok) << c.rtf.left(60).constData();
        EXPECT_EQ(plainOf(*r.doc), QString::fromUtf8(c.text)) << c.rtf.left(60).constData();
        EXPECT_EQ(r.error.isEmpty(), c.ok);
    }
}

TEST(RtfReader, RandomJunkAfterTheHeader)
{
    std::mt19937 random(20240611);
    const char alphabet[] = "{}\\'*;abcuf0123456789- \r\n\x80\xff";
    for (int round = 0; round < 300; ++round) {
        QByteArray rtf = "{\\rtf1 ";
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i) {
            rtf += (round % 2) ? static_cast<char>(random() % 256)
                               : alphabet[random() % (sizeof(alphabet) - 1)];
        }
        const Read r = readRtf(rtf);
        // Whatever came out is a sane document: every block laid out, no control characters.
        for (QChar ch : plainOf(*r.doc))
            EXPECT_TRUE(ch.unicode() >= 0x20 || ch == u'\t' || ch == u'\n' || ch == u'\v') << round;
    }
}
