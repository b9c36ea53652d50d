// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorded_text.h"

namespace vellix::cli {

RecordedText::RecordedText() : writer_(document_) {}

void RecordedText::beginFetch(const QString& fontName, bool bold, bool italic)
{
    writer_.beginFetch(fontName, bold, italic);
    mark_ = chars_.size();
    newScan_ = true;
}

void RecordedText::markBlockStart()
{
    writer_.markBlockStart();
    mark_ = chars_.size();
    newScan_ = true;
}

void RecordedText::insert(char16_t ch, const CharAttributes& attributes)
{
    writer_.insert(ch, attributes);
    int scan = -1;
    if (attributes.attribute >= 0) {
        // The first character of a block after a mark starts a scan of its own.
        if (newScan_) {
            ++scanCount_;
            newScan_ = false;
        }
        scan = scanCount_ - 1;
    }
    chars_.push_back(RecordedChar{ch, attributes.attribute, scan});
}

WrittenText RecordedText::removeLastBlock()
{
    WrittenText removed = writer_.removeLastBlock();
    chars_.resize(mark_);
    // The scans that went out with the block are counted again when they come back.
    scanCount_ = 0;
    for (const RecordedChar& c : chars_)
        scanCount_ = std::max(scanCount_, c.scan + 1);
    newScan_ = true;
    return removed;
}

std::vector<std::pair<int, int>> RecordedText::scans() const
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < static_cast<int>(chars_.size()); ++i) {
        const int scan = chars_[i].scan;
        if (scan < 0)
            continue;
        if (out.size() <= static_cast<std::size_t>(scan))
            out.resize(scan + 1, {i, i});
        out[scan].second = i + 1;
    }
    return out;
}

} // namespace vellix::cli
