// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/word_counts.h"

#include "proofing/doubt_finder.h"

#include <QTextDocument>

namespace vellix {

// Words are keyed by their exact text, so differently cased forms count apart.
WordCounts::WordCounts(const QString& text)
{
    for (const auto& [begin, end] : DoubtFinder::splitWords(text))
        ++counts_[text.mid(begin, end - begin)];
}

WordCounts WordCounts::of(const QTextDocument& doc)
{
    return WordCounts(doc.toRawText());
}

void WordCounts::add(const QString& word, int times)
{
    int& n = counts_[word];
    // Clamped at zero: removing more than were counted leaves 0, and the entry stays in the hash.
    n = std::max(0, n + times);
}

} // namespace vellix
