// SPDX-License-Identifier: GPL-3.0-or-later
// The spelling dictionary in its declared encoding, and the user's own words.

#include "proofing/hunspell_checker.h"
#include "proofing/personal_word_list.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vellix {
namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT in a void helper returns only from this helper, so the calling test goes on after
    // a failed open.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(Dictionary, WordsAreConvertedToTheDictionarysEncoding)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("xx_XX");
    for (const QByteArray& encoding : {QByteArray("ISO8859-1"), QByteArray("UTF-8")}) {
        const auto text = QStringLiteral("2\nGröße\nStraße\n");
        // The REP rule turns "ss" into "ß", which makes "Straße" a suggestion for "Strasse"; the
        // .dic below is written in the encoding the SET line declares.
        writeBytes(base + ".aff", "SET " + encoding + "\nTRY eßöa\nREP 1\nREP ss ß\n");
        writeBytes(base + ".dic", encoding == "UTF-8" ? text.toUtf8() : text.toLatin1());
        const HunspellChecker checker(base);
        ASSERT_TRUE(checker.isValid()) << encoding.constData();
        EXPECT_TRUE(checker.isCorrect(QStringLiteral("Größe"))) << encoding.constData();
        EXPECT_FALSE(checker.isCorrect(QStringLiteral("Grösse"))) << encoding.constData();
        // U+0100 has no ISO8859-1 form, and the word must still be rejected rather than checked
        // without that character.
        EXPECT_FALSE(checker.isCorrect(QStringLiteral("Größe\u0100"))) << encoding.constData();
        EXPECT_TRUE(checker.suggestions(QStringLiteral("Strasse")).contains(QStringLiteral("Straße")))
            << encoding.constData();
    }
}

TEST(Dictionary, PersonalWordsAreKeptOnDiskAndAccepted)
{
    QTemporaryDir dir;
    // The folders share/vellix do not exist yet, and add still reports 0.
    const QString path = dir.filePath("share/vellix/words.txt");
    {
        PersonalWordList words(path);
        EXPECT_EQ(words.add(QStringLiteral("Vellix")), 0);
        EXPECT_EQ(words.add(QStringLiteral("Zürich")), 0);
    }
    PersonalWordList again(path);
    EXPECT_TRUE(again.contains(QStringLiteral("Zürich")));
    QTemporaryDir dictDir;
    writeBytes(dictDir.filePath("xx.aff"), "SET UTF-8\n");
    writeBytes(dictDir.filePath("xx.dic"), "1\nHaus\n");
    // The checker is given the personal list, so a word missing from the .dic file is accepted
    // when the list holds it.
    const HunspellChecker checker(dictDir.filePath("xx"), &again);
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("Vellix")));
    EXPECT_FALSE(checker.isCorrect(QStringLiteral("Vellox")));
}

TEST(Dictionary, AFailedWriteKeepsTheListAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("words.txt");
    PersonalWordList words(path);
    ASSERT_EQ(words.add(QStringLiteral("eins")), 0);
    // A folder where the list's new file would go makes the write fail.
    PersonalWordList blocked(dir.filePath("words.txt/inner.txt"));
    // A nonzero result reports the failed write, and the word is not kept in memory either.
    EXPECT_NE(blocked.add(QStringLiteral("zwei")), 0);
    EXPECT_FALSE(blocked.contains(QStringLiteral("zwei")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The earlier list's file still holds only its one word.
    EXPECT_EQ(file.readAll(), QByteArray("eins\n"));
}

} // namespace
} // namespace vellix
