// SPDX-License-Identifier: GPL-3.0-or-later
// Positions of the text window count a paragraph break as CR LF; these cases pin the
// mapping that selection, find and the link's removal of a block rely on.
#include "editor/rich_edit.h"

#include <gtest/gtest.h>

using vellix::RichEdit;

TEST(RichEditPositions, TextAndLengthCountBreaksAsTwo)
{
    RichEdit edit;
    edit.setText(QStringLiteral("ab\ncd\r\n\r\nef"));
    EXPECT_EQ(edit.text(), QStringLiteral("ab\r\ncd\r\n\r\nef"));
    EXPECT_EQ(edit.textLength(), edit.text().size());
    EXPECT_EQ(edit.textLength(), 12);
}

TEST(RichEditPositions, SelectionUsesCrlfPositions)
{
    RichEdit edit;
    edit.setText(QStringLiteral("ab\r\ncd\r\nef"));
    struct Case { int start, length; const char* text; };
    const Case cases[] = {
        {0, 2, "ab"}, {4, 2, "cd"}, {1, 4, "b\r\nc"}, {8, 2, "ef"}, {2, 2, "\r\n"}, {9, 5, "f"},
    };
    for (const auto& c : cases) {
        edit.select(c.start, c.length);
        EXPECT_EQ(edit.selText(), QString::fromLatin1(c.text)) << c.start << "," << c.length;
        EXPECT_EQ(edit.selStart(), c.start);
        EXPECT_EQ(edit.selLength(), QString::fromLatin1(c.text).size());
    }
}

TEST(RichEditPositions, ReplaceSelectionAndRemoveBeforeCaret)
{
    RichEdit edit;
    edit.setText(QStringLiteral("one\r\ntwo"));
    edit.setSelStart(5);
    edit.setSelText(QStringLiteral("X\r\nY"));
    EXPECT_EQ(edit.text(), QStringLiteral("one\r\nX\r\nYtwo"));
    EXPECT_EQ(edit.selStart(), 9);
    // Remove the 4 characters before the caret, as a repeat request does.
    edit.select(edit.selStart() - 4, 4);
    edit.clearSelection();
    EXPECT_EQ(edit.text(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(edit.selStart(), 5);
}

TEST(RichEditPositions, RoundTripOfEveryPosition)
{
    RichEdit edit;
    edit.setText(QStringLiteral("a\r\n\r\nbc\r\nd"));
    for (int doc = 0; doc < edit.document()->characterCount(); ++doc)
        EXPECT_EQ(edit.toDocumentPosition(edit.toCrlfPosition(doc)), doc) << doc;
    EXPECT_EQ(edit.toDocumentPosition(2), 1); // between CR and LF: end of paragraph
}
