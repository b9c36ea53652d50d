// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Hunspell dictionary as the proofreading's spelling checker, with the user's own words.
//
// Each dictionary declares its character encoding (SET in the .aff file); words are converted
// to it on the way in and back on the way out. A word the encoding cannot hold is not in the
// dictionary.

#include "proofing/spell_checker.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <memory>

class Hunspell;

namespace vellix {

class PersonalWordList;

class HunspellChecker : public SpellChecker {
public:
    // Opens <base>.aff and <base>.dic; isValid() tells whether it worked.
    explicit HunspellChecker(const QString& base, const PersonalWordList* personal = nullptr);
    ~HunspellChecker() override;

    bool isValid() const { return hunspell_ != nullptr; }
    QString encoding() const { return encoding_; }
    bool isCorrect(const QString& word) const override;
    QStringList suggestions(const QString& word) const override;

private:
    bool toDictionary(const QString& word, std::string& out) const;
    QString fromDictionary(const std::string& text) const;

    std::unique_ptr<Hunspell> hunspell_;
    const PersonalWordList* personal_;
    QString encoding_;
    bool utf8_ = true;
    bool latin1_ = false;
};

} // namespace vellix
