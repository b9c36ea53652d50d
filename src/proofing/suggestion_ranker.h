// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Suggestions for a doubtful word, ranked for scan errors: dictionary words that change only
// characters the pen doubted come first, then the others, each group by how likely the
// misreadings are that lead from the word to the scanned form.

#include "proofing/doubt_finder.h"
#include "proofing/misreading_model.h"
#include "proofing/spell_checker.h"

#include <vector>

namespace vellix {

class WordCounts;

struct Suggestion {
    QString word;
    EditCost cost;
};

class SuggestionRanker {
public:
    explicit SuggestionRanker(const MisreadingModel& model) : model_(model) {}

    // Best first, at most `limit`. A word the dictionary takes (doubtful for its quality
    // alone) is its own first suggestion, since most characters the pen doubts are right.
    // With the counts of the text's words, a candidate the text uses more often ranks
    // higher, and a misspelled word the text uses at least kTermOccurrences times is its
    // own first suggestion.
    std::vector<Suggestion> rank(const WordInText& word, const SpellChecker& checker,
                                 int threshold, int limit = 8,
                                 const WordCounts* counts = nullptr) const;

    // How much a candidate's use in the text weighs against the cost of its misreadings:
    // this much per factor e of occurrences.
    static constexpr double kFrequencyWeight = 0.3;
    static constexpr int kTermOccurrences = 3;

private:
    const MisreadingModel& model_;
};

} // namespace vellix
