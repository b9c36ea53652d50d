// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/proofing_context.h"

#include "proofing/dictionary_catalog.h"
#include "proofing/hunspell_checker.h"

#include <QCoreApplication>
#include <QTextDocument>

namespace vellix {

namespace {

// The suggestion thread's dictionary with the user's words as they were when it was asked:
// the list itself may change meanwhile on the program's thread.
class WithOwnWords : public SpellChecker {
public:
    // Holds a reference to the suggestion thread's checker, which lives in the shared map the task
    // captures, and its own copy of the words.
    WithOwnWords(const SpellChecker& dictionary, QSet<QString> words)
        : dictionary_(dictionary), words_(std::move(words)) {}
    bool isCorrect(const QString& word) const override
    {
        return words_.contains(word) || dictionary_.isCorrect(word);
    }
    QStringList suggestions(const QString& word) const override { return dictionary_.suggestions(word); }

private:
    const SpellChecker& dictionary_;
    QSet<QString> words_;
};

} // namespace

ProofingContext::ProofingContext(const QString& personalWordsPath)
    : personal_(personalWordsPath),
      suggesting_(std::make_shared<std::map<QString, std::unique_ptr<HunspellChecker>>>())
{
    // One search at a time: each has the thread's dictionary handle to itself.
    pool_.setMaxThreadCount(1);
    finder_.setMisreadingModel(&model_);
}

ProofingContext::~ProofingContext()
{
    *latestRequest_ = -1;
    pool_.waitForDone();
}

void ProofingContext::setDictionary(const QString& code)
{
    // The same code with its dictionary already opened changes nothing; otherwise the finder drops
    // its checker until finder() opens the new one, and views are told to look again.
    if (code == code_ && opened_)
        return;
    code_ = code;
    opened_ = false;
    finder_.setSpellChecker(nullptr);
    notifyChanged();
}

DoubtFinder& ProofingContext::finder()
{
    if (!opened_) {
        opened_ = true;
        // open_ keeps failures too, as null entries, so a dictionary that is not installed or will
        // not open is tried only once per code.
        auto it = open_.find(code_);
        if (it == open_.end()) {
            const QString base = DictionaryCatalog::baseOf(code_);
            auto checker = base.isEmpty() ? nullptr : std::make_unique<HunspellChecker>(base, &personal_);
            if (checker && !checker->isValid())
                checker.reset();
            it = open_.emplace(code_, std::move(checker)).first;
        }
        finder_.setSpellChecker(it->second.get());
    }
    return finder_;
}

bool ProofingContext::hasDictionary()
{
    return finder().spellChecker() != nullptr;
}

std::vector<Suggestion> ProofingContext::suggestions(const WordInText& word, int limit) const
{
    // Does not open the dictionary: before the first finder() call, or right after
    // setDictionary(), this returns no suggestions.
    if (!finder_.spellChecker())
        return {};
    return ranker_.rank(word, *finder_.spellChecker(), finder_.threshold(), limit);
}

void ProofingContext::suggestLater(const WordInText& word, const QTextDocument& text, QObject* receiver,
                                   std::function<void(std::vector<Suggestion>)> done, int limit)
{
    // The request number is raised before any early return, so even a request answered at once
    // supersedes older ones still queued.
    const int request = ++*latestRequest_;
    // The text is copied only when another document or revision is asked about; the new generation
    // tells the thread to recount, so requests on an unchanged text share one count.
    if (&text != countedText_ || text.revision() != countedRevision_) {
        countedText_ = &text;
        countedRevision_ = text.revision();
        countedCharacters_ = text.toRawText();
        ++generation_;
    }
    if (!finder().spellChecker()) {
        // Even without a dictionary the answer comes through the event loop, never from inside
        // this call.
        QMetaObject::invokeMethod(receiver, [done] { done({}); }, Qt::QueuedConnection);
        return;
    }
    const QString base = DictionaryCatalog::baseOf(code_);
    const int threshold = finder_.threshold();
    const SuggestionRanker* ranker = &ranker_;
    QPointer<QObject> to(receiver);
    pool_.start([=, words = personal_.words(), dictionaries = suggesting_, latest = latestRequest_,
                 counted = counted_, generation = generation_, characters = countedCharacters_] {
        if (*latest != request)
            return;  // a later word was asked for before this one's turn came
        if (counted->generation != generation) {
            counted->counts = WordCounts(characters);
            counted->generation = generation;
        }
        // The thread's checkers get no personal list, since WithOwnWords supplies a snapshot; they
        // are kept per base, an invalid one included, so it is not opened again.
        auto& checker = (*dictionaries)[base];
        if (!checker)
            checker = std::make_unique<HunspellChecker>(base);
        std::vector<Suggestion> found;
        if (checker->isValid())
            found = ranker->rank(word, WithOwnWords(*checker, words), threshold, limit, &counted->counts);
        // Checked again after ranking, which may take long: a newer request, or an application
        // already gone, means the result is dropped.
        if (*latest != request || !QCoreApplication::instance())
            return;
        // Handed over through the application object, which outlives any window: the
        // receiver itself may be deleted on its thread meanwhile, and is looked at only there.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [to, latest, request, done, found = std::move(found)] {
            if (to && *latest == request)
                done(found);
        }, Qt::QueuedConnection);
    });
}

} // namespace vellix
