// SPDX-License-Identifier: GPL-3.0-or-later
// Suggestions for misread words: the right word first, for the misreadings a line scanner
// makes, with the scan quality deciding between candidates.

#include "proofing/suggestion_ranker.h"

#include "proofing/dictionary_catalog.h"
#include "proofing/hunspell_checker.h"
#include "proofing/word_counts.h"
#include "proofing/word_list_checker.h"

#include <gtest/gtest.h>
#include <memory>

namespace vellix {
namespace {

// "Hau5@1" gives the quality of each character: a class after '@' applies to the
// characters listed in `low`, every other character is class 3.
std::vector<int> qualities(const QString& word, const QString& low, int lowClass)
{
    std::vector<int> q(static_cast<size_t>(word.size()), 3);
    for (qsizetype i = 0; i < word.size(); ++i)
        if (low.contains(QString::number(i)))
            q[static_cast<size_t>(i)] = lowClass;
    return q;
}

struct Misreading {
    const char* dictionary;
    const char* scanned;
    const char* lowAt;  // positions of the doubtful characters, as digits
    const char* truth;
};

class SuggestionRankingTest : public ::testing::TestWithParam<Misreading> {};

TEST_P(SuggestionRankingTest, PutsTheRightWordFirst)
{
    const Misreading& m = GetParam();
    const QString base = DictionaryCatalog::baseOf(m.dictionary);
    if (base.isEmpty())
        GTEST_SKIP() << "dictionary " << m.dictionary << " is not installed";
    const HunspellChecker checker(base);
    ASSERT_TRUE(checker.isValid());
    const MisreadingModel model;
    const SuggestionRanker ranker(model);
    const QString scanned = QString::fromUtf8(m.scanned);
    WordInText word{0, scanned, qualities(scanned, QString::fromLatin1(m.lowAt), 0)};
    ASSERT_FALSE(checker.isCorrect(scanned));
    const auto ranked = ranker.rank(word, checker, 1);
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked.front().word, QString::fromUtf8(m.truth));
}

INSTANTIATE_TEST_SUITE_P(
    ScannerMisreadings, SuggestionRankingTest,
    ::testing::Values(Misreading{"en_US", "rnodern", "01", "modern"},
                      Misreading{"en_US", "arnong", "12", "among"},
                      Misreading{"en_US", "c1ass", "1", "class"},
                      Misreading{"en_US", "vvater", "01", "water"},
                      Misreading{"en_US", "tlie", "12", "the"},
                      Misreading{"en_US", "hcuse", "1", "house"},
                      Misreading{"en_US", "he|lo", "2", "hello"},
                      Misreading{"en_GB", "co1our", "2", "colour"},
                      Misreading{"de_DE", "Hau5", "3", "Haus"},
                      Misreading{"de_DE", "Tiir", "12", "Tür"},
                      Misreading{"de_DE", "Brucke", "2", "Brücke"},
                      Misreading{"de_DE", "Wasserr", "6", "Wasser"},
                      Misreading{"de_DE", "8aum", "0", "Baum"},
                      Misreading{"fr_FR", "ecole", "0", "école"},
                      Misreading{"fr_FR", "rnaison", "01", "maison"},
                      Misreading{"es_ES", "nino", "2", "niño"},
                      Misreading{"es_ES", "ciudacl", "56", "ciudad"},
                      Misreading{"it_IT", "citta", "4", "città"},
                      Misreading{"it_IT", "c0sa", "1", "cosa"},
                      // The dictionary takes "Il" as well as "il": a word scanned without a
                      // capital keeps the dictionary's own form.
                      Misreading{"it_IT", "ll", "0", "il"},
                      Misreading{"it_IT", "1n", "0", "in"}));

// Two dictionary words, each one misreading away at another character: the pen's doubt
// decides, and without doubt the likelier misreading does.
TEST(SuggestionRanking, ChangesOfDoubtedCharactersComeFirst)
{
    const test::WordListChecker checker({"eat", "oar"});
    const MisreadingModel model;
    const SuggestionRanker ranker(model);
    struct Case {
        std::vector<int> quality;
        const char* first;
    };
    for (const Case& c : {Case{{3, 3, 0}, "oar"}, Case{{0, 3, 3}, "eat"}, Case{{3, 3, 3}, "eat"},
                          Case{{3, 3, -1}, "eat"}}) {
        const auto ranked = ranker.rank({0, "oat", c.quality}, checker, 1);
        ASSERT_EQ(ranked.size(), 2u);
        EXPECT_EQ(ranked.front().word, c.first) << c.quality[0] << c.quality[2];
    }
}

TEST(SuggestionRanking, AWordTheDictionaryTakesIsItsOwnFirstSuggestion)
{
    const test::WordListChecker checker({"cat", "oat"});
    const MisreadingModel model;
    const auto ranked = SuggestionRanker(model).rank({0, "cat", {0, 3, 3}}, checker, 1);
    ASSERT_GE(ranked.size(), 2u);
    EXPECT_EQ(ranked[0].word, "cat");
    EXPECT_EQ(ranked[1].word, "oat");
}

// The text at hand: each word as often as the number given.
WordCounts textWith(std::initializer_list<std::pair<const char*, int>> words)
{
    WordCounts counts;
    for (const auto& [word, times] : words)
        counts.add(QString::fromUtf8(word), times);
    return counts;
}

// Candidates that the misreadings explain alike ("o" is as much a misread "a" as an "e"),
// and candidates against the word as scanned, are decided by how often the text being
// checked uses each: a misspelled word it uses again and again is one of its terms.
TEST(SuggestionRanking, TheTextsOwnUseOfAWordDecidesBetweenLikeCandidates)
{
    const test::WordListChecker checker({"hat", "het", "di", "dl", "dey"});
    const MisreadingModel model;
    const SuggestionRanker ranker(model);
    struct Case {
        const char* scanned;
        std::vector<int> quality;
        WordCounts text;
        const char* first;
    };
    const Case cases[] = {
        {"hot", {3, 0, 3}, textWith({{"hat", 5}, {"het", 1}}), "hat"},
        {"hot", {3, 0, 3}, textWith({{"hat", 1}, {"het", 5}}), "het"},
        // A word the dictionary takes, its doubted character one look-alike from a word
        // the text uses far more often: that word first; else the word as scanned.
        {"dl", {3, 1}, textWith({{"di", 300}, {"dl", 1}}), "di"},
        {"dl", {3, 1}, textWith({{"di", 1}, {"dl", 1}}), "dl"},
        {"dl", {3, 3}, textWith({{"di", 300}, {"dl", 1}}), "dl"},  // read with confidence
        // A misspelled word read with confidence: a term of the text when the text uses it
        // again and again, otherwise a misreading of the dictionary word.
        {"dev", {3, 3, 3}, textWith({{"dev", SuggestionRanker::kTermOccurrences}}), "dev"},
        {"dev", {3, 3, 3}, textWith({{"dev", 1}}), "dey"},
    };
    for (const Case& c : cases) {
        const auto ranked = ranker.rank({0, c.scanned, c.quality}, checker, 1, 8, &c.text);
        ASSERT_FALSE(ranked.empty()) << c.scanned;
        EXPECT_EQ(ranked.front().word, c.first) << c.scanned << " " << c.text.count(c.first);
    }
}

TEST(WordCounts, CountsTheWordsOfATextAsTheFinderSplitsThem)
{
    const WordCounts counts(QStringLiteral("Il dev e l'anno, dev|ce dev.\u2029dev"));
    EXPECT_EQ(counts.count("dev"), 3);
    EXPECT_EQ(counts.count("dev|ce"), 1);
    EXPECT_EQ(counts.count("l'anno"), 1);
    EXPECT_EQ(counts.count("Il"), 1);
    EXPECT_EQ(counts.count("il"), 0);
}

} // namespace
} // namespace vellix
