// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fetched text as the link writes it into a plain document, and beside it every
// character with the pen's attribute byte, grouped by the scan (text block) it came in.
// A block the link takes back goes out of both; one it puts back comes back into both.

#include "link/core/document_text_writer.h"

#include <QTextDocument>

#include <cstdint>
#include <vector>

namespace vellix::cli {

struct RecordedChar {
    char16_t ch;
    int attribute; // the pen's attribute byte; -1 for a separator the link put between scans
    int scan;      // index of the scan it belongs to, -1 for a separator
};

class RecordedText final : public FetchedText {
public:
    RecordedText();

    QTextDocument& document() { return document_; }
    const QTextDocument& document() const { return document_; }
    const std::vector<RecordedChar>& chars() const { return chars_; }
    // The scans, each as the range [first, last) of chars().
    std::vector<std::pair<int, int>> scans() const;

    void beginFetch(const QString& fontName, bool bold, bool italic) override;
    void markBlockStart() override;
    void insert(char16_t ch, const CharAttributes& attributes) override;
    WrittenText removeLastBlock() override;
    int textLength() const override { return writer_.textLength(); }
    void commit() override { writer_.commit(); }

private:
    QTextDocument document_;
    DocumentTextWriter writer_;
    std::vector<RecordedChar> chars_;
    std::size_t mark_ = 0;
    int scanCount_ = 0;
    bool newScan_ = true;
};

} // namespace vellix::cli
