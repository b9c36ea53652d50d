// SPDX-License-Identifier: GPL-3.0-or-later
// RTF files as word processors write them, opened through the text window: LibreOffice
// (written by LibreOffice 7.4 from the documents in tests/data/rtf/sources), and files in
// the style of WordPad, Word, TextEdit and of Russian and Japanese Windows.
#include "editor/rich_edit.h"
#include "rtf_test_support.h"

#include <gtest/gtest.h>

#include <QTextBlockFormat>

using namespace rtftest;
using vellix::RichEdit;

namespace {

// Turns a UTF-8 literal into a QString, so that expected texts with umlauts, Cyrillic or CJK
// characters compare equal to the document's text.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

QString fixture(const char* name)
{
    // VELLIX_RTF_DATA_DIR is a string literal joined with "/" at compile time; the file name is
    // read as Latin-1, so it has to be plain ASCII.
    return QStringLiteral(VELLIX_RTF_DATA_DIR "/") + QLatin1String(name);
}

// The editor sits behind a unique_ptr, so returning Opened by value from open() moves only the
// pointer, and doc() still refers to the document that was loaded.
struct Opened {
    std::unique_ptr<RichEdit> edit = std::make_unique<RichEdit>();
    const QTextDocument& doc() const { return *edit->document(); }
};

Opened open(const char* name)
{
    Opened o;
    o.edit->loadFromFile(fixture(name));
    return o;
}

// Twips of the tab stops of the paragraph with the given number.
QList<int> tabTwips(const QTextDocument& doc, int paragraph)
{
    QList<int> twips;
    // Tab positions are converted to twips by multiplying by 15 and rounding: a stop at position
    // 96 gives 1440, one at 48 gives 720.
    for (const QTextOption::Tab& t : doc.findBlockByNumber(paragraph).blockFormat().tabPositions())
        twips.append(qRound(t.position * 15));
    return twips;
}

// The run that holds the given text.
TextRun runWith(const QTextDocument& doc, const QString& text)
{
    // Returns the first run whose text contains the given piece, so the piece should be unique
    // within the document.
    for (const TextRun& r : runsOf(doc)) {
        if (r.text.contains(text))
            return r;
    }
    // A miss records a non-fatal failure and returns an empty run, so the caller's comparison
    // fails as well while the other checks still run.
    ADD_FAILURE() << "no run with " << text.toStdString();
    return {};
}

} // namespace

TEST(RtfFixtures, TextOfEachFile)
{
    struct Case { const char* file; const char* text; };
    const Case cases[] = {
        {"formatted.rtf", "Normal fett rot kursiv blau\tunterstrichen\tdurchgestrichen\n"
                          "Grüße äöü ß € „Zitat“ – Zeile\vzweite Zeile\n"
                          "\n"
                          "Кириллица αβγ 中文 😀"},
        {"table.rtf", "Vor der Tabelle\nWort\tÜbersetzung\nHaus\thouse\nNach der Tabelle"},
        {"wordpad.rtf", "Straße\tMärz\tPreis: 5 €\n"
                        "Wichtig: kursiv, unterstrichen, durchgestrichen\n"
                        "Grün und groß\vneue Zeile"},
        {"word.rtf", "Sehr geehrte Frau Müller,\t14.03.2023\n"
                     "anbei die Preise in € – siehe Liste.\n"
                     "§\tPunkt eins"},
        {"cyrillic.rtf", "Привет, мир! Grüßä\nЖизнь"},
        {"japanese.rtf", "表示します。日本\nLatin あ"},
        {"textedit.rtf", "Erste Zeile mit ä \nfett und rot\n\nCode {x}\\n → Pfeil"},
    };
    // plainOf joins paragraphs with '\n' and shows a manual line break as '\v', which is how the
    // expected texts above spell them.
    for (const Case& c : cases) {
        const Opened o = open(c.file);
        EXPECT_EQ(plainOf(o.doc()), u(c.text)) << c.file;
        // Loading a file must leave the editor unmodified, so a freshly opened file does not count
        // as edited.
        EXPECT_FALSE(o.edit->isModified()) << c.file;
    }
}

TEST(RtfFixtures, LibreOfficeFormatting)
{
    const Opened o = open("formatted.rtf");
    const QColor red(255, 0, 0), blue(0, 0, 255);
    // runsOf merges neighbouring fragments that have equal formatting, so each entry here marks a
    // change of formatting, and the tabs keep the formatting of the text around them.
    const QList<TextRun> first = {
        run("Normal ", "Arial", 12),
        run("fett rot", "Arial", 14).colored(red).b(),
        run(" ", "Arial", 12),
        run("kursiv blau", "Arial", 12).colored(blue).i(),
        run("\t", "Arial", 12),
        run("unterstrichen", "Arial", 12).u(),
        run("\t", "Arial", 12),
        run("durchgestrichen", "Courier New", 9).s(),
    };
    EXPECT_EQ(runsOf(o.doc().firstBlock()), first);
    // These two values are the \tx stops in the file, 1440 and 4320 twips, after the conversion in
    // tabTwips.
    EXPECT_EQ(tabTwips(o.doc(), 0), (QList<int>{1440, 4320}));
    EXPECT_EQ(o.doc().firstBlock().blockFormat().tabPositions().at(1).type, QTextOption::RightTab);
    EXPECT_EQ(runWith(o.doc(), u("Кириллица")), run(u("Кириллица αβγ "), "Times New Roman", 10));
    // The mask keeps only the horizontal bits of the alignment, so vertical flags cannot make the
    // comparison fail.
    EXPECT_EQ(o.doc().lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(RtfFixtures, WordAndWordPadFormatting)
{
    const Opened pad = open("wordpad.rtf");
    EXPECT_EQ(runWith(pad.doc(), "Wichtig"), run("Wichtig:", "Calibri", 11).colored(QColor(255, 0, 0)).b());
    EXPECT_EQ(runWith(pad.doc(), "kursiv"), run("kursiv", "Calibri", 11).i());
    EXPECT_EQ(runWith(pad.doc(), "unterstrichen"), run("unterstrichen", "Calibri", 11).u());
    EXPECT_EQ(runWith(pad.doc(), "durchgestrichen"), run("durchgestrichen", "Calibri", 11).s());
    // U+2028 is the line separator that the document keeps for a manual break, so it stays inside
    // one run instead of starting a paragraph.
    EXPECT_EQ(runWith(pad.doc(), u("Grün")), run(u("Grün und groß\u2028neue Zeile"), "Arial", 14).colored(QColor(0, 176, 80)));
    EXPECT_EQ(tabTwips(pad.doc(), 0), (QList<int>{720, 2880}));
    EXPECT_EQ(tabTwips(pad.doc(), 2), QList<int>{}); // \pard

    const Opened word = open("word.rtf");
    EXPECT_EQ(runWith(word.doc(), "14.03"), run("14.03.2023", "Calibri", 11).colored(QColor(192, 0, 0)).b());
    EXPECT_EQ(runWith(word.doc(), "Liste"), run("Liste", "Calibri", 11).colored(QColor(0, 0, 255)).u());
    EXPECT_EQ(runWith(word.doc(), "Punkt"), run("Punkt eins", "Calibri", 11).i());
    EXPECT_EQ(tabTwips(word.doc(), 0), (QList<int>{1134, 9072}));
}

TEST(RtfFixtures, FontsOfOtherScripts)
{
    const Opened ja = open("japanese.rtf");
    EXPECT_EQ(runWith(ja.doc(), u("表示")).family, u("ＭＳ ゴシック"));
    EXPECT_EQ(runWith(ja.doc(), "Latin").family, "Times New Roman");
    const Opened ru = open("cyrillic.rtf");
    EXPECT_EQ(runWith(ru.doc(), u("Жизнь")), run(u("Жизнь"), "Calibri", 11).b());
}

TEST(RtfFixtures, TextEditFormatting)
{
    const Opened o = open("textedit.rtf");
    EXPECT_EQ(runWith(o.doc(), "fett"), run("fett", "Helvetica-Bold", 12).b());
    EXPECT_EQ(runWith(o.doc(), "rot"), run("rot", "Helvetica", 12).colored(QColor(251, 2, 7)));
    EXPECT_EQ(runWith(o.doc(), "Code").family, "Menlo-Regular");
    // Each stop is rounded to whole twips, which is why the values are 566, 1133 and 1700 rather
    // than exact multiples.
    EXPECT_EQ(tabTwips(o.doc(), 0), (QList<int>{566, 1133, 1700}));
}

// What the program writes from a word processor's file reads back the same.
TEST(RtfFixtures, SavedAgainTheyKeepTheirContent)
{
    for (const char* file : {"formatted.rtf", "table.rtf", "wordpad.rtf", "word.rtf", "cyrillic.rtf",
                             "japanese.rtf", "textedit.rtf"}) {
        // Each file is written with toRtf and then read into a fresh document, and the two
        // documents are compared by their runs and block count rather than byte for byte.
        const Opened o = open(file);
        const Read again = readRtf(o.edit->toRtf());
        // An ASSERT inside the loop stops the whole test at the first file whose written RTF
        // cannot be read back.
        ASSERT_TRUE(again.ok) << file;
        EXPECT_EQ(runsOf(*again.doc), runsOf(o.doc())) << file;
        EXPECT_EQ(again.doc->blockCount(), o.doc().blockCount()) << file;
    }
}
