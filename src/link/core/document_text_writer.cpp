// SPDX-License-Identifier: GPL-3.0-or-later
#include "document_text_writer.h"


#include <QTextDocument>

namespace vellix {

// The cursor starts at the end of the document, so fetched text goes after whatever the document
// already holds.
DocumentTextWriter::DocumentTextWriter(QTextDocument& document)
    : doc_(document), cursor_(&document)
{
    cursor_.movePosition(QTextCursor::End);
}

// Pending characters are written with the old base first, because setBase drops the cached
// formats. The new base is the cursor's current format with the family, weight and italic
// replaced.
void DocumentTextWriter::beginFetch(const QString& fontName, bool bold, bool italic)
{
    commit();
    cursor_.clearSelection();
    QTextCharFormat base = cursor_.charFormat();
    base.setFontFamilies({fontName});
    base.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    base.setFontItalic(italic);
    formats_.setBase(base);
    markBlockStart();
}

void DocumentTextWriter::markBlockStart()
{
    commit();
    blockStart_ = cursor_.position();
    block_ = WrittenText();
}

// Characters only collect here, and a new run begins where the attributes differ from the previous
// character's. block_ records the same characters for removeLastBlock().
void DocumentTextWriter::insert(char16_t ch, const CharAttributes& attributes)
{
    if (runs_.empty() || !(runs_.back().second == attributes))
        runs_.emplace_back(static_cast<int>(pending_.size()), attributes);
    pending_ += QChar(ch);
    if (ch == u'\n')
        ++pendingBreaks_;
    block_.append(ch, attributes);
}

// Committing first puts the block's characters into the document. Everything from the mark to the
// end is then removed, so text written after the mark by other means goes too.
WrittenText DocumentTextWriter::removeLastBlock()
{
    commit();
    WrittenText removed = std::move(block_);
    cursor_.setPosition(blockStart_);
    cursor_.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor_.removeSelectedText();
    markBlockStart();
    return removed;
}

// characterCount() counts one separator per paragraph, the last one included. For "ab\ncd" it
// gives 6 with 2 blocks, so 6 - 1 + 1 = 6, the break counting two.
int DocumentTextWriter::textLength() const
{
    // A paragraph break counts two positions, as a line break does in the text window.
    const int written = doc_.characterCount() - 1 + doc_.blockCount() - 1;
    return written + static_cast<int>(pending_.size()) + pendingBreaks_;
}

// All runs go in as one edit block, each with the cached format for its attributes, and the
// pending state is then reset.
void DocumentTextWriter::commit()
{
    if (pending_.isEmpty())
        return;
    cursor_.beginEditBlock();
    for (size_t i = 0; i < runs_.size(); ++i) {
        const int from = runs_[i].first;
        const int to = i + 1 < runs_.size() ? runs_[i + 1].first : static_cast<int>(pending_.size());
        cursor_.insertText(pending_.mid(from, to - from), formats_.formatFor(runs_[i].second));
    }
    cursor_.endEditBlock();
    pending_.clear();
    pendingBreaks_ = 0;
    runs_.clear();
}

} // namespace vellix
