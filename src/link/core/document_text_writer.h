// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fetched text in a plain QTextDocument, for a program without a text window. Each
// character gets the colour and size the link chose and the pen's quality class as a format
// property, as in the text window. Characters wait in runs of equal format and go into the
// document in one edit block at a time: a document with one long paragraph (scans separated
// by blanks) would otherwise lay the paragraph out again for every character.

#include "fetched_formats.h"
#include "fetched_text.h"

#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

namespace vellix {

class DocumentTextWriter final : public FetchedText {
public:
    explicit DocumentTextWriter(QTextDocument& document);

    QTextDocument& document() { return doc_; }

    void beginFetch(const QString& fontName, bool bold, bool italic) override;
    void markBlockStart() override;
    void insert(char16_t ch, const CharAttributes& attributes) override;
    WrittenText removeLastBlock() override;
    int textLength() const override;
    void commit() override;

private:

    QTextDocument& doc_;
    QTextCursor cursor_;
    FetchedFormats formats_;
    QString pending_;
    int pendingBreaks_ = 0;
    std::vector<std::pair<int, CharAttributes>> runs_; // start in pending_, attributes
    int blockStart_ = 0;                               // document position of the mark
    WrittenText block_;                                // what was inserted since the mark
};

} // namespace vellix
