// SPDX-License-Identifier: GPL-3.0-or-later
#include "pen_text_writer.h"

#include "editor/rich_edit.h"
#include "link_clock.h"

#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace vellix {

// Writes the waiting text out before user input reaches any window, so that whatever the
// user does next (save, print, edit, close) works on the whole text.
class PenTextWriter::InputWatch : public QObject {
public:
    explicit InputWatch(PenTextWriter& writer) : writer_(writer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::Drop:
            writer_.commitWhenIdle();
            break;
        case QEvent::Resize:
            // Other line widths: the temporary breaks no longer lie where lines start.
            if (writer_.isTextViewport(watched))
                writer_.commitWhenIdle();
            break;
        default:
            break;
        }
        return false;
    }

private:
    PenTextWriter& writer_;
};

PenTextWriter::PenTextWriter(RichEdit* textWindow, LinkClock& clock)
    : edit_(textWindow), clock_(clock), inputWatch_(std::make_unique<InputWatch>(*this))
{
}

PenTextWriter::~PenTextWriter()
{
    watchInput(false);
}

void PenTextWriter::watchInput(bool on)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (on == watching_ || !app)
        return;
    watching_ = on;
    if (on)
        app->installEventFilter(inputWatch_.get());
    else
        app->removeEventFilter(inputWatch_.get()); // safe while the filter runs
}

bool PenTextWriter::isTextViewport(const QObject* object) const
{
    return edit_ && object == edit_->viewport();
}

void PenTextWriter::setTextWindow(RichEdit* textWindow)
{
    commit();
    edit_ = textWindow;
    insert_ = QTextCursor();
    blockStart_.reset();
    splits_.clear();
    undoStepsAfterWrite_ = -1;
}

void PenTextWriter::setCommitPolicy(int minIntervalMs, int costFactor)
{
    minIntervalMs_ = std::max(0, minIntervalMs);
    costFactor_ = std::max(0, costFactor);
}

void PenTextWriter::beginFetch(const QString& fontName, bool bold, bool italic)
{
    commit();
    if (!edit_)
        return;
    edit_->collapseSelection();
    edit_->setInsertFontName(fontName);
    edit_->setInsertBold(bold);
    edit_->setInsertItalic(italic);
    formats_.setBase(edit_->insertionAttributes());
    insert_ = edit_->textCursor();
    lastCommitMs_ = clock_.nowMs();
    undoStepsAfterWrite_ = -1; // a new fetch is a new undo step
    markBlockStart();
}

bool PenTextWriter::insertionPointValid() const
{
    return edit_ && !insert_.isNull() && insert_.document() == edit_->document();
}

void PenTextWriter::markBlockStart()
{
    block_ = WrittenText();
    blockStart_.reset();
    blockStartPending_ = static_cast<int>(pending_.size());
}

void PenTextWriter::insert(char16_t ch, const CharAttributes& attributes)
{
    if (pending_.isEmpty())
        watchInput(true);
    lastInsertMs_ = clock_.nowMs();
    if (runs_.empty() || !(runs_.back().attributes == attributes))
        runs_.push_back({static_cast<int>(pending_.size()), attributes});
    pending_ += QChar(ch);
    if (ch == u'\n')
        ++pendingBreaks_;
    block_.append(ch, attributes);
}

WrittenText PenTextWriter::removeLastBlock()
{
    WrittenText removed = std::move(block_);
    if (blockStart_) {
        // The block's start lies in the written text: everything from there on goes, the
        // waiting text included.
        pending_.clear();
        pendingBreaks_ = 0;
        runs_.clear();
        if (insertionPointValid() && blockStart_->document() == edit_->document()) {
            // From the mark's position, not the mark itself: text inserted at the mark
            // moves its anchor even though its position stays.
            QTextCursor range(edit_->document());
            range.setPosition(blockStart_->position());
            range.setPosition(insert_.position(), QTextCursor::KeepAnchor);
            beginEdit(range);
            range.removeSelectedText();
            endEdit(range);
            edit_->setTextCursor(insert_);
        }
    } else {
        const int keep = std::clamp(blockStartPending_, 0, static_cast<int>(pending_.size()));
        pendingBreaks_ -= static_cast<int>(QStringView(pending_).mid(keep).count(u'\n'));
        pending_.truncate(keep);
        while (!runs_.empty() && runs_.back().start >= keep)
            runs_.pop_back();
    }
    markBlockStart();
    return removed;
}

int PenTextWriter::temporaryBreaks() const
{
    if (!edit_)
        return 0;
    const QTextDocument* doc = edit_->document();
    return static_cast<int>(std::count_if(splits_.begin(), splits_.end(),
                                          [doc](const QTextCursor& c) { return c.document() == doc; }));
}

int PenTextWriter::textLength() const
{
    const int written = edit_ ? edit_->textLength() - 2 * temporaryBreaks() : 0;
    return written + static_cast<int>(pending_.size()) + pendingBreaks_;
}

void PenTextWriter::commitIfDue(int quietMs)
{
    if (pending_.isEmpty())
        return;
    const std::int64_t now = clock_.nowMs();
    if (windowHidden_ || (edit_ && !edit_->isVisible())) {
        // A hidden text window lays its text out all the same: it takes the text once.
        if (now - lastInsertMs_ >= kStallMs)
            commit();
    } else {
        const std::int64_t due = std::max<std::int64_t>(minIntervalMs_, costFactor_ * lastCommitCostMs_);
        const std::int64_t since = now - lastCommitMs_;
        const bool pause = quietMs >= 2 * lastCommitCostMs_ + 1;
        if (since >= due && (pause || since >= 2 * due))
            writeOut(false);
    }
}

void PenTextWriter::commit()
{
    writeOut(true);
}

void PenTextWriter::commitWhenIdle()
{
    if (editDepth_ > 0)
        commitAfterEdit_ = true;
    else
        commit();
}

void PenTextWriter::beginEdit(QTextCursor& cursor)
{
    ++editDepth_;
    // The whole fetch is one undo step, as long as nothing else was done to the document
    // since the writer's last edit.
    const QTextDocument* doc = cursor.document();
    if (undoStepsAfterWrite_ >= 0 && doc && doc->availableUndoSteps() == undoStepsAfterWrite_)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
}

void PenTextWriter::endEdit(QTextCursor& cursor)
{
    cursor.endEditBlock();
    if (const QTextDocument* doc = cursor.document())
        undoStepsAfterWrite_ = doc->availableUndoSteps();
    if (--editDepth_ == 0 && commitAfterEdit_) {
        // Not from here: the caller of this edit has not finished its own work yet. The
        // commit joins the writer's undo step all the same.
        commitAfterEdit_ = false;
        QTimer::singleShot(0, inputWatch_.get(), [this] { commit(); });
    }
}

void PenTextWriter::cutGrowingParagraph(const QTextCursor& insertion)
{
    const QTextBlock block = insertion.block();
    if (block.length() < splitLength_)
        return;
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() < 2)
        return;
    // Only a layout that covers the whole paragraph, at the width the window has now,
    // tells where its lines start.
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    if (last.textStart() + last.textLength() != block.length() - 1)
        return;
    const QTextDocument* doc = insertion.document();
    const QTextBlockFormat format = block.blockFormat();
    const qreal available = doc->textWidth() - 2 * doc->documentMargin() - format.leftMargin()
                            - format.rightMargin() - format.indent() * doc->indentWidth();
    if (std::abs(layout->lineAt(1).width() - available) > 1)
        return;
    // The cut goes before the insertion point and before the mark of the block being
    // received, so that removing that block never takes a temporary break with it.
    int limit = insertion.position() - block.position();
    if (blockStart_ && blockStart_->document() == insertion.document())
        limit = std::min(limit, blockStart_->position() - block.position());
    for (int i = layout->lineCount() - 1; i >= 1; --i) {
        const int start = layout->lineAt(i).textStart();
        if (start > 0 && start < limit) {
            // Inside a paragraph a line starts one line spacing below the one before, but
            // a paragraph ends at the full height of its last line, which counts a negative
            // leading as none and is rounded up. With fonts whose metrics make the two differ
            // (Nimbus Mono PS, say) each piece would end lower than its next line starts in the
            // whole paragraph, and the text below every cut would move down while the fetch
            // runs. The margins between the pieces take that difference back.
            const QTextLine above = layout->lineAt(i - 1);
            const qreal gap = layout->lineAt(i).y() - (above.y() + above.height());
            QTextCursor at(insertion.document());
            at.setPosition(block.position() + start);
            at.insertBlock(); // the piece keeps the paragraph's format (tab stops)
            if (gap != 0) {
                QTextCursor piece(block);
                QTextBlockFormat upper = block.blockFormat();
                upper.setBottomMargin(gap);
                piece.setBlockFormat(upper);
                QTextBlockFormat lower = at.blockFormat();
                lower.setTopMargin(gap);
                at.setBlockFormat(lower);
            }
            QTextCursor split(insertion.document());
            split.setPosition(block.position() + start);
            split.setKeepPositionOnInsert(true);
            splits_.push_back(split);
            cutWidth_ = doc->textWidth();
            return;
        }
    }
}

void PenTextWriter::joinPieces()
{
    const QTextDocument* doc = edit_ ? edit_->document() : nullptr;
    for (auto it = splits_.rbegin(); it != splits_.rend(); ++it) {
        QTextCursor split = *it;
        if (split.document() != doc || doc->characterAt(split.position()) != QChar::ParagraphSeparator)
            continue;
        split.clearSelection();
        // The joined paragraph takes the format of the piece before the break; its bottom
        // margin, changed for the cut, is the one of the piece after it, as it was.
        const QTextBlockFormat before = split.blockFormat();
        QTextBlockFormat joined = before;
        const QTextBlockFormat after = doc->findBlock(split.position() + 1).blockFormat();
        if (after.hasProperty(QTextFormat::BlockBottomMargin))
            joined.setProperty(QTextFormat::BlockBottomMargin, after.property(QTextFormat::BlockBottomMargin));
        else
            joined.clearProperty(QTextFormat::BlockBottomMargin);
        split.deleteChar();
        if (joined != before)
            split.setBlockFormat(joined);
    }
    splits_.clear();
}

void PenTextWriter::writeOut(bool whole)
{
    watchInput(false);
    if (!edit_) {
        pending_.clear();
        pendingBreaks_ = 0;
        runs_.clear();
        splits_.clear();
        return;
    }
    if (!insertionPointValid()) {
        insert_ = edit_->textCursor(); // the document was replaced: go on at its caret
        splits_.clear();
    }
    const bool join = whole && !splits_.empty();
    if (pending_.isEmpty() && !join) {
        if (!splits_.empty())
            watchInput(true);
        return;
    }
    const std::int64_t started = clock_.nowMs();
    QTextCursor cursor(insert_);
    cursor.clearSelection();
    beginEdit(cursor);
    if (!whole && edit_->isVisible()) {
        // Lines of another width (the scroll bar came, the window was resized while the
        // writer was busy): the cuts no longer lie where lines start.
        if (!splits_.empty() && edit_->document()->textWidth() != cutWidth_)
            joinPieces();
        else
            cutGrowingParagraph(cursor);
    }
    // Where this text begins, kept across the joining of pieces before it.
    QTextCursor start(cursor);
    start.setKeepPositionOnInsert(true);
    // Every insertion into a paragraph that has been laid out throws its layout away, and
    // that walks all of its lines; a run of a few characters in a paragraph of a million
    // would pay for thousands of lines. The layout is dropped once here instead: the
    // paragraph is laid out afresh when the edit block ends in any case.
    if (QTextLayout* layout = cursor.block().layout())
        layout->clearLayout();
    for (size_t i = 0; i < runs_.size(); ++i) {
        const int from = runs_[i].start;
        const int to = i + 1 < runs_.size() ? runs_[i + 1].start : static_cast<int>(pending_.size());
        cursor.insertText(pending_.mid(from, to - from), formats_.formatFor(runs_[i].attributes));
    }
    if (join)
        joinPieces();
    endEdit(cursor);
    if (!pending_.isEmpty() && !blockStart_) {
        // The mark moves from the waiting text into the document; it must stay in front of
        // whatever is inserted at its place later.
        QTextCursor mark(edit_->document());
        mark.setPosition(start.position() + blockStartPending_);
        mark.setKeepPositionOnInsert(true);
        blockStart_ = mark;
    }
    insert_ = cursor;
    // The caret follows the text, and a shown window scrolls to it. Moving the caret of a
    // hidden window would make it lay out the whole paragraph for nothing; its caret sits at
    // the insertion point and moves along with the text by itself.
    if (edit_->isVisible())
        edit_->setTextCursor(cursor);
    pending_.clear();
    pendingBreaks_ = 0;
    runs_.clear();
    blockStartPending_ = 0;
    lastCommitMs_ = clock_.nowMs();
    lastCommitCostMs_ = lastCommitMs_ - started;
    if (!splits_.empty())
        watchInput(true);
}

} // namespace vellix
