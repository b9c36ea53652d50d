// SPDX-License-Identifier: GPL-3.0-or-later
// Marks over the text window: drawn under the marked words and nowhere else, asked for the
// painted part of the text only, and never part of the document, its history or its file.
#include "editor/rich_edit.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using vellix::MarkerStyle;
using vellix::RichEdit;
using vellix::TextMarker;

namespace {

class TextMarkers : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit_.resize(420, 240);
        edit_.setWordWrap(true);
        edit_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit_));
    }
    QImage shot() { return edit_.viewport()->grab().toImage(); }

    RichEdit edit_;
};

// The columns and rows where two pictures of the same size differ.
QRect differenceOf(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

} // namespace

TEST_F(TextMarkers, EachStyleIsDrawnAtItsWordOnly)
{
    edit_.setText(QStringLiteral("first line\nsome wrongg word here\nlast line"));
    const int word = edit_.document()->findBlockByNumber(1).position() + 5; // "wrongg"
    QTextCursor at(edit_.document());
    at.setPosition(word);
    const QRect startRect = edit_.cursorRect(at);
    at.setPosition(word + 6);
    const QRect endRect = edit_.cursorRect(at);
    const QImage plain = shot();
    for (MarkerStyle style : {MarkerStyle::Wavy, MarkerStyle::Dotted, MarkerStyle::Highlight}) {
        edit_.setMarkerSource([&](int, int) { return std::vector<TextMarker>{{word, 6, style, QColor(Qt::red)}}; });
        const QRect drawn = differenceOf(plain, shot());
        ASSERT_FALSE(drawn.isEmpty()) << int(style);
        // Within the word's columns and its line, a few pixels below the text at most.
        EXPECT_GE(drawn.left(), startRect.left() - 1) << int(style);
        EXPECT_LE(drawn.right(), endRect.right() + 1) << int(style);
        EXPECT_GE(drawn.top(), startRect.top()) << int(style);
        EXPECT_LE(drawn.bottom(), startRect.bottom() + 4) << int(style);
        if (style != MarkerStyle::Highlight) {
            EXPECT_GT(drawn.bottom(), startRect.center().y()) << "a line under the word";
        }
        // Switched off, the window shows the text alone.
        edit_.setMarkersShown(false);
        EXPECT_EQ(shot(), plain) << int(style);
        edit_.setMarkersShown(true);
    }
}

TEST_F(TextMarkers, NeverChangeTheDocumentItsHistoryOrItsFile)
{
    edit_.setText(QStringLiteral("Ein Satz mit Fehlrn und noch einer.\nZweite Zeile."));
    edit_.setModified(false);
    const int undoSteps = edit_.document()->availableUndoSteps();
    const int revision = edit_.document()->revision();
    const QByteArray saved = edit_.toRtf();
    const QString html = edit_.document()->toHtml();
    edit_.setMarkerSource([](int from, int to) {
        std::vector<TextMarker> marks;
        for (int p = from; p + 3 <= to; p += 7)
            marks.push_back({p, 3, MarkerStyle(p % 3), QColor(0, 0, 255, 120)});
        return marks;
    });
    shot();
    edit_.refreshMarkers();
    edit_.setMarkersShown(false);
    edit_.setMarkersShown(true);
    shot();
    EXPECT_FALSE(edit_.isModified());
    EXPECT_EQ(edit_.document()->availableUndoSteps(), undoSteps);
    EXPECT_EQ(edit_.document()->revision(), revision);
    EXPECT_EQ(edit_.toRtf(), saved);
    EXPECT_EQ(edit_.document()->toHtml(), html);
}

TEST_F(TextMarkers, AreAskedForTheVisiblePartOnly)
{
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QStringLiteral("line %1 with some words").arg(i, 4, 10, QLatin1Char('0'));
    edit_.setText(lines.join(QLatin1Char('\n')));
    const int length = edit_.document()->characterCount() - 1;
    std::vector<std::pair<int, int>> asked;
    edit_.setMarkerSource([&](int from, int to) {
        asked.emplace_back(from, to);
        return std::vector<TextMarker>{};
    });
    for (int scroll : {0, 1, 2}) { // top, middle, bottom
        QScrollBar* bar = edit_.verticalScrollBar();
        bar->setValue(bar->maximum() * scroll / 2);
        asked.clear();
        shot();
        ASSERT_FALSE(asked.empty());
        const auto [first, last] = edit_.visibleRange();
        // The range shown is a few lines of a long text, and it holds the line at the top.
        EXPECT_LT(last - first, 40 * 24) << scroll;
        EXPECT_EQ(edit_.cursorForPosition(QPoint(2, 2)).block().position(), first) << scroll;
        for (const auto& [from, to] : asked) {
            EXPECT_GE(from, first) << scroll;
            EXPECT_LE(to, last) << scroll;
        }
        if (scroll == 0) {
            EXPECT_EQ(first, 0);
        }
        if (scroll == 2) {
            EXPECT_EQ(last, length);
        }
    }
}
