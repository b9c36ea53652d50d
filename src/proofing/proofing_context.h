// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one proofing context: the dictionary in use with the user's own words, the
// misreading model, and the finder of doubtful words that the dialog, F8 and the markers
// share. Which dictionary and threshold are in force is the caller's business (settings).

#include "proofing/doubt_finder.h"
#include "proofing/misreading_model.h"
#include "proofing/personal_word_list.h"
#include "proofing/suggestion_ranker.h"

#include <functional>
#include <map>
#include <memory>

namespace vellix {

class HunspellChecker;

class ProofingContext {
public:
    explicit ProofingContext(const QString& personalWordsPath = PersonalWordList::defaultPath());
    ~ProofingContext();

    // Switches to the dictionary with this code ("de_DE"); false (quality only) when it is
    // not installed. Opened dictionaries are kept for the run.
    bool setDictionary(const QString& code);
    const QString& dictionary() const { return code_; }
    bool hasDictionary() const { return finder_.spellChecker() != nullptr; }

    DoubtFinder& finder() { return finder_; }
    const DoubtFinder& finder() const { return finder_; }
    PersonalWordList& personalWords() { return personal_; }

    // Ranked suggestions for a word of the text.
    std::vector<Suggestion> suggestions(const WordInText& word, int limit = 8) const;

    // Told whenever what counts as doubtful changes (dictionary, threshold, ignore list,
    // personal words), so that views can look again.
    std::function<void()> changed;
    void notifyChanged() const
    {
        if (changed)
            changed();
    }

private:
    PersonalWordList personal_;
    MisreadingModel model_;
    SuggestionRanker ranker_{model_};
    DoubtFinder finder_;
    QString code_;
    std::map<QString, std::unique_ptr<HunspellChecker>> open_;
};

} // namespace vellix
