// SPDX-License-Identifier: GPL-3.0-or-later
// The walk through the doubtful words: order, stops and the reason of each stop.

#include "proofing/doubt_finder.h"

#include "editor/scan_quality.h"
#include "proofing/misreading_model.h"
#include "proofing/word_list_checker.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>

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

// A misspelled word the pen read with confidence is far more often a name or a term the
// dictionary lacks than a scan error: it stops only when one misreading leads to it from a
// dictionary word. Typed or poorly read, it stops as before.
TEST(DoubtFinderConfidentWords, AMisspelledWordReadWellStopsOnlyWhenItLooksMisread)
{
    struct Case {
        const char* word;
        QList<int> quality;  // per character; empty: typed
        bool misspelled;
        bool lowQuality;
    };
    const Case cases[] = {
        {"Vellix", {3, 3, 3, 3, 3, 3}, false, false},  // a name, read well
        {"Vellix", {3, 2, 3, 3, 2, 3}, false, false},  // medium is above the threshold too
        {"Vellix", {}, true, false},                   // typed: a typing error is no misreading
        {"Vellix", {3, 3, 0, 3, 3, 3}, true, true},    // a doubtful character
        {"rnap", {3, 3, 3, 3}, true, false},           // "map" read with "m" as "rn"
        {"tbe", {3, 3, 3}, true, false},               // "the", "h" read as "b"
        {"map", {3, 3, 3}, false, false},
        // One character more than a dictionary word, read well: a plural or a compound far
        // more often than a misreading, unless the character is read twice.
        {"houses", {3, 3, 3, 3, 3, 3}, false, false},
        {"housse", {3, 3, 3, 3, 3, 3}, true, false},
    };
    const test::WordListChecker checker{{"map", "the", "Velux", "house"}};
    const MisreadingModel model;
    DoubtFinder finder;
    finder.setSpellChecker(&checker);
    finder.setMisreadingModel(&model);
    for (const Case& c : cases) {
        QTextDocument doc;
        appendScanned(doc, QString::fromUtf8(c.word), c.quality);
        const auto words = DoubtFinder::wordsOf(doc.firstBlock());
        ASSERT_EQ(words.size(), 1u);
        const DoubtfulWord judged = finder.judge(words.front());
        EXPECT_EQ(judged.misspelled, c.misspelled) << c.word << " " << c.quality.size();
        EXPECT_EQ(judged.lowQuality, c.lowQuality) << c.word;
        EXPECT_EQ(finder.next(doc, 0).has_value(), c.misspelled || c.lowQuality) << c.word;
    }
}

// A word cut by the edge of a range must come out whole and judged as in the whole paragraph:
// every range over one long paragraph gives exactly the doubtful words of a whole-paragraph
// split that touch it, and the walk stops where a whole-paragraph walk would.
TEST(DoubtFinderRanges, ARangeGivesTheWordsOfTheWholeParagraphAtItsEdges)
{
    QString longWord;
    for (int i = 0; i < 300; ++i)
        longWord += QChar(u'a' + i % 26);
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("the l'homme ca|t tbe 'x' he|lo %1 dgo | it's ").arg(i % 7 == 0 ? longWord : "mat");
    QTextDocument doc;
    appendScanned(doc, text, {});
    // Every eleventh character read badly, so that quality and spelling both count.
    QTextCursor cursor(&doc);
    QTextCharFormat bad;
    setScanQuality(bad, 0);
    for (int p = 0; p < text.size(); p += 11) {
        cursor.setPosition(p);
        cursor.setPosition(p + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(bad);
    }
    const test::WordListChecker checker{{"the", "mat", "it's", "l'homme"}};
    DoubtFinder finder;
    finder.setSpellChecker(&checker);

    std::vector<DoubtfulWord> whole;
    for (const auto& word : DoubtFinder::wordsOf(doc.firstBlock())) {
        const DoubtfulWord judged = finder.judge(word);
        if (judged.misspelled || judged.lowQuality)
            whole.push_back(judged);
    }
    ASSERT_GT(whole.size(), 100u);
    auto same = [](const DoubtfulWord& a, const DoubtfulWord& b) {
        return a.position == b.position && a.length == b.length && a.misspelled == b.misspelled
            && a.lowQuality == b.lowQuality;
    };
    const int size = static_cast<int>(text.size());
    for (int from = 0; from < size; from += 37) {
        for (int width : {1, 5, 70, 400}) {
            const int to = std::min(size, from + width);
            std::vector<DoubtfulWord> expected;
            for (const auto& w : whole)
                if (w.position + w.length > from && w.position < to)
                    expected.push_back(w);
            const auto got = finder.inRange(doc, from, to);
            ASSERT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end(), same))
                << "range " << from << ".." << to;
        }
        const auto firstAfter = std::find_if(whole.begin(), whole.end(),
                                             [from](const auto& w) { return w.position + w.length > from; });
        const auto nextWord = finder.next(doc, from);
        ASSERT_EQ(nextWord.has_value(), firstAfter != whole.end()) << "next from " << from;
        if (nextWord) {
            EXPECT_TRUE(same(*nextWord, *firstAfter)) << "next from " << from;
        }
        const auto lastBefore = std::find_if(whole.rbegin(), whole.rend(),
                                             [from](const auto& w) { return w.position < from; });
        const auto previousWord = finder.previous(doc, from);
        ASSERT_EQ(previousWord.has_value(), lastBefore != whole.rend()) << "previous before " << from;
        if (previousWord) {
            EXPECT_TRUE(same(*previousWord, *lastBefore)) << "previous before " << from;
        }
    }
}

} // namespace
} // namespace vellix
