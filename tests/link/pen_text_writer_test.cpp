// SPDX-License-Identifier: GPL-3.0-or-later
// The writer that puts fetched characters into the text window. Each case runs twice: with
// every character written out at once, and with all of it waiting until the end, so the
// batching can never change what the text window finally holds.
#include "editor/rich_edit.h"
#include "link/pen_text_writer.h"
#include "support/link_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextDocument>

using namespace vellix;
using namespace vellix::test;

namespace {

// Runs every test twice: false writes on every commitIfDue, true holds everything until commit or
// another trigger, and both must leave the same final text.
class PenTextWriterTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const bool deferred = GetParam();
        // An interval of 1 << 30 is never reached by these tests' clock, while 0 makes every
        // commitIfDue write at once; tests that need their own timing call setCommitPolicy again
        // after this.
        writer.setCommitPolicy(deferred ? 1 << 30 : 0, 0);
        edit.show(); // a hidden text window takes every block at once
        // A fixed width makes the lines wrap at the same places in every run.
        edit.resize(400, 300);
    }

    // All characters get the same attributes, and the single commitIfDue afterwards writes them
    // only if the policy finds the write due.
    void write(const QString& text, CharAttributes attributes = {})
    {
        for (QChar ch : text)
            writer.insert(ch.unicode(), attributes);
        writer.commitIfDue();
    }

    QTextCharFormat formatOfChar(int documentPosition)
    {
        QTextCursor cursor(edit.document());
        // charFormat reports the character before the cursor, so the cursor stands one past the
        // asked position.
        cursor.setPosition(documentPosition + 1);
        return cursor.charFormat();
    }

    // The window and the clock are declared before the writer, so both exist when the writer is
    // built from them and outlive it at teardown.
    RichEdit edit;
    // The tests move this clock by hand, so every timed decision of the writer happens at a known
    // moment.
    SimClock clock;
    PenTextWriter writer{&edit, clock};
};

} // namespace

TEST_P(PenTextWriterTest, CharactersTakeTheirOwnAttributes)
{
    edit.setText(QStringLiteral("x"));
    edit.setSelStart(1);
    // The two flags come out as bold on and italic off in the checks below.
    writer.beginFetch(QStringLiteral("Courier New"), true, false);
    // CharAttributes holds the colour, in 0x00BBGGRR order, and then the size.
    write(QStringLiteral("ab"), {0x0000FF, 12});
    // Size 0 gives no size, so "c" keeps the size of the insertion format, compared below against
    // the "x" that was already there.
    write(QStringLiteral("c"), {0x563412, 0});
    writer.commit();

    EXPECT_EQ(edit.text(), QStringLiteral("xabc"));
    const QTextCharFormat a = formatOfChar(1), c = formatOfChar(3);
    EXPECT_EQ(a.foreground().color(), QColor(255, 0, 0)) << "0x00BBGGRR: red in the lowest byte";
    EXPECT_EQ(a.fontPointSize(), 12);
    EXPECT_EQ(a.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_EQ(a.fontWeight(), QFont::Bold);
    EXPECT_FALSE(a.fontItalic());
    EXPECT_EQ(c.foreground().color(), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(c.fontPointSize(), formatOfChar(0).fontPointSize())
        << "no size from the link: the size the insertion format had";
    EXPECT_EQ(c.fontWeight(), QFont::Bold);
}

TEST_P(PenTextWriterTest, LengthCountsLineBreaksAsTwoBeforeAndAfterWriting)
{
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    write(QStringLiteral("a\nb"));
    // "a\nb" is three characters, but the length counts the line feed as CR LF, so 4, both while
    // the text is pending and after it is written.
    EXPECT_EQ(writer.textLength(), 4);
    writer.commit();
    EXPECT_EQ(writer.textLength(), 4);
    EXPECT_EQ(edit.text(), QStringLiteral("a\r\nb"));
}

TEST_P(PenTextWriterTest, RemovalTakesExactlyTheLastBlock)
{
    struct Case {
        const char* name;
        bool commitInside; // the text window takes part of the block before the removal
    };
    // Both cases share one window and writer; setText and beginFetch start each case afresh.
    for (const Case& c : {Case{"block waiting", false}, Case{"block partly written", true}}) {
        edit.setText(QStringLiteral("keep\r\nme"));
        // Position 4 puts the fetch between "keep" and the line break, so "\r\nme" must stay
        // behind everything fetched.
        edit.setSelStart(4); // before the line break
        writer.beginFetch(QStringLiteral("Courier New"), false, false);
        write(QStringLiteral(" AB"));
        // The mark sets where the last block starts; everything written after it, committed or
        // not, is what removeLastBlock takes.
        writer.markBlockStart();
        write(QStringLiteral("C\nD"));
        if (c.commitInside)
            writer.commit();
        write(QStringLiteral("\nE"));
        // The removed text holds line feeds as "\n", while the window holds them as CR LF.
        const WrittenText removed = writer.removeLastBlock();
        EXPECT_EQ(removed.text, QStringLiteral("C\nD\nE")) << c.name;
        // 11 is the length of "keep AB\r\nme": 4 + 3 + 2 + 2, the whole window text with its line
        // break counted as two.
        EXPECT_EQ(writer.textLength(), 11) << c.name;
        writer.commit();
        EXPECT_EQ(edit.text(), QStringLiteral("keep AB\r\nme")) << c.name;
        EXPECT_EQ(edit.selStart(), 7) << c.name << ": the caret stays behind the fetched text";

        // Nothing since the mark: nothing goes.
        EXPECT_TRUE(writer.removeLastBlock().isEmpty()) << c.name;
        EXPECT_EQ(edit.text(), QStringLiteral("keep AB\r\nme")) << c.name;
    }
}

TEST_P(PenTextWriterTest, RemovedBlockComesBackAsItWas)
{
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    write(QStringLiteral("one "), {0, 10});
    // Only "two" follows the mark, written in two runs with different sizes and colours.
    writer.markBlockStart();
    write(QStringLiteral("tw"), {0x0000FF, 16});
    write(QStringLiteral("o"), {0x00FF00, 8});
    writer.commit();
    const WrittenText removed = writer.removeLastBlock();
    // Traced: after reinsert position 5 is "w" at size 16 and position 6 is "o", green at size 8,
    // as they were written.
    writer.reinsert(removed);
    writer.commit();
    EXPECT_EQ(edit.text(), QStringLiteral("one two"));
    EXPECT_EQ(formatOfChar(5).fontPointSize(), 16);
    EXPECT_EQ(formatOfChar(6).foreground().color(), QColor(0, 255, 0));
    EXPECT_EQ(formatOfChar(6).fontPointSize(), 8);
}

TEST_P(PenTextWriterTest, FetchedTextStaysTogetherWhenTheCaretMoves)
{
    edit.setText(QStringLiteral("0123456789"));
    edit.setSelStart(5);
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    write(QStringLiteral("ab"));
    writer.commit();
    // The writer keeps its own insertion point, so "cd" still follows "ab" at position 7 although
    // the caret went to 0.
    edit.setSelStart(0); // the user clicks elsewhere during the fetch
    write(QStringLiteral("cd"));
    writer.commit();
    EXPECT_EQ(edit.text(), QStringLiteral("01234abcd56789"));
}

TEST_P(PenTextWriterTest, WritesWhenDueAndEverythingAtTheEnd)
{
    // An interval of 250 becomes due after advance(250000), so the clock counts in units a
    // thousand times finer than the interval.
    writer.setCommitPolicy(250, 4);
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    write(QStringLiteral("ab"));
    EXPECT_TRUE(writer.hasPendingText()) << "not due yet";
    clock.advance(250000);
    writer.commitIfDue();
    EXPECT_FALSE(writer.hasPendingText());
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
    write(QStringLiteral("c"));
    // commit writes whatever is pending, due or not.
    writer.commit();
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

TEST_P(PenTextWriterTest, ADueWriteWaitsForAPauseOfTheLinkForUpToOneMoreInterval)
{
    writer.setCommitPolicy(250, 4);
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    // Inserts without commitIfDue, so each step below alone decides when the write happens.
    const auto insert = [this](const QString& text) {
        for (QChar ch : text)
            writer.insert(ch.unicode(), {});
    };
    insert(QStringLiteral("ab"));
    clock.advance(250000);
    writer.commitIfDue(0); // due, but the link must answer the pen at once
    EXPECT_TRUE(writer.hasPendingText());
    writer.commitIfDue(5); // the pen is still sending for 5 ms
    EXPECT_FALSE(writer.hasPendingText());
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));

    // No pause comes: the text goes in all the same once a second interval has passed.
    insert(QStringLiteral("c"));
    // "c" comes at 250000, right after the previous write; 499000 later it is still held for lack
    // of a pause, and at 500000, two intervals of 250, it goes in with commitIfDue(0) all the
    // same.
    clock.advance(499000);
    writer.commitIfDue(0);
    EXPECT_TRUE(writer.hasPendingText());
    clock.advance(1000);
    writer.commitIfDue(0);
    EXPECT_FALSE(writer.hasPendingText());
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

TEST_P(PenTextWriterTest, UserInputFindsTheWholeText)
{
    // Never due by the clock, so only the key press below can write the text.
    writer.setCommitPolicy(1 << 30, 0);
    // The parameter also decides whether the window counts as hidden, so the key press must write
    // the text in both states.
    writer.setWindowHidden(GetParam());
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    write(QStringLiteral("abc"));
    ASSERT_TRUE(writer.hasPendingText());
    QWidget elsewhere;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    // The key goes to a widget other than the text window, yet the pending text is written out.
    QCoreApplication::sendEvent(&elsewhere, &key);
    EXPECT_FALSE(writer.hasPendingText());
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

TEST_P(PenTextWriterTest, CollapsedWindowTakesTheTextWhenTheFetchStalls)
{
    // A hidden window holds the text even in the immediate run, whose interval is 0: after write
    // it is still pending.
    writer.setWindowHidden(true);
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    write(QStringLiteral("abc"));
    // Traced: the characters came at 0; at 999000 nothing is written, at 1000000 the stall makes
    // the text go in, whatever the interval.
    clock.advance(999000);
    writer.commitIfDue();
    EXPECT_TRUE(writer.hasPendingText());
    clock.advance(1000);
    writer.commitIfDue();
    EXPECT_FALSE(writer.hasPendingText());
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
}

TEST_P(PenTextWriterTest, ParagraphThatGrowsStaysLaidOutInFull)
{
    // The writer drops the growing paragraph's layout before it adds to it; the window must
    // lay it out again in full, or the new text would not show (nor could the caret be drawn).
    edit.setText(QStringLiteral("start "));
    edit.setSelStart(6);
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    // Three rounds of 40 "word " runs, alternating black and red at sizes 8, 9 and 10, give one
    // paragraph that wraps over many lines in 400 pixels.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i)
            write(QStringLiteral("word "), {i % 2 ? 0x0000FF : 0, 8 + i % 3});
        writer.commit();
        const QTextBlock block = edit.document()->firstBlock();
        const QTextLayout* layout = block.layout();
        ASSERT_GT(layout->lineCount(), 1) << "round " << round;
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // block.length() counts the block separator too, so the last line must end one before it
        // to cover every character.
        EXPECT_EQ(last.textStart() + last.textLength(), block.length() - 1) << "round " << round;
        EXPECT_TRUE(edit.cursorRect().isValid()) << "round " << round;
    }
    // 6 for "start " plus 3 × 40 × 5 characters of "word ".
    EXPECT_EQ(edit.textLength(), 6 + 3 * 40 * 5);
}

// The parameter names the runs "immediate" and "deferred".
INSTANTIATE_TEST_SUITE_P(Batching, PenTextWriterTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "deferred" : "immediate"; });

namespace {

// A shown window whose fetched paragraph the writer cuts into pieces early (every 200
// characters instead of thousands), written out after every scan.
class CutParagraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Interval 0 writes at every commitIfDue, that is after each scan.
        writer.setCommitPolicy(0, 0);
        writer.setSplitLength(200);
        // The small window keeps lines short, so the cut paragraph spans many lines.
        edit.resize(300, 200);
        edit.show();
    }

    // Scans of words separated by blanks, as one paragraph; sizes and colours change.
    QString fetchScans(int scans)
    {
        QString all;
        for (int s = 0; s < scans; ++s) {
            // Each scan is its own block, as removeLastBlock expects.
            writer.markBlockStart();
            const QString scan = QStringLiteral("scan%1 with some words ").arg(s);
            for (int i = 0; i < scan.size(); ++i)
                writer.insert(scan[i].unicode(), {i % 3 ? 0x0000FF : 0, 8 + (s + i) % 4 * 2});
            writer.commitIfDue();
            all += scan;
        }
        // Only the plain text is returned, for comparing with the window.
        return all;
    }

    // Every laid-out line of the window: its text and where it stands.
    struct Line {
        QString text;
        qreal top;
        // Tops within half a pixel count as equal, so layout rounding does not fail the
        // comparison.
        bool operator==(const Line& o) const { return text == o.text && std::abs(top - o.top) < 0.5; }
    };
    std::vector<Line> screenLines()
    {
        std::vector<Line> lines;
        QTextDocument* doc = edit.document();
        // documentSize lays out the whole document first, so every block has lines to read below.
        doc->documentLayout()->documentSize();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // A line's y is relative to its block, so the block's top is added to place it in the
            // document.
            const qreal blockTop = doc->documentLayout()->blockBoundingRect(b).top();
            const QTextLayout* layout = b.layout();
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                lines.push_back({b.text().mid(line.textStart(), line.textLength()), blockTop + line.y()});
            }
        }
        return lines;
    }

    RichEdit edit;
    SimClock clock;
    PenTextWriter writer{&edit, clock};
};

} // namespace

TEST_F(CutParagraphTest, CutParagraphLooksTheSameAndIsWholeAgainAtTheEnd)
{
    edit.setText(QStringLiteral("before "));
    edit.setSelStart(7);
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    // The scans come to 910 characters: ten of 22 ("scan0" to "scan9") and thirty of 23, well past
    // the split length of 200.
    const QString text = QStringLiteral("before ") + fetchScans(40);

    ASSERT_GT(writer.temporaryBreaks(), 0) << "the paragraph was never cut";
    // Each temporary break splits off one more block, so the block count is one plus the breaks.
    EXPECT_EQ(edit.document()->blockCount(), 1 + writer.temporaryBreaks());
    EXPECT_EQ(writer.textLength(), text.size()) << "the length never counts the cuts";
    const std::vector<Line> whileCut = screenLines();

    // commit joins the pieces again, leaving no break and a single block.
    writer.commit();
    EXPECT_EQ(writer.temporaryBreaks(), 0);
    EXPECT_EQ(edit.document()->blockCount(), 1);
    EXPECT_EQ(edit.text(), text);
    EXPECT_EQ(writer.textLength(), text.size());
    // The cuts must lie where lines start anyway: the screen shows the same lines.
    const std::vector<Line> whole = screenLines();
    // The cuts are judged by what is laid out: the same number of lines, the same text, the same
    // tops.
    EXPECT_EQ(whileCut.size(), whole.size());
    for (size_t i = 0; i < std::min(whileCut.size(), whole.size()); ++i)
        EXPECT_TRUE(whileCut[i] == whole[i])
            << "line " << i << ": \"" << whileCut[i].text.toStdString() << "\" at "
            << whileCut[i].top << " while cut, \"" << whole[i].text.toStdString() << "\" at "
            << whole[i].top << " whole";

    // One undo takes the whole fetch back, cuts and joins included.
    edit.document()->undo();
    EXPECT_EQ(edit.text(), QStringLiteral("before ")) << "the fetch is one undo step";
}

namespace {

// A family whose lines, at the sizes the cut tests write, follow each other closer than a
// line is high (a negative leading, or a height that is rounded up): inside a paragraph the
// next line starts one line spacing down, while a paragraph ends at its last line's height.
// Empty when the machine has no such font.
QString familyWithLinesCloserThanTheirHeight()
{
    QStringList families = QFontDatabase::families();
    // Sorting makes the chosen family the same from run to run.
    families.sort();
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family))
            continue;
        for (int size = 8; size <= 14; size += 2) {
            QFont font(family);
            font.setPointSize(size);
            // QFontInfo names the family actually used; another name means a substitute, so the
            // family is dropped at its first size.
            if (QFontInfo(font).family() != family)
                break;
            QTextDocument doc;
            doc.setDefaultFont(font);
            // A width of 40 forces "mm mm mm mm" onto at least two lines, so the step between
            // lines can be compared with the first line's height.
            doc.setTextWidth(40);
            doc.setPlainText(QStringLiteral("mm mm mm mm"));
            doc.documentLayout()->documentSize();
            const QTextLayout* layout = doc.firstBlock().layout();
            if (layout->lineCount() >= 2
                && layout->lineAt(1).y() - layout->lineAt(0).y() != layout->lineAt(0).height())
                return family;
        }
    }
    // No installed family qualifies; the caller then skips its test.
    return QString();
}

} // namespace

TEST_F(CutParagraphTest, CutParagraphLooksTheSameWithAFontWhoseLinesOverlap)
{
    const QString family = familyWithLinesCloserThanTheirHeight();
    if (family.isEmpty())
        GTEST_SKIP() << "no font on this machine whose lines stand closer than they are high";
    edit.setText(QStringLiteral("before "));
    edit.setSelStart(7);
    writer.beginFetch(family, false, false);
    const QString text = QStringLiteral("before ") + fetchScans(40);
    // At least two breaks, so more than one cut boundary must line up.
    ASSERT_GT(writer.temporaryBreaks(), 1) << family.toStdString();
    const std::vector<Line> whileCut = screenLines();

    writer.commit();
    EXPECT_EQ(edit.text(), text);
    const std::vector<Line> whole = screenLines();
    // Asserted so that the loop below can index both vectors by whole.size().
    ASSERT_EQ(whileCut.size(), whole.size()) << family.toStdString();
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_TRUE(whileCut[i] == whole[i])
            << family.toStdString() << ", line " << i << ": at " << whileCut[i].top << " while cut, at "
            << whole[i].top << " whole";
    // The joined paragraph keeps the format it had: the cuts leave no margins behind.
    const QTextBlockFormat format = edit.document()->firstBlock().blockFormat();
    EXPECT_FALSE(format.hasProperty(QTextFormat::BlockTopMargin));
    EXPECT_FALSE(format.hasProperty(QTextFormat::BlockBottomMargin));

    edit.document()->undo();
    EXPECT_EQ(edit.text(), QStringLiteral("before "));
}

TEST_F(CutParagraphTest, RemovalOfTheLastBlockLeavesTheCutsAlone)
{
    writer.beginFetch(QStringLiteral("Courier New"), false, false);
    const QString kept = fetchScans(30);
    // The kept text is already cut before the last block starts.
    ASSERT_GT(writer.temporaryBreaks(), 0);
    writer.markBlockStart();
    for (QChar ch : QStringLiteral("lost scan"))
        writer.insert(ch.unicode(), {});
    writer.commitIfDue();
    // Only the characters after the last mark go; none of the earlier pieces is touched.
    EXPECT_EQ(writer.removeLastBlock().text, QStringLiteral("lost scan"));
    // The length equals the kept text alone, the cuts not counted.
    EXPECT_EQ(writer.textLength(), kept.size());
    writer.commit();
    EXPECT_EQ(edit.text(), kept);
}

TEST_F(CutParagraphTest, InputAndResizeJoinThePieces)
{
    struct Case {
        const char* name;
        std::function<void(RichEdit&)> act;
    };
    const Case cases[] = {
        {"key press", [](RichEdit&) {
             QWidget elsewhere;
             QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
             // The key goes to another widget, as in the earlier key test.
             QCoreApplication::sendEvent(&elsewhere, &key);
         }},
        {"resize", [](RichEdit& e) { e.resize(e.width() + 80, e.height()); }},
    };
    for (const Case& c : cases) {
        // clear and beginFetch start each case on an empty window with no breaks left over.
        edit.clear();
        writer.beginFetch(QStringLiteral("Courier New"), false, false);
        const QString text = fetchScans(30);
        ASSERT_GT(writer.temporaryBreaks(), 0) << c.name;
        c.act(edit);
        // Either act joins every piece: no break remains and one block holds the whole text.
        EXPECT_EQ(writer.temporaryBreaks(), 0) << c.name;
        EXPECT_EQ(edit.document()->blockCount(), 1) << c.name;
        EXPECT_EQ(edit.text(), text) << c.name;
    }
}
