// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds the doubtful words of a text: misspelled ones, and ones with a character the pen was
// unsure of (quality class at or below the threshold). Positions are those of the
// QTextDocument (a paragraph break counts one).
//
// A word is a run of letters and digits; an apostrophe between letters belongs to it, and so
// does a vertical bar touching a letter or digit, because the pen reads "l" as "|".

#include "proofing/spell_checker.h"

#include <QHash>

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;

namespace vellix {

class MisreadingModel;

struct DoubtfulWord {
    int position = 0;
    int length = 0;
    bool misspelled = false;
    bool lowQuality = false;
};

// One word of a paragraph as the finder sees it: its text and the quality class of each
// character (kNoScanQuality where the pen did not read it or the user checked it).
struct WordInText {
    int position = 0;  // in the document
    QString text;
    std::vector<int> quality;
};

class DoubtFinder {
public:
    // The two lowest classes are doubtful unless the user chooses otherwise.
    static constexpr int kDefaultThreshold = 1;

    // No checker: only scan quality makes a word doubtful. The checker must outlive its use.
    void setSpellChecker(const SpellChecker* checker)
    {
        checker_ = checker;
        forgetWords();
    }
    const SpellChecker* spellChecker() const { return checker_; }
    // Characters of quality class <= threshold are doubtful; -1 turns the quality test off.
    void setThreshold(int threshold)
    {
        threshold_ = threshold;
        forgetWords();
    }
    // With a model, a misspelled word whose every character the pen read with confidence
    // (above the threshold) is doubtful only when the model finds a dictionary word it may
    // be a misreading of: such a word is far more often a name or a term the dictionary
    // lacks than a scan error. Words with a typed character stay doubtful when misspelled.
    // The model must outlive its use.
    void setMisreadingModel(const MisreadingModel* model)
    {
        model_ = model;
        forgetWords();
    }
    // The dictionary or the user's words changed: what was found about words is stale.
    void forgetWords() const { lookAlike_.clear(); }
    int threshold() const { return threshold_; }

    // "Ignore All": the word is no longer doubtful anywhere in the text, for either reason.
    void ignoreAll(const QString& word) { ignored_.insert(word); }
    void clearIgnored() { ignored_.clear(); }
    bool isIgnored(const QString& word) const { return ignored_.contains(word); }

    // The first doubtful word ending after `from`.
    std::optional<DoubtfulWord> next(const QTextDocument& doc, int from) const;
    // The last doubtful word starting before `before`.
    std::optional<DoubtfulWord> previous(const QTextDocument& doc, int before) const;
    // The doubtful words touching [from, to), in text order.
    std::vector<DoubtfulWord> inRange(const QTextDocument& doc, int from, int to) const;

    // The judgement on one word; misspelled and lowQuality both false when it is fine.
    DoubtfulWord judge(const WordInText& word) const;
    bool isLowQuality(int quality) const { return quality >= 0 && quality <= threshold_; }

    // The words of a text: [begin, end) index pairs, in order.
    static std::vector<std::pair<qsizetype, qsizetype>> splitWords(const QString& text);
    // The words of one paragraph, in order.
    static std::vector<WordInText> wordsOf(const QTextBlock& block);
    // The word at a document position (the one containing it, or ending at it).
    static std::optional<WordInText> wordAt(const QTextDocument& doc, int position);

private:
    bool looksMisread(const WordInText& word) const;

    const SpellChecker* checker_ = nullptr;
    const MisreadingModel* model_ = nullptr;
    int threshold_ = kDefaultThreshold;
    mutable QHash<QString, bool> lookAlike_;  // word: a misreading of a dictionary word
    QSet<QString> ignored_;
};

} // namespace vellix
