// SPDX-License-Identifier: GPL-3.0-or-later
// The text window's tab stops, find and laid-out line count.
#include "editor/rich_edit.h"

#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

using vellix::RichEdit;

// Exercises RichEdit directly: its find, its paragraph tab stops and its laid-out line count.
// findText(needle, start, length) ignores case and returns a hit only if the whole match lies
// between start and start + length. Otherwise it returns -1, and it also returns -1 for an empty
// needle and for a start that is negative or at or past the end. Positions count each line break
// as CR LF, two characters. Tab stops are set in points on the paragraphs the selection touches,
// and at most 32 are kept. lineCount counts laid-out lines without an empty last line, so with
// word wrap on it follows the widget's width.
TEST(RichEditFind, SearchesCaseInsensitivelyInsideTheRange)
{
    RichEdit edit;
    // CR LF positions: "Alpha" 0, break 5-6, "beta ALPHA" 7, "alpha" at 12, break 17-18, "x" 19.
    edit.setText(QStringLiteral("Alpha\nbeta ALPHA\nx"));
    struct Case { const char* needle; int start, length, hit; };
    const Case cases[] = {
        {"alpha", 0, 100, 0},
        {"alpha", 1, 100, 12},
        {"ALPHA", 12, 5, 12},  // exactly the range
        {"alpha", 12, 4, -1},  // the hit would end outside the range
        {"alpha", 13, 100, -1},
        {"x", 0, 19, -1},      // just before it
        {"x", 0, 20, 19},
        {"a\r\nb", 0, 100, 4}, // a hit across a line break
        {"beta", 6, 100, 7},   // a start between CR and LF
        {"", 0, 100, -1},
        {"x", 20, 100, -1},    // start at the end
        {"x", 500, 100, -1},   // start beyond the end
        {"x", -3, 100, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(edit.findText(QString::fromLatin1(c.needle), c.start, c.length), c.hit)
            << c.needle << " from " << c.start << " for " << c.length;
}

TEST(RichEditFind, ReachesDeepIntoALongText)
{
    RichEdit edit;
    QString text;
    for (int line = 0; line < 3000; ++line)
        text += QStringLiteral("line %1 of the list\n").arg(line);
    edit.setText(text);
    const int expected = edit.text().indexOf(QStringLiteral("line 2999 "));
    // The target must lie past 60000, so that a search from 0 spanning 65000 characters cannot
    // reach its end.
    ASSERT_GT(expected, 60000);
    EXPECT_EQ(edit.findText(QStringLiteral("LINE 2999 "), expected - 10, 65000), expected);
    EXPECT_EQ(edit.findText(QStringLiteral("line 2999 "), 0, 65000), -1);
}

TEST(RichEditTabStops, KeepsAtMost32StopsInPoints)
{
    RichEdit edit;
    edit.setText(QStringLiteral("a\tb\nc\td"));
    edit.selectAll();
    QList<qreal> stops;
    // 255 stops are offered, 8 points apart, and only the first 32 of them stay.
    for (int i = 0; i < 255; ++i)
        stops.append(i * 8.0);
    edit.setParagraphTabStops(stops);
    // Position 0 lies in "a\tb" and position 5 in "c\td", after the break at 3 and 4; both
    // paragraphs got the stops.
    for (int position : {0, 5}) {
        edit.setSelStart(position);
        EXPECT_EQ(edit.paragraphTabStops(), stops.mid(0, 32)) << position;
    }
    edit.selectAll();
    edit.setParagraphTabStops({});
    EXPECT_TRUE(edit.paragraphTabStops().isEmpty());
}

TEST(RichEditTabStops, ChangeOnlyTheParagraphsOfTheSelection)
{
    RichEdit edit;
    edit.setText(QStringLiteral("one\ntwo\nthree"));
    // Position 6 lies in "two" (5 to 7); only that paragraph gets the stop.
    edit.select(6, 1); // inside "two"
    edit.setParagraphTabStops({36.0});
    edit.setSelStart(0);
    EXPECT_TRUE(edit.paragraphTabStops().isEmpty());
    edit.setSelStart(6);
    EXPECT_EQ(edit.paragraphTabStops(), QList<qreal>{36.0});
    // Position 11 lies in "three", which starts at 10 after the second break.
    edit.setSelStart(11);
    EXPECT_TRUE(edit.paragraphTabStops().isEmpty());
}

TEST(RichEditLines, CountsLaidOutLinesWithoutAnEmptyLastLine)
{
    RichEdit edit;
    edit.setWordWrap(false);
    struct Case { const char* text; int lines; };
    const Case cases[] = {
        {"", 0}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\n\nb\n", 3}, {"\n", 1}, {"\n\n", 2},
    };
    for (const auto& c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.lineCount(), c.lines) << '"' << c.text << '"';
    }
}

TEST(RichEditLines, WrappedLinesCountWhenTheWindowNarrows)
{
    RichEdit edit;
    // Twenty 40-letter words on one line, then "end" on a second line.
    edit.setText(QString(40, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(20) + QStringLiteral("\nend"));
    edit.resize(2000, 300);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const int wide = edit.lineCount();
    edit.resize(200, 300);
    const int narrow = edit.lineCount();
    EXPECT_GT(narrow, wide);
    edit.setWordWrap(false);
    // With wrapping off, only the two paragraphs are counted, whatever the width.
    EXPECT_EQ(edit.lineCount(), 2);
}
