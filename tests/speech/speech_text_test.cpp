// SPDX-License-Identifier: GPL-3.0-or-later
// The text the synthesiser gets and the way back to document positions: formats change
// nothing, paragraph and line breaks become "\n", the kept separators stay, a table's frame
// positions are skipped, and a range in the middle starts where it starts.
#include "speech/reading_plan.h"
#include "speech/speech_text.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

namespace vellix::speech {
namespace {

// A document made of runs, each with its own colour and size, like the pen's text.
void addRun(QTextCursor& cursor, const QString& text, int size, Qt::GlobalColor colour)
{
    QTextCharFormat f;
    f.setFontPointSize(size);
    f.setForeground(QColor(colour));
    cursor.insertText(text, f);
}

// Every character of the speech text stands for the document character at its position.
void expectSameCharacters(const QTextDocument& doc, const SpeechText& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar inDoc = doc.characterAt(text.documentPosition(i));
        const QChar spoken = text.text().at(i);
        if (inDoc == QChar::ParagraphSeparator || inDoc == QChar::LineSeparator)
            EXPECT_EQ(spoken, QLatin1Char('\n')) << "index " << i;
        else
            EXPECT_EQ(spoken, inDoc) << "index " << i;
    }
}

TEST(SpeechText, FormatsBreaksAndSeparatorsMapOneToOne)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    addRun(c, QStringLiteral("Größe"), 8, Qt::red);
    addRun(c, QStringLiteral("\t"), 10, Qt::black);       // separator TAB between scans
    addRun(c, QStringLiteral("über "), 16, Qt::blue);      // kept last blank
    addRun(c, QStringLiteral("Äpfel"), 12, Qt::darkGreen);
    c.insertBlock();                                       // separator LF
    addRun(c, QStringLiteral("zweite"), 8, Qt::red);
    c.insertText(QString(QChar::LineSeparator));           // a line break inside the paragraph
    addRun(c, QStringLiteral("Zeile."), 8, Qt::blue);

    const SpeechText all(doc, 0, doc.characterCount());
    EXPECT_EQ(all.text(), QStringLiteral("Größe\tüber Äpfel\nzweite\nZeile."));
    expectSameCharacters(doc, all);
    EXPECT_EQ(all.documentPosition(all.size()), doc.characterCount() - 1);

    const int from = all.text().indexOf(QStringLiteral("Äpfel"));
    const SpeechText part(doc, from, from + 12);
    EXPECT_EQ(part.text(), QStringLiteral("Äpfel\nzweite"));
    EXPECT_EQ(part.documentPosition(0), from);
    EXPECT_EQ(part.documentPosition(6), from + 6);
    expectSameCharacters(doc, part);
}

TEST(SpeechText, TableCellsKeepTheirPositions)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("vor"));
    QTextTable* table = c.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("eins"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("zwei"));
    const SpeechText all(doc, 0, doc.characterCount());
    for (const QString& word : {QStringLiteral("vor"), QStringLiteral("eins"), QStringLiteral("zwei")}) {
        const int i = static_cast<int>(all.text().indexOf(word));
        ASSERT_GE(i, 0) << word.toStdString();
        QTextCursor at(&doc);
        at.setPosition(all.documentPosition(i));
        at.setPosition(all.documentPosition(i + static_cast<int>(word.size()) - 1) + 1, QTextCursor::KeepAnchor);
        EXPECT_EQ(at.selectedText(), word);
    }
}

TEST(SpeechText, PiecesEndAtSentencesBreaksOrBlanks)
{
    const SpeechText s = SpeechText::fromString(QStringLiteral("Eins zwei. Drei vier\nfünf sechs"));
    struct Case { int from, min, max, end; };
    const Case cases[] = {
        {0, 1, 100, 10},   // after "zwei."
        {10, 1, 100, 21},  // after the line break
        {0, 1, 7, 5},      // no sentence end in reach: after the blank
        {0, 12, 100, 21},  // the sentence end comes too soon
        {21, 1, 100, 31},  // the rest
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.chunkEnd(c.from, c.min, c.max), c.end) << c.from << " " << c.min << " " << c.max;
    const SpeechText run = SpeechText::fromString(QString(50, QLatin1Char('x')));
    EXPECT_EQ(run.chunkEnd(0, 1, 20), 20);
}

TEST(ReadingPlan, DoubtfulWordsAreSpelledRightAfterTheyAreRead)
{
    const SpeechText s = SpeechText::fromString(QStringLiteral("Das Hqus steht."), 100);
    std::vector<std::pair<int, int>> asked;
    const auto pieces = planPieces(s, 0, s.size(), [&](int position, int length) {
        asked.emplace_back(position, length);
        return position == 104;
    });
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(s.text().mid(pieces[0].begin, pieces[0].end - pieces[0].begin), QStringLiteral("Das Hqus"));
    EXPECT_FALSE(pieces[0].spell);
    EXPECT_EQ(s.text().mid(pieces[1].begin, pieces[1].end - pieces[1].begin), QStringLiteral("Hqus"));
    EXPECT_TRUE(pieces[1].spell);
    EXPECT_EQ(s.text().mid(pieces[2].begin, pieces[2].end - pieces[2].begin), QStringLiteral(" steht."));
    const std::vector<std::pair<int, int>> expected{{100, 3}, {104, 4}, {109, 5}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(planPieces(s, 0, s.size(), nullptr).size(), 1u);
}

} // namespace
} // namespace vellix::speech
