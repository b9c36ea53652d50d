// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fetched text as the link writes it, kept as characters with their attributes (colour,
// size, the pen's attribute byte) and the scan (text block) each came in. A block the link
// takes back goes out, one it puts back comes in again. Nobody watches the text arrive, so
// the document the formats are written from is made once, when it is asked for, by the
// same writer that fills the text window's plain counterpart: the document is the one the
// link would have written, without laying it out again block by block during the fetch.

#include "link/core/document_text_writer.h"

#include <QTextDocument>

#include <memory>
#include <vector>

namespace vellix::cli {

struct RecordedChar {
    char16_t ch;
    CharAttributes attributes; // attribute -1: a separator the link put between scans
    int scan;                  // index of the scan it belongs to, -1 for a separator
};

class RecordedText final : public FetchedText {
public:
    const std::vector<RecordedChar>& chars() const { return chars_; }
    // The scans, each as the range [first, last) of chars().
    std::vector<std::pair<int, int>> scans() const;
    // The text as a document with every character's format.
    const QTextDocument& document() const;

    void beginFetch(const QString& fontName, bool bold, bool italic) override;
    void markBlockStart() override;
    void insert(char16_t ch, const CharAttributes& attributes) override;
    WrittenText removeLastBlock() override;
    // A paragraph break counts two positions, as in the text window.
    int textLength() const override { return static_cast<int>(chars_.size()) + breaks_; }

private:
    void changed() { document_.reset(); }

    QString fontName_;
    bool bold_ = false;
    bool italic_ = false;
    std::vector<RecordedChar> chars_;
    int breaks_ = 0;
    std::size_t mark_ = 0;
    int scanCount_ = 0;
    bool newScan_ = true;
    mutable std::unique_ptr<QTextDocument> document_;
};

} // namespace vellix::cli
