// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a line scanner misreads print, and what a scanned word may have been.
//
// A misreading is a confusion of a few characters with others that look alike to the scanner
// ("m" read as "rn", "l" as "1" or "|", "ü" as "u" or "ii"), a character lost, or one read
// twice. Each has a cost: the less likely the misreading, the higher. The cost of an edit
// also depends on how sure the pen was of the characters it touches: changing a character the
// pen rated bad is cheap, changing one it rated very good is dear.

#include <QString>
#include <functional>
#include <vector>

namespace vellix {

struct Confusion {
    QString seen;   // what the scanner delivered
    QString truth;  // what was printed
    double cost;
};

// The price of turning a scanned word into a candidate.
struct EditCost {
    double cost = 0;        // sum of the edits' costs, weighted by the quality they touch
    int confidentEdits = 0; // edits touching a character above the doubt threshold (or typed)
    bool operator<(const EditCost& other) const
    {
        return confidentEdits != other.confidentEdits ? confidentEdits < other.confidentEdits
                                                      : cost < other.cost;
    }
};

class MisreadingModel {
public:
    MisreadingModel();

    const std::vector<Confusion>& confusions() const { return confusions_; }
    // Letters a lost character may have been (those of all five languages).
    const QString& alphabet() const { return alphabet_; }

    // The cheapest way, under this model, that `candidate` was read as `scanned`; quality
    // holds the class of each scanned character (-1: none) and threshold the doubt limit.
    EditCost cost(const QString& scanned, const std::vector<int>& quality,
                  const QString& candidate, int threshold) const;

    // Every word up to two misreadings away from `scanned` that `accept` takes (the
    // dictionary), each once. A lost character is only put back next to a doubtful
    // character, or anywhere in a short word. The likeliest are looked up first, at most
    // kLookupBudget of them.
    QStringList candidates(const QString& scanned, const std::vector<int>& quality, int threshold,
                           const std::function<bool(const QString&)>& accept) const;
    // Whether candidates() would find anything: whether a misspelled word the pen read with
    // confidence looks like a scan error at all. A character too many counts only when it
    // doubles its neighbour (one more letter than a dictionary word, read well, is far more
    // often a plural, an inflection or a compound than a misreading); a word of up to
    // kShortWord characters counts only look-alikes and doubled characters, and two
    // misreadings count only up to kLikelyPair.
    bool looksMisread(const QString& scanned, const std::vector<int>& quality, int threshold,
                      const std::function<bool(const QString&)>& accept) const;

    static constexpr double kLostCharacter = 1.4;
    static constexpr double kDoubledCharacter = 0.7;
    static constexpr double kExtraCharacter = 1.6;
    static constexpr double kOtherSubstitution = 2.6;
    static constexpr double kCaseOnly = 0.9;
    // Dictionary look-ups one word's candidates may take at most.
    static constexpr int kLookupBudget = 1500;
    // Look-ups of the question whether a word looks misread at all: it is asked of every
    // misspelled, well-read word of a screen of marks.
    static constexpr int kQuickLookupBudget = 300;
    static constexpr int kShortWord = 4;
    // The highest cost of two misreadings that still makes a confidently read word look
    // misread (two of the cheapest look-alikes at characters rated very good).
    static constexpr double kLikelyPair = 2.4;

private:
    QStringList search(const QString& scanned, const std::vector<int>& quality, int threshold,
                       const std::function<bool(const QString&)>& accept, bool anyCandidate) const;
    std::vector<Confusion> confusions_;
    QString alphabet_;
};

} // namespace vellix
