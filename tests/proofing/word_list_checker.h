// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A spelling dictionary of a few words, for tests that must not depend on an installed one.

#include "proofing/spell_checker.h"

#include <QSet>

namespace vellix::test {

class WordListChecker : public SpellChecker {
public:
    explicit WordListChecker(const QStringList& words) : words_(words.begin(), words.end()) {}
    bool isCorrect(const QString& word) const override { return words_.contains(word); }
    QStringList suggestions(const QString&) const override { return {}; }

private:
    QSet<QString> words_;
};

} // namespace vellix::test
