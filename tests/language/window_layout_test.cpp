// SPDX-License-Identifier: GPL-3.0-or-later
// How every window looks in every interface language, laid out with the machine's fonts:
// no caption is cut, no control lies over another, the credits and the help lists show
// every entry without scrolling, and a long hint in the status line does not widen the main
// window.
#include "app/program_windows.h"
#include "editor/rich_edit.h"
#include "editor/status_line.h"
#include "editor/t_info.h"
#include "editor/t_main.h"
#include "editor/t_suchen.h"
#include "language/help_window.h"
#include "language/t_base_multi_lang.h"
#include "link/t_konfig.h"
#include "platform/help.h"
#include "settings/t_einstellungen.h"
#include "support/scripted_prompts.h"
#include "table/t_tabelle.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace vellix {
namespace {

const char* const kLanguages[] = {"German", "English", "French", "Spanish", "Italian"};

class WindowLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(folder);
        QFile ini(folder + QStringLiteral("/VellixPC.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The data folder is the test's own: the table dialog saves LastTXT.rtf there.
        ini.write("[TAVIK]\nComPort=0\nComDevice1=/nonexistent/vellix-pen\nAutoLaden=0\nSprachePC=0\n"
                  "Datenverzeichnis=" + dataFolder.path().toUtf8() + "/\n");
        ini.close();
        windows = createWindows();
        windows.main->RichEdit1->setText(QStringLiteral("eins\tzwei\ndrei\tvier\n"));
    }

    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->hide();
        TBaseMultiLang::SetGlobalLanguage(0);
    }

    // As the user chooses it in the settings dialog.
    void chooseLanguage(int index)
    {
        auto* list = windows.einstellungen->findChild<QComboBox*>(QStringLiteral("SprachePC"));
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(index);
        windows.einstellungen->SprachePCChange();
    }

    test::ScriptedPrompts prompts;
    QTemporaryDir dataFolder;
    ProgramWindows windows;
};

void settle(QWidget* window)
{
    window->show();
    for (int i = 0; i < 3; ++i) {
        if (window->layout())
            window->layout()->activate();
        QApplication::processEvents();
    }
}

bool showsText(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->text().isEmpty();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return !button->text().isEmpty() || !button->icon().isNull();
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QComboBox*>(w);
}

// Controls of the window the user sees (the window's own, not those of a menu it owns).
QList<QWidget*> shownControls(QWidget* window)
{
    QList<QWidget*> result;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (w->window() == window && w->isVisible())
            result.append(w);
    return result;
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Whatever of the window's texts is cut, squeezed, hidden behind a sibling or needs scrolling.
QStringList layoutProblems(QWidget* window)
{
    QStringList problems;
    const QList<QWidget*> controls = shownControls(window);
    for (QWidget* w : controls) {
        if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            // A tab bar's own size hint counts a frame it does not draw: each tab is what
            // counts, whole and inside the bar.
            for (int i = 0; i < bar->count(); ++i) {
                const QRect tab = bar->tabRect(i);
                if (!bar->rect().contains(tab) || tab.width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)))
                    problems << QStringLiteral("tab \"%1\" of %2 is cut").arg(bar->tabText(i), nameOf(w));
            }
        } else if (showsText(w)) {
            const QSize least = w->minimumSizeHint();
            if (least.isValid() && (w->width() < least.width() || w->height() < least.height()))
                problems << QStringLiteral("%1 is %2x%3, its text needs %4x%5")
                                .arg(nameOf(w)).arg(w->width()).arg(w->height()).arg(least.width()).arg(least.height());
            const auto* label = qobject_cast<const QLabel*>(w);
            if (label && label->wordWrap() && w->height() < label->heightForWidth(w->width()))
                problems << QStringLiteral("%1 wraps to %2 pixels but is %3 high")
                                .arg(nameOf(w)).arg(label->heightForWidth(w->width())).arg(w->height());
        }
        // Lists of fixed entries show every entry.
        const auto* memo = qobject_cast<const QPlainTextEdit*>(w);
        const auto* list = qobject_cast<const QListWidget*>(w);
        if ((memo && memo->isReadOnly()) || list) {
            const auto* area = static_cast<const QAbstractScrollArea*>(w);
            if (area->horizontalScrollBar()->maximum() > 0 || (memo && area->verticalScrollBar()->maximum() > 0))
                problems << QStringLiteral("%1 needs scrolling to show its entries").arg(nameOf(w));
        }
    }
    // Two named controls side by side must not cover each other. The hint under the pen
    // configuration's fields is meant to lie beneath them.
    for (QWidget* a : controls) {
        for (QWidget* b : controls) {
            if (a >= b || a->parentWidget() != b->parentWidget() || a->objectName().isEmpty()
                || b->objectName().isEmpty() || a->objectName().startsWith(QLatin1String("qt_"))
                || b->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QStringList pair = {a->objectName(), b->objectName()};
            if (pair.contains(QStringLiteral("L_suche")) && pair.contains(QStringLiteral("Panel1")))
                continue;
            if (a->geometry().intersects(b->geometry()))
                problems << QStringLiteral("%1 and %2 overlap").arg(a->objectName(), b->objectName());
        }
    }
    return problems;
}

TEST_F(WindowLayout, EveryWindowShowsItsTextsWholeInEveryLanguage)
{
    T_Main* main = windows.main.get();
    T_Einstellungen* settings = windows.einstellungen.get();
    T_Konfig* konfig = windows.konfig.get();
    auto* pages = settings->findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);

    struct View {
        const char* name;
        QWidget* window;
        std::function<void()> prepare;
    };
    const View views[] = {
        {"main window", main, {}},
        {"settings, first page", settings, [pages] { pages->setCurrentIndex(0); }},
        {"settings, second page, load slider shown", settings,
         [settings, pages] {
             pages->setCurrentIndex(1);
             settings->findChild<QSlider*>(QStringLiteral("Last"))->show();
         }},
        {"pen configuration, searching", konfig, {}},
        // The pen has answered, and the mode group is shown.
        {"pen configuration, filled", konfig,
         [konfig] {
             konfig->showPanel();
             konfig->L_CyMenuespracheDblClick();
         }},
        {"find", windows.suchen.get(), {}},
        {"information", windows.info.get(), {}},
        {"table", windows.tabelle.get(), {}},
    };
    for (int language = 0; language < 5; ++language) {
        chooseLanguage(language);
        for (const View& view : views) {
            settle(view.window);
            if (view.prepare) {
                view.prepare();
                settle(view.window);
            }
            const QStringList problems = layoutProblems(view.window);
            EXPECT_TRUE(problems.isEmpty()) << kLanguages[language] << ", " << view.name << ":\n"
                                            << problems.join(QLatin1Char('\n')).toStdString();
            if (view.window != main)
                view.window->hide();
        }
        settings->findChild<QSlider*>(QStringLiteral("Last"))->hide();
    }
}

TEST_F(WindowLayout, TheLongestHintDoesNotWidenTheMainWindow)
{
    T_Main* main = windows.main.get();
    settle(main);
    const int width = main->width();
    QLabel* hintPanel = main->StatusLine->panel(1);
    ASSERT_NE(hintPanel, nullptr);
    for (int language = 0; language < 5; ++language) {
        chooseLanguage(language);
        QString longest;
        for (const QAction* a : main->findChildren<QAction*>())
            if (a->statusTip().size() > longest.size())
                longest = a->statusTip();
        ASSERT_FALSE(longest.isEmpty());
        hintPanel->setText(longest + QLatin1Char(' ') + longest);
        settle(main);
        EXPECT_EQ(main->width(), width) << kLanguages[language];
    }
}

TEST_F(WindowLayout, HelpListsShowEveryTitleWithoutScrolling)
{
    for (int language = 0; language < 5; ++language) {
        chooseLanguage(language);
        helpContents();
        settle(windows.help.get());
        auto* tabs = windows.help->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        for (int page = 0; page < 2; ++page) {
            tabs->setCurrentIndex(page);
            settle(windows.help.get());
            const QStringList problems = layoutProblems(windows.help.get());
            EXPECT_TRUE(problems.isEmpty()) << kLanguages[language] << ", help page " << page << ":\n"
                                            << problems.join(QLatin1Char('\n')).toStdString();
        }
        windows.help->hide();
    }
}

} // namespace
} // namespace vellix

namespace vellix {
namespace {

// The language is chosen in the settings dialog itself: the open dialog takes the room the
// new language's texts need, from every language to every other.
TEST_F(WindowLayout, TheOpenSettingsDialogFitsEachLanguageChosenInIt)
{
    T_Einstellungen* settings = windows.einstellungen.get();
    auto* pages = settings->findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    for (int from = 0; from < 5; ++from) {
        chooseLanguage(from);
        settle(settings);
        for (int to = 0; to < 5; ++to) {
            chooseLanguage(to);
            for (int page = 0; page < 2; ++page) {
                pages->setCurrentIndex(page);
                QApplication::processEvents();
                const QStringList problems = layoutProblems(settings);
                EXPECT_TRUE(problems.isEmpty()) << kLanguages[from] << " to " << kLanguages[to] << ", page " << page
                                                << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
            }
        }
        settings->hide();
    }
}

} // namespace
} // namespace vellix
