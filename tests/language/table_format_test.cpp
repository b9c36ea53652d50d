// The table file format and the tables built into the program.
#include "language/translation_table.h"

#include <gtest/gtest.h>

namespace vellix {
namespace {

struct ParseCase {
    const char* what;
    const char* text;
    const char* error;          // part of the expected error, or nullptr when it parses
    QStringList words;          // expected words when it parses
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsOrRefuses)
{
    QString error;
    const auto table = parseTranslationTable(QString::fromUtf8(GetParam().text), &error);
    if (GetParam().error) {
        EXPECT_FALSE(table.has_value());
        EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << error.toStdString();
    } else {
        ASSERT_TRUE(table.has_value()) << error.toStdString();
        EXPECT_EQ(table->words, GetParam().words);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Parse, ::testing::Values(
    ParseCase{"plain values, comments, CR LF lines",
              "# c\r\nlanguages = 2\r\n\r\n[B_OK]\r\nde = OK\r\nen = Okay  \r\n", nullptr,
              {"B_OK", "OK", "Okay"}},
    ParseCase{"quotes keep blanks; empty values",
              "languages = 2\n[TabSheet2]\nde = \"Text \"\nen =\n[x]\nde = \"\"\nen = \"\"\"\"\n", nullptr,
              {"TabSheet2", "Text ", "", "x", "", "\"\""}},
    ParseCase{"ditto and hint keys; languages in any order",
              "languages = 2\n[\"]\nen = b\nde = a\n[\".Hint]\nde = k|l\nen = s|l\n", nullptr,
              {"\"", "a", "b", "\".Hint", "k|l", "s|l"}},
    ParseCase{"inner quotes and equal signs stay",
              "languages = 2\n[t]\nde = Siehe \"Extras\"\nen = a = b\n", nullptr,
              {"t", "Siehe \"Extras\"", "a = b"}},
    ParseCase{"a missing language", "languages = 2\n[B_OK]\nde = OK\n", "lacks the language en", {}},
    ParseCase{"a language twice", "languages = 2\n[B_OK]\nde = OK\nde = OK\n", "given twice", {}},
    ParseCase{"a language beyond the count", "languages = 2\n[B_OK]\nfr = OK\n", "unknown language", {}},
    ParseCase{"entries before the language count", "[B_OK]\nde = OK\n", "must come before", {}},
    ParseCase{"a line that is no assignment", "languages = 2\n[B_OK]\nOK\n", "line 3", {}},
    ParseCase{"an unknown setting", "colour = red\n", "unknown setting", {}},
    ParseCase{"no language count at all", "# empty\n", "no \"languages\"", {}}
), [](const auto& info) { return std::to_string(info.index); });

TEST(Parse, HeaderSettings)
{
    const auto table = parseTranslationTable(QStringLiteral(
        "window = T_Info\nlanguages = 5\ncharset = MS Sans Serif,1\ndonot = Version\ndonot = zeichen\n"));
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->window, QStringLiteral("T_Info"));
    EXPECT_EQ(table->languages, 5);
    EXPECT_EQ(table->charSets, QStringList{QStringLiteral("MS Sans Serif,1")});
    EXPECT_EQ(table->doNot, QStringList({QStringLiteral("Version"), QStringLiteral("zeichen")}));
}

TEST(BuiltInTables, AnUnknownWindowHasNone)
{
    QString error;
    EXPECT_FALSE(builtInTable(QStringLiteral("T_Unknown"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace vellix

namespace vellix {
namespace {

QStringList keys(const char* spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

struct TableExpectation {
    const char* window;
    qsizetype entries;
    QStringList nameKeys;    // every key that is neither the ditto nor the hint key, in order
};

class BuiltIn : public ::testing::TestWithParam<TableExpectation> {};

TEST_P(BuiltIn, HasTheSizeAndKeysOfItsWindow)
{
    QString error;
    const auto table = builtInTable(QString::fromUtf8(GetParam().window), &error);
    ASSERT_TRUE(table.has_value()) << error.toStdString();
    EXPECT_EQ(table->window, QString::fromUtf8(GetParam().window));
    EXPECT_EQ(table->languages, 5);
    EXPECT_EQ(table->words.size() % table->entrySize(), 0);
    EXPECT_EQ(table->entryCount(), GetParam().entries);

    QStringList names;
    for (qsizetype i = 0; i < table->words.size(); i += table->entrySize()) {
        const QString& key = table->words.at(i);
        if (key != QLatin1String("\"") && key.compare(QLatin1String("\".Hint"), Qt::CaseInsensitive) != 0)
            names.append(key);
    }
    EXPECT_EQ(names, GetParam().nameKeys);
}

TEST_P(BuiltIn, DittoAndHintEntriesFollowAComponent)
{
    const auto table = builtInTable(QString::fromUtf8(GetParam().window));
    ASSERT_TRUE(table.has_value());
    bool hintSeen = false;
    QString owner;
    for (qsizetype i = 0; i < table->words.size(); i += table->entrySize()) {
        const QString& key = table->words.at(i);
        const bool ditto = key == QLatin1String("\"");
        const bool hint = key == QLatin1String("\".Hint");
        if (ditto || hint) {
            EXPECT_FALSE(owner.isEmpty()) << "entry " << i / table->entrySize() << " follows no component";
            EXPECT_FALSE(ditto && hintSeen) << "ditto after the hint of " << owner.toStdString();
            EXPECT_FALSE(hint && hintSeen) << "second hint of " << owner.toStdString();
            hintSeen = hintSeen || hint;
        } else {
            owner = key.startsWith(QLatin1Char('@')) ? QString() : key;
            hintSeen = false;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, BuiltIn, ::testing::Values(
    TableExpectation{"T_RS232", 3, keys("%Form% Tx_leer tx_verbindungsfehler")},
    TableExpectation{"T_Suchen", 6, keys("%Form% B_Close Suchstring B_suchen")}
), [](const auto& info) { return std::string(info.param.window); });

} // namespace
} // namespace vellix
