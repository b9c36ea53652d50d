// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands, tool bar, context menu, status line, link host side, caption,
// help and window position.
#include "main_window_fixture.h"

#include "editor/status_line.h"
#include "editor/stock_animation.h"
#include "language/language_switch.h"
#include "language/t_multi_lang.h"
#include "platform/application_title.h"
#include "platform/help.h"
#include "settings/private_profile.h"
#include "settings/settings_file.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolButton>

namespace vellix::test {
namespace {

// Lists the object name of each action in order. Separators are included under names such as "N4",
// which lets menu contents be compared with a plain list.
QStringList names(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << a->objectName();
    return out;
}

// Registers itself as the help viewer for as long as it lives and records each call as a line of
// text. Its destructor unregisters it, so later tests never reach an object that is gone.
class RecordingHelp : public HelpViewer {
public:
    // setHelpViewer(this) makes this recorder receive the window's help calls.
    RecordingHelp() { setHelpViewer(this); }
    ~RecordingHelp() override { setHelpViewer(nullptr); }
    void showContents(const QString& file) override { calls << QStringLiteral("contents %1").arg(file); }
    void showKeywordSearch(const QString& file, const QString& key) override
    {
        calls << QStringLiteral("search %1 [%2]").arg(file, key);
    }
    void showTopic(const QString& file, const QString& topic) override
    {
        calls << QStringLiteral("topic %1 %2").arg(file, topic);
    }
    void showContext(const QString& file, int context) override
    {
        calls << QStringLiteral("context %1 %2").arg(file).arg(context);
    }
    QStringList calls;
};

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrderWithSeparators)
{
    // Separators are listed by their names (N1, N2, ...), so a missing or misplaced separator
    // fails the test like any other item.
    const std::pair<const char*, QStringList> menus[] = {
        {"Datei1", {"Neu1", "ffnen1", "Speichern1", "Speichernunter1", "AlsAudioSpeichern", "N4", "Drucken1",
                    "Druckereinrichtung1", "N1", "Beenden1"}},
        {"EditMenu", {"EditCutItem", "EditCopyItem", "EditPasteItem", "EditLoeschenItem",
                      "EditSelectallItem", "EditFindItem", "N2", "EditUmbruch", "Tabulatorweite",
                      "Tabellenbearbeitung", "Format1", "http1", "N8", "CheckText", "NextDoubt",
                      "PreviousDoubt", "ZweifelMarkieren", "N10", "Vorlesen", "VorlesenBeenden"}},
        {"TavikMenu", {"TavikLesen", "TavikLoeschen", "UebertragungAbbrechen"}},
        {"ExtrasMenu", {"PCEinstellungen", "TAVIKKonfigurieren", "Verbindungsdiagnose", "Archiv"}},
        {"HelpMenu", {"HelpContentsItem", "HelpSearchItem", "N3", "HelpAboutItem"}},
    };
    QStringList barOrder;
    // Every action on the menu bar is expected to carry a menu; a->menu() is used without a check.
    for (const QAction* a : window->menuBar()->actions())
        barOrder << a->menu()->objectName();
    EXPECT_EQ(barOrder, (QStringList{"Datei1", "EditMenu", "TavikMenu", "ExtrasMenu", "HelpMenu"}));
    for (const auto& [menu, items] : menus) {
        const QMenu* m = window->findChild<QMenu*>(QLatin1String(menu));
        ASSERT_NE(m, nullptr) << menu;
        EXPECT_EQ(names(m->actions()), items) << menu;
    }
}

TEST_F(MainWindowTest, MenuItemsCarryCaptionShortcutAndHelpContext)
{
    struct Row { const char* name; const char* caption; const char* shortcut; int help; };
    // help is the action's "helpContext" property. Format1 has 0.
    const Row rows[] = {
        {"Neu1", "&Neu", "", 7},
        {"ffnen1", "&Öffnen...", "", 7},
        {"Speichernunter1", "Speichern &unter...", "", 7},
        {"Druckereinrichtung1", "Drucker&einrichtung...", "", 7},
        {"EditSelectallItem", "Alles &markieren", "Ctrl+A", 7},
        {"EditFindItem", "&Suchen...", "Ctrl+F", 7},
        {"EditUmbruch", "&Umbruch", "", 9},
        {"Tabulatorweite", "&Tabulatorweite", "Ctrl+T", 9},
        {"Format1", "Schri&ft...", "", 0},
        {"CheckText", "Text &prüfen...", "F7", 12},
        {"NextDoubt", "&Nächstes zweifelhaftes Wort", "F8", 12},
        {"PreviousDoubt", "Vo&riges zweifelhaftes Wort", "Shift+F8", 12},
        {"TavikLesen", "Text &holen", "", 4},
        {"UebertragungAbbrechen", "Übertragung  &abbrechen", "", 4},
        {"PCEinstellungen", "&PC-Einstellungen...", "", 3},
        {"TAVIKKonfigurieren", "Lesestift-Konfiguration...", "", 5},
        {"HelpAboutItem", "Inf&o...", "", 1},
    };
    for (const Row& r : rows) {
        const QAction* a = window->action(QLatin1String(r.name));
        ASSERT_NE(a, nullptr) << r.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption)) << r.name;
        // An empty shortcut string gives an empty QKeySequence, so those items must have no
        // shortcut.
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(r.shortcut))) << r.name;
        EXPECT_EQ(a->property("helpContext").toInt(), r.help) << r.name;
    }
}

TEST_F(MainWindowTest, ToolButtonsAreFlatAndRunTheirMenuCommands)
{
    QStringList order;
    // toolButtons() gives the buttons in bar order. Every button must be flat (auto-raise) and
    // have a tool tip.
    for (const QToolButton* b : window->toolButtons()) {
        order << b->objectName();
        EXPECT_TRUE(b->autoRaise()) << b->objectName().toStdString();
        EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
    }
    EXPECT_EQ(order, (QStringList{"B_Neu", "B_Open", "B_save", "B_Print", "B_Cut", "B_Copy",
                                  "B_insert", "B_suchen", "B_Umbruch", "B_tab", "B_tabelle",
                                  "B_Pruefen", "B_Vorlesen", "B_Tavik", "B_Loeschen"}));
    // The two pen buttons sit on Panel2 rather than beside the others.
    EXPECT_EQ(window->B_Tavik->parentWidget(), window->Panel2);
    EXPECT_EQ(window->B_Loeschen->parentWidget(), window->Panel2);

    // The word-wrap button moves on its own clicks only, not with the menu item.
    EXPECT_TRUE(window->B_Umbruch->isChecked());
    window->B_Umbruch->click();
    EXPECT_FALSE(window->B_Umbruch->isChecked());
    window->action(QStringLiteral("EditUmbruch"))->trigger();
    EXPECT_FALSE(window->B_Umbruch->isChecked());

    const std::pair<QToolButton*, const char*> wiring[] = {
        {window->B_Cut, "EditCutItem"}, {window->B_Copy, "EditCopyItem"},
        {window->B_insert, "EditPasteItem"}, {window->B_Umbruch, "EditUmbruch"},
        {window->B_tab, "Tabulatorweite"}, {window->B_Pruefen, "CheckText"},
        {window->B_Loeschen, "TavikLoeschen"},
    };
    // A fresh spy is used for each command, so one click must trigger its command exactly once.
    for (const auto& [button, command] : wiring) {
        QSignalSpy spy(window->action(QLatin1String(command)), &QAction::triggered);
        button->click();
        EXPECT_EQ(spy.count(), 1) << command;
    }
}

TEST_F(MainWindowTest, PenButtonsAndMenuItemsReachTheLinkHooks)
{
    int fetches = 0, erases = 0, cancels = 0;
    window->fetchText = [&] { ++fetches; };
    window->erasePen = [&] { ++erases; };
    window->cancelTransfer = [&] { ++cancels; };
    window->B_Tavik->click();
    window->action(QStringLiteral("TavikLesen"))->trigger();
    window->B_Loeschen->click();
    window->action(QStringLiteral("TavikLoeschen"))->trigger();
    window->action(QStringLiteral("UebertragungAbbrechen"))->trigger();
    // Each fetch and erase counts twice, once from the button and once from the menu item.
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(erases, 2);
    EXPECT_EQ(cancels, 1);

    // A click on the free surface of the tool bar and a double click on the status line
    // cancel too; a click on a button of the bar does not.
    window->show();
    QTest::mouseClick(window->SpeedBar, Qt::LeftButton, {}, QPoint(window->SpeedBar->width() / 2, 18));
    QTest::mouseDClick(window->StatusLine, Qt::LeftButton, {}, QPoint(5, 5));
    window->B_Neu->click();
    // Three cancels: the menu item, the click on the bar's free surface and the double click on
    // the status line. The click on B_Neu adds none.
    EXPECT_EQ(cancels, 3);
}

TEST_F(MainWindowTest, ContextMenuEntriesRunTheMenuCommands)
{
    const std::pair<const char*, const char*> entries[] = {
        {"Up1Ausschneiden", "EditCutItem"}, {"Kopieren1", "EditCopyItem"},
        {"Up1einfuegen", "EditPasteItem"}, {"Up1Mark", "EditSelectallItem"},
        {"Suchen1", "EditFindItem"}, {"N7", nullptr}, {"up1zeilenumbruch", "EditUmbruch"},
        {"Tabulatorbreite1", "Tabulatorweite"}, {"Tabellenbearbeitung1", "Tabellenbearbeitung"},
        {"Format2", "Format1"}, {"http", "http1"}, {"N9", nullptr}, {"Up1CheckText", "CheckText"},
        {"Up1NextDoubt", "NextDoubt"}, {"Up1PreviousDoubt", "PreviousDoubt"}, {"N11", nullptr},
        {"Vorlesen1", "Vorlesen"},
    };
    // The table includes the separators, marked by a null command, so its size must match the
    // popup's actions exactly.
    const QList<QAction*> actions = window->PopupMenu1->actions();
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(entries)));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto& [name, command] = entries[i];
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(name));
        // For a separator only its name and kind are checked; it has no command to trigger.
        if (!command) {
            EXPECT_TRUE(actions[i]->isSeparator());
            continue;
        }
        QSignalSpy spy(window->action(QLatin1String(command)), &QAction::triggered);
        actions[i]->trigger();
        EXPECT_EQ(spy.count(), 1) << name;
    }
}

TEST_F(MainWindowTest, RightClickInTheTextOpensTheContextMenu)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* viewport = text().viewport();
    const QPoint at(20, 20);
    // The context menu event is sent straight to the viewport, with Mouse as its reason and the
    // point mapped to global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    EXPECT_TRUE(window->PopupMenu1->isVisible());
    // The popup is hidden so it does not stay open into the next test.
    window->PopupMenu1->hide();
}

TEST_F(MainWindowTest, HintsGoToPanelOneNeverPanelZero)
{
    // Panel 0 is set first, so the test can show that a hint leaves it untouched.
    window->setLinkStatus(QStringLiteral("FIND"));
    // What Qt sends when the pointer enters a button or rests on a menu item.
    QStatusTipEvent overButton(window->B_Neu->statusTip());
    QApplication::sendEvent(window->B_Neu, &overButton);
    EXPECT_EQ(window->StatusLine->panelText(1), QStringLiteral("Einen neuen, leeren Text beginnen."));
    EXPECT_EQ(window->StatusLine->panelText(0), QStringLiteral("FIND"));
    EXPECT_EQ(window->B_Neu->toolTip(), QStringLiteral("Neu"));

    QMenu* menu = window->findChild<QMenu*>(QStringLiteral("Datei1"));
    // A menu item reports to the menu bar that opened its menu.
    ASSERT_NE(menu, nullptr);
    window->action(QStringLiteral("Beenden1"))->showStatusText(window->menuBar());
    EXPECT_EQ(window->StatusLine->panelText(1), QStringLiteral("Anwendung beenden."));
    EXPECT_EQ(window->StatusLine->panelText(0), QStringLiteral("FIND"));
}

TEST_F(MainWindowTest, PenCommandsEnableAndDisableExactlyTheFive)
{
    // These three actions plus the two pen buttons make the five.
    const QStringList penActions{"TavikLesen", "TavikLoeschen", "TAVIKKonfigurieren"};
    window->setPenCommandsEnabled(false);
    EXPECT_FALSE(window->B_Tavik->isEnabled());
    EXPECT_FALSE(window->B_Loeschen->isEnabled());
    // Only the window's own direct actions with a name are checked; separators and unnamed actions
    // are skipped.
    for (QAction* a : window->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (a->isSeparator() || a->objectName().isEmpty())
            continue;
        EXPECT_EQ(a->isEnabled(), !penActions.contains(a->objectName())) << a->objectName().toStdString();
    }
    for (QToolButton* b : window->toolButtons()) {
        if (b != window->B_Tavik && b != window->B_Loeschen) {
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        }
    }
    // Cancelling a transfer stays possible while the pen commands are off.
    EXPECT_TRUE(window->action(QStringLiteral("UebertragungAbbrechen"))->isEnabled());

    window->setPenCommandsEnabled(true);
    EXPECT_TRUE(window->B_Tavik->isEnabled());
    EXPECT_TRUE(window->B_Loeschen->isEnabled());
    for (const QString& name : penActions)
        EXPECT_TRUE(window->action(name)->isEnabled()) << name.toStdString();
}

TEST_F(MainWindowTest, LinkStatusAnimationsAndCollapsedTextWindow)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->StatusLine->panelText(0), QStringLiteral("offline"));
    // 75 pixels as designed, wider only where the font needs it: no status word is cut.
    QLabel* panel0 = window->StatusLine->panel(0);
    EXPECT_GE(panel0->width(), 75);
    EXPECT_LE(panel0->fontMetrics().horizontalAdvance(QStringLiteral("COM PORT ?")),
              panel0->contentsRect().width());

    window->setLinkStatus(QStringLiteral("COM PORT ?"));
    window->setLinkStatusDetail(QStringLiteral("/dev/ttyS1: no such device"));
    EXPECT_EQ(window->StatusLine->panelText(0), QStringLiteral("COM PORT ?"));
    EXPECT_EQ(window->StatusLine->panel(0)->toolTip(), QStringLiteral("/dev/ttyS1: no such device"));

    // Each animation starts hidden, and the window shows and hides it on request.
    const std::pair<LinkAnimation, StockAnimation*> animations[] = {
        {LinkAnimation::Search, window->animateSuchen},
        {LinkAnimation::Copy, window->AnimateCopy},
        {LinkAnimation::Erase, window->AnimateErase},
    };
    for (const auto& [which, widget] : animations) {
        EXPECT_FALSE(widget->isVisible());
        window->setAnimationVisible(which, true);
        EXPECT_TRUE(widget->isVisible());
        window->setAnimationVisible(which, false);
        EXPECT_FALSE(widget->isVisible());
    }
    EXPECT_EQ(window->animateSuchen->stopFrame(), 15);
    EXPECT_TRUE(window->animateSuchen->isActive());
    EXPECT_FALSE(window->animateSuchen->isRunning()); // hidden: no timer ticks

    // Events are processed so the layout settles before heights are read.
    QCoreApplication::processEvents();
    const int shownHeight = text().height();
    ASSERT_GT(shownHeight, 0);
    window->setTextWindowCollapsed(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(text().isVisible());
    // Collapsing hides the text and caps its height at 0. Expanding must give back exactly the
    // height it had before.
    EXPECT_EQ(text().maximumHeight(), 0);
    window->setTextWindowCollapsed(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(text().isVisible());
    EXPECT_EQ(text().height(), shownHeight);
}

TEST_F(MainWindowTest, TaskBarTitleCarriesTheLinkCountInFrontOfTheCaption)
{
    // The title at start, before any caption or link count is set.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELLIX"));
    window->setCaption(QStringLiteral("Vellix - /tmp/a.rtf"));
    // An application title other than "Vellix", here "1234", goes in front of the caption, joined
    // by " - ".
    setApplicationTitle(QStringLiteral("1234"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("1234 - Vellix - /tmp/a.rtf"));
    // A caption set from outside (the language switch) stays behind the count.
    window->setWindowTitle(QStringLiteral("VELLIX"));
    EXPECT_EQ(window->caption(), QStringLiteral("VELLIX"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("1234 - VELLIX"));
    // With "Vellix" as the application title, the title is the caption alone.
    setApplicationTitle(QStringLiteral("Vellix"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("VELLIX"));
}

TEST_F(MainWindowTest, HelpCommandsAndContextNumbers)
{
    RecordingHelp help;
    window->action(QStringLiteral("HelpContentsItem"))->trigger();
    window->action(QStringLiteral("HelpSearchItem"))->trigger();
    // The search command passes an empty key.
    EXPECT_EQ(help.calls, (QStringList{"contents Vellx_d.hlp", "search Vellx_d.hlp []"}));

    help.calls.clear();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    text().setFocus();
    // With the text focused, context help asks for topic 7.
    window->showContextHelp();
    EXPECT_EQ(help.calls, (QStringList{"context Vellx_d.hlp 7"}));

    // F1 in an open menu asks for the pointed-at item's topic; an item without its own
    // number takes its menu's.
    const std::tuple<const char*, const char*, int> items[] = {
        {"TavikMenu", "TavikLesen", 4}, {"EditMenu", "Tabulatorweite", 9},
        {"ExtrasMenu", "TAVIKKonfigurieren", 5}, {"HelpMenu", "HelpContentsItem", 1},
    };
    for (const auto& [menuName, item, context] : items) {
        help.calls.clear();
        QMenu* menu = window->findChild<QMenu*>(QLatin1String(menuName));
        // The menu is popped up so that it receives the F1 key event and knows its active item.
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        menu->setActiveAction(window->action(QLatin1String(item)));
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(menu, &f1);
        menu->hide();
        EXPECT_EQ(help.calls, QStringList{QStringLiteral("context Vellx_d.hlp %1").arg(context)}) << item;
    }
}

TEST_F(MainWindowTest, ConnectionDoctorFromTheMenuAndBesideComPortFailure)
{
    int doctor = 0;
    // The doctor is counted through this hook, once from each of the three entry points.
    window->showDoctor = [&] { ++doctor; };
    window->show();
    window->action(QStringLiteral("Verbindungsdiagnose"))->trigger();
    EXPECT_EQ(doctor, 1);

    // The button shows only while the link reports "COM PORT ?".
    EXPECT_FALSE(window->B_Diagnose->isVisible());
    window->setLinkStatus(QStringLiteral("COM PORT ?"));
    ASSERT_TRUE(window->B_Diagnose->isVisible());
    // Strong focus makes the button reachable by Tab as well as by clicking.
    EXPECT_EQ(window->B_Diagnose->focusPolicy(), Qt::StrongFocus);
    QTest::mouseClick(window->B_Diagnose, Qt::LeftButton);
    EXPECT_EQ(doctor, 2);
    window->setLinkStatus(QStringLiteral("OFFLINE"));
    EXPECT_FALSE(window->B_Diagnose->isVisible());

    // A language switch (as OK in the settings does) puts the panel's idle text back: the
    // button must not stay beside it.
    installMultiLang(window.get(), QStringLiteral("T_Main"));
    window->setLinkStatus(QStringLiteral("COM PORT ?"));
    ASSERT_TRUE(window->B_Diagnose->isVisible());
    switchInterfaceLanguage(1);
    EXPECT_NE(window->StatusLine->panelText(0), QStringLiteral("COM PORT ?"));
    EXPECT_FALSE(window->B_Diagnose->isVisible());
    // The German interface is restored for the tests that follow.
    switchInterfaceLanguage(0);

    // The connection error message offers the same command, under the menu item's caption.
    EXPECT_EQ(window->connectionDoctorCaption(), window->action(QStringLiteral("Verbindungsdiagnose"))->text());
    window->showConnectionDoctor();
    // Showing the doctor from the connection error goes through the same hook.
    EXPECT_EQ(doctor, 3);
}

TEST_F(MainWindowTest, DialogHooksAndTheFindWindow)
{
    int settings = 0, konfig = 0, info = 0;
    window->showSettings = [&] { ++settings; };
    window->showKonfig = [&] { ++konfig; };
    window->showInfo = [&] { ++info; };
    window->action(QStringLiteral("PCEinstellungen"))->trigger();
    window->action(QStringLiteral("TAVIKKonfigurieren"))->trigger();
    window->action(QStringLiteral("HelpAboutItem"))->trigger();
    EXPECT_EQ(std::tuple(settings, konfig, info), std::tuple(1, 1, 1));

    QWidget find;
    // The window only keeps a pointer to the widget; the search button must show it.
    window->findWindow = &find;
    window->B_suchen->click();
    EXPECT_TRUE(find.isVisible());
    // mainWord looks up the interface text that belongs to an id.
    EXPECT_EQ(window->mainWord(QStringLiteral("@delTavik")), QStringLiteral("Lesestift-Speicher löschen (EEPROM)"));
}

TEST_F(MainWindowTest, RememberedPositionWithOnlyTheSwitchUsesTheDefaults)
{
    // Only the switch is written, with no coordinates, before the window is built again. The
    // window then falls back to (1, 1) and 500 × 360.
    PrivateProfile(settingsFilePath()).writeBool(settingsSection(), QStringLiteral("Fensterposition"), true);
    // makeWindow replaces the unique_ptr, which destroys the old window, and connects the hooks to
    // the new one.
    makeWindow();
    EXPECT_EQ(window->pos(), QPoint(1, 1));
    EXPECT_EQ(window->size(), QSize(500, 360));
}

TEST_F(MainWindowTest, MarkingDoubtfulWordsIsASwitchKeptInTheSettingsFile)
{
    QAction* marks = window->action(QStringLiteral("ZweifelMarkieren"));
    ASSERT_NE(marks, nullptr);
    // On until the user switches it off; starting the window writes nothing.
    EXPECT_TRUE(marks->isCheckable());
    EXPECT_TRUE(marks->isChecked());
    EXPECT_TRUE(text().markersShown());
    // Building the window must not create the settings file.
    EXPECT_FALSE(QFile::exists(settingsFilePath()));

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    text().setFocus();
    // Alt+B opens the Edit menu through its mnemonic, and Z then picks the item, the way a user
    // does it at the keyboard.
    QTest::keyClick(window.get(), Qt::Key_B, Qt::AltModifier); // the Edit menu
    QMenu* edit = window->findChild<QMenu*>(QStringLiteral("EditMenu"));
    ASSERT_EQ(QApplication::activePopupWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Z); // its item "&Zweifelhafte Wörter markieren"
    EXPECT_FALSE(marks->isChecked());
    EXPECT_FALSE(text().markersShown());
    // Switching the item off writes 0 to the settings file.
    EXPECT_TRUE(readAll(settingsFilePath()).contains("ZweifelMarkieren=0"));

    // A new window reads the 0 back and starts with the markers hidden.
    makeWindow();
    EXPECT_FALSE(window->action(QStringLiteral("ZweifelMarkieren"))->isChecked());
    EXPECT_FALSE(text().markersShown());
    window->action(QStringLiteral("ZweifelMarkieren"))->trigger();
    EXPECT_TRUE(text().markersShown());
    EXPECT_TRUE(readAll(settingsFilePath()).contains("ZweifelMarkieren=1"));
}

TEST_F(MainWindowTest, WithoutRememberedPositionTheWindowIsCentred)
{
    // The default size, centred on the primary screen's available area. Two pixels of Manhattan
    // distance allow for rounding an odd size.
    EXPECT_EQ(window->size(), QSize(574, 460));
    const QPoint centre = QRect(window->pos(), window->size()).center();
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((centre - screen).manhattanLength(), 2);
}

} // namespace
} // namespace vellix::test
