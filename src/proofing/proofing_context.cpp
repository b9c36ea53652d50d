// SPDX-License-Identifier: GPL-3.0-or-later
#include "proofing/proofing_context.h"

#include "proofing/dictionary_catalog.h"
#include "proofing/hunspell_checker.h"

namespace vellix {

ProofingContext::ProofingContext(const QString& personalWordsPath) : personal_(personalWordsPath) {}

ProofingContext::~ProofingContext() = default;

bool ProofingContext::setDictionary(const QString& code)
{
    code_ = code;
    auto it = open_.find(code);
    if (it == open_.end()) {
        const QString base = DictionaryCatalog::baseOf(code);
        auto checker = base.isEmpty() ? nullptr : std::make_unique<HunspellChecker>(base, &personal_);
        if (checker && !checker->isValid())
            checker.reset();
        it = open_.emplace(code, std::move(checker)).first;
    }
    finder_.setSpellChecker(it->second.get());
    notifyChanged();
    return it->second != nullptr;
}

std::vector<Suggestion> ProofingContext::suggestions(const WordInText& word, int limit) const
{
    if (!finder_.spellChecker())
        return {};
    return ranker_.rank(word, *finder_.spellChecker(), finder_.threshold(), limit);
}

} // namespace vellix
