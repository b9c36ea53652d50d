// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/proofing_context.h"

#include "proofing/dictionary_catalog.h"
#include "proofing/hunspell_checker.h"

namespace vellix {

ProofingContext::ProofingContext(const QString& personalWordsPath) : personal_(personalWordsPath) {}

ProofingContext::~ProofingContext() = default;

void ProofingContext::setDictionary(const QString& code)
{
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
    if (!finder_.spellChecker())
        return {};
    return ranker_.rank(word, *finder_.spellChecker(), finder_.threshold(), limit);
}

} // namespace vellix
