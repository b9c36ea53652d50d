// SPDX-License-Identifier: GPL-3.0-or-later
// The table file format and the tables built into the program.
#include "language/translation_table.h"

#include <QMap>

#include <gtest/gtest.h>

namespace vellix {
namespace {

// One parser case: a name for the report, the input, and either an error fragment or the expected
// words.
struct ParseCase {
    const char* what;
    const char* text;
    const char* error;          // part of the expected error, or nullptr when it parses
    QStringList words;          // expected words when it parses
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

// A case either fails with no table and an error containing the fragment, or parses to exactly the
// expected flat word list.
TEST_P(Parse, ReadsOrRefuses)
{
    QString error;
    const auto table = parseTranslationTable(QString::fromUtf8(GetParam().text), &error);
    if (GetParam().error) {
        EXPECT_FALSE(table.has_value());
        EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().error))) << error.toStdString();
    } else {
        ASSERT_TRUE(table.has_value()) << error.toStdString();
        // words is the flat list: each key followed by one text per language, in de, en order
        // whatever order the file gave them in.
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

// Header lines: window names the window and languages gives the column count, while charset and
// repeated donot lines accumulate in order.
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
    // A window without a built-in table yields no table and a non-empty error.
    EXPECT_FALSE(builtInTable(QStringLiteral("T_Unknown"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace vellix

namespace vellix {
namespace {

// Splits a space-separated key list, skipping empty parts so that doubled blanks are harmless.
QStringList keys(const char* spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The expected entry count and name keys of one built-in table.
struct TableExpectation {
    const char* window;
    qsizetype entries;
    QStringList nameKeys;    // every key that is neither the ditto nor the hint key, in order
};

class BuiltIn : public ::testing::TestWithParam<TableExpectation> {};

TEST_P(BuiltIn, HasTheSizeAndKeysOfItsWindow)
{
    QString error;
    // Every built-in table has five languages and a word count that is a whole number of entries;
    // entrySize() is the stride from one key to the next.
    const auto table = builtInTable(QString::fromUtf8(GetParam().window), &error);
    ASSERT_TRUE(table.has_value()) << error.toStdString();
    EXPECT_EQ(table->window, QString::fromUtf8(GetParam().window));
    EXPECT_EQ(table->languages, 5);
    EXPECT_EQ(table->words.size() % table->entrySize(), 0);
    EXPECT_EQ(table->entryCount(), GetParam().entries);

    QStringList names;
    // Ditto and hint keys are dropped, leaving the names in table order; T_Suchen, for example,
    // has six entries but four names, so two of its entries are ditto or hint entries.
    for (qsizetype i = 0; i < table->words.size(); i += table->entrySize()) {
        const QString& key = table->words.at(i);
        // The hint key is compared without case here.
        if (key != QLatin1String("\"") && key.compare(QLatin1String("\".Hint"), Qt::CaseInsensitive) != 0)
            names.append(key);
    }
    EXPECT_EQ(names, GetParam().nameKeys);
}

// Ditto and hint entries belong to the last name entry before them. After a hint, neither a ditto
// nor another hint may follow, and message keys starting with @ own none.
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
            // An entry before any name, or right after a message key, finds owner empty.
            EXPECT_FALSE(owner.isEmpty()) << "entry " << i / table->entrySize() << " follows no component";
            EXPECT_FALSE(ditto && hintSeen) << "ditto after the hint of " << owner.toStdString();
            EXPECT_FALSE(hint && hintSeen) << "second hint of " << owner.toStdString();
            hintSeen = hintSeen || hint;
        } else {
            // A message key clears owner; any other name becomes the owner and resets the hint
            // flag.
            owner = key.startsWith(QLatin1Char('@')) ? QString() : key;
            hintSeen = false;
        }
    }
}

// Named by window, which is a valid test name; nameKeys lists every name entry in order,
// duplicates included, so a change in order or count fails.
INSTANTIATE_TEST_SUITE_P(Windows, BuiltIn, ::testing::Values(
    TableExpectation{"T_Main", 179, keys(
        "%Form% SpeedButton11 SpeedButton12 StatusLine B_Diagnose SpeedBar B_Neu B_Open B_Save B_Print B_Cut B_Copy "
        "B_Insert B_suchen B_tabelle B_Umbruch Panel2 B_Tavik B_Loeschen @delTavik Panel1 RichEdit1 Datei1 "
        "Neu1 ffnen1 Speichern1 Speichernunter1 N4 Drucken1 Druckereinrichtung1 N1 Beenden1 EditMenu "
        "EditCutItem EditCopyItem EditPasteItem EditLoeschenItem EditSelectallItem EditFindItem N2 "
        "EditUmbruch Tabulatorweite Tabellenbearbeitung TavikMenu TavikLesen TavikLoeschen "
        "UebertragungAbbrechen ExtrasMenu PCEinstellungen TAVIKKonfigurieren Verbindungsdiagnose Archiv HelpMenu "
        "HelpContentsItem "
        "HelpSearchItem N3 HelpAboutItem Up1Ausschneiden Kopieren1 Up1einfuegen Up1Mark Suchen1 N7 "
        "up1zeilenumbruch Tabulatorbreite1 Tabellenbearbeitung1 animateSuchen B_tab Format1 Format2 "
        "@fontColour @fontColours @fontCustomColour @fontOtherColour tx_schriftart tx_ende tx_verwerfen OpenDialog SaveDialog tx_ueberschreiben http1 http B_Pruefen N8 "
        "CheckText NextDoubt PreviousDoubt N9 Up1CheckText Up1NextDoubt Up1PreviousDoubt ZweifelMarkieren "
        "B_Vorlesen AlsAudioSpeichern N10 Vorlesen VorlesenBeenden N11 Vorlesen1 @vorleseLaeuft @vorlesePause "
        "@vorleseKeinGeraet @vorleseKeineSprache @vorleseKeineStimme @audioTitel @audioWav @audioOgg "
        "@audioFortschritt @audioAbbrechen @audioKodierfehler")},
    TableExpectation{"T_Einstellungen", 86, keys(
        "L_ComPort L_Trennzeichen L_Speed L_Language L_Translate BoxSchriftHoehe BoxMonospace TabSheet1 "
        "TabSheet2 Panel1 B_OK %Form% FarbeEdit farbe0 farbe1 farbe2 farbe3 B_ABBRUCH BoxQualitaet Speed "
        "SprachePC tx_comport showKursiv showLastBlank showBold AutoLoad AutoDelete AutoSave schrifthoehe0 "
        "schrifthoehe1 schrifthoehe2 schrifthoehe3 BoxEdit SchriftMonospace Trennzeichen showSize showFarbe "
        "L_datendir @newDir fensterpos showtransmit datenDir SpeedButton1 ComPort TabSheet3 L_VorleseStimme "
        "@vorleseStandard L_VorleseTempo VorleseTempo Buchstabieren")},
    TableExpectation{"T_Info", 40, keys(
        "%Form% Schliessen Panel1 ProductName L_hinweis L_mitwirkende Memo1 B_mail Memo2 Label1 Label2 "
        "zeichenGeladen Label3 L_mail L_patent L_qualitaet3 L_qualitaet2 L_qualitaet1 L_qualitaet0 "
        "L_ohneQualitaet L_zweifel")},
    TableExpectation{"T_Konfig", 35, keys(
        "%Form% Panel1 L_version L_zielsprache L_CyMenuesprache GroupBox1 RB_uebersetzen RB_texterfassung "
        "L_CyTextausrichtung B_Abbruch B_OK Ausrichtung L_Quellsprache L_CyTextausrichtung L_Speicher L_suche "
        "L_Bat SpracheQuelle SpracheZiel SpracheMenue")},
    TableExpectation{"T_Suchen", 6, keys("%Form% B_Close Suchstring B_suchen")},
    TableExpectation{"T_RS232", 3, keys("%Form% Tx_leer tx_verbindungsfehler")},
    TableExpectation{"T_tabelle", 22, keys(
        "%Form% L_Zeilenvorschub tab2Spalte CheckBox1 L_Spaltenanzahl L_Zelle B_Loeschen B_Einfuegen B_OK "
        "B_ABBRUCH L_Spaltenbreiten B_copy PanelOben1 PanelOben2 PanelUnten1 PanelUnten2")}
), [](const auto& info) { return std::string(info.param.window); });

} // namespace
} // namespace vellix

namespace vellix {
namespace {

// The number of ditto entries after a component's name entry.
qsizetype dittosAfter(const TranslationTable& table, const QString& key)
{
    // Finds the first entry with the key and counts the ditto entries directly after it, stopping
    // at anything else such as a hint; it returns -1 when the key is absent.
    for (qsizetype i = 0; i < table.words.size(); i += table.entrySize()) {
        if (table.words.at(i) != key)
            continue;
        qsizetype n = 0;
        // The scan steps a whole entry at a time, so a ditto text inside an entry is not mistaken
        // for a ditto key.
        for (qsizetype j = i + table.entrySize(); j < table.words.size() && table.words.at(j) == QLatin1String("\"");
             j += table.entrySize())
            ++n;
        return n;
    }
    return -1;
}

// Each ditto entry after a list's name is one item, so StatusLine gets two items and Memo2 nine.
TEST(BuiltInTables, ListsHaveTheirItems)
{
    struct Case { const char* window; const char* key; qsizetype items; };
    const Case cases[] = {
        {"T_Main", "StatusLine", 2}, {"T_Main", "OpenDialog", 1}, {"T_Main", "SaveDialog", 1},
        {"T_Einstellungen", "Speed", 8}, {"T_Einstellungen", "SprachePC", 4}, {"T_Einstellungen", "Trennzeichen", 3},
        {"T_Einstellungen", "ComPort", 11}, {"T_Info", "Memo1", 8}, {"T_Info", "Memo2", 9},
        {"T_Konfig", "Ausrichtung", 1}, {"T_Konfig", "SpracheQuelle", 4}, {"T_Konfig", "SpracheZiel", 1},
        {"T_Konfig", "SpracheMenue", 4},
    };
    for (const Case& c : cases) {
        const auto table = builtInTable(QString::fromUtf8(c.window));
        ASSERT_TRUE(table.has_value()) << c.window;
        EXPECT_EQ(dittosAfter(*table, QString::fromUtf8(c.key)), c.items) << c.window << " " << c.key;
    }
}

// Texts the program must show exactly: messages, fixed captions and list entries.
TEST(BuiltInTables, FixedTexts)
{
    // Each case gives a key, a language index and the exact text, trailing blanks included.
    struct Case { const char* window; const char* key; int language; const char* text; };
    const Case cases[] = {
        {"T_Main", "Datei1", 0, "&Datei"}, {"T_Main", "Datei1", 1, "&File"},
        {"T_Main", "@delTavik", 0, "Lesestift-Speicher löschen (EEPROM)"},
        {"T_Main", "@delTavik", 1, "Erases VELLIX memory (EEPROM)"},
        {"T_Main", "@delTavik", 3, "Eliminar la memoria del estilo lector. "},
        {"T_Main", "UebertragungAbbrechen", 0, "Übertragung  &abbrechen"},
        {"T_Main", "tx_ende", 2, "Terminer cette application sans enregistrer?"},
        {"T_Main", "tx_schriftart", 4, "Carattere vedi anche \"Strumenti/Impostazioni PC\". Carattere alterato modifica l'intero testo! "},
        {"T_Einstellungen", "%Form%", 0, "PC-Einstellungen"}, {"T_Einstellungen", "%Form%", 1, "PC Configuration"},
        {"T_Einstellungen", "%Form%", 2, "Paramètres du PC"}, {"T_Einstellungen", "%Form%", 3, "Configuración PC"},
        {"T_Einstellungen", "%Form%", 4, "Impostazioni PC"},
        {"T_Einstellungen", "TabSheet1", 0, "Grundeinstellungen             "},
        {"T_Einstellungen", "TabSheet2", 1, "Text Representation "},
        {"T_Einstellungen", "@newDir", 1, "Create New Folder ?"},
        {"T_Einstellungen", "B_OK", 3, "Aceptar"},
        {"T_Einstellungen", "tx_comport", 4, "Si prega di aggiustare il porto COM !"},
        {"T_Konfig", "RB_texterfassung", 1, "Scan "},
        {"T_RS232", "Tx_leer", 2, "Aucunes données enregistrées dans le stylo lecteur."},
        {"T_Info", "L_patent", 0, ""}, {"T_Info", "L_patent", 1, "Patents Pending"},
    };
    for (const Case& c : cases) {
        const auto table = builtInTable(QString::fromUtf8(c.window));
        ASSERT_TRUE(table.has_value()) << c.window;
        // The first match in the flat list is taken as the key; its text for language n sits n+1
        // places later, so Datei1 in English is at at+2.
        const qsizetype at = table->words.indexOf(QString::fromUtf8(c.key));
        ASSERT_GE(at, 0) << c.key;
        EXPECT_EQ(table->words.at(at + 1 + c.language).toStdString(), std::string(c.text)) << c.window << " " << c.key;
    }
}

// The character after "&" in a caption ("&&" is a literal ampersand), or 0 without one.
QChar accelerator(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

// Each inner list is one menu: the menu bar titles first, then the item lists. Letters need to be
// unique only within one menu.
TEST(BuiltInTables, AcceleratorsAreUniqueWithinEachMenuInEveryLanguage)
{
    const auto table = builtInTable(QStringLiteral("T_Main"));
    ASSERT_TRUE(table.has_value());
    const QList<QStringList> menus = {
        keys("Datei1 EditMenu TavikMenu ExtrasMenu HelpMenu"),
        keys("Neu1 ffnen1 Speichern1 Speichernunter1 Drucken1 Druckereinrichtung1 Beenden1"),
        keys("EditCutItem EditCopyItem EditPasteItem EditLoeschenItem EditSelectallItem EditFindItem EditUmbruch "
             "Tabulatorweite Tabellenbearbeitung Format1 http1 CheckText NextDoubt PreviousDoubt ZweifelMarkieren"),
        keys("TavikLesen TavikLoeschen UebertragungAbbrechen"),
        keys("PCEinstellungen TAVIKKonfigurieren Verbindungsdiagnose Archiv"),
        keys("HelpContentsItem HelpSearchItem HelpAboutItem"),
        keys("Up1Ausschneiden Kopieren1 Up1einfuegen Up1Mark Suchen1 up1zeilenumbruch Tabulatorbreite1 "
             "Tabellenbearbeitung1 Format2 http"),
    };
    // Checked for every language column of the table, 0 to 4.
    for (int language = 0; language < table->languages; ++language) {
        for (const QStringList& menu : menus) {
            QMap<QChar, QString> seen;
            for (const QString& item : menu) {
                // Each item's text is found from its key, as in FixedTexts.
                const qsizetype at = table->words.indexOf(item);
                ASSERT_GE(at, 0) << item.toStdString();
                const QString text = table->words.at(at + 1 + language);
                // Single ampersands are counted as all ampersands minus two per &&: "&& &Roll" has
                // three and one pair, so one.
                EXPECT_LE(text.count(QLatin1Char('&')) - 2 * text.count(QStringLiteral("&&")), 1) << text.toStdString();
                const QChar key = accelerator(text);
                // Items without an accelerator cannot clash and are skipped.
                if (key.isNull())
                    continue;
                EXPECT_FALSE(seen.contains(key)) << "language " << language << ": \"" << text.toStdString()
                                                 << "\" and \"" << seen.value(key).toStdString() << "\"";
                seen.insert(key, text);
            }
        }
    }
}

} // namespace
} // namespace vellix

namespace vellix {
namespace {

// A dialog's captions share one keyboard: Alt plus a letter must lead to one control only,
// in every language. Captions are the entries that name a control or the form; hints and
// the entries of item lists (ditto keys) take no accelerator.
class DialogTable : public ::testing::TestWithParam<const char*> {};

// All entries of the table share one map per language; the loop stops once an entry's last text
// would lie beyond the list.
TEST_P(DialogTable, AcceleratorsAreUniqueInEveryLanguage)
{
    const auto table = builtInTable(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(table.has_value());
    for (int language = 0; language < table->languages; ++language) {
        QMap<QChar, QString> seen;
        // Keys sit at multiples of entrySize(), and their texts follow at offsets 1 to languages.
        for (qsizetype i = 0; i + table->languages < table->words.size(); i += table->entrySize()) {
            const QString& key = table->words.at(i);
            // Skipped keys: the ditto key, .Hint compared without case, and @ message keys.
            if (key == QLatin1String("\"") || key.compare(QLatin1String(".Hint"), Qt::CaseInsensitive) == 0
                || key.startsWith(QLatin1Char('@')))
                continue;
            const QString text = table->words.at(i + 1 + language);
            // The same single-ampersand count as in the menu test: at most one accelerator per
            // caption.
            EXPECT_LE(text.count(QLatin1Char('&')) - 2 * text.count(QStringLiteral("&&")), 1) << text.toStdString();
            const QChar letter = accelerator(text);
            if (letter.isNull())
                continue;
            EXPECT_FALSE(seen.contains(letter)) << GetParam() << ", language " << language << ": \""
                                                << text.toStdString() << "\" and \""
                                                << seen.value(letter).toStdString() << "\"";
            // The first caption to take a letter is kept, so a failure message names both
            // captions.
            seen.insert(letter, text);
        }
    }
}

// Named by window; T_Main is not among them, because its menus are checked one by one above.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTable,
                         ::testing::Values("T_Einstellungen", "T_Konfig", "T_Info", "T_Suchen", "T_tabelle", "T_RS232"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
} // namespace vellix
