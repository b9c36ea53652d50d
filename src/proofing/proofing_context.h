// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one proofing context: the dictionary in use with the user's own words, the
// misreading model, and the finder of doubtful words that the dialog, F8 and the markers
// share. Which dictionary and threshold are in force is the caller's business (settings).

#include "proofing/doubt_finder.h"
#include "proofing/misreading_model.h"
#include "proofing/personal_word_list.h"
#include "proofing/suggestion_ranker.h"
#include "proofing/word_counts.h"

#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

class QTextDocument;

namespace vellix {

class HunspellChecker;

class ProofingContext {
public:
    explicit ProofingContext(const QString& personalWordsPath = PersonalWordList::defaultPath());
    ~ProofingContext();

    // Chooses the dictionary with this code ("de_DE"). It is opened when the finder is first
    // asked for (opening one takes a moment and memory the program need not spend unless
    // the user proofreads); opened dictionaries are kept for the run.
    void setDictionary(const QString& code);
    const QString& dictionary() const { return code_; }
    // Whether the chosen dictionary is installed and opened (false: quality only).
    bool hasDictionary();

    // Characters of quality class <= threshold are doubtful (-1: none).
    void setThreshold(int threshold) { finder_.setThreshold(threshold); }
    int threshold() const { return finder_.threshold(); }

    // The finder, with the chosen dictionary opened.
    DoubtFinder& finder();
    PersonalWordList& personalWords() { return personal_; }

    // Ranked suggestions for a word of the text.
    std::vector<Suggestion> suggestions(const WordInText& word, int limit = 8) const;
    // The same for a word of `text`, computed on a thread of their own with a dictionary
    // handle of their own, as Hunspell's own search may take up to a second: the walk shows a
    // word at once and its suggestions follow. They are ranked with the counts of the text's
    // words, counted there too whenever the text has changed since the last request. `done`
    // is called on the receiver's thread, unless the receiver is gone or a later request
    // came first (a stale word's suggestions are of no use).
    void suggestLater(const WordInText& word, const QTextDocument& text, QObject* receiver,
                      std::function<void(std::vector<Suggestion>)> done, int limit = 8);
    // Waits until no suggestions are being computed.
    void waitForSuggestions() { pool_.waitForDone(); }

    // Told whenever what counts as doubtful changes (dictionary, threshold, ignore list,
    // personal words), so that views can look again.
    std::function<void()> changed;
    void notifyChanged() const
    {
        finder_.forgetWords();
        if (changed)
            changed();
    }

private:
    PersonalWordList personal_;
    MisreadingModel model_;
    SuggestionRanker ranker_{model_};
    DoubtFinder finder_;
    QString code_;
    bool opened_ = false;
    std::map<QString, std::unique_ptr<HunspellChecker>> open_;
    // The dictionaries of the suggestion thread, used only there.
    std::shared_ptr<std::map<QString, std::unique_ptr<HunspellChecker>>> suggesting_;
    std::shared_ptr<std::atomic<int>> latestRequest_ = std::make_shared<std::atomic<int>>(0);
    // The text whose words the suggestion thread counts: which one, at which revision, and
    // its characters as they were then (shared, so that handing them over copies nothing).
    const QTextDocument* countedText_ = nullptr;
    int countedRevision_ = -1;
    QString countedCharacters_;
    // The counts made from them, used only on the suggestion thread.
    struct Counted {
        int generation = -1;
        WordCounts counts;
    };
    std::shared_ptr<Counted> counted_ = std::make_shared<Counted>();
    int generation_ = 0;
    // Last, so that it is destroyed first: its destructor waits for a running search, which
    // uses the model above.
    QThreadPool pool_;
};

} // namespace vellix
