// SPDX-License-Identifier: GPL-3.0-or-later
// The find window and the information box over a real text window.
#include "editor/t_info.h"
#include "editor/t_suchen.h"

#include "editor/rich_edit.h"
#include "editor/scan_quality.h"
#include "language/t_base_multi_lang.h"
#include "support/recording_desktop.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using vellix::RichEdit;
using vellix::T_Info;
using vellix::T_Suchen;

namespace {

// Drives the find window and the information box against a real RichEdit, with beeps, questions
// and desktop calls recorded by ScriptedPrompts and RecordingDesktop. In the find tests, the
// window's Find/Next button searches from a search position that the window keeps for itself. A
// hit selects the match in the edit and moves that position just past it. A miss beeps and resets
// the position to 0, so the next press starts over. In the info tests, the box is opened and the
// label texts it fills on each show are read: counts taken from the edit, from the
// loaded-characters and doubtful-words providers, and from the scan quality stored in each
// character's format. The info tests also check that the box grows to fit its credits.
class FindTest : public ::testing::Test {
protected:
    // Presses "Find/Next" and returns the selection it leaves, or -1 with a beep.
    int press()
    {
        // The find window reports "not found" only by beeping, so a change in the beep count is
        // what separates a miss from a hit.
        const int beeps = prompts.beeps;
        dialog.B_suchen->click();
        if (prompts.beeps != beeps)
            return -1;
        // A hit must select exactly the search text; for "wort" the selection is 4 characters
        // long.
        EXPECT_EQ(edit.selLength(), dialog.Suchstring->text().size());
        return edit.selStart();
    }

    vellix::test::ScriptedPrompts prompts;
    RichEdit edit;
    // Members are built in declaration order, so the edit exists before the dialog is bound to it.
    T_Suchen dialog{&edit};
};

} // namespace

TEST_F(FindTest, FindsEveryHitInTurnThenBeepsAndStartsAgain)
{
    // Matching ignores case. "Wort" is at 0 and "wort" at 10. The line break counts as two
    // characters (CR LF), so "WORT" is at 21, not 20.
    edit.setText(QStringLiteral("Wort eins wort zwei\nWORT drei"));
    dialog.Suchstring->setText(QStringLiteral("wort"));
    EXPECT_EQ(press(), 0);
    EXPECT_EQ(press(), 10);
    EXPECT_EQ(press(), 21);
    // After the hit at 21 the position is just past it: 21 + 4 = 25.
    EXPECT_EQ(dialog.suchposition(), 25);
    // Nothing is found from 25 on, so the window beeps and puts the position back to 0, and the
    // next press wraps round to the first hit.
    EXPECT_EQ(press(), -1);
    EXPECT_EQ(dialog.suchposition(), 0);
    EXPECT_EQ(press(), 0);
    EXPECT_EQ(prompts.beeps, 1);
}

TEST_F(FindTest, ANewSearchTextContinuesAfterTheLastHit)
{
    edit.setText(QStringLiteral("x1 abc x2 abc"));
    dialog.Suchstring->setText(QStringLiteral("abc"));
    // The hit at 3 leaves the search position at 6.
    EXPECT_EQ(press(), 3);
    edit.setSelStart(0); // the caret does not move the search position
    dialog.Suchstring->setText(QStringLiteral("X"));
    // The search runs from 6 and ignores case, so it finds "x2" at 7 and skips "x1" at 0.
    EXPECT_EQ(press(), 7);
}

TEST_F(FindTest, LooksAt65000CharactersFromThePosition)
{
    struct Case { int secondAt; bool found; };
    // The search covers 65000 characters from the position. After the first hit the position is
    // 16, so positions 16 to 65015 are searched. A needle at 65010 ends at 65015 and is found; a
    // needle at 65011 would end at 65016 and is missed.
    for (const Case c : {Case{65010, true}, Case{65011, false}}) {
        // A new window for each case starts at position 0 instead of where the previous case left
        // off.
        T_Suchen fresh(&edit);
        QString text = QStringLiteral("..........needle");
        // The padding with dots makes the second "needle" start exactly at secondAt.
        text += QString(c.secondAt - text.size(), QLatin1Char('.'));
        text += QStringLiteral("needle");
        edit.setText(text);
        fresh.Suchstring->setText(QStringLiteral("needle"));
        fresh.B_suchen->click();
        ASSERT_EQ(edit.selStart(), 10);
        ASSERT_EQ(fresh.suchposition(), 16);
        const int beeps = prompts.beeps;
        fresh.B_suchen->click();
        EXPECT_EQ(prompts.beeps == beeps, c.found) << c.secondAt;
        if (c.found) {
            EXPECT_EQ(edit.selStart(), c.secondAt);
        }
    }
}

TEST_F(FindTest, APositionBeyondAShortenedTextBeepsOnce)
{
    edit.setText(QStringLiteral("a long text with a word at its end"));
    dialog.Suchstring->setText(QStringLiteral("end"));
    // "end" is found at 31, which leaves the position at 34.
    EXPECT_EQ(press(), 31);
    edit.setText(QStringLiteral("the end"));
    // The new text is only 7 characters long, so nothing is found from 34. The window beeps once
    // and resets the position, and the next press finds "end" at 4.
    EXPECT_EQ(press(), -1);
    EXPECT_EQ(press(), 4);
}

TEST_F(FindTest, EmptySearchTextFindsNothing)
{
    edit.setText(QStringLiteral("text"));
    // The search line is empty, so every press beeps and nothing is ever selected.
    EXPECT_EQ(press(), -1);
    EXPECT_EQ(press(), -1);
}

TEST_F(FindTest, EnterSearchesAndCloseKeepsThePosition)
{
    edit.setText(QStringLiteral("one two one"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(dialog.isModal());
    dialog.Suchstring->setText(QStringLiteral("one"));
    // Return on the search line searches just like the button. The window stays visible, does not
    // block the main window, and keeps the search text.
    QTest::keyClick(dialog.Suchstring, Qt::Key_Return);
    EXPECT_EQ(edit.selStart(), 0);
    EXPECT_EQ(dialog.Suchstring->text(), QStringLiteral("one"));
    EXPECT_TRUE(dialog.isVisible());
    dialog.B_Close->click();
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    // Close only hides the window and keeps the position (3, after "one" at 0), so Enter after
    // reopening finds the second "one" at 8.
    QTest::keyClick(dialog.Suchstring, Qt::Key_Enter);
    EXPECT_EQ(edit.selStart(), 8);
}

namespace {

class InfoTest : public ::testing::Test {
protected:
    vellix::test::ScriptedPrompts prompts;
    vellix::test::RecordingDesktop desktop;
    QWidget window;
    // The edit is a child of the window, so showing and resizing the window lays out the edit that
    // the wrapped line count depends on.
    RichEdit edit{&window};
    T_Info info{&edit};
};

} // namespace

TEST_F(InfoTest, ShowsTheCountsOnEveryOpening)
{
    edit.setWordWrap(false);
    edit.setText(QStringLiteral("ab\ncd\n"));
    // The lambda captures by reference, so changing this value later reaches the next opening.
    int loaded = 42;
    info.setCharsLoadedProvider([&] { return loaded; });
    info.show();
    // "ab\ncd\n" counts 8 characters because each break counts as two. It counts 2 lines because
    // the trailing break adds no empty last line.
    EXPECT_EQ(info.zeichen->text(), QStringLiteral("8"));
    EXPECT_EQ(info.zeichenGeladen->text(), QStringLiteral("42"));
    EXPECT_EQ(info.Zeilen->text(), QStringLiteral("2"));
    info.Schliessen->click();
    EXPECT_FALSE(info.isVisible());

    edit.setText(QStringLiteral("x"));
    loaded = 0;
    // The second opening shows 1 and 0, so the counts are read again on every show and not kept
    // from the first one.
    info.show();
    EXPECT_EQ(info.zeichen->text(), QStringLiteral("1"));
    EXPECT_EQ(info.zeichenGeladen->text(), QStringLiteral("0"));
    EXPECT_EQ(info.Zeilen->text(), QStringLiteral("1"));
}

TEST_F(InfoTest, ShowsHowWellThePenReadTheTextAndTheDoubtfulWords)
{
    // Eight characters in two paragraphs: very good 3, good 1, bad 2, typed 2.
    const char* classes = "3332-00-";
    const QString text = QStringLiteral("abcd\nefgh");
    // The index c moves only on letters, so the eight class entries line up with the eight letters
    // and the break is skipped.
    int c = 0;
    for (QChar ch : text) {
        if (ch == u'\n') {
            edit.insertFormatted(QStringLiteral("\n"), QTextCharFormat());
            continue;
        }
        QTextCharFormat f;
        // '-' maps to kNoScanQuality; a digit becomes its class number, 0 to 3.
        vellix::setScanQuality(f, classes[c] == '-' ? vellix::kNoScanQuality : classes[c] - '0');
        edit.insertFormatted(QString(ch), f);
        ++c;
    }
    struct Expected {
        int language;
        const char* good;
        const char* bad;
        const char* unrated;
    } cases[] = {{1, "3 (37.5 %)", "2 (25.0 %)", "2 (25.0 %)"}, {0, "3 (37,5 %)", "2 (25,0 %)", "2 (25,0 %)"}};
    for (const Expected& e : cases) {
        vellix::TBaseMultiLang::SetGlobalLanguage(quint8(e.language));
        info.show();
        // qualitaet is indexed by class: three '3', one '2', no '1' and two '0' in the classes
        // string.
        EXPECT_EQ(info.qualitaet[3]->text(), QString::fromUtf8(e.good));
        EXPECT_EQ(info.qualitaet[2]->text(), e.language == 1 ? QStringLiteral("1 (12.5 %)") : QStringLiteral("1 (12,5 %)"));
        EXPECT_EQ(info.qualitaet[1]->text(), e.language == 1 ? QStringLiteral("0 (0.0 %)") : QStringLiteral("0 (0,0 %)"));
        EXPECT_EQ(info.qualitaet[0]->text(), QString::fromUtf8(e.bad));
        EXPECT_EQ(info.ohneQualitaet->text(), QString::fromUtf8(e.unrated));
        info.hide();
    }
    vellix::TBaseMultiLang::SetGlobalLanguage(1);

    // The doubtful words come from whoever finds them, asked at every opening.
    EXPECT_FALSE(info.zweifel->isVisibleTo(&info));
    int doubtful = 4;
    info.setDoubtfulWordsProvider([&] { return doubtful; });
    info.show();
    EXPECT_TRUE(info.zweifel->isVisible());
    EXPECT_EQ(info.zweifel->text(), QStringLiteral("4"));
    info.hide();
    doubtful = 0;
    info.show();
    // The provider is asked again at the next opening, so the new value 0 shows.
    EXPECT_EQ(info.zweifel->text(), QStringLiteral("0"));
}

TEST_F(InfoTest, LineCountFollowsTheWindowWidthWithWordWrap)
{
    // The 200 repeated words fill many lines when wrapped; the final break adds "last line".
    edit.setText(QStringLiteral("word ").repeated(200) + QStringLiteral("\nlast line"));
    window.resize(1600, 400);
    edit.resize(1600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    info.show();
    const QString wideCharacters = info.zeichen->text();
    const int wideLines = info.Zeilen->text().toInt();
    info.hide();

    // Only the edit narrows. The character count stays the same while more wrapped lines are
    // counted.
    edit.resize(250, 400);
    info.show();
    EXPECT_EQ(info.zeichen->text(), wideCharacters);
    EXPECT_GT(info.Zeilen->text().toInt(), wideLines);
    EXPECT_GE(wideLines, 2);
}

TEST_F(InfoTest, AddressOpensTheMakersPage)
{
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    EXPECT_EQ(info.L_mail->text(), T_Info::makerAddress());
    EXPECT_TRUE(T_Info::makerAddress().startsWith(QStringLiteral("https://")));
    // Clicking the address label passes the address to the desktop.
    QTest::mouseClick(info.L_mail, Qt::LeftButton);
    EXPECT_EQ(desktop.opened, QStringList{T_Info::makerAddress()});
    EXPECT_EQ(prompts.beeps, 0);

    // With answer set to false the desktop reports a failed open. The box still hands over the
    // address, so two opens are recorded, and it beeps once.
    desktop.answer = false;
    info.B_mailClick();
    EXPECT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(prompts.beeps, 1);
}

TEST_F(InfoTest, ShowsProductAndVersion)
{
    EXPECT_EQ(info.ProductName->text(), QStringLiteral("VELLIX"));
    EXPECT_TRUE(info.Version->text().startsWith(QStringLiteral("Version ")));
    // A version of 0.0.0 would mean the build passed no version in.
    EXPECT_NE(info.Version->text(), QStringLiteral("Version 0.0.0")) << "the build passes the version";
    EXPECT_FALSE(info.B_mail->isVisibleTo(&info));
}

// The box keeps its designed size unless its texts need more; the credits then show every
// line without scrolling, whatever their number and length. The rows on the quality of the
// text make it taller than designed, by the same for every credits.
TEST_F(InfoTest, GrowsToShowEveryCreditLine)
{
    // The two credit panes are found by their object names.
    auto* roles = info.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    auto* names = info.findChild<QPlainTextEdit*>(QStringLiteral("Memo2"));
    ASSERT_NE(roles, nullptr);
    ASSERT_NE(names, nullptr);
    const QStringList texts[] = {
        {QStringLiteral("Pen"), QStringLiteral("Program")},
        {QStringLiteral("Stylo et micrologiciel"), QStringLiteral("Programme PC"), QStringLiteral("Liaison série"),
         QStringLiteral("Prise en charge du RTF"), QStringLiteral("Éditeur de tableaux"), QStringLiteral("Traductions"),
         QStringLiteral("Textes d'aide"), QStringLiteral("Test"), QStringLiteral("Interface utilisateur"),
         QStringLiteral("Équipe de développement VELLIX, avec les remerciements à tous les utilisateurs")},
    };
    int longHeight = 0;
    for (const QStringList& lines : texts) {
        roles->setPlainText(lines.join(QLatin1Char('\n')));
        names->setPlainText(lines.join(QLatin1Char('\n')));
        info.show();
        QApplication::processEvents();
        // The box never gets smaller than 489 by 380, whatever the credits hold.
        EXPECT_GE(info.width(), 489);
        EXPECT_GE(info.height(), 380);
        for (const QPlainTextEdit* memo : {roles, names}) {
            // A scroll bar maximum of 0 means every line, including the longest, fits without
            // scrolling.
            EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << lines.size() << " lines";
            EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0) << lines.constLast().toStdString();
        }
        // After the loop this holds the height reached with the ten-line credits.
        longHeight = info.height();
        info.hide();
    }
    // Short credits leave the box at its designed width, and shorter than long ones.
    roles->setPlainText(QStringLiteral("Pen"));
    names->setPlainText(QStringLiteral("Team"));
    info.show();
    // With one-word credits the width stays exactly at the designed 489.
    EXPECT_EQ(info.width(), 489);
    EXPECT_LT(info.height(), longHeight);
    info.hide();
}
