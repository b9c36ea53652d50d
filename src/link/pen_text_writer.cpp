#include "pen_text_writer.h"

#include "editor/rich_edit.h"
#include "link_clock.h"

#include <QCoreApplication>
#include <QColor>
#include <QEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace vellix {

namespace {

QColor fromColorRef(ColorRef value)
{
    const auto v = static_cast<std::uint32_t>(value);
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

} // namespace

// Writes the waiting text out before user input reaches any window, so that whatever the
// user does next (save, print, edit, close) works on the whole text.
class PenTextWriter::InputWatch : public QObject {
public:
    explicit InputWatch(PenTextWriter& writer) : writer_(writer) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::Drop:
            writer_.commit();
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

void PenTextWriter::setTextWindow(RichEdit* textWindow)
{
    commit();
    edit_ = textWindow;
    insert_ = QTextCursor();
    blockStart_.reset();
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
    base_ = edit_->insertionAttributes();
    formats_.clear();
    insert_ = edit_->textCursor();
    lastCommitMs_ = clock_.nowMs();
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
    if (block_.runs.empty() || !(block_.runs.back().second == attributes))
        block_.runs.emplace_back(static_cast<int>(block_.text.size()), attributes);
    block_.text += QChar(ch);
}

void PenTextWriter::reinsert(const WrittenText& text)
{
    for (size_t i = 0; i < text.runs.size(); ++i) {
        const int from = text.runs[i].first;
        const int to = i + 1 < text.runs.size() ? text.runs[i + 1].first
                                                : static_cast<int>(text.text.size());
        for (int c = from; c < to; ++c)
            insert(text.text[c].unicode(), text.runs[i].second);
    }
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
            QTextCursor range(*blockStart_);
            range.setPosition(insert_.position(), QTextCursor::KeepAnchor);
            range.removeSelectedText();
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

int PenTextWriter::textLength() const
{
    const int written = edit_ ? edit_->textLength() : 0;
    return written + static_cast<int>(pending_.size()) + pendingBreaks_;
}

QTextCharFormat PenTextWriter::formatFor(const CharAttributes& attributes)
{
    const quint64 key = (static_cast<quint64>(static_cast<std::uint32_t>(attributes.color)) << 32)
                        | static_cast<std::uint32_t>(attributes.pointSize);
    auto it = formats_.find(key);
    if (it != formats_.end())
        return it.value();
    QTextCharFormat format = base_;
    format.setForeground(fromColorRef(attributes.color));
    if (attributes.pointSize > 0)
        format.setFontPointSize(attributes.pointSize);
    formats_.insert(key, format);
    return format;
}

void PenTextWriter::commitIfDue()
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
        if (now - lastCommitMs_ >= due)
            commit();
    }
}

void PenTextWriter::commit()
{
    watchInput(false);
    if (pending_.isEmpty())
        return;
    if (!edit_) {
        pending_.clear();
        pendingBreaks_ = 0;
        runs_.clear();
        return;
    }
    if (!insertionPointValid())
        insert_ = edit_->textCursor(); // the document was replaced: go on at its caret
    const std::int64_t started = clock_.nowMs();
    QTextCursor cursor(insert_);
    cursor.clearSelection();
    const int startPosition = cursor.position();
    // Every insertion into a paragraph that has been laid out throws its layout away, and
    // that walks all of its lines; a run of a few characters in a paragraph of a million
    // would pay for thousands of lines. The layout is dropped once here instead: the
    // paragraph is laid out afresh when the edit block ends in any case.
    if (QTextLayout* layout = cursor.block().layout())
        layout->clearLayout();
    cursor.beginEditBlock();
    for (size_t i = 0; i < runs_.size(); ++i) {
        const int from = runs_[i].start;
        const int to = i + 1 < runs_.size() ? runs_[i + 1].start : static_cast<int>(pending_.size());
        cursor.insertText(pending_.mid(from, to - from), formatFor(runs_[i].attributes));
    }
    cursor.endEditBlock();
    if (!blockStart_) {
        // The mark moves from the waiting text into the document; it must stay in front of
        // whatever is inserted at its place later.
        QTextCursor mark(edit_->document());
        mark.setPosition(startPosition + blockStartPending_);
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
}

} // namespace vellix
