// SPDX-License-Identifier: GPL-3.0-or-later
#include "recorded_text.h"

#include <algorithm>

namespace vellix::cli {

void RecordedText::beginFetch(const QString& fontName, bool bold, bool italic)
{
    fontName_ = fontName;
    bold_ = bold;
    italic_ = italic;
    // Keeps the characters already recorded; only the mark moves to their end.
    markBlockStart();
}

void RecordedText::markBlockStart()
{
    // removeLastBlock drops everything from this position on.
    mark_ = chars_.size();
    newScan_ = true;
}

void RecordedText::insert(char16_t ch, const CharAttributes& attributes)
{
    int scan = -1;
    // A separator, with attribute -1, gets scan -1 and leaves newScan_ set, so the next real
    // character still opens the scan. For example: mark, 'a' gives scan 0, 'b' gives scan 0, mark,
    // 'c' gives scan 1.
    if (attributes.attribute >= 0) {
        // The first character of a block after a mark starts a scan of its own.
        if (newScan_) {
            ++scanCount_;
            newScan_ = false;
        }
        scan = scanCount_ - 1;
    }
    chars_.push_back(RecordedChar{ch, attributes, scan});
    if (ch == u'\n')
        ++breaks_;
    // Every change drops the cached document, so the next document() call rebuilds it.
    changed();
}

WrittenText RecordedText::removeLastBlock()
{
    WrittenText removed;
    // Returns the removed characters in order and lowers breaks_ so that textLength stays equal to
    // characters plus breaks.
    for (std::size_t i = mark_; i < chars_.size(); ++i) {
        const RecordedChar& c = chars_[i];
        removed.append(c.ch, c.attributes);
        if (c.ch == u'\n')
            --breaks_;
    }
    chars_.resize(mark_);
    // The scans that went out with the block are counted again when they come back.
    scanCount_ = 0;
    for (const RecordedChar& c : chars_)
        scanCount_ = std::max(scanCount_, c.scan + 1);
    // A block that is inserted again opens a fresh scan.
    newScan_ = true;
    changed();
    return removed;
}

const QTextDocument& RecordedText::document() const
{
    // Built on first request and cached in a mutable member until the next change.
    if (!document_) {
        document_ = std::make_unique<QTextDocument>();
        DocumentTextWriter writer(*document_);
        // An empty font name falls back to the settings' default monospace font.
        writer.beginFetch(fontName_.isEmpty() ? PcSettings().schriftMonospace : fontName_, bold_, italic_);
        for (const RecordedChar& c : chars_)
            writer.insert(c.ch, c.attributes);
        writer.commit();
    }
    return *document_;
}

std::vector<std::pair<int, int>> RecordedText::scans() const
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < static_cast<int>(chars_.size()); ++i) {
        const int scan = chars_[i].scan;
        if (scan < 0)
            continue;
        // Ranges are indexed by scan number; a scan number skipped over would get an empty range.
        // For example, scans 0, 0, -1, 1 give [(0,2), (3,4)].
        if (out.size() <= static_cast<std::size_t>(scan))
            out.resize(scan + 1, {i, i});
        out[scan].second = i + 1;
    }
    return out;
}

} // namespace vellix::cli
