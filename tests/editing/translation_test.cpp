// SPDX-License-Identifier: GPL-3.0-or-later
// The table dialog, the find window and the information box with their real translation
// tables: every entry finds its control, and a switch reaches what the windows show and ask.
#include "editor/rich_edit.h"
#include "editor/t_info.h"
#include "editor/t_suchen.h"
#include "language/resources.h"
#include "language/t_base_multi_lang.h"
#include "language/t_multi_lang.h"
#include "language/table_check.h"
#include "support/scripted_prompts.h"
#include "table/t_tabelle.h"
#include "table/table_grid_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using namespace vellix;

namespace {

// Attaches the real translation tables to the table dialog, the find window and the information
// box. SetUp first sets the global language to 0 and then installs the tables under each window's
// table name. One test checks that every table entry finds its control. The other switches to
// language 1 and checks that captions, a question the table dialog asks and the info box's counts
// all follow. TearDown returns the shared global language to 0 so that later tests start from it.
class WindowTranslation : public ::testing::Test {
protected:
    void SetUp() override
    {
        initLanguageResources();
        TBaseMultiLang::SetGlobalLanguage(0);
        installMultiLang(&tabelle, QStringLiteral("T_tabelle"));
        installMultiLang(&suchen, QStringLiteral("T_Suchen"));
        installMultiLang(&info, QStringLiteral("T_Info"));
    }
    void TearDown() override { TBaseMultiLang::SetGlobalLanguage(0); }

    test::ScriptedPrompts prompts;
    RichEdit edit;
    T_tabelle tabelle{&edit};
    T_Suchen suchen{&edit};
    T_Info info{&edit};
};

} // namespace

TEST_F(WindowTranslation, TablesNameTheWindowsControls)
{
    const std::pair<QWidget*, const char*> windows[] = {
        {&tabelle, "T_tabelle"}, {&suchen, "T_Suchen"}, {&info, "T_Info"}};
    for (const auto& [window, name] : windows)
        EXPECT_EQ(tableMismatches(window, QLatin1String(name)).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(WindowTranslation, EnglishReachesCaptionsQuestionsAndKeepsTheCounts)
{
    edit.setText(QStringLiteral("a\tb\nc\td"));
    // Switching the global language relabels windows that already exist, without rebuilding them.
    TBaseMultiLang::SetGlobalLanguage(1);
    EXPECT_EQ(tabelle.windowTitle(), QStringLiteral("Table"));
    EXPECT_EQ(suchen.B_suchen->text(), QStringLiteral("Find/Next"));
    EXPECT_EQ(info.Schliessen->text(), QStringLiteral("Close"));

    tabelle.show();
    tabelle.Grid->setCurrentIndex(tabelle.gridModel()->index(0, 0));
    // The question is answered No, so no cell is deleted; only the wording of the question is
    // checked.
    prompts.questionAnswers = {false};
    tabelle.B_Loeschen->click();
    EXPECT_EQ(prompts.lastText(test::ShownPrompt::Question),
              QStringLiteral("Deletes selected cell from table and readjusts rest of table."));

    info.show();
    // The count survives the switch: 8 characters, because the break counts as two.
    EXPECT_EQ(info.zeichen->text(), QStringLiteral("8"));
    EXPECT_TRUE(info.Version->text().startsWith(QStringLiteral("Version ")));
    EXPECT_EQ(info.L_mail->text(), T_Info::makerAddress()) << "the box shows the address it opens";
}
