// SPDX-License-Identifier: GPL-3.0-or-later
// Switching the whole program's language with the built-in tables: every window, hidden or
// not, the help file, windows created later, and a stored language that does not exist.
#include "language/language_switch.h"
#include "language/messages.h"
#include "language/t_multi_lang.h"
#include "language/table_check.h"

#include "platform/help.h"
#include "support/scripted_prompts.h"
#include "window_fakes.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace vellix {
namespace {

// Builds a fresh main window and both dialogs for every test; member initializers run before
// SetUp, so the windows exist when their components are installed.
class Program : public ::testing::Test {
protected:
    // Windows in the program's order of creation, each taking the global language as it
    // finishes loading.
    void SetUp() override
    {
        // Set first so tests that read helpFile() start from the German name, whatever an earlier
        // test left.
        setHelpFile(QStringLiteral("Vellx_d.hlp"));
        // The second argument names the built-in table whose entries are matched to the window's
        // objects by object name.
        installMultiLang(main.get(), QStringLiteral("T_Main"));
        installMultiLang(settings.get(), QStringLiteral("T_Einstellungen"));
        installMultiLang(konfig.get(), QStringLiteral("T_Konfig"));
    }
    // Restores the process-wide state that tests change (the global language, Qt's translation and
    // the help file), so the order in which tests run does not matter.
    void TearDown() override
    {
        switchInterfaceLanguage(0);
        installQtTranslation(1);
        setHelpFile(QStringLiteral("Vellx_d.hlp"));
    }

    // Object names stay fixed while titles change with the language, so both helpers search the
    // main window by name.
    QString menuTitle(const char* name) { return main->findChild<QMenu*>(QLatin1String(name))->title(); }
    QAction* action(const char* name) { return main->findChild<QAction*>(QLatin1String(name)); }

    // Records beeps and prompts so tests can count them and read their texts without real message
    // boxes.
    test::ScriptedPrompts prompts;
    std::unique_ptr<QMainWindow> main = test::makeMainWindow();
    std::unique_ptr<QDialog> settings = test::makeEinstellungen();
    std::unique_ptr<QDialog> konfig = test::makeKonfig();
};

TEST_F(Program, StartsInGerman)
{
    EXPECT_EQ(menuTitle("Datei1"), QStringLiteral("&Datei"));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("PC-Einstellungen"));
    EXPECT_EQ(main->findChild<QLabel*>(QStringLiteral("StatusLinePanel0"))->text(), QStringLiteral("offline"));
    EXPECT_EQ(prompts.shown.size(), 0);
}

TEST_F(Program, GermanToEnglishSwitchesMenusHintsAndCaptionsOfHiddenWindowsToo)
{
    // Checked first so the expectations below prove that a switch reaches windows that are not on
    // screen.
    ASSERT_FALSE(settings->isVisible());
    ASSERT_FALSE(konfig->isVisible());
    // Index 1 is English, which also selects the help file Vellx_e.hlp.
    switchInterfaceLanguage(1);

    EXPECT_EQ(menuTitle("Datei1"), QStringLiteral("&File"));
    EXPECT_EQ(action("Beenden1")->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(action("Beenden1")->statusTip(), QStringLiteral("Quits the application"));
    EXPECT_EQ(main->findChild<QToolButton*>(QStringLiteral("B_save"))->toolTip(), QStringLiteral("Save"));
    EXPECT_EQ(main->findChild<QStatusBar*>()->toolTip(),
              QStringLiteral("VELLIX status information (left) and context-sensitive help (right)"));
    EXPECT_EQ(main->findChild<test::DialogTexts*>(QStringLiteral("OpenDialog"))->title, QStringLiteral("Open"));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("PC Configuration"));
    EXPECT_EQ(konfig->windowTitle(), QStringLiteral("VELLIX Configuration"));
    EXPECT_EQ(konfig->findChild<QLabel*>(QStringLiteral("L_Bat"))->text(), QStringLiteral("Battery Voltage"));
    EXPECT_EQ(settings->findChild<QComboBox*>(QStringLiteral("SprachePC"))->currentIndex(), 1);
    EXPECT_EQ(TBaseMultiLang::GlobalLanguage(), 1);
    EXPECT_EQ(helpFile(), QStringLiteral("Vellx_e.hlp"));
    EXPECT_EQ(prompts.beeps, 0);
}

TEST_F(Program, MessagesFollowTheLanguage)
{
    EXPECT_EQ(wordById(main.get(), QStringLiteral("@delTavik")), QStringLiteral("Lesestift-Speicher löschen (EEPROM)"));
    switchInterfaceLanguage(1);
    EXPECT_EQ(wordById(main.get(), QStringLiteral("@delTavik")), QStringLiteral("Erases VELLIX memory (EEPROM)"));
    EXPECT_EQ(wordById(settings.get(), QStringLiteral("@newDir")), QStringLiteral("Create New Folder ?"));
    // A key the table lacks comes back unchanged, so a missing text shows as its key, not as an
    // empty string.
    EXPECT_EQ(wordById(main.get(), QStringLiteral("@unknown")), QStringLiteral("@unknown"));
    // Each window answers from its own table.
    EXPECT_EQ(wordById(settings.get(), QStringLiteral("@delTavik")), QStringLiteral("@delTavik"));
}

// Each key must have a German text, and for each of languages 1 to 4 every text must differ from
// the German one at the same position.
TEST_F(Program, FileAndPrintFailuresHaveATextInEveryLanguage)
{
    // Messages that no one window owns follow the language as well: none may stay German.
    const QStringList keys = {
        QStringLiteral("@fileOpen"), QStringLiteral("@fileLoad"), QStringLiteral("@fileSave"),
        QStringLiteral("@settingsWrite"), QStringLiteral("@errNoSpace"), QStringLiteral("@errQuota"),
        QStringLiteral("@errReadOnly"), QStringLiteral("@errPermission"), QStringLiteral("@errIo"),
        QStringLiteral("@errNotFound"), QStringLiteral("@errIsFolder"), QStringLiteral("@errTooLarge"),
        QStringLiteral("@errUnknown"), QStringLiteral("@printAreaEmpty"), QStringLiteral("@printerUnavailable"),
        QStringLiteral("@printFailed")};
    switchInterfaceLanguage(0);
    QStringList german;
    for (const QString& key : keys) {
        german << messageText(key);
        // A text equal to its key counts as missing, the same convention wordById shows for
        // unknown keys.
        EXPECT_NE(german.last(), key) << "no text for " << key.toStdString();
    }
    for (int language = 1; language < 5; ++language) {
        switchInterfaceLanguage(language);
        for (qsizetype i = 0; i < keys.size(); ++i)
            EXPECT_NE(messageText(keys.at(i)), german.at(i)) << keys.at(i).toStdString() << " in language " << language;
    }
    // A stored language that does not exist leaves the windows German; so are the messages.
    switchInterfaceLanguage(-1);
    // german.at(4) is the text of @errNoSpace, the fifth key.
    EXPECT_EQ(messageText(QStringLiteral("@errNoSpace")), german.at(4));
}

// For each index 0 to 4 it checks three things: the language's own help file, no shared
// accelerator in the main menus, and a first status panel that still reads offline.
TEST_F(Program, EveryLanguageHasItsHelpFileAndNoMenuAcceleratorClash)
{
    const char* files[] = {"Vellx_d.hlp", "Vellx_e.hlp", "Vellx_f.hlp", "Vellx_s.hlp", "Vellx_i.hlp"};
    for (int language = 0; language < 5; ++language) {
        switchInterfaceLanguage(language);
        EXPECT_EQ(helpFile(), QString::fromLatin1(files[language]));
        EXPECT_EQ(acceleratorClashes(main.get()), QStringList()) << "language " << language;
        EXPECT_EQ(main->findChild<QLabel*>(QStringLiteral("StatusLinePanel0"))->text(), QStringLiteral("offline"));
    }
    // Five valid switches raise no prompt.
    EXPECT_EQ(prompts.shown.size(), 0);
}

TEST_F(Program, WindowsCreatedAfterASwitchOpenInTheNewLanguage)
{
    // The language is set before the window exists; installing its component afterwards applies it
    // at once, giving the language-2 caption.
    switchInterfaceLanguage(2);
    auto later = test::makeKonfig();
    installMultiLang(later.get(), QStringLiteral("T_Konfig"));
    EXPECT_EQ(later->windowTitle(), QStringLiteral("Configuration VELLIX"));
}

TEST_F(Program, SwitchingAgainResetsCaptionAndPenStatus)
{
    // Switching to the active language is not skipped: the table is applied again, which resets
    // the caption and the panel changed at run time.
    switchInterfaceLanguage(1);
    main->setWindowTitle(QStringLiteral("Vellix - /tmp/a.rtf"));
    main->findChild<QLabel*>(QStringLiteral("StatusLinePanel0"))->setText(QStringLiteral("CONNECT"));
    switchInterfaceLanguage(1);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("VELLIX"));
    EXPECT_EQ(main->findChild<QLabel*>(QStringLiteral("StatusLinePanel0"))->text(), QStringLiteral("offline"));
}

// The index the settings dialog passes: -1 when a stored language left its list without
// selection, or any other number outside the five languages.
class StoredLanguage : public Program, public ::testing::WithParamInterface<int> {};

// Out of range, the switch only beeps and keeps German; the notice waits for the next window that
// installs a component, and it appears once although two windows do.
TEST_P(StoredLanguage, OutsideTheListBeepsAndTheNextWindowSaysItOnce)
{
    switchInterfaceLanguage(GetParam());
    EXPECT_EQ(prompts.beeps, 1);
    EXPECT_EQ(prompts.count(test::ShownPrompt::Information), 0);
    EXPECT_EQ(helpFile(), QStringLiteral("Vellx_d.hlp"));
    EXPECT_EQ(menuTitle("Datei1"), QStringLiteral("&Datei"));
    EXPECT_EQ(settings->windowTitle(), QStringLiteral("PC-Einstellungen"));

    auto find = test::makeEinstellungen();
    auto table = test::makeKonfig();
    installMultiLang(find.get(), QStringLiteral("T_Suchen"));
    installMultiLang(table.get(), QStringLiteral("T_Konfig"));
    // One notice for two installs, in German because the windows stayed German.
    EXPECT_EQ(prompts.count(test::ShownPrompt::Information), 1);
    EXPECT_EQ(prompts.count(test::ShownPrompt::Message), 0);
    EXPECT_EQ(prompts.lastText(test::ShownPrompt::Information),
              QStringLiteral("Der Wert darf nicht größer sein als\ndie Anzahl der verfügbaren Sprachen."));
    // The label of the window made later reads its object name, not a table text.
    EXPECT_EQ(table->findChild<QLabel*>(QStringLiteral("L_Bat"))->text(), QStringLiteral("L_Bat"));
    EXPECT_EQ(prompts.beeps, 1);
}

INSTANTIATE_TEST_SUITE_P(Indexes, StoredLanguage, ::testing::Values(-1, 7, 255));

// The caption Qt gives the Cancel button of its dialogs and message boxes.
std::string cancel()
{
    // QCoreApplication::translate returns the source text when no installed translator has it, so
    // this reads Cancel without a Qt translation.
    return QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString();
}

TEST_F(Program, QtDialogsFollowTheLanguageWhereATranslationExists)
{
    // Without Qt's German translation file the test is skipped instead of failing.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's translations are not installed";
    switchInterfaceLanguage(0);
    // German and Italian install Qt's translation by language code; English installs none and
    // reports an empty string.
    EXPECT_EQ(installedQtTranslation(), QStringLiteral("de"));
    EXPECT_EQ(cancel(), "Abbrechen");
    switchInterfaceLanguage(1);
    EXPECT_EQ(installedQtTranslation(), QString());
    EXPECT_EQ(cancel(), "Cancel");
    switchInterfaceLanguage(4);
    EXPECT_EQ(installedQtTranslation(), QStringLiteral("it"));
    EXPECT_EQ(cancel(), "Annulla");
}

// Fakes built with their design texts must match the table: no object missing and no list of
// another length.
TEST(TableCheck, AFaithfulWindowAgreesWithItsTable)
{
    auto main = test::makeMainWindow();
    auto konfig = test::makeKonfig();
    EXPECT_EQ(tableMismatches(main.get(), QStringLiteral("T_Main")), QStringList());
    EXPECT_EQ(tableMismatches(konfig.get(), QStringLiteral("T_Konfig")), QStringList());
}

TEST(TableCheck, FindsMissingObjectsAndListsOfTheWrongLength)
{
    auto konfig = test::makeKonfig();
    // Three changes are made: an object removed, a list lengthened and a label added that the
    // table does not name. Only the first two are reported, in table order.
    delete konfig->findChild<QLabel*>(QStringLiteral("L_Bat"));
    // The T_Konfig table gives SpracheZiel one item, a single ditto entry, so another item makes
    // its list the wrong length.
    konfig->findChild<QComboBox*>(QStringLiteral("SpracheZiel"))->addItem(QStringLiteral("FRANCAIS"));
    auto* label = new QLabel(konfig.get());
    label->setObjectName(QStringLiteral("L_Speicher2"));
    const QStringList problems = tableMismatches(konfig.get(), QStringLiteral("T_Konfig"));
    ASSERT_EQ(problems.size(), 2) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("\"L_Bat\"")));
    EXPECT_TRUE(problems.at(1).contains(QStringLiteral("\"SpracheZiel\"")));
}

// As a QLabel the memo holds one text, while Memo1's entry gives nine: its name entry plus eight
// ditto lines.
TEST(TableCheck, AMemoShownAsALabelLosesLines)
{
    QDialog info;
    auto* credits = new QLabel(QStringLiteral("Programm"), &info);
    credits->setObjectName(QStringLiteral("Memo1"));
    const QStringList problems = tableMismatches(&info, QStringLiteral("T_Info"));
    EXPECT_TRUE(problems.filter(QStringLiteral("\"Memo1\" (QLabel) takes 1 text(s), the table gives 9")).size() == 1)
        << problems.join(QLatin1Char('\n')).toStdString();
}

// Letters are compared without case within each menu. &Drucken and &drucken clash on d, Rock &&
// Roll has none, and && &Roll takes r. On the menu bar &Datei and &Datei 2 clash, which makes two
// clashes in all.
TEST(TableCheck, FindsAcceleratorClashes)
{
    QMainWindow w;
    QMenu* file = w.menuBar()->addMenu(QStringLiteral("&Datei"));
    file->setObjectName(QStringLiteral("Datei1"));
    file->addAction(QStringLiteral("&Drucken"));
    file->addAction(QStringLiteral("&drucken Einrichtung"));
    file->addAction(QStringLiteral("Rock && Roll"));
    file->addAction(QStringLiteral("&& &Roll"));
    w.menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    w.menuBar()->addMenu(QStringLiteral("&Datei 2"));
    const QStringList clashes = acceleratorClashes(&w);
    EXPECT_EQ(clashes.size(), 2) << clashes.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace vellix
