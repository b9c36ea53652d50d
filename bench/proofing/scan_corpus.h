// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A corpus for measuring proofreading: natural text, damaged the way the pen damages it.
//
// The damage follows the misreading model (look-alike characters, a lost or a doubled
// character). Most misread characters are rated low by the pen (classes 0 and 1), some are
// confident misreadings (class 3); a few correct characters are rated low as well. A seed
// makes every run the same.

#include "proofing/misreading_model.h"

#include <QString>
#include <random>
#include <vector>

namespace vellix::bench {

struct CorpusWord {
    int position = 0;   // in the damaged text
    QString truth;
    QString scanned;
    std::vector<int> quality;
    bool damaged() const { return truth != scanned; }
};

struct ScanCorpus {
    QString text;                    // the damaged text
    std::vector<int> quality;        // per character of text
    std::vector<CorpusWord> words;   // in text order
};

struct DamageRates {
    double damagedWords = 0.08;      // share of words with a misreading
    double secondMisreading = 0.15;  // of those, share with a second one
    double confident = 0.15;         // share of misread characters the pen rates very good
    double lowCorrect = 0.004;       // share of correct characters rated bad or medium
};

// The natural text of a help file, without its markup.
QString helpText(const QString& htmlPath);

// Damages `clean` repeated until it holds at least minCharacters.
ScanCorpus makeCorpus(const QString& clean, int minCharacters, const DamageRates& rates,
                      const MisreadingModel& model, unsigned seed);

} // namespace vellix::bench
