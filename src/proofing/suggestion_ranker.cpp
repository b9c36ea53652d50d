// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/suggestion_ranker.h"

#include <algorithm>

namespace vellix {

namespace {

constexpr double kCapitalized = 0.05;

} // namespace

std::vector<Suggestion> SuggestionRanker::rank(const WordInText& word, const SpellChecker& checker,
                                               int threshold, int limit) const
{
    // The dictionary's own suggestions cost up to a second a word (Hunspell searches until
    // its time limit): it is asked only when the model finds no candidate at all.
    constexpr int kEnoughCandidates = 1;
    QStringList words = model_.candidates(word.text, word.quality, threshold,
                                          [&](const QString& w) { return checker.isCorrect(w); });
    const bool wordIsRight = checker.isCorrect(word.text);
    if (words.size() < kEnoughCandidates && !wordIsRight) {
        for (const QString& w : checker.suggestions(word.text))
            if (!words.contains(w) && w != word.text)
                words << w;
    }
    std::vector<Suggestion> ranked;
    for (const QString& w : words) {
        EditCost cost = model_.cost(word.text, word.quality, w, threshold);
        // The dictionary takes any of its words capitalized; a scanned word that does not
        // begin with a capital was more likely printed in the dictionary's own form ("ll":
        // "il" before "Il").
        if (w.front().isUpper() && !word.text.front().isUpper() && words.contains(w.toLower()))
            cost.cost += kCapitalized;
        ranked.push_back({w, cost});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.cost < b.cost; });
    if (wordIsRight)
        ranked.insert(ranked.begin(), Suggestion{word.text, EditCost{}});
    if (static_cast<int>(ranked.size()) > limit)
        ranked.resize(static_cast<size_t>(limit));
    return ranked;
}

} // namespace vellix
