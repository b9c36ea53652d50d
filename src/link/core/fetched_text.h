// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the link puts the text it fetches: characters with their colour, size, attribute byte
// and quality class, the separators between scans, and the removal of a block that a repeat
// request takes back. The program's text window implements it (PenTextWriter); a plain
// document implements it where there is no window (DocumentTextWriter).

#include "link/text_block.h"

#include <QString>

#include <limits>
#include <utility>
#include <vector>

namespace vellix {

// Characters with their attributes, as a block put them into the text.
struct WrittenText {
    QString text;
    std::vector<std::pair<int, CharAttributes>> runs; // start in text, attributes from there on
    bool isEmpty() const { return text.isEmpty(); }
    // Adds a character; a new run starts where the attributes change.
    void append(char16_t ch, const CharAttributes& attributes)
    {
        if (runs.empty() || !(runs.back().second == attributes))
            runs.emplace_back(static_cast<int>(text.size()), attributes);
        text += QChar(ch);
    }
};

class FetchedText : public TextSink {
public:
    // Nobody watches the text arrive (the window is collapsed for the fetch).
    virtual void setWindowHidden(bool hidden) { (void)hidden; }
    // Starts a fetch at the insertion point with the font name, bold and italic every fetched
    // character builds on.
    virtual void beginFetch(const QString& fontName, bool bold, bool italic) = 0;
    // Marks where the next block starts: removeLastBlock() removes what follows the mark.
    virtual void markBlockStart() = 0;
    // Removes what was inserted since the last mark, then marks again; returns it.
    virtual WrittenText removeLastBlock() = 0;
    // Inserts text taken out by removeLastBlock() again, as it was: character by character
    // with the attributes of its run.
    virtual void reinsert(const WrittenText& text)
    {
        for (size_t i = 0; i < text.runs.size(); ++i) {
            const int from = text.runs[i].first;
            const int to = i + 1 < text.runs.size() ? text.runs[i + 1].first
                                                    : static_cast<int>(text.text.size());
            for (int c = from; c < to; ++c)
                insert(text.text[c].unicode(), text.runs[i].second);
        }
    }
    // The length of the whole text, a line break counting two positions.
    virtual int textLength() const = 0;
    // The text may be written out now; the caller expects to be idle for `quietMs`.
    virtual void commitIfDue(int quietMs = std::numeric_limits<int>::max()) { (void)quietMs; }
    // Everything inserted so far is in the text now.
    virtual void commit() {}
};

} // namespace vellix
