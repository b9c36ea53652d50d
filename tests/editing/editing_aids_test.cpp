// SPDX-License-Identifier: GPL-3.0-or-later
// The editing commands of the main window on a real text window: tab width cycle, word wrap,
// the font command, the edit colour for typed text, the link command and the clipboard.
#include "editor/editing_aids.h"

#include "editor/rich_edit.h"
#include "support/recording_desktop.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using vellix::EditingAids;
using vellix::RichEdit;
using vellix::test::ShownPrompt;

namespace {

// Fixture shared by every test below: an editing-aids object bound to a real text window inside a
// parent widget. Positions passed to select, setSelStart and formatAt count a line break as the
// two characters CR LF.
class EditingAidsTest : public ::testing::Test {
protected:
    // The format of the character at a CR LF position.
    QTextCharFormat formatAt(int position)
    {
        QTextCursor cursor(edit.document());
        // QTextCursor::charFormat gives the format of the character before the cursor, so the
        // cursor goes one past the converted position to read the character at it.
        cursor.setPosition(edit.toDocumentPosition(position) + 1);
        return cursor.charFormat();
    }

    QList<qreal> tabStopsOfParagraph(int block)
    {
        QList<qreal> points;
        for (const auto& tab : edit.document()->findBlockByNumber(block).blockFormat().tabPositions())
            points.append(std::round(tab.position * 72.0 / 96.0 * 20.0) / 20.0); // in twips
        return points;
    }

    // Declared before window, edit and aids, so these are built before them and destroyed after
    // them.
    vellix::test::ScriptedPrompts prompts;
    vellix::test::RecordingDesktop desktop;
    QWidget window;
    // Needs window to be declared above it, because members are built in declaration order.
    RichEdit edit{&window};
    EditingAids aids{&edit, &window};
};

// Thirty-two stops starting at zero, for example 0, 120, 240 … 3720 for a step of 120.
QList<qreal> stopsEvery(qreal step)
{
    QList<qreal> stops;
    for (int i = 0; i < 32; ++i)
        stops.append(i * step);
    return stops;
}

} // namespace

TEST_F(EditingAidsTest, TabWidthCyclesWideNarrowNormal)
{
    edit.setText(QStringLiteral("a\tb\nc\td\ne"));
    // The selection is collapsed to a caret at 3 after every click, as checked in the loop.
    edit.select(3, 2);
    EXPECT_EQ(aids.tabWidthState(), EditingAids::Wide);
    // Each row holds the stops that one click sets on all three paragraphs, and the state it
    // leaves behind: Wide gives stops every 120 points, Narrow every 8, Normal clears them, and
    // then the cycle starts again.
    const struct { QList<qreal> stops; int next; } steps[] = {
        {stopsEvery(120), EditingAids::Narrow},
        {stopsEvery(8), EditingAids::Normal},
        {{}, EditingAids::Wide},
        {stopsEvery(120), EditingAids::Narrow},
    };
    for (const auto& step : steps) {
        aids.TabulatorweiteClick();
        for (int block = 0; block < 3; ++block)
            EXPECT_EQ(tabStopsOfParagraph(block), step.stops) << "paragraph " << block;
        EXPECT_EQ(aids.tabWidthState(), step.next);
        EXPECT_EQ(edit.selStart(), 3);
        EXPECT_EQ(edit.selLength(), 0);
        EXPECT_TRUE(edit.updatesEnabled());
    }
}

TEST_F(EditingAidsTest, WordWrapTogglesAndPutsTheCaretAtTheSelectionEnd)
{
    edit.setText(QStringLiteral("one two\nthree"));
    ASSERT_TRUE(edit.wordWrap());
    // In "one two\r\nthree" this selection runs from 2 to 10, so the caret must end up at 10 after
    // the toggle.
    edit.select(2, 8);
    aids.B_UmbruchClick();
    EXPECT_FALSE(edit.wordWrap());
    EXPECT_EQ(edit.selStart(), 10);
    EXPECT_EQ(edit.selLength(), 0);
    // The selection is already empty, so toggling back keeps the caret where it is.
    aids.B_UmbruchClick();
    EXPECT_TRUE(edit.wordWrap());
    EXPECT_EQ(edit.selStart(), 10);
}

TEST_F(EditingAidsTest, FontWithoutSelectionWarnsAndChangesTheWholeText)
{
    edit.setText(QStringLiteral("first\nsecond"));
    edit.setSelStart(4);
    // With no selection, the command shows this warning and then applies the font to the whole
    // text.
    aids.setFontWarningProvider([] { return QStringLiteral("whole text!"); });
    QFont chosen(QStringLiteral("Courier New"), 20);
    chosen.setBold(true);
    chosen.setUnderline(true);
    prompts.textFontAnswers = {std::pair{chosen, QColor(Qt::black)}};
    aids.Format1Click();

    ASSERT_EQ(prompts.count(ShownPrompt::Message), 1);
    EXPECT_EQ(prompts.lastText(ShownPrompt::Message), QStringLiteral("whole text!"));
    EXPECT_EQ(prompts.shown.first().kind, ShownPrompt::Message) << "the warning comes before the dialog";
    // Positions 0 and 4 lie in "first" and 7 and 12 in "second" (5 and 6 are the CR LF), so both
    // paragraphs are checked.
    for (int position : {0, 4, 7, 12}) {
        const QTextCharFormat format = formatAt(position);
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("Courier New")) << position;
        EXPECT_EQ(format.fontPointSize(), 20) << position;
        EXPECT_EQ(format.fontWeight(), QFont::Bold) << position;
        EXPECT_TRUE(format.fontUnderline()) << position;
        EXPECT_FALSE(format.fontItalic()) << position;
    }
    EXPECT_EQ(edit.selStart(), 4);
    EXPECT_EQ(edit.selLength(), 0);
}

TEST_F(EditingAidsTest, FontWithSelectionChangesOnlyIt)
{
    edit.setText(QStringLiteral("abcdef"));
    edit.select(2, 2);
    prompts.textFontAnswers = {std::pair{QFont(QStringLiteral("Courier New"), 30), QColor(Qt::black)}};
    aids.Format1Click();
    EXPECT_EQ(prompts.count(ShownPrompt::Message), 0);
    EXPECT_EQ(formatAt(2).fontPointSize(), 30);
    EXPECT_EQ(formatAt(3).fontPointSize(), 30);
    // Only c and d at 2 and 3 were selected, so their neighbours must keep their old size.
    EXPECT_NE(formatAt(1).fontPointSize(), 30);
    EXPECT_NE(formatAt(4).fontPointSize(), 30);
    EXPECT_EQ(edit.selStart(), 2);
    EXPECT_EQ(edit.selLength(), 0);
}

TEST_F(EditingAidsTest, FontCancelledChangesNothingButClearsTheSelection)
{
    edit.setText(QStringLiteral("abcdef"));
    const qreal before = formatAt(0).fontPointSize();
    edit.select(1, 3);
    // Colours the whole text first, so the test can show that cancelling leaves the colour
    // unchanged as well as the size.
    edit.selectAll();
    edit.setInsertColor(QColor(0x11, 0x22, 0x33));
    edit.select(1, 3);
    // An empty answer stands for the dialog being cancelled.
    prompts.textFontAnswers = {std::nullopt};
    aids.Format1Click();
    for (int position = 0; position < 6; ++position) {
        EXPECT_EQ(formatAt(position).fontPointSize(), before);
        EXPECT_EQ(formatAt(position).foreground().color(), QColor(0x11, 0x22, 0x33));
    }
    EXPECT_EQ(edit.selStart(), 1);
    EXPECT_EQ(edit.selLength(), 0);
}

TEST_F(EditingAidsTest, FontDialogShowsTheTextColourAndOkAppliesColourUnderlineAndStrikeOut)
{
    edit.setText(QStringLiteral("abcdef"));
    edit.selectAll();
    edit.setInsertColor(QColor(0x99, 0x66, 0x33));
    edit.select(2, 2);
    QFont chosen(QStringLiteral("Courier New"), 14);
    chosen.setItalic(true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    prompts.textFontAnswers = {std::pair{chosen, QColor(0x00, 0x00, 0x80)}};
    aids.Format1Click();

    ASSERT_EQ(prompts.textFontRequests.size(), 1);
    const vellix::TextFontRequest& shown = prompts.textFontRequests.first();
    // The dialog opens with the colour of the selected text, not a fixed default.
    EXPECT_EQ(shown.color, QColor(0x99, 0x66, 0x33)) << "preset from the selection";
    EXPECT_EQ(shown.colorNames.size(), vellix::standardTextColors().size());
    EXPECT_FALSE(shown.colorCaption.isEmpty());
    for (int position : {2, 3}) {
        const QTextCharFormat format = formatAt(position);
        EXPECT_EQ(format.foreground().color(), QColor(0x00, 0x00, 0x80)) << position;
        EXPECT_TRUE(format.fontUnderline()) << position;
        EXPECT_TRUE(format.fontStrikeOut()) << position;
        EXPECT_TRUE(format.fontItalic()) << position;
        EXPECT_EQ(format.fontPointSize(), 14) << position;
    }
    // Characters outside the selection keep their old colour and gain no strike-out.
    for (int position : {1, 4}) {
        EXPECT_EQ(formatAt(position).foreground().color(), QColor(0x99, 0x66, 0x33)) << position;
        EXPECT_FALSE(formatAt(position).fontStrikeOut()) << position;
    }
}

TEST_F(EditingAidsTest, FontDialogOfAnUncolouredTextShowsTheWindowsTextColour)
{
    edit.setText(QStringLiteral("abc"));
    edit.select(0, 1);
    prompts.textFontAnswers = {std::nullopt};
    aids.Format1Click();
    ASSERT_EQ(prompts.textFontRequests.size(), 1);
    // With no colour set on the text, the dialog opens with the window palette's text colour.
    EXPECT_EQ(prompts.textFontRequests.first().color, edit.palette().color(QPalette::Text));
}

TEST_F(EditingAidsTest, TypedCharactersTakeTheEditColourControlKeysDoNot)
{
    vellix::PcSettings settings;
    // The value is read as 0x00BBGGRR, so red is in the low byte; 0x000000FF further down is
    // therefore pure red.
    settings.farbeEdit = 0x00336699; // blue 0x33, green 0x66, red 0x99
    // The provider captures settings by reference, so the later change to farbeEdit applies to the
    // next key press.
    aids.setSettingsProvider([&] { return settings; });
    const QColor editColour(0x99, 0x66, 0x33);
    edit.setText(QStringLiteral("scan"));
    edit.selectAll();
    edit.setInsertColor(Qt::black);
    edit.setSelStart(4);

    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.insertionAttributes().foreground().color(), QColor(Qt::black)) << "Enter";
    QTest::keyClick(&edit, Qt::Key_Tab);
    // Tab followed by Backspace leaves the text as it was, but neither key may change the
    // insertion colour.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.insertionAttributes().foreground().color(), QColor(Qt::black)) << "Tab, Backspace";

    QTest::keyClick(&edit, Qt::Key_X);
    EXPECT_EQ(edit.text(), QStringLiteral("scan\r\nx"));
    // Position 6 is the x typed after "scan" and CR LF; position 3 is the old n, which stays
    // black.
    EXPECT_EQ(formatAt(6).foreground().color(), editColour);
    EXPECT_EQ(formatAt(3).foreground().color(), QColor(Qt::black));

    // Typing over a selection: the new character is coloured, the rest is untouched.
    settings.farbeEdit = 0x000000FF;
    // Replaces "ca" with one blank, giving "s n"; only the new character at 1 takes the red
    // colour.
    edit.select(1, 2);
    QTest::keyClick(&edit, Qt::Key_Space);
    EXPECT_EQ(edit.text(), QStringLiteral("s n\r\nx"));
    EXPECT_EQ(formatAt(1).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(0).foreground().color(), QColor(Qt::black));
    EXPECT_EQ(formatAt(2).foreground().color(), QColor(Qt::black));
}

namespace {

// One row of the link command table. The caret is set before the command runs, and handedOver is
// the only string the desktop should be asked to open.
struct LinkCase {
    const char* name;
    const char* text;
    int caret;
    int selStart;     // the selection the command leaves
    int selLength;
    const char* handedOver;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& os, const LinkCase& c) { return os << c.name; }

class LinkCommand : public EditingAidsTest, public ::testing::WithParamInterface<LinkCase> {};

} // namespace

TEST_P(LinkCommand, SelectsTheExpressionAtTheCaretAndOpensIt)
{
    const LinkCase& c = GetParam();
    edit.setText(QString::fromLatin1(c.text));
    edit.setSelStart(c.caret);
    aids.httpClick();
    EXPECT_EQ(edit.selStart(), c.selStart);
    EXPECT_EQ(edit.selLength(), c.selLength);
    EXPECT_EQ(desktop.opened, QStringList{QString::fromLatin1(c.handedOver)});
    EXPECT_EQ(prompts.beeps, 0);
}

// A blank after the expression is part of the selection and is handed over with it. A line break
// or a tab ends the expression without being included. With the caret between two blanks, the
// second blank alone is selected.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinkCommand,
    ::testing::Values(
        LinkCase{"InsideAnAddressFollowedByABlank", "see www.vellix.de now", 9, 4, 14, "www.vellix.de "},
        LinkCase{"AtTheEndOfTheLastWord", "open notes.txt", 14, 5, 9, "notes.txt"},
        LinkCase{"BetweenTwoBlanks", "a  b", 2, 2, 1, " "},
        LinkCase{"AfterAWordBeforeABlank", "word more", 4, 0, 5, "word "},
        LinkCase{"AtTheStartOfTheText", "mail@vellix.de rest", 0, 0, 15, "mail@vellix.de "},
        // The line break ends the expression; the selection stops before it.
        LinkCase{"BeforeALineBreak", "x http://a.b\nnext", 6, 2, 10, "http://a.b"},
        LinkCase{"AfterATab", "col\t/tmp/file", 8, 4, 9, "/tmp/file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditingAidsTest, LinkHandsOverAtMost80Characters)
{
    const QString expression(100, QLatin1Char('e'));
    edit.setText(QStringLiteral("x ") + expression + QStringLiteral(" y"));
    edit.setSelStart(50);
    aids.httpClick();
    EXPECT_EQ(edit.selStart(), 2);
    // The selection covers all 100 letters plus the trailing blank, which is 101 characters from
    // position 2; only the first 80 letters are handed over, and the blank is not among them.
    EXPECT_EQ(edit.selLength(), 101);
    EXPECT_EQ(desktop.opened, QStringList{expression.left(80)});
}

TEST_F(EditingAidsTest, LinkScanStopsAfter255Characters)
{
    const QString expression(300, QLatin1Char('e'));
    edit.setText(expression + QStringLiteral(" tail"));
    edit.setSelStart(280);
    aids.httpClick();
    // The expression runs to 300 characters, but the selection stops at 255 from the start of the
    // text, and what is handed over is still capped at 80.
    EXPECT_EQ(edit.selStart(), 0);
    EXPECT_EQ(edit.selLength(), 255);
    EXPECT_EQ(desktop.opened, QStringList{expression.left(80)});
}

TEST_F(EditingAidsTest, LinkTakesAnExistingSelectionAsItIs)
{
    edit.setText(QStringLiteral("open two words please"));
    edit.select(5, 9);
    aids.httpClick();
    // The blank inside an existing selection is kept, and the selection length is left unchanged.
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("two words")});
    EXPECT_EQ(edit.selLength(), 9);
}

TEST_F(EditingAidsTest, LinkBeepsWhenNothingCouldBeOpened)
{
    // The desktop reports that it failed to open, so one attempt is recorded and one beep follows.
    desktop.answer = false;
    edit.setText(QStringLiteral("nowhere"));
    aids.httpClick();
    EXPECT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(prompts.beeps, 1);

    // Nothing at the caret: nothing is handed over, the beep says so.
    edit.setText(QStringLiteral("text "));
    // The caret sits after the last blank, so no expression is found; there is no second open
    // attempt, only a second beep.
    edit.setSelStart(5);
    aids.httpClick();
    EXPECT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(prompts.beeps, 2);
}

TEST_F(EditingAidsTest, ClipboardCommands)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    edit.setText(QStringLiteral("one two\nthree"));
    edit.select(4, 6);
    aids.EditCopy();
    // The selection spans "two", CR LF and t, but the plain-text flavour on the clipboard holds
    // only a single line feed. HTML and RTF flavours are offered as well.
    EXPECT_EQ(clipboard->mimeData()->text(), QStringLiteral("two\nt"));
    EXPECT_TRUE(clipboard->mimeData()->hasHtml());
    EXPECT_TRUE(clipboard->mimeData()->data(QStringLiteral("text/rtf")).startsWith("{\\rtf"));

    edit.select(0, 4);
    aids.EditCut();
    EXPECT_EQ(clipboard->text(), QStringLiteral("one "));
    EXPECT_EQ(edit.text(), QStringLiteral("two\r\nthree"));

    edit.setSelStart(9);
    // In "two\r\nthree" position 9 lies before the last e, so "one " is inserted there.
    aids.EditPaste();
    EXPECT_EQ(edit.text(), QStringLiteral("two\r\nthreone e"));

    edit.select(0, 5);
    // Removes "two" and its CR LF, which are five positions.
    aids.EditLoeschenItemClick();
    EXPECT_EQ(edit.text(), QStringLiteral("threone e"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("one ")) << "delete leaves the clipboard alone";

    aids.EditSelectallItemClick();
    EXPECT_EQ(edit.selStart(), 0);
    EXPECT_EQ(edit.selLength(), 9);
}
