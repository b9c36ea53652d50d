// SPDX-License-Identifier: GPL-3.0-or-later
// Marks over the text window's text: wavy or dotted lines under words and filled
// backgrounds. They are painted with the window, for the part that is painted, and are no
// part of the document, so that neither its history, its modified flag nor its files see them.
#include "rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace vellix {

namespace {

// The line of a laid-out paragraph that holds a position of the paragraph, found by halving:
// a paragraph of a long scan without line breaks has thousands of lines.
int lineIndexAt(const QTextLayout& layout, int position)
{
    int lo = 0;
    int hi = layout.lineCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (layout.lineAt(mid).textStart() <= position)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void drawWave(QPainter& painter, qreal x1, qreal x2, qreal y, const QColor& color)
{
    // Two pixels up and down every four pixels, as spelling checkers draw it.
    constexpr qreal amplitude = 1.5;
    constexpr qreal halfPeriod = 2.0;
    QPainterPath path(QPointF(x1, y));
    bool up = true;
    for (qreal x = x1 + halfPeriod; x < x2 + halfPeriod; x += halfPeriod) {
        path.lineTo(std::min(x, x2), y + (up ? -amplitude : amplitude));
        up = !up;
    }
    painter.setPen(QPen(color, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void drawDots(QPainter& painter, qreal x1, qreal x2, qreal y, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (qreal x = x1 + 1; x < x2; x += 3.0)
        painter.drawRect(QRectF(x - 0.75, y - 0.75, 1.5, 1.5));
}

} // namespace

void RichEdit::setMarkerSource(MarkerSource source)
{
    markerSource_ = std::move(source);
    viewport()->update();
}

void RichEdit::refreshMarkers()
{
    viewport()->update();
}

void RichEdit::setMarkersShown(bool shown)
{
    if (markersShown_ == shown)
        return;
    markersShown_ = shown;
    viewport()->update();
}

std::pair<int, int> RichEdit::visibleRange() const
{
    return rangeOf(viewport()->rect());
}

std::pair<int, int> RichEdit::rangeOf(const QRect& viewportRect) const
{
    const QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;
    // Whole lines: from the start of the line at the top edge to the end of the line at the
    // bottom edge.
    auto lineBounds = [doc](int position) -> std::pair<int, int> {
        const QTextBlock block = doc->findBlock(position);
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() == 0)
            return {block.position(), block.position() + block.length() - 1};
        const QTextLine line = layout->lineAt(lineIndexAt(*layout, position - block.position()));
        const int start = block.position() + line.textStart();
        return {start, start + line.textLength()};
    };
    const int top = cursorForPosition(QPoint(0, viewportRect.top())).position();
    const int bottom = cursorForPosition(QPoint(viewport()->width(), viewportRect.bottom())).position();
    const int from = lineBounds(std::clamp(top, 0, last)).first;
    const int to = lineBounds(std::clamp(bottom, 0, last)).second;
    return {from, std::max(from, std::min(to, last))};
}

void RichEdit::paintEvent(QPaintEvent* event)
{
    if (!markersShown_ || !markerSource_) {
        QTextEdit::paintEvent(event);
        return;
    }
    const auto [from, to] = rangeOf(event->rect());
    const std::vector<TextMarker> markers = markerSource_(from, to);
    if (markers.empty()) {
        QTextEdit::paintEvent(event);
        return;
    }
    {
        // Backgrounds first, so that the text stands on them.
        QPainter painter(viewport());
        painter.setClipRect(event->rect());
        paintMarkers(painter, markers, from, to, true);
    }
    QTextEdit::paintEvent(event);
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    paintMarkers(painter, markers, from, to, false);
}

void RichEdit::paintMarkers(QPainter& painter, const std::vector<TextMarker>& markers, int from, int to,
                            bool backgrounds) const
{
    const QTextDocument* doc = document();
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const TextMarker& marker : markers) {
        if ((marker.style == MarkerStyle::Highlight) != backgrounds || marker.length <= 0)
            continue;
        // Only the part in the painted lines: a mark may be longer than the window.
        int start = std::max(marker.position, from);
        const int end = std::min(marker.position + marker.length, to);
        while (start < end) {
            const QTextBlock block = doc->findBlock(start);
            const QTextLayout* layout = block.layout();
            if (!block.isValid() || !layout || layout->lineCount() == 0)
                break;
            const int blockEnd = block.position() + block.length() - 1;
            const QTextLine line = layout->lineAt(lineIndexAt(*layout, start - block.position()));
            const int lineEnd = block.position() + line.textStart() + line.textLength();
            const int pieceEnd = std::min({end, lineEnd, blockEnd});
            if (pieceEnd > start) {
                const QPointF origin = layout->position() - scroll;
                const qreal x1 = origin.x() + line.cursorToX(start - block.position());
                const qreal x2 = origin.x() + line.cursorToX(pieceEnd - block.position());
                const qreal top = origin.y() + line.y();
                const qreal baseline = top + line.ascent();
                const qreal below = baseline + std::max<qreal>(2.0, line.descent() * 0.6);
                switch (marker.style) {
                case MarkerStyle::Highlight:
                    painter.fillRect(QRectF(QPointF(std::min(x1, x2), top), QPointF(std::max(x1, x2), top + line.height())),
                                     marker.color);
                    break;
                case MarkerStyle::Wavy: drawWave(painter, std::min(x1, x2), std::max(x1, x2), below, marker.color); break;
                case MarkerStyle::Dotted: drawDots(painter, std::min(x1, x2), std::max(x1, x2), below, marker.color); break;
                }
            }
            // On to the next line, or over the paragraph break to the next paragraph.
            start = pieceEnd >= blockEnd ? blockEnd + 1 : std::max(pieceEnd, start + 1);
        }
    }
}

} // namespace vellix
