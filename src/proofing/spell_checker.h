// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the proofreading needs of a spelling dictionary: is a word right, and what might it
// have been. The program's checker is Hunspell with the personal word list; tests give a
// small word list of their own.

#include <QString>
#include <QStringList>

namespace vellix {

class SpellChecker {
public:
    virtual ~SpellChecker() = default;
    virtual bool isCorrect(const QString& word) const = 0;
    // The dictionary's own suggestions, best first (may be slow: called once per stop).
    virtual QStringList suggestions(const QString& word) const = 0;
};

} // namespace vellix
