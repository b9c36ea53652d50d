// SPDX-License-Identifier: GPL-3.0-or-later
// The RTF writer: what it writes must read back as the same document, and the bytes must be
// the plain, 7-bit RTF that word processors expect.
#include "editor/rtf_writer.h"
#include "rtf_test_support.h"

#include <gtest/gtest.h>

#include <QTextBlockFormat>

using namespace rtftest;
using vellix::RtfWriter;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

QTextCharFormat fmt(const QString& family, qreal points, const QColor& color = {})
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    if (color.isValid())
        f.setForeground(color);
    return f;
}

QTextBlockFormat para(const QList<QTextOption::Tab>& tabs, Qt::Alignment alignment = Qt::AlignLeft)
{
    QTextBlockFormat f;
    if (!tabs.isEmpty())
        f.setTabPositions(tabs);
    if (alignment != Qt::AlignLeft)
        f.setAlignment(alignment);
    return f;
}

// A document with everything the text window keeps: fonts, sizes and colours per
// character, bold, italic, underline, strike, tab stops, alignment, manual line breaks,
// characters outside Windows-1252, RTF's own special characters and an empty paragraph.
void fillRichDocument(QTextDocument& doc)
{
    QTextCursor c(&doc);
    c.setBlockFormat(para({QTextOption::Tab(48, QTextOption::LeftTab),
                           QTextOption::Tab(288, QTextOption::RightTab),
                           QTextOption::Tab(300, QTextOption::CenterTab)}));
    c.insertText(u("Grüße "), fmt("Arial", 10));
    QTextCharFormat bold = fmt("Arial", 10, Qt::red);
    bold.setFontWeight(QFont::Bold);
    c.insertText("rot", bold);
    QTextCharFormat italic = fmt("Times New Roman", 14);
    italic.setFontItalic(true);
    c.insertText(" kursiv", italic);
    QTextCharFormat under = fmt("Times New Roman", 10.5, QColor(1, 2, 3));
    under.setFontUnderline(true);
    c.insertText("\tunter", under);
    QTextCharFormat strike = fmt("Courier New", 8);
    strike.setFontStrikeOut(true);
    c.insertText(u("durch\u2028neue Zeile"), strike);
    c.insertBlock(para({}), fmt("Arial", 10));
    c.insertBlock(para({}, Qt::AlignHCenter), fmt("Arial", 10));
    c.insertText(u("жx😀中 {\\} €"), fmt(u("Ärial Ünicode"), 72, QColor(0, 0, 255)));
    c.insertBlock(para({QTextOption::Tab(96, QTextOption::DelimiterTab)}, Qt::AlignRight));
    c.insertText("3,5", fmt("Arial", 1));
}

struct Snapshot {
    QList<TextRun> runs;
    QList<QList<std::pair<int, int>>> tabs; // per paragraph: twips and type
    QList<int> alignments;
    int blocks = 0;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const QTextDocument& doc)
{
    Snapshot s;
    s.runs = runsOf(doc);
    s.blocks = doc.blockCount();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QList<std::pair<int, int>> tabs;
        for (const QTextOption::Tab& t : b.blockFormat().tabPositions())
            tabs.append({RtfWriter::twipsFromTabPosition(t.position), int(t.type)});
        s.tabs.append(tabs);
        s.alignments.append(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
    }
    return s;
}

void expectSame(const Snapshot& a, const Snapshot& b, const char* what)
{
    EXPECT_EQ(a.runs, b.runs) << what;
    EXPECT_EQ(a.tabs, b.tabs) << what;
    EXPECT_EQ(a.alignments, b.alignments) << what;
    EXPECT_EQ(a.blocks, b.blocks) << what;
}

} // namespace

TEST(RtfWriter, RoundTripOfDocuments)
{
    struct Case { const char* name; void (*fill)(QTextDocument&); };
    const Case cases[] = {
        {"formatted", fillRichDocument},
        {"empty", [](QTextDocument&) {}},
        {"one empty paragraph after text", [](QTextDocument& d) {
             QTextCursor(&d).insertText("a\n", fmt("Arial", 12));
         }},
        {"empty paragraphs only", [](QTextDocument& d) {
             QTextCursor(&d).insertText("\n\n", fmt("Arial", 12));
         }},
        {"line breaks only", [](QTextDocument& d) {
             QTextCursor(&d).insertText(u("\u2028\u2028"), fmt("Arial", 12));
         }},
        {"text without formatting", [](QTextDocument& d) { QTextCursor(&d).insertText("plain\nx"); }},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
        c.fill(doc);
        const QByteArray rtf = RtfWriter().write(doc);
        const Read back = readRtf(rtf);
        ASSERT_TRUE(back.ok) << c.name;
        Snapshot expected = snapshot(doc);
        // Text without explicit formatting comes back in the document's default font.
        for (TextRun& r : expected.runs) {
            if (r.text != "\n" && r.family.isEmpty())
                r.in("Arial", 12);
        }
        expectSame(snapshot(*back.doc), expected, c.name);
        // A second round changes nothing.
        back.doc->setDefaultFont(doc.defaultFont());
        EXPECT_EQ(RtfWriter().write(*back.doc), rtf) << c.name;
    }
}

TEST(RtfWriter, WritesPlainSevenBitRtf)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    fillRichDocument(doc);
    const QByteArray rtf = RtfWriter().write(doc);

    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"));
    for (char ch : rtf)
        ASSERT_TRUE(static_cast<unsigned char>(ch) < 0x80) << "byte " << int(static_cast<unsigned char>(ch));
    struct Expect { const char* piece; const char* why; };
    const Expect pieces[] = {
        {"Gr\\'fc\\'dfe ", "Windows-1252 characters as \\'hh"},
        {"\\'80", "the euro sign is in Windows-1252"},
        {"\\u1078?x", "others as \\uN with a fallback"},
        {"\\u-10179?\\u-8704?", "beyond the BMP: each surrogate, signed"},
        {"\\{\\\\\\}", "RTF's own characters escaped"},
        {"\\'c4rial \\'dcnicode;", "a font name outside ASCII"},
        {"{\\colortbl ;\\red255\\green0\\blue0;\\red1\\green2\\blue3;\\red0\\green0\\blue255;}", "colour table"},
        {"\\pard\\tx720\\tqr\\tx4320\\tqc\\tx4500 ", "tab stops in twips"},
        {"\\pard\\qr\\tqdec\\tx1440 ", "alignment and a decimal tab"},
        {"\\fs21", "half points"},
        {"\\b ", "bold on"},
        {"\\b0", "bold off"},
        {"\\line ", "manual line break"},
        {"\\tab ", "tab"},
        {"\\uc1", "one fallback byte per \\uN"},
    };
    for (const Expect& p : pieces)
        EXPECT_TRUE(rtf.contains(p.piece)) << p.why << ": " << p.piece << "\n" << rtf.constData();
    EXPECT_EQ(rtf.count("\\par\r\n"), doc.blockCount());
    // Each font once in the table, whatever the number of runs.
    EXPECT_EQ(rtf.count("Times New Roman;"), 1);
}

TEST(RtfWriter, WritesASelection)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("hello\n", fmt("Arial", 12));
    QTextCharFormat bold = fmt("Arial", 12);
    bold.setFontWeight(QFont::Bold);
    c.insertText("world\nend", bold);

    struct Case { int from, to; const char* text; int blocks; };
    const Case cases[] = {
        {3, 8, "lo\nwo", 2},
        {0, 5, "hello", 1},
        {0, 6, "hello\n", 2},   // the break is part of the selection
        {6, 11, "world", 1},
        {8, 8, "", 1},
        {0, 100, "hello\nworld\nend", 3},
    };
    for (const Case& s : cases) {
        // As the clipboard reads it: a \\par at the end is a break that was selected.
        QTextDocument back;
        QTextCursor cursor(&back);
        vellix::RtfReader reader;
        reader.setKeepLastParagraphMark(true);
        ASSERT_TRUE(reader.read(RtfWriter().write(doc, s.from, s.to), cursor));
        EXPECT_EQ(plainOf(back), QString::fromUtf8(s.text)) << s.from << "-" << s.to;
        EXPECT_EQ(back.blockCount(), s.blocks) << s.from << "-" << s.to;
    }
    const Read part = readRtf(RtfWriter().write(doc, 3, 8));
    const QList<TextRun> runs = {run("lo", "Arial", 12), run("\n"), run("wo", "Arial", 12).b()};
    EXPECT_EQ(runsOf(*part.doc), runs);
}

TEST(RtfWriter, FontOfTheOlderFamilyProperty)
{
    QTextDocument doc;
    QTextCharFormat f;
    f.setProperty(QTextFormat::FontFamily, QStringLiteral("Courier New"));
    f.setFontPointSize(9);
    QTextCursor(&doc).insertText("x", f);
    const Read back = readRtf(RtfWriter().write(doc));
    EXPECT_EQ(runsOf(*back.doc), QList<TextRun>{run("x", "Courier New", 9)});
}

// A font name longer than any real one is cut once, to its first 1024 characters, however
// many pieces it comes in (bytes, \uN, and a \u without a character between them); written
// and read again it is the same name.
TEST(RtfWriter, AnOverlongFontNameKeepsItsCutThroughARoundTrip)
{
    const QByteArray a(700, 'a'), b(700, 'b'), c(5000, 'c');
    QByteArray escaped;
    for (int i = 0; i < 700; ++i)
        escaped += "\\u1078?"; // cyrillic zhe
    struct Case { const char* name; QByteArray entry; QString family; };
    const Case cases[] = {
        {"one piece", c, QString(1024, u'c')},
        // \u0 adds nothing, and the byte after it is its fallback.
        {"bytes, an empty escape, bytes", a + "\\u0 " + b, QString(700, u'a') + QString(324, u'b')},
        {"bytes and escapes", a + escaped, QString(700, u'a') + QString(324, QChar(0x0436))},
        {"escapes and bytes", escaped + a, QString(700, QChar(0x0436)) + QString(324, u'a')},
    };
    for (const Case& k : cases) {
        const Read first = readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 " + k.entry + ";}}\\f0\\fs24 x}");
        ASSERT_TRUE(first.ok) << k.name;
        const QList<TextRun> expected = {run("x", k.family, 12)};
        EXPECT_EQ(runsOf(*first.doc), expected) << k.name;
        const Read second = readRtf(RtfWriter().write(*first.doc));
        ASSERT_TRUE(second.ok) << k.name;
        EXPECT_EQ(runsOf(*second.doc), expected) << k.name;
    }
}
