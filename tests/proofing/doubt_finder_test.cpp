// SPDX-License-Identifier: GPL-3.0-or-later
// The walk through the doubtful words: order, stops and the reason of each stop.

#include "proofing/doubt_finder.h"

#include "editor/scan_quality.h"
#include "proofing/word_list_checker.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace vellix {
namespace {

// Text with a quality class per character: a digit after a character gives its class,
// characters without one are typed ("Hello3" = "Hell" typed, "o" class 3).
void appendScanned(QTextDocument& doc, const QString& text, const QList<int>& quality)
{
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QTextCharFormat format;
        setScanQuality(format, i < quality.size() ? quality[i] : -1);
        cursor.insertText(text.mid(i, 1), format);
    }
}

struct Stop {
    QString word;
    bool misspelled;
    bool lowQuality;
    bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& s, std::ostream* os)
{
    *os << s.word.toStdString() << (s.misspelled ? " spelling" : "") << (s.lowQuality ? " quality" : "");
}

class DoubtFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "the cat sat on tbe mat\nit's a dog" where "cat" has a bad 'c', "sat" is typed,
        // "mat" is all good, "tbe" misspelled with good quality and "dog" misspelled and poor.
        appendScanned(doc, "the cat sat on tbe mat", {3, 3, 3, 3, 0, 3, 3, 3, -1, -1, -1, 3, 2, 2,
                                                       3, 3, 3, 3, 3, 3, 3, 3});
        appendScanned(doc, "\nit's a dgo", {-1, 3, 3, 3, 3, 3, 3, 3, 3, 1, 3});
        finder.setSpellChecker(&checker);
    }

    std::vector<Stop> walkForward(int from = 0) const
    {
        std::vector<Stop> stops;
        for (auto word = finder.next(doc, from); word; word = finder.next(doc, word->position + word->length))
            stops.push_back(stopOf(*word));
        return stops;
    }
    std::vector<Stop> walkBackward() const
    {
        std::vector<Stop> stops;
        for (auto word = finder.previous(doc, doc.characterCount()); word;
             word = finder.previous(doc, word->position))
            stops.push_back(stopOf(*word));
        return stops;
    }
    Stop stopOf(const DoubtfulWord& w) const
    {
        return {doc.toPlainText().mid(w.position, w.length), w.misspelled, w.lowQuality};
    }

    QTextDocument doc;
    test::WordListChecker checker{{"the", "cat", "sat", "on", "mat", "it's", "a", "dog"}};
    DoubtFinder finder;
};

TEST_F(DoubtFinderTest, WalksEveryDoubtfulWordInTextOrderWithItsReason)
{
    const std::vector<Stop> expected{{"cat", false, true},
                                     {"tbe", true, false},
                                     {"dgo", true, true}};
    EXPECT_EQ(walkForward(), expected);
    EXPECT_EQ(walkBackward(), std::vector<Stop>(expected.rbegin(), expected.rend()));
}

TEST_F(DoubtFinderTest, ThresholdDecidesWhichQualityIsDoubtful)
{
    finder.setThreshold(2);  // "on" (class 2) joins
    EXPECT_EQ(walkForward(), (std::vector<Stop>{{"cat", false, true}, {"on", false, true},
                                                {"tbe", true, false}, {"dgo", true, true}}));
    finder.setThreshold(0);  // "dgo" has only a class-1 character: spelling alone
    EXPECT_EQ(walkForward(), (std::vector<Stop>{{"cat", false, true}, {"tbe", true, false},
                                                {"dgo", true, false}}));
    finder.setThreshold(-1);
    finder.setSpellChecker(nullptr);
    EXPECT_TRUE(walkForward().empty());
}

TEST_F(DoubtFinderTest, StartsAtTheWordUnderTheCaretAndHonoursIgnoreAll)
{
    EXPECT_EQ(walkForward(6).front().word, "cat");  // caret inside "cat"
    EXPECT_EQ(walkForward(7).front().word, "tbe");  // caret right after it
    finder.ignoreAll("tbe");
    EXPECT_EQ(walkForward(7).front().word, "dgo");
}

TEST_F(DoubtFinderTest, RangeGivesTheWordsTouchingIt)
{
    const auto words = finder.inRange(doc, 5, 16);  // "at sat on t"
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(stopOf(words[0]).word, "cat");
    EXPECT_EQ(stopOf(words[1]).word, "tbe");
}

TEST(DoubtFinderWords, ApostrophesAndBarsJoinWordsOnlyBetweenLetters)
{
    QTextDocument doc;
    doc.setPlainText("l'homme 'quoted' he|lo | x1y 42");
    QStringList words;
    for (const auto& w : DoubtFinder::wordsOf(doc.firstBlock()))
        words << w.text;
    EXPECT_EQ(words, (QStringList{"l'homme", "quoted", "he|lo", "x1y", "42"}));
}

} // namespace
} // namespace vellix
