// SPDX-License-Identifier: GPL-3.0-or-later
// Help from the dialogs: F1 opens the dialog's topic from every control, and the help window
// opened from a dialog (by F1 or by its help button) takes the user's keys and clicks while
// the dialog is still open. Keys and clicks go through the window system's way in, which is
// where Qt holds back input to windows that a modal dialog blocks.
#include "program_fixture.h"

#include "editor/t_main.h"
#include "language/help_window.h"
#include "link/t_konfig.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <map>

namespace vellix::test {
namespace {

class HelpBesideDialogs : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The pen is not part of these tests: the configuration dialog searches for nothing.
        windows.konfig->startRead = nullptr;
        windows.main->show();
        windows.main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(windows.main.get()));
        help = windows.help.get();
    }

    void TearDown() override
    {
        help->hide();
        ProgramFixture::TearDown();
    }

    QDialog* dialog(const char* name) const
    {
        for (QWidget* w : allWindows())
            if (w->objectName() == QLatin1String(name))
                return qobject_cast<QDialog*>(w);
        return nullptr;
    }

    // Runs body while the dialog is open as the program opens it: modally (exec) for all but
    // the find window, which stays open beside the main window.
    void whileOpen(QDialog* d, const std::function<void()>& body)
    {
        const auto run = [&] {
            if (becomesActive(d)) {
                if (auto* konfig = qobject_cast<T_Konfig*>(d))
                    konfig->showPanel();  // as when the pen has answered
                body();
            } else {
                ADD_FAILURE() << "the dialog did not become active";
            }
            EXPECT_TRUE(d->isVisible()) << "the dialog must stay open meanwhile";
        };
        if (d->objectName() == QLatin1String("T_Suchen")) {
            d->show();
            d->activateWindow();
            run();
            d->hide();
            return;
        }
        QTimer::singleShot(0, d, [&] {
            run();
            d->reject();
        });
        d->exec();
    }

    // The window that takes the keys, as the window system reports it (a dialog counts as
    // active for QWidget::isActiveWindow already while its parent still is).
    static bool becomesActive(QWidget* w)
    {
        return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
    }

    void clickOn(QWidget* w, QPoint at = {})
    {
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at.isNull() ? w->rect().center() : at));
    }

    void typeInto(QWindow* window, const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    HelpWindow* help = nullptr;
};

// Every control that can have the focus, with the topic F1 opens from it.
struct F1Case {
    const char* dialog;
    const char* topic;  // the dialog's topic
    std::map<QString, QString> exceptions;  // controls with a topic of their own
};

class F1InDialogs : public HelpBesideDialogs, public ::testing::WithParamInterface<F1Case> {};

TEST_P(F1InDialogs, OpensTheTopicFromEveryControl)
{
    QDialog* d = dialog(GetParam().dialog);
    ASSERT_NE(d, nullptr);
    whileOpen(d, [&] {
        int controls = 0;
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(d) || !w->isEnabled()
                || w->focusProxy())
                continue;
            ++controls;
            help->hide();
            w->setFocus(Qt::OtherFocusReason);
            d->activateWindow();
            ASSERT_TRUE(becomesActive(d));
            QTest::keyClick(d->windowHandle(), Qt::Key_F1);
            const auto exception = GetParam().exceptions.find(w->objectName());
            const QString expected = exception != GetParam().exceptions.end() ? exception->second
                                                                              : QString::fromLatin1(GetParam().topic);
            EXPECT_TRUE(help->isVisible()) << w->objectName().toStdString();
            EXPECT_EQ(help->currentTopic().toStdString(), expected.toStdString())
                << "F1 in " << w->objectName().toStdString();
        }
        EXPECT_GT(controls, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, F1InDialogs, ::testing::Values(
    F1Case{"T_Einstellungen", "einstellungen", {{QStringLiteral("B_ABBRUCH"), QStringLiteral("tabellenbearbeitung")}}},
    F1Case{"T_Konfig", "konfiguration", {{QStringLiteral("Version"), QStringLiteral("uebersicht")}}},
    F1Case{"T_tabelle", "tabellenbearbeitung", {}},
    F1Case{"T_Info", "uebersicht", {}},
    F1Case{"T_Suchen", "uebersicht", {}}
), [](const auto& info) { return std::string(info.param.dialog); });

// The help window beside an open dialog, used as the user would: scrolled with the keys,
// searched, navigated through its contents and closed from the keyboard.
struct BesideCase {
    const char* dialog;
    bool byButton;      // the dialog's help button; otherwise F1
    const char* topic;
    QKeySequence close;
};

class HelpUsable : public HelpBesideDialogs, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(HelpUsable, WhileTheDialogIsOpen)
{
    QDialog* d = dialog(GetParam().dialog);
    ASSERT_NE(d, nullptr);
    whileOpen(d, [&] {
        if (GetParam().byButton)
            clickOn(d->findChild<QWidget*>(QStringLiteral("SpeedButton1")));
        else
            QTest::keyClick(d->windowHandle(), Qt::Key_F1);
        ASSERT_TRUE(help->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
        EXPECT_EQ(help->currentTopic().toStdString(), GetParam().topic);

        // Scrolled: a click into the page, then Page Up and Page Down (the topic is never
        // the first line of the page, and never its last).
        auto* browser = help->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
        const int atTopic = browser->verticalScrollBar()->value();
        clickOn(browser->viewport());
        QTest::keyClick(help->windowHandle(), Qt::Key_PageUp);
        const int up = browser->verticalScrollBar()->value();
        EXPECT_LT(up, atTopic) << "Page Up did not scroll the help";
        QTest::keyClick(help->windowHandle(), Qt::Key_PageDown);
        EXPECT_GT(browser->verticalScrollBar()->value(), up) << "Page Down did not scroll the help";

        // Searched: the index page, a keyword typed, Enter.
        auto* tabs = help->findChild<QTabWidget*>();
        clickOn(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
        EXPECT_TRUE(help->indexShown());
        clickOn(help->findChild<QLineEdit*>(QStringLiteral("helpKeyword")));
        typeInto(help->windowHandle(), QStringLiteral("dialout"));
        QTest::keyClick(help->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(help->currentTopic().toStdString(), "anschliessen");

        // Navigated: back to the contents, a click on an entry.
        clickOn(tabs->tabBar(), tabs->tabBar()->tabRect(0).center());
        auto* contents = help->findChild<QListWidget*>(QStringLiteral("helpContents"));
        const QList<QListWidgetItem*> table = contents->findItems(QStringLiteral("Tabellenbearbeitung"), Qt::MatchExactly);
        ASSERT_EQ(table.size(), 1);
        clickOn(contents->viewport(), contents->visualItemRect(table.first()).center());
        EXPECT_EQ(help->currentTopic().toStdString(), "tabellenbearbeitung");

        // Closed from the keyboard.
        QTest::keySequence(help->windowHandle(), GetParam().close);
        EXPECT_FALSE(help->isVisible()) << "the help window did not close";
    });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HelpUsable, ::testing::Values(
    BesideCase{"T_Einstellungen", false, "einstellungen", QKeySequence(Qt::Key_Escape)},
    BesideCase{"T_Einstellungen", true, "einstellungen", QKeySequence(Qt::CTRL | Qt::Key_W)},
    BesideCase{"T_Konfig", false, "konfiguration", QKeySequence(Qt::Key_Escape)},
    BesideCase{"T_Konfig", true, "konfiguration", QKeySequence(Qt::CTRL | Qt::Key_F4)},
    BesideCase{"T_tabelle", false, "tabellenbearbeitung", QKeySequence(Qt::Key_Escape)},
    BesideCase{"T_tabelle", true, "tabellenbearbeitung", QKeySequence(Qt::Key_Escape)},
    BesideCase{"T_Info", false, "uebersicht", QKeySequence(Qt::Key_Escape)},
    BesideCase{"T_Suchen", false, "uebersicht", QKeySequence(Qt::Key_Escape)}
), [](const auto& info) {
    return std::string(info.param.dialog) + (info.param.byButton ? "_HelpButton" : "_F1");
});

} // namespace
} // namespace vellix::test
