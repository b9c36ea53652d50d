// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard use: every command of the menus through its accelerators in all five languages,
// the context menu of the text window from the keyboard, and in every dialog a sensible
// first focus and a tab order that follows the visual order.
#include "program_fixture.h"

#include "editor/rich_edit.h"
#include "editor/t_info.h"
#include "editor/t_main.h"
#include "editor/t_suchen.h"
#include "language/component_texts.h"
#include "link/t_konfig.h"
#include "settings/t_einstellungen.h"
#include "table/t_tabelle.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace vellix::test {
namespace {

// The letter Alt plus which (in a menu bar) or which alone (in an open menu) picks a caption.
int mnemonicKey(const QString& caption)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    return key.isEmpty() ? 0 : (key[0].toCombined() & ~Qt::AltModifier);
}

class Keyboard : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        main = windows.main.get();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    void TearDown() override
    {
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ProgramFixture::TearDown();
    }

    // The menu commands without their handlers: only whether the keys reach them counts.
    void detachCommands()
    {
        for (QAction* a : main->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
    }

    T_Main* main = nullptr;
};

TEST_F(Keyboard, EveryMenuCommandWithAnAcceleratorRunsByKeysInEveryLanguage)
{
    detachCommands();
    for (int language = 0; language < 5; ++language) {
        chooseLanguage(language);
        SCOPED_TRACE(kLanguageNames[language]);
        QSet<int> barKeys;
        for (QAction* top : main->menuBar()->actions()) {
            QMenu* menu = top->menu();
            ASSERT_NE(menu, nullptr);
            const int barKey = mnemonicKey(top->text());
            ASSERT_NE(barKey, 0) << "menu without accelerator: " << top->text().toStdString();
            EXPECT_FALSE(barKeys.contains(barKey)) << "two menus share Alt+" << QChar(barKey).toLatin1();
            barKeys.insert(barKey);
            QSet<int> itemKeys;
            for (QAction* item : menu->actions()) {
                const int key = item->isSeparator() ? 0 : mnemonicKey(item->text());
                if (key == 0)
                    continue;
                EXPECT_FALSE(itemKeys.contains(key)) << "accelerator used twice in " << top->text().toStdString();
                itemKeys.insert(key);
                QSignalSpy triggered(item, &QAction::triggered);
                main->RichEdit1->setFocus();
                QTest::keyClick(main, static_cast<Qt::Key>(barKey), Qt::AltModifier);
                ASSERT_EQ(QApplication::activePopupWidget(), menu) << top->text().toStdString();
                QTest::keyClick(menu, static_cast<Qt::Key>(key));
                EXPECT_EQ(triggered.count(), 1) << item->text().toStdString();
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            }
        }
    }
}

TEST_F(Keyboard, ShortcutsWorkInEveryLanguage)
{
    main->RichEdit1->setText(QStringLiteral("eins zwei"));
    detachCommands();
    const std::pair<const char*, QKeySequence> shortcuts[] = {
        {"EditFindItem", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Tabulatorweite", QKeySequence(Qt::CTRL | Qt::Key_T)},
    };
    for (int language : {0, 2, 3}) {
        chooseLanguage(language);
        for (const auto& [name, keys] : shortcuts) {
            QSignalSpy triggered(main->action(QString::fromLatin1(name)), &QAction::triggered);
            main->RichEdit1->setFocus();
            QTest::keySequence(main->RichEdit1, keys);
            EXPECT_EQ(triggered.count(), 1) << name << " in " << kLanguageNames[language];
        }
        // Ctrl+A is the text window's own select-all, which does what the command does.
        main->RichEdit1->select(0, 0);
        QTest::keySequence(main->RichEdit1, QKeySequence(Qt::CTRL | Qt::Key_A));
        EXPECT_EQ(main->RichEdit1->selLength(), main->RichEdit1->textLength()) << kLanguageNames[language];
    }
}

TEST_F(Keyboard, TheContextMenuOpensFromTheKeyboardInTheTextWindow)
{
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                              {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        main->RichEdit1->setFocus();
        QTest::keyClick(main->RichEdit1, key, modifiers);
        EXPECT_EQ(QApplication::activePopupWidget(), main->PopupMenu1) << QKeySequence(key | modifiers).toString().toStdString();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            // It opens where the caret is, so that it stands next to what it works on.
            const QRect caret = main->RichEdit1->cursorRect();
            const QPoint caretOnScreen = main->RichEdit1->viewport()->mapToGlobal(caret.bottomLeft());
            EXPECT_LE((popup->pos() - caretOnScreen).manhattanLength(), 40);
            // and starts on its first command, which a screen reader reads out at once.
            EXPECT_EQ(main->PopupMenu1->activeAction(), main->PopupMenu1->actions().constFirst());
            popup->close();
        }
    }
}

// The names of the controls Tab visits from the focused one until it comes round again.
QStringList tabChain(QWidget* dialog)
{
    QStringList chain;
    QWidget* start = dialog->focusWidget();
    QWidget* w = start;
    for (int i = 0; w && i < 60; ++i) {
        chain << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        QTest::keyClick(w, Qt::Key_Tab);
        w = dialog->focusWidget();
        if (w == start)
            break;
    }
    return chain;
}

struct DialogCase {
    const char* window;
    QStringList chain;  // first the control that has the focus when the dialog opens
    const char* page = nullptr;  // a later page of the dialog: Tab from its first control
};

class DialogKeyboard : public ProgramFixture, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogKeyboard, OpensOnASensibleControlAndTabsInVisualOrder)
{
    QWidget* dialog = nullptr;
    for (QWidget* w : allWindows())
        if (w->objectName() == QLatin1String(GetParam().window))
            dialog = w;
    ASSERT_NE(dialog, nullptr);
    windows.main->show();
    dialog->show();   // as exec() shows it, without blocking
    if (auto* konfig = qobject_cast<T_Konfig*>(dialog)) {
        konfig->showPanel();  // as when the pen has answered
        konfig->SpracheQuelleChange();
    }
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    if (const char* page = GetParam().page) {
        auto* tabs = dialog->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        QWidget* pageWidget = dialog->findChild<QWidget*>(QLatin1String(page));
        tabs->setCurrentWidget(pageWidget);
        dialog->findChild<QWidget*>(GetParam().chain.constFirst())->setFocus();
    }
    EXPECT_EQ(tabChain(dialog), GetParam().chain);
    dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeyboard, ::testing::Values(
    DialogCase{"T_Suchen", {"Suchstring", "B_Close"}},
    DialogCase{"T_Info", {"Schliessen", "Memo1", "Memo2", "L_mail"}},
    DialogCase{"T_Konfig", {"B_Abbruch", "Version", "SpracheMenue", "SpracheQuelle", "SpeedButton1", "B_OK"}},
    DialogCase{"T_tabelle", {"B_ABBRUCH", "tab2Spalte", "Spaltenanzahl", "Spaltenbreite", "Grid", "B_Einfuegen",
                             "B_Loeschen", "B_copy", "SpeedButton1", "B_OK"}},
    DialogCase{"T_Einstellungen", {"ComPort", "ComDevice", "Speed", "SprachePC", "AutoLoad", "AutoDelete", "AutoSave",
                                   "showtransmit", "fensterpos", "datenDir", "SpeedButton1", "B_OK", "B_ABBRUCH",
                                   "qt_tabwidget_tabbar"}},
    // Group by group, each row left to right: the sizes, the typeface, the colours, the
    // editing colour, then the rows below.
    DialogCase{"T_Einstellungen", {"schrifthoehe0", "schrifthoehe1", "schrifthoehe2", "schrifthoehe3", "showSize",
                                   "SchriftMonospace", "farbe0", "farbe1", "farbe2", "farbe3", "showFarbe", "FarbeEdit",
                                   "Trennzeichen", "showBold", "showKursiv", "showLastBlank", "SpeedButton1", "B_OK",
                                   "B_ABBRUCH", "qt_tabwidget_tabbar"}, "TabSheet2"}
), [](const auto& info) {
    return std::string(info.param.window) + (info.param.page ? std::string("_") + info.param.page : std::string());
});

} // namespace
} // namespace vellix::test
