// SPDX-License-Identifier: GPL-3.0-or-later
// The translation component itself: switching, its notifications, the process-wide
// language, message lookup, fonts and positions, collecting texts.
#include "language/t_multi_lang.h"

#include "support/scripted_prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vellix {
namespace {

// Builds one entry of the flat word list: the key, then the German text, then the English text.
QStringList E(const QString& key, const QString& de, const QString& en) { return {key, de, en}; }

// The window is declared first because the label and the component are created with it as parent;
// it owns and deletes both.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLabel* label = new QLabel(QStringLiteral("Hallo"), window.get());
    TMultiLang* ml = new TMultiLang(window.get());

    explicit Window(const QStringList& words = E(QStringLiteral("L_Gruss"), QStringLiteral("Hallo"), QStringLiteral("Hello"))
                                               + E(QStringLiteral("@msg"), QStringLiteral("Nachricht"), QStringLiteral("Message")))
    {
        // The design texts are German, the state that language 0 stands for.
        window->setWindowTitle(QStringLiteral("Fenster"));
        label->setObjectName(QStringLiteral("L_Gruss"));
        // Two columns, so the words are read in groups of three: key, German, English.
        ml->setLanguages(2);
        ml->setWords(words);
    }
};

// Every test starts and ends with German as the process-wide language.
class Component : public ::testing::Test {
protected:
    // The global language is process-wide and outlives each test, hence the reset.
    void TearDown() override { TBaseMultiLang::SetGlobalLanguage(0); }
    test::ScriptedPrompts prompts;
};

TEST_F(Component, ConstructionDefaults)
{
    QWidget window;
    TMultiLang ml(&window);
    EXPECT_EQ(ml.objectName(), QStringLiteral("MultiLang1"));
    EXPECT_EQ(ml.About(), QStringLiteral("3.60"));
    EXPECT_EQ(ml.Languages(), 2);
    EXPECT_EQ(ml.ActiveLanguage(), 0);
    EXPECT_EQ(ml.DefaultLanguage(), 0);
    EXPECT_FALSE(ml.DefaultEnabled());
    EXPECT_EQ(ml.SwitchPositions(), TBaseMultiLang::spNone);
    EXPECT_TRUE(ml.Words().isEmpty() && ml.DoNot().isEmpty() && ml.CharSets().isEmpty() && ml.Positions().isEmpty());
    // of() returns the component attached to a window.
    EXPECT_EQ(TMultiLang::of(&window), &ml);
}

TEST_F(Component, RegistersInOrderOfConstructionAndLeavesWhenDestroyed)
{
    // The registry is process-wide, so sizes are counted from what it held before.
    const auto before = TBaseMultiLang::components().size();
    auto a = std::make_unique<Window>();
    auto b = std::make_unique<Window>();
    auto list = TBaseMultiLang::components();
    ASSERT_EQ(list.size(), before + 2);
    EXPECT_EQ(list.at(before), a->ml);
    EXPECT_EQ(list.at(before + 1), b->ml);
    a.reset();
    EXPECT_EQ(TBaseMultiLang::components().size(), before + 1);
    // A destroyed component leaves the registry instead of staying behind as a null entry.
    EXPECT_FALSE(TBaseMultiLang::components().contains(nullptr));
}

TEST_F(Component, LanguageOutOfRangeShowsTheMessageAndChangesNothing)
{
    Window w;
    // With two columns only 0 and 1 are valid; 2 leaves both the language and the texts unchanged.
    w.ml->setActiveLanguage(2);
    EXPECT_EQ(w.ml->ActiveLanguage(), 0);
    EXPECT_EQ(w.label->text(), QStringLiteral("Hallo"));
    // A notice with the information icon and a single Cancel button, in the window's language.
    ASSERT_EQ(prompts.count(test::ShownPrompt::Information), 1);
    EXPECT_EQ(prompts.count(test::ShownPrompt::Message), 0);
    EXPECT_EQ(prompts.lastText(test::ShownPrompt::Information),
              QStringLiteral("Der Wert darf nicht größer sein als\ndie Anzahl der verfügbaren Sprachen."));
    // After switching to English, the same mistake shows the notice in English.
    w.ml->setActiveLanguage(1);
    w.ml->setActiveLanguage(5);
    EXPECT_EQ(prompts.lastText(test::ShownPrompt::Information),
              QStringLiteral("Value must not be higher than\nnumber of available languages."));
}

TEST_F(Component, BeforeLanguageChangeCanRefuseAndAfterLanguageChangedIsTold)
{
    Window w;
    int told = -1;
    w.ml->AfterLanguageChanged = [&](TBaseMultiLang* sender, quint8 n) {
        EXPECT_EQ(sender, w.ml);
        told = n;
    };
    // Refusing in BeforeLanguageChange stops the switch before any text changes, and
    // AfterLanguageChanged is then not called.
    w.ml->BeforeLanguageChange = [](TBaseMultiLang*, quint8, bool& AllowIt) { AllowIt = false; };
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.ml->ActiveLanguage(), 0);
    EXPECT_EQ(w.label->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(told, -1);

    // Allowing only index 1 lets this switch through; the handler receives the requested index.
    w.ml->BeforeLanguageChange = [](TBaseMultiLang*, quint8 n, bool& AllowIt) { AllowIt = n == 1; };
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.label->text(), QStringLiteral("Hello"));
    EXPECT_EQ(told, 1);
}

TEST_F(Component, SwitchingToTheActiveLanguageAppliesTheTableAgain)
{
    // The %Form% key holds the window caption.
    Window w(E(QStringLiteral("%Form%"), QStringLiteral("Fenster"), QStringLiteral("Window"))
             + E(QStringLiteral("L_Gruss"), QStringLiteral("Hallo"), QStringLiteral("Hello")));
    w.ml->setActiveLanguage(1);
    w.window->setWindowTitle(QStringLiteral("Fenster - datei.rtf"));
    w.label->setText(QStringLiteral("changed"));
    // A switch to the active language applies the table again, undoing the run-time changes above.
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Window"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Hello"));
}

TEST_F(Component, DefaultLanguageFillsEmptyTextsOnlyWhenEnabled)
{
    Window w(E(QStringLiteral("L_Gruss"), QStringLiteral("Hallo"), QString())
             + E(QStringLiteral("@msg"), QStringLiteral("Nachricht"), QString()));
    // With defaults off, an empty English text is applied as empty, to the label and to WordById
    // alike.
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.label->text(), QString());
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@msg")), QString());
    // Once enabled, the text of DefaultLanguage (German here) fills each empty one.
    w.ml->setDefaultEnabled(true);
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.label->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@msg")), QStringLiteral("Nachricht"));
}

TEST_F(Component, WordByIdComparesKeysExactly)
{
    Window w;
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@msg")), QStringLiteral("Message"));
    // Keys differ by case, so @MSG is not @msg and comes back unchanged.
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@MSG")), QStringLiteral("@MSG"));
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@none")), QStringLiteral("@none"));
    // Any key can be looked up, component names included.
    EXPECT_EQ(w.ml->WordById(QStringLiteral("L_Gruss")), QStringLiteral("Hello"));
}

TEST_F(Component, IdNotFoundErrorMayReplaceTheResult)
{
    Window w;
    QString asked;
    // The handler receives the missing key with Res already holding it and may rewrite Res; it is
    // not called for keys that are found.
    w.ml->IdNotFoundError = [&](TBaseMultiLang*, const QString& id, QString& Res) {
        asked = id;
        Res = QStringLiteral("?") + Res;
    };
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@none")), QStringLiteral("?@none"));
    EXPECT_EQ(asked, QStringLiteral("@none"));
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@msg")), QStringLiteral("Nachricht"));
}

TEST_F(Component, WordByIdIgnoresAnEntryCutShort)
{
    // With three words per entry, the trailing two-word entry for @b is incomplete and is not
    // read.
    Window w(E(QStringLiteral("@a"), QStringLiteral("A"), QStringLiteral("a")) + QStringList{QStringLiteral("@b"), QStringLiteral("B")});
    EXPECT_EQ(w.ml->WordById(QStringLiteral("@b")), QStringLiteral("@b"));
}

TEST_F(Component, SetGlobalLanguageSwitchesComponentsThatHaveTheLanguage)
{
    // Components are switched only when they have a column for the new language; one with a single
    // column keeps German and raises no message.
    Window two;
    Window one;
    one.ml->setLanguages(1);   // a component with a single column is left alone
    TBaseMultiLang::SetGlobalLanguage(1);
    EXPECT_EQ(two.label->text(), QStringLiteral("Hello"));
    EXPECT_EQ(one.label->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(prompts.count(test::ShownPrompt::Message), 0);
    EXPECT_EQ(TBaseMultiLang::GlobalLanguage(), 1);

    // A window that finishes loading later takes the global language.
    Window later;
    // Loaded() applies the global language to a window created after it was set.
    later.ml->Loaded();
    EXPECT_EQ(later.label->text(), QStringLiteral("Hello"));
}

TEST_F(Component, GlobalLanguageIsSetEvenWhenNoComponentTakesIt)
{
    Window w;
    // 255 is stored even though no component has that many columns, and no notice is shown at this
    // point.
    TBaseMultiLang::SetGlobalLanguage(255);
    EXPECT_EQ(TBaseMultiLang::GlobalLanguage(), 255);
    EXPECT_EQ(prompts.count(test::ShownPrompt::Information), 0);
    // Every window made afterwards keeps its design texts; the first says why, once.
    Window later;
    later.ml->Loaded();
    Window evenLater;
    evenLater.ml->Loaded();
    // Two windows loaded, one notice: it is shown once per SetGlobalLanguage call.
    EXPECT_EQ(prompts.count(test::ShownPrompt::Information), 1);
    EXPECT_EQ(later.label->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(evenLater.label->text(), QStringLiteral("Hallo"));
    // Set again, the language is reported again by the next window.
    TBaseMultiLang::SetGlobalLanguage(255);
    Window afterAgain;
    afterAgain.ml->Loaded();
    EXPECT_EQ(prompts.count(test::ShownPrompt::Information), 2);
}

TEST_F(Component, TheFirstSwitchFillsTheFontList)
{
    Window w;
    w.ml->setActiveLanguage(1);
    // The first switch records the window font for each of the two languages, as the family
    // followed by ",1".
    const QString font = w.window->font().family() + QStringLiteral(",1");
    EXPECT_EQ(w.ml->CharSets(), QStringList({font, font}));
}

TEST_F(Component, AFontTheSystemLacksIsNotApplied)
{
    Window w;
    const QString family = w.window->font().family();
    // A family the system does not have is skipped, so the window keeps its font and never gets an
    // explicit one, which is why WA_SetFont stays false.
    w.ml->setCharSets({QStringLiteral("No Such Font Anywhere,1"), QStringLiteral("No Such Font Anywhere,1")});
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.window->font().family(), family);
    EXPECT_FALSE(w.window->testAttribute(Qt::WA_SetFont));
}

TEST_F(Component, PositionsAreKeptAndAppliedPerLanguageWhenSwitched)
{
    Window w;
    // Each Positions entry is the object name followed by one x.y.w.h group per language.
    w.ml->setSwitchPositions(TBaseMultiLang::spControlsOnly);
    w.label->setGeometry(10, 20, 30, 40);
    w.ml->setActiveLanguage(1);          // keeps German bounds for every language
    ASSERT_EQ(w.ml->Positions().size(), 1);
    EXPECT_EQ(w.ml->Positions().constFirst(), QStringLiteral("L_Gruss,10.20.30.40,10.20.30.40"));
    w.label->setGeometry(50, 60, 70, 80);
    // Leaving English stores the current bounds in its column, then applies the German bounds
    // stored on the first switch.
    w.ml->setActiveLanguage(0);          // keeps English, applies German
    EXPECT_EQ(w.label->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(w.ml->Positions().constFirst(), QStringLiteral("L_Gruss,10.20.30.40,50.60.70.80"));
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.label->geometry(), QRect(50, 60, 70, 80));
}

TEST_F(Component, WithoutSwitchedPositionsNothingIsKept)
{
    Window w;
    w.ml->setActiveLanguage(1);
    // With the default spNone, no positions are recorded.
    EXPECT_TRUE(w.ml->Positions().isEmpty());
}

TEST_F(Component, CollectedTextsBringTheWindowBack)
{
    Window w(QStringList{});
    auto* button = new QPushButton(QStringLiteral("Abbrechen"), w.window.get());
    button->setObjectName(QStringLiteral("B_Abbruch"));
    button->setToolTip(QStringLiteral("Abbrechen"));
    button->setStatusTip(QStringLiteral("Nichts ändern."));
    auto* value = new QLabel(QStringLiteral("42"), w.window.get());
    value->setObjectName(QStringLiteral("Version"));
    // Matched without case, so the object named Version is left out of the collection.
    w.ml->setDoNot({QStringLiteral("version")});
    // Collects the caption and the objects' texts, tooltips and status tips into the table.
    w.ml->collectAll();

    w.window->setWindowTitle(QStringLiteral("x"));
    w.label->setText(QStringLiteral("x"));
    button->setText(QStringLiteral("x"));
    button->setToolTip(QString());
    value->setText(QStringLiteral("43"));
    // Switching restores the collected texts, the English column included, while the excluded
    // label keeps 43.
    w.ml->setActiveLanguage(1);
    EXPECT_EQ(w.window->windowTitle(), QStringLiteral("Fenster"));
    EXPECT_EQ(w.label->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(button->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(button->statusTip(), QStringLiteral("Nichts ändern."));
    EXPECT_EQ(value->text(), QStringLiteral("43"));   // left out of the table
}

} // namespace
} // namespace vellix
