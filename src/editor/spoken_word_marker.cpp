// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/spoken_word_marker.h"

#include "editor/rich_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextLayout>

namespace vellix {

WordHighlight::WordHighlight(RichEdit* edit) : QObject(edit), edit_(edit)
{
    // Filtering the viewport's events is what lets eventFilter paint the word itself while the
    // window's own marks are switched off.
    edit->viewport()->installEventFilter(this);
    // From now on the window asks only this lambda for the marks of a range [from, to). It passes
    // the query on to the underlying source and adds the spoken word when the two ranges overlap.
    // Example: a word at 10 with length 5 covers [10, 15). A query for [14, 30) gets it, since 10
    // < 30 and 15 > 14. A query for [15, 30) does not, since 15 > 15 fails.
    edit->setMarkerSource([this](int from, int to) {
        // Without an underlying source, the spoken word is the only mark.
        std::vector<TextMarker> marks = underlying_ ? underlying_(from, to) : std::vector<TextMarker>{};
        if (length_ > 0 && position_ < to && position_ + length_ > from)
            marks.push_back({position_, length_, MarkerStyle::Highlight, colour()});
        return marks;
    });
}

void WordHighlight::setUnderlyingSource(MarkerSource source)
{
    // The window is told only after the swap, so anything it redraws already asks the new source.
    underlying_ = std::move(source);
    if (edit_)
        edit_->refreshMarkers();
}

QColor WordHighlight::colour() const
{
    // A light yellow that dark text and every quality colour stay readable on, unlike the
    // selection colour, which a reader would take for a selection.
    return QColor(255, 236, 128);
}

QVector<QRectF> WordHighlight::markRects() const
{
    QVector<QRectF> rects;
    if (!edit_ || length_ <= 0)
        return rects;
    QTextDocument* doc = edit_->document();
    // characterCount() counts the document's closing paragraph separator, so the end is clamped to
    // the last real position; a word reported past the end still gets rectangles.
    const int end = std::min(position_ + length_, doc->characterCount() - 1);
    // Block rectangles from the document layout are in document coordinates; subtracting the
    // scroll bar values turns them into viewport coordinates.
    const QPointF offset(-edit_->horizontalScrollBar()->value(), -edit_->verticalScrollBar()->value());
    for (QTextBlock block = doc->findBlock(position_); block.isValid() && block.position() < end;
         block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft() + offset;
        // from and to are the mark's slice of this block, counted from the block's start;
        // block.length() includes the separator, hence the -1. Example: a block at 100 with length
        // 21 and a mark [95, 130) give from 0 and to 20.
        const int from = std::max(position_, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Each wrapped line gets its own rectangle: the slice is cut to the line's characters,
            // and lines it does not reach end with a >= b.
            const int a = std::max(from, line.textStart());
            const int b = std::min(to, line.textStart() + line.textLength());
            if (a >= b)
                continue;
            // In right-to-left text x2 can lie left of x1, hence min and abs.
            const qreal x1 = line.cursorToX(a);
            const qreal x2 = line.cursorToX(b);
            rects.append(QRectF(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}

void WordHighlight::markWord(int position, int length)
{
    // Marking the same word again returns early: no scroll and no repaint.
    if (position == position_ && length == length_)
        return;
    position_ = position;
    // A negative length counts as 0 and takes the mark away.
    length_ = std::max(0, length);
    // Only a shown mark scrolls the window; taking it away leaves the view where it is.
    if (length_ > 0)
        keepInView();
    // Runs after keepInView, so the rectangles it stores belong to the scroll position that will
    // be painted.
    repaintMark();
}

void WordHighlight::keepInView()
{
    const QVector<QRectF> rects = markRects();
    if (rects.isEmpty())
        return;
    // The union of all line rectangles is kept in view, so a word split over two lines stays whole
    // on screen.
    QRectF r = rects.first();
    for (const QRectF& x : rects)
        r = r.united(x);
    const QRect view = edit_->viewport()->rect();
    QScrollBar* v = edit_->verticalScrollBar();
    // Scrolled so the word stands a line or so inside the window, not at its very edge.
    const int margin = std::min(view.height() / 4, int(r.height()) * 2);
    // Example: a 400 px viewport and a 20 px line give a margin of min(100, 40) = 40. A word above
    // the window scrolls until its top is 40 px below the viewport's top edge.
    if (r.top() < view.top())
        v->setValue(v->value() + int(r.top()) - margin);
    else if (r.bottom() > view.bottom())
        v->setValue(v->value() + int(r.bottom()) - view.height() + margin);
    QScrollBar* h = edit_->horizontalScrollBar();
    // Horizontally, a word that is partly out of view is placed a third of the width from the left
    // edge.
    if (r.left() < view.left() || r.right() > view.right())
        h->setValue(h->value() + int(r.left()) - view.width() / 3);
}

void WordHighlight::repaintMark()
{
    if (!edit_)
        return;
    // The region joins the old and the new rectangles, so one update wipes the old mark and draws
    // the new one. The extra pixel on each side covers the rounding of fractional rectangles.
    QRegion dirty;
    for (const QRectF& r : std::as_const(painted_))
        dirty += r.toAlignedRect().adjusted(-1, -1, 1, 1);
    // painted_ keeps what is drawn now, so that the next call knows what to wipe.
    painted_ = markRects();
    for (const QRectF& r : std::as_const(painted_))
        dirty += r.toAlignedRect().adjusted(-1, -1, 1, 1);
    if (!dirty.isEmpty())
        edit_->viewport()->update(dirty);
}

bool WordHighlight::eventFilter(QObject* watched, QEvent* event)
{
    // When the marks are on, the word already comes through the marker source; painting it here as
    // well would draw it twice.
    if (event->type() == QEvent::Paint && edit_ && watched == edit_->viewport() && length_ > 0
        && !edit_->markersShown()) {
        // The marks are off: painted here, before the text window draws its text over it.
        painted_ = markRects();
        QPainter p(edit_->viewport());
        for (const QRectF& r : std::as_const(painted_))
            p.fillRect(r, colour());
    }
    // Returning the base result leaves the paint event to the viewport, which then draws the text
    // over the filled rectangles.
    return QObject::eventFilter(watched, event);
}

} // namespace vellix
