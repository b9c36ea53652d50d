// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog together with its real translation table.
#include "language/language_switch.h"
#include "language/resources.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "language/table_check.h"
#include "platform/help.h"
#include "settings/t_einstellungen.h"
#include "settings_fixture.h"
#include "support/scripted_prompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace vellix;

namespace {

// Connects the dialog to the real translation table. It loads the resources, sets global language
// 0, attaches the table under the dialog's class name, and installs hooks that switch the global
// language and look words up in that table.
class EinstellungenTranslation : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        initLanguageResources();
        TBaseMultiLang::SetGlobalLanguage(0);
        dialog = std::make_unique<T_Einstellungen>();
        installMultiLang(dialog.get(), QStringLiteral("T_Einstellungen"));
        EinstellungenHooks hooks;
        hooks.switchLanguage = [](int language) { TBaseMultiLang::SetGlobalLanguage(static_cast<quint8>(language)); };
        hooks.word = [this](const QString& id) { return wordById(dialog.get(), id); };
        dialog->setHooks(hooks);
    }

    void TearDown() override
    {
        dialog.reset();
        // The global language goes back to index 0, so the next test starts from the same language
        // as this one.
        TBaseMultiLang::SetGlobalLanguage(0);
        SettingsFixture::TearDown();
    }

    test::ScriptedPrompts prompts;
    std::unique_ptr<T_Einstellungen> dialog;
};

TEST_F(EinstellungenTranslation, TableNamesTheDialogsControls)
{
    // tableMismatches must find nothing between the table's entries and the dialog's controls.
    EXPECT_EQ(tableMismatches(dialog.get(), QStringLiteral("T_Einstellungen")), QStringList());
}

// With SprachePC=1 the title and labels come out in English. The folder, the font and the three
// selections read from the file are kept across the switch.
TEST_F(EinstellungenTranslation, StoredLanguageAppliesAndUserFieldsSurvive)
{
    const QString folder = path("daten/");
    QDir().mkpath(folder);
    writeSettings(("[TAVIK]\nSprachePC=1\nSchriftMonospace=DejaVu Sans Mono\nDatenverzeichnis=" + folder + "\nComPort=3\n"
                   "speed0to8=8\nTrennzeichen1=1\n")
                      .toUtf8());
    dialog->FormActivate();
    EXPECT_EQ(dialog->windowTitle(), "PC Configuration");
    EXPECT_EQ(dialog->findChild<QLabel*>("L_ComPort")->text(), "COM Port");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("datenDir")->text(), folder);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("SchriftMonospace")->text(), "DejaVu Sans Mono");
    const PcSettings s = dialog->record();
    EXPECT_EQ(s.comPortIndex, 3);
    EXPECT_EQ(s.speedIndex, 8);
    EXPECT_EQ(s.trennzeichenIndex, 1) << "selections stay across the switch";
    EXPECT_EQ(dialog->findChild<QLabel*>("L_ComDevice")->text(), "Device");
}

TEST_F(EinstellungenTranslation, FolderQuestionInTheInterfaceLanguage)
{
    writeSettings(("[TAVIK]\nSprachePC=1\nDatenverzeichnis=" + path("fehlt") + "\n").toUtf8());
    prompts.questionAnswers = {true, true};
    // The first activation asks about the missing folder and creates it after the first yes, so
    // the second activation asks nothing.
    dialog->FormActivate(); // at start: the stored language comes before the question
    dialog->FormActivate();
    ASSERT_EQ(prompts.count(test::ShownPrompt::Question), 1) << "created by the first answer";
    EXPECT_EQ(prompts.shown.at(0).text, "Create New Folder ?");

    // A second missing folder asks again, in the same interface language.
    writeSettings(("[TAVIK]\nSprachePC=1\nDatenverzeichnis=" + path("fehlt2") + "\n").toUtf8());
    dialog->FormActivate();
    EXPECT_EQ(prompts.lastText(test::ShownPrompt::Question), "Create New Folder ?");
}

} // namespace
