// SPDX-License-Identifier: GPL-3.0-or-later
// The proofreading window and F8 as the user drives them: by keys, in the whole program, in
// German and in English, over a text whose characters carry the pen's quality classes.

#include "accessibility/program_fixture.h"

#include "editor/rich_edit.h"
#include "editor/scan_quality.h"
#include "editor/t_main.h"
#include "proofing/dictionary_catalog.h"
#include "proofing/proofing_context.h"
#include "proofing/t_proofread.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace vellix::test {
namespace {

// A scanned character: its quality class, and the colour of that class.
struct Scan {
    const char* text;
    int quality;  // for every character of text; -1: typed
};

class ProofreadWindow : public ProgramFixture {
protected:
    void SetUp() override
    {
        // The user's own word list goes to a folder of the test's own.
        ASSERT_TRUE(dataHome.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
        ProgramFixture::SetUp();
        main = windows.main.get();
        dialog = windows.proofread.get();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
    void TearDown() override
    {
        dialog->hide();
        ProgramFixture::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }

    bool hasDictionary(const char* code)
    {
        return !DictionaryCatalog::baseOf(QString::fromLatin1(code)).isEmpty();
    }

    // Fills the text window as a fetch does: each piece with its quality class and colour.
    void fetch(std::initializer_list<Scan> scans)
    {
        main->RichEdit1->clear();
        QTextCursor cursor(main->RichEdit1->document());
        const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::black};
        for (const Scan& s : scans) {
            QTextCharFormat format;
            if (s.quality >= 0) {
                format.setForeground(colours[s.quality]);
                format.setFontPointSize(12 + s.quality);
                setScanQuality(format, s.quality);
            }
            cursor.insertText(QString::fromUtf8(s.text), format);
        }
        QTextCursor start = main->RichEdit1->textCursor();
        start.setPosition(0);
        main->RichEdit1->setTextCursor(start);
    }

    QString text() const { return main->RichEdit1->toPlainText(); }
    QString selected() const { return main->RichEdit1->textCursor().selectedText(); }
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor c(main->RichEdit1->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }

    void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(w, key, modifiers);
        QApplication::processEvents();
    }
    // Opens the window with F7 from the text.
    void startWithF7()
    {
        main->RichEdit1->setFocus();
        press(main->RichEdit1, Qt::Key_F7);
        ASSERT_TRUE(dialog->isVisible());
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        settle();
    }
    // The word shows at once; its suggestions follow from another thread.
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->suggestionsPending(); }));
    }
    // A button's accelerator: the button shows itself pressed for a moment, then clicks.
    void pressInDialog(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier)
    {
        press(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, key, modifiers);
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return std::none_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDown(); });
        }));
        settle();
    }

    // Ignore at once, without waiting for the word's suggestions.
    void B_IgnoreNow() { dialog->B_Ignore->click(); }

    QTemporaryDir dataHome;
    T_Main* main = nullptr;
    T_Proofread* dialog = nullptr;
};

TEST_F(ProofreadWindow, GermanWalkChangesAddsAndEndsWithTheNotice)
{
    if (!hasDictionary("de_DE"))
        GTEST_SKIP() << "German dictionary not installed";
    fetch({{"Das ", 3}, {"Hau", 3}, {"5", 0}, {" ist ", 3}, {"gro", 3}, {"ß", 1}, {" und ", 3},
           {"Vellix", -1}, {" hilft.", 3}});
    startWithF7();
    // "Hau5": misspelled and doubtful; the scanner's "5" for "s" comes first.
    EXPECT_EQ(dialog->Word->text(), "Hau5");
    EXPECT_EQ(selected(), "Hau5");
    EXPECT_EQ(dialog->Reason->text(), "Nicht im Wörterbuch und unsicher gelesen");
    EXPECT_EQ(dialog->Replacement->text(), "Haus");
    pressInDialog(Qt::Key_N);  // Ä&ndern
    EXPECT_TRUE(text().startsWith("Das Haus ist"));
    // The new "s" keeps the colour and size of the "5" and counts as checked; "Hau" keeps
    // its class.
    EXPECT_EQ(formatAt(7).foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(7).fontPointSize(), 12);
    EXPECT_EQ(scanQuality(formatAt(7)), kNoScanQuality);
    EXPECT_EQ(scanQuality(formatAt(6)), 3);
    // "groß": spelled right, its "ß" read poorly.
    EXPECT_EQ(dialog->Word->text(), "groß");
    EXPECT_EQ(dialog->Reason->text(), "Unsicher gelesen");
    EXPECT_EQ(dialog->Replacement->text(), "groß");
    pressInDialog(Qt::Key_K);  // A&kzeptieren
    EXPECT_EQ(scanQuality(formatAt(text().indexOf("groß") + 3)), kNoScanQuality);
    // "Vellix", typed: not in the dictionary; added to the user's own list.
    EXPECT_EQ(dialog->Word->text(), "Vellix");
    EXPECT_EQ(dialog->Reason->text(), "Nicht im Wörterbuch");
    pressInDialog(Qt::Key_H);  // Zum Wörterbuch &hinzufügen
    EXPECT_TRUE(main->proofing()->personalWords().contains("Vellix"));
    EXPECT_FALSE(dialog->current().has_value());
    EXPECT_EQ(prompts.lastText(ShownPrompt::Message), "Die Prüfung ist abgeschlossen.");
    // One change is one step back.
    main->RichEdit1->undo();
    main->RichEdit1->undo();
    EXPECT_TRUE(text().startsWith("Das Hau5 ist"));
}

TEST_F(ProofreadWindow, EnglishWalkFromTheCaretWrapsAroundAndStopsWhereItBegan)
{
    if (!hasDictionary("en_US"))
        GTEST_SKIP() << "English dictionary not installed";
    chooseLanguage(1);
    fetch({{"The ", 3}, {"rn", 1}, {"odern", 3}, {" house is ", 3}, {"c", 0}, {"lean", 3},
           {" and tbe ", 3}, {"rn", 0}, {"ap is old.", 3}});
    // The caret after "house": the walk starts there.
    QTextCursor caret = main->RichEdit1->textCursor();
    caret.setPosition(static_cast<int>(text().indexOf("is clean")));
    main->RichEdit1->setTextCursor(caret);
    prompts.questionAnswers = {true};
    startWithF7();
    EXPECT_EQ(dialog->Word->text(), "clean");
    EXPECT_EQ(dialog->Reason->text(), "Uncertain scan");
    pressInDialog(Qt::Key_I);  // &Ignore
    EXPECT_EQ(dialog->Word->text(), "tbe");
    EXPECT_EQ(dialog->Reason->text(), "Not in the dictionary");
    EXPECT_EQ(dialog->Replacement->text(), "the");
    pressInDialog(Qt::Key_C);  // &Change
    EXPECT_EQ(dialog->Word->text(), "rnap");
    EXPECT_EQ(dialog->Replacement->text(), "map");
    pressInDialog(Qt::Key_C);
    // End of the text: asked, in English, and on from the start to where the walk began.
    ASSERT_EQ(prompts.count(ShownPrompt::Question), 1);
    EXPECT_EQ(prompts.lastText(ShownPrompt::Question),
              "The end of the text has been reached. Continue checking from the start?");
    EXPECT_EQ(dialog->Word->text(), "rnodern");
    EXPECT_EQ(dialog->Replacement->text(), "modern");
    // A replacement typed by the user wins over the suggestion.
    dialog->Replacement->selectAll();
    QTest::keyClicks(dialog->Replacement, "modem");
    press(dialog->Replacement, Qt::Key_Return);
    EXPECT_EQ(text(), "The modem house is clean and the map is old.");
    EXPECT_EQ(prompts.lastText(ShownPrompt::Message), "The check is complete.");
    // Escape closes the window.
    dialog->activateWindow();
    press(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ProofreadWindow, ChangeAllAndIgnoreAllActOnEveryOccurrence)
{
    if (!hasDictionary("de_DE"))
        GTEST_SKIP() << "German dictionary not installed";
    fetch({{"Ein Hau5, noch ein Hau5 und ", 3}, {"Vellix. Vellix", -1}, {" ", 3}, {"hi", 3}, {"l", 0},
           {"ft.", 3}});
    startWithF7();
    EXPECT_EQ(dialog->Word->text(), "Hau5");
    pressInDialog(Qt::Key_A);  // &Alle ändern
    EXPECT_TRUE(text().startsWith("Ein Haus, noch ein Haus und"));
    EXPECT_EQ(dialog->Word->text(), "Vellix");
    pressInDialog(Qt::Key_G);  // Alle i&gnorieren: the second "Vellix" is passed by
    EXPECT_EQ(dialog->Word->text(), "hilft");
    EXPECT_EQ(dialog->Reason->text(), "Unsicher gelesen");
    pressInDialog(Qt::Key_I);
    EXPECT_FALSE(dialog->current().has_value());
    // Both changes go back in one step.
    main->RichEdit1->undo();
    EXPECT_TRUE(text().startsWith("Ein Hau5, noch ein Hau5 und"));
}

// The walk does not wait for suggestions: the user may step on before they come, and those
// of a word already left must not land in the list of the word shown.
TEST_F(ProofreadWindow, SuggestionsOfAWordLeftBeforeTheyCameAreDropped)
{
    if (!hasDictionary("en_US"))
        GTEST_SKIP() << "English dictionary not installed";
    chooseLanguage(1);
    fetch({{"The tbe house, tbe yard and the ", 3}, {"rn", 0}, {"ap.", 3}});
    main->RichEdit1->setFocus();
    press(main->RichEdit1, Qt::Key_F7);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Word->text(), "tbe");
    EXPECT_EQ(dialog->Reason->text(), "Not in the dictionary");
    B_IgnoreNow();
    EXPECT_EQ(dialog->Word->text(), "tbe");
    B_IgnoreNow();
    EXPECT_EQ(dialog->Word->text(), "rnap");
    settle();
    ASSERT_GT(dialog->Suggestions->count(), 0);
    EXPECT_EQ(dialog->Suggestions->item(0)->text(), "map");
    EXPECT_TRUE(dialog->Suggestions->findItems("the", Qt::MatchExactly).isEmpty());
    EXPECT_EQ(dialog->Replacement->text(), "map");
}

// A word the dictionary lacks that the text uses three times is a term of the text: offered
// as it stands. Once a change leaves it only twice, the look-alike dictionary word comes first.
TEST_F(ProofreadWindow, ATermTheTextUsesAgainAndAgainIsOfferedAsItStands)
{
    if (!hasDictionary("en_US"))
        GTEST_SKIP() << "English dictionary not installed";
    chooseLanguage(1);
    fetch({{"The dev node, the dev file and the dev group.", 3}});
    startWithF7();
    EXPECT_EQ(dialog->Word->text(), "dev");
    EXPECT_EQ(dialog->Reason->text(), "Not in the dictionary");
    EXPECT_EQ(dialog->Replacement->text(), "dev");
    dialog->Replacement->selectAll();
    QTest::keyClicks(dialog->Replacement, "device");
    press(dialog->Replacement, Qt::Key_Return);
    settle();
    EXPECT_EQ(text(), "The device node, the dev file and the dev group.");
    EXPECT_EQ(dialog->Word->text(), "dev");
    EXPECT_EQ(dialog->Replacement->text(), "dey");
}

TEST_F(ProofreadWindow, F8AndShiftF8SelectTheNextAndPreviousDoubtfulWord)
{
    if (!hasDictionary("de_DE"))
        GTEST_SKIP() << "German dictionary not installed";
    fetch({{"Ein ", 3}, {"Ba", 3}, {"u", 1}, {"m und ein ", 3}, {"Hau5", 3}, {" stehen.", 3}});
    main->RichEdit1->setFocus();
    press(main->RichEdit1, Qt::Key_F8);
    EXPECT_EQ(selected(), "Baum");
    press(main->RichEdit1, Qt::Key_F8);
    EXPECT_EQ(selected(), "Hau5");
    press(main->RichEdit1, Qt::Key_F8);
    EXPECT_EQ(selected(), "Hau5");
    EXPECT_EQ(prompts.beeps, 1);
    press(main->RichEdit1, Qt::Key_F8, Qt::ShiftModifier);
    EXPECT_EQ(selected(), "Baum");
    // The same commands in the context menu, with the threshold at "never".
    windows.proofread->Threshold->setCurrentIndex(0);
    QTextCursor end = main->RichEdit1->textCursor();
    end.setPosition(0);
    main->RichEdit1->setTextCursor(end);
    main->findChild<QAction*>("Up1NextDoubt")->trigger();
    EXPECT_EQ(selected(), "Hau5");
}

} // namespace
} // namespace vellix::test
