// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/suggestion_ranker.h"

#include "proofing/word_counts.h"

#include <algorithm>
#include <cmath>

namespace vellix {

namespace {

constexpr double kCapitalized = 0.05;

struct Ranked {
    Suggestion suggestion;
    double score = 0;  // the edit's cost less the weight of the text's own use of the word
};

} // namespace

std::vector<Suggestion> SuggestionRanker::rank(const WordInText& word, const SpellChecker& checker,
                                               int threshold, int limit, const WordCounts* counts) const
{
    // The dictionary's own suggestions cost up to a second a word (Hunspell searches until
    // its time limit): it is asked only when the model finds no candidate at all.
    constexpr int kEnoughCandidates = 1;
    QStringList words = model_.candidates(word.text, word.quality, threshold,
                                          [&](const QString& w) { return checker.isCorrect(w); });
    const bool wordIsRight = checker.isCorrect(word.text);
    // A word the dictionary lacks that the text uses again and again is one of its terms.
    const bool term = !wordIsRight && counts && counts->count(word.text) >= kTermOccurrences;
    if (words.size() < kEnoughCandidates && !wordIsRight && !term) {
        for (const QString& w : checker.suggestions(word.text))
            if (!words.contains(w) && w != word.text)
                words << w;
    }
    auto used = [&](const QString& w) { return counts ? kFrequencyWeight * std::log1p(counts->count(w)) : 0.0; };
    std::vector<Ranked> ranked;
    for (const QString& w : words) {
        EditCost cost = model_.cost(word.text, word.quality, w, threshold);
        // The dictionary takes any of its words capitalized; a scanned word that does not
        // begin with a capital was more likely printed in the dictionary's own form ("ll":
        // "il" before "Il").
        if (w.front().isUpper() && !word.text.front().isUpper() && words.contains(w.toLower()))
            cost.cost += kCapitalized;
        ranked.push_back({{w, cost}, cost.cost - used(w)});
    }
    // The word as scanned: most characters the pen doubts are right. It stays first unless
    // the text uses another word, one misreading of doubted characters away, far more often.
    if (wordIsRight || term)
        ranked.push_back({{word.text, EditCost{}}, -used(word.text)});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.suggestion.cost.confidentEdits != b.suggestion.cost.confidentEdits)
            return a.suggestion.cost.confidentEdits < b.suggestion.cost.confidentEdits;
        return a.score < b.score;
    });
    std::vector<Suggestion> result;
    for (const Ranked& r : ranked) {
        if (static_cast<int>(result.size()) >= limit)
            break;
        result.push_back(r.suggestion);
    }
    return result;
}

} // namespace vellix
