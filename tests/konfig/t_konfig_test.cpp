// SPDX-License-Identifier: GPL-3.0-or-later
// The pen configuration dialog: activation, the pair rule through real controls, the
// record it sends, what carries over between uses, and the keyboard's way to what a double
// click reveals.
#include "link/t_konfig.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using vellix::T_Konfig;

namespace {

struct KonfigFixture : ::testing::Test {
    T_Konfig dialog;
    int reads = 0, writes = 0, offline = 0;
    void SetUp() override
    {
        dialog.startRead = [this] { ++reads; };
        dialog.startWrite = [this] { ++writes; };
        dialog.setLinkOffline = [this] { ++offline; };
    }
    // What the link does once the pen's reply has been read.
    void showReply() { dialog.Panel1->show(); }
};

} // namespace

TEST_F(KonfigFixture, ActivationHidesPanelStartsReadAndKeepsOkOffUntilReply)
{
    dialog.show();
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(dialog.Panel1->isVisible());
    EXPECT_TRUE(dialog.L_suche->isVisible());
    EXPECT_FALSE(dialog.B_OK->isEnabled());

    showReply();
    dialog.SpracheQuelle->setFocus();
    T_Konfig::selectEntry(dialog.SpracheQuelle, 2);
    dialog.SpracheQuelleChange();
    EXPECT_TRUE(dialog.B_OK->isEnabled());

    // Second use: OK is off again until the new reply is shown.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(dialog.B_OK->isEnabled());
    EXPECT_EQ(dialog.SpracheQuelle->currentIndex(), 2); // contents carry over
}

TEST_F(KonfigFixture, TranslateModeFollowsSourceAndFallsBack)
{
    dialog.show();
    showReply();
    T_Konfig::selectEntry(dialog.SpracheQuelle, 0);
    dialog.RB_uebersetzen->setChecked(true); // runs the rule: source German -> target English
    EXPECT_EQ(dialog.SpracheZiel->currentIndex(), 1);

    dialog.SpracheQuelle->setFocus();
    T_Konfig::selectEntry(dialog.SpracheQuelle, 2); // FRANÇAIS
    dialog.SpracheQuelleChange();
    EXPECT_TRUE(dialog.RB_texterfassung->isChecked());
    EXPECT_EQ(dialog.SpracheZiel->currentIndex(), 1); // target left as it was
}

TEST_F(KonfigFixture, CheckingTranslateWithoutTargetFallsBackAtOnce)
{
    dialog.show();
    showReply();
    dialog.L_CyMenuespracheDblClick();
    EXPECT_TRUE(dialog.betriebsartBox->isVisible());
    EXPECT_EQ(dialog.height(), 400);
    dialog.RB_uebersetzen->setFocus();
    dialog.RB_uebersetzen->setChecked(true);
    EXPECT_TRUE(dialog.RB_texterfassung->isChecked());
}

TEST_F(KonfigFixture, RecordBytesAndButtons)
{
    dialog.show();
    showReply();
    T_Konfig::selectEntry(dialog.SpracheMenue, 4);
    T_Konfig::selectEntry(dialog.SpracheQuelle, 2);
    T_Konfig::selectEntry(dialog.SpracheZiel, 0);
    dialog.RB_texterfassung->setChecked(true);
    const auto record = dialog.configurationRecord();
    const std::array<std::uint8_t, 5> expected {0x03, 0x00, 0x04, 0x02, 0x00};
    EXPECT_EQ(record, expected);

    T_Konfig::selectEntry(dialog.SpracheQuelle, 7); // beyond the list: no selection
    EXPECT_EQ(dialog.SpracheQuelle->currentIndex(), -1);
    EXPECT_EQ(dialog.configurationRecord()[3], 0xFF);

    dialog.B_OKClick();
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    dialog.B_AbbruchClick();
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(writes, 1);
}

TEST_F(KonfigFixture, NeitherModeCheckedSendsTranslate)
{
    EXPECT_FALSE(dialog.RB_texterfassung->isChecked());
    EXPECT_FALSE(dialog.RB_uebersetzen->isChecked());
    EXPECT_EQ(dialog.configurationRecord()[1], 1);
    EXPECT_EQ(dialog.GaugeSpeicher->value(), 20);
    EXPECT_EQ(dialog.GaugeSpannung->value(), 75);
}

namespace {

struct MenuKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class KonfigKeyboard : public KonfigFixture, public ::testing::WithParamInterface<MenuKey> {
protected:
    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Opens the context menu from the keyboard at the focused control; the open menu or null.
    QMenu* openMenu(QWidget* focus)
    {
        focus->setFocus();
        QTest::keyClick(focus, GetParam().key, GetParam().modifiers);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static bool entryEnabled(QMenu* menu, const char* name)
    {
        const auto* entry = menu->findChild<QAction*>(QLatin1String(name));
        return entry && entry->isEnabled();
    }
};

} // namespace

TEST_P(KonfigKeyboard, TheContextMenuShowsTheFieldsWhileThePenIsSearched)
{
    dialog.show();
    ASSERT_FALSE(dialog.Panel1->isVisible());
    QMenu* menu = openMenu(dialog.B_Abbruch);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(entryEnabled(menu, "showMode")); // "Bediensprache" is not to be seen yet
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(dialog.Panel1->isVisible());
    EXPECT_FALSE(dialog.betriebsartBox->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_P(KonfigKeyboard, TheContextMenuRevealsTheModeGroupAsTheDoubleClickDoes)
{
    dialog.show();
    showReply();
    const int before = dialog.height();
    QMenu* menu = openMenu(dialog.SpracheMenue);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(entryEnabled(menu, "showFields")); // the fields are shown already
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_TRUE(dialog.betriebsartBox->isVisible());
    EXPECT_EQ(dialog.height(), 400);
    EXPECT_NE(before, 400);
    // The group's controls are then reached by Tab from the lists.
    dialog.SpracheQuelle->setFocus();
    QTest::keyClick(dialog.SpracheQuelle, Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), dialog.RB_texterfassung);

    // Once shown the group stays: the menu has nothing more to reveal.
    menu = openMenu(dialog.SpracheQuelle);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(entryEnabled(menu, "showMode"));
    EXPECT_FALSE(entryEnabled(menu, "showFields"));
}

INSTANTIATE_TEST_SUITE_P(Keys, KonfigKeyboard,
                         ::testing::Values(MenuKey{"MenuKey", Qt::Key_Menu, Qt::NoModifier},
                                           MenuKey{"ShiftF10", Qt::Key_F10, Qt::ShiftModifier}),
                         [](const auto& info) { return std::string(info.param.name); });
