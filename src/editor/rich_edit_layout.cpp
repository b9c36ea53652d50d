// SPDX-License-Identifier: GPL-3.0-or-later
// RichEdit: paragraph tab stops, find and the laid-out line count.
#include "rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vellix {

namespace {

// The paragraph format holds tab positions in Qt's layout unit, pixels at 96 dpi; the
// program speaks of points, as the text window's documents do.
constexpr qreal kPixelsPerPoint = 96.0 / 72.0;
constexpr int kMaxTabStops = 32;
// Paragraphs longer than this keep their shaped glyphs between layout, caret and painting.
constexpr int kLongParagraph = 10000;

// The CR LF text from crlfStart on, at most length characters; paragraph breaks as CR LF and
// line separators as vertical tabs, as RichEdit::text() gives them.
QString crlfSlice(const QTextDocument* doc, int crlfStart, int length)
{
    QString out;
    if (length <= 0)
        return out;
    out.reserve(length);
    // First paragraph whose CR LF range reaches crlfStart: its start in CR LF positions is
    // position + block number, its text is followed by the two break characters.
    QTextBlock block;
    {
        int lo = 0;
        int hi = doc->blockCount() - 1;
        while (lo < hi) {
            const int mid = lo + (hi - lo + 1) / 2;
            if (doc->findBlockByNumber(mid).position() + mid <= crlfStart)
                lo = mid;
            else
                hi = mid - 1;
        }
        block = doc->findBlockByNumber(lo);
    }
    int offset = crlfStart - (block.position() + block.blockNumber());
    while (block.isValid() && out.size() < length) {
        QString piece = block.text();
        if (block.next().isValid())
            piece += QLatin1String("\r\n");
        if (offset < piece.size())
            out += QStringView(piece).mid(offset, length - out.size());
        offset = std::max(0, offset - static_cast<int>(piece.size()));
        block = block.next();
    }
    out.replace(QChar::LineSeparator, QLatin1Char('\v'));
    return out;
}

} // namespace

void RichEdit::setParagraphTabStops(const QList<qreal>& points)
{
    QList<QTextOption::Tab> tabs;
    const qsizetype count = std::min<qsizetype>(points.size(), kMaxTabStops);
    tabs.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        tabs.append(QTextOption::Tab(points.at(i) * kPixelsPerPoint, QTextOption::LeftTab));

    QTextBlockFormat format;
    format.setTabPositions(tabs);
    QTextCursor cursor = textCursor();
    cursor.mergeBlockFormat(format);
}

QList<qreal> RichEdit::paragraphTabStops() const
{
    QList<qreal> points;
    const QList<QTextOption::Tab> tabs = textCursor().blockFormat().tabPositions();
    points.reserve(tabs.size());
    // In twips, the finest unit a document stores them in; exact again for whole points.
    for (const QTextOption::Tab& tab : tabs)
        points.append(std::round(tab.position / kPixelsPerPoint * 20.0) / 20.0);
    return points;
}

int RichEdit::findText(const QString& needle, int start, int length) const
{
    // An empty needle would "match" forever at the same place.
    if (needle.isEmpty() || start < 0 || length <= 0 || start >= textLength())
        return -1;
    const QString window = crlfSlice(document(), start, length);
    const qsizetype hit = window.indexOf(needle, 0, Qt::CaseInsensitive);
    return hit < 0 ? -1 : start + static_cast<int>(hit);
}

int RichEdit::lineCount() const
{
    QTextDocument* doc = document();
    // Laying out lazily is fine for painting, but a count needs every paragraph.
    doc->documentLayout()->documentSize();
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QTextLayout* layout = block.layout();
        lines += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
    }
    // A text that ends with a line break (or an empty text) has an empty last line that
    // nobody counts.
    if (doc->lastBlock().length() <= 1)
        --lines;
    return std::max(0, lines);
}

void RichEdit::keepGlyphsOfLongParagraphs(int from, int /*removed*/, int added)
{
    // A paragraph's layout throws its shaped glyphs away once its lines are broken, and every
    // caret position, cursor query and repaint of a line shapes that line again. With word wrap
    // off a paragraph is one line: each keystroke in a long one shaped all of it several times
    // over. Long paragraphs keep their glyphs instead, at the cost of their memory.
    const QTextDocument* doc = document();
    const QTextBlock end = doc->findBlock(from + added).next();
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block != end; block = block.next()) {
        if (block.length() > kLongParagraph)
            block.layout()->setCacheEnabled(true);
    }
}

} // namespace vellix
