// SPDX-License-Identifier: GPL-3.0-or-later
// Building T_Main: its commands, menus, tool bar, context menu and client area. The German
// captions and hints are the window's design texts; the translation tables replace them by
// object name when the interface language changes.
#include "t_main.h"

#include "common_file_dialog.h"
#include "language/component_texts.h"
#include "rich_edit.h"
#include "status_line.h"
#include "stock_animation.h"
#include "tool_icons.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QWindow>

namespace vellix {

namespace {

constexpr char kHelpContext[] = "helpContext";

// The tool bar: a click on its free surface cancels a transfer.
class SpeedBarFrame final : public QFrame {
public:
    using QFrame::QFrame;
    // Runs on a left press that reaches the frame itself. The tool buttons accept their own
    // presses, so only a click on the bar's free surface arrives here. While the callback is
    // unset, the frame passes every press on as usual.
    std::function<void()> surfaceClicked;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Only a left press is taken, and only when a callback is set. Any other button, or no
        // callback, goes to QFrame, so the event can still travel to the parent.
        if (event->button() == Qt::LeftButton && surfaceClicked) {
            event->accept();
            surfaceClicked();
            return;
        }
        QFrame::mousePressEvent(event);
    }
};

// A command of the menus or the context menu as a screen reader meets it. Qt's own menu
// item gives the caption and the accelerator only; this one gives the long hint as the
// description too, as every other control of the program does, and runs the command after
// the request has returned, so that a command that opens a modal box (the erase question)
// does not hold up the screen reader that asked for it.
class CommandItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The action is held through a QPointer. Once the action is deleted, action_ reads null and
    // each method returns an empty or invalid answer instead of reaching a deleted object.
    explicit CommandItemAccessible(QAction* action) : action_(action) {}

    // An action that is not in any menu (for example one only on a tool bar) counts as invalid,
    // just like a deleted one.
    bool isValid() const override { return action_ && owner(); }
    QObject* object() const override { return action_; }
    QWindow* window() const override
    {
        // Walks up from the owning menu to the first widget that has a native window. If no
        // ancestor has one, the item reports no window.
        for (QWidget* w = owner(); w; w = w->parentWidget())
            if (QWindow* handle = w->windowHandle())
                return handle;
        return nullptr;
    }
    // The owning menu is the parent. An item is always a leaf, so the child queries below report
    // none.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override
    {
        // Separators report their own role, so a screen reader can pass over them rather than
        // announce an empty item.
        return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QRect rect() const override
    {
        auto* menu = qobject_cast<QMenu*>(owner());
        if (!menu || !action_)
            return {};
        // actionGeometry is relative to the menu, so it is moved by the menu's screen origin.
        // Example: an item at (0, 40) in a menu whose top left is at (200, 100) on screen reports
        // a rect starting at (200, 140). Outside a menu the rect is empty.
        return menu->actionGeometry(action_).translated(menu->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::State state() const override
    {
        // Starts from an all-false state. A deleted action therefore reports no flags at all.
        QAccessible::State s;
        if (!action_)
            return s;
        QWidget* own = owner();
        // The item is invisible when its menu is closed as well as when the action itself is
        // hidden.
        if (!own || !own->isVisible() || !action_->isVisible())
            s.invisible = true;
        // The menu's highlighted action is the one the screen reader should follow as it moves
        // through the items.
        if (auto* menu = qobject_cast<QMenu*>(own); menu && menu->activeAction() == action_) {
            s.focused = true;
            s.active = true;
        }
        // Separators are both disabled and not focusable, so they can never be pressed or take the
        // reading position.
        if (action_->isSeparator() || !action_->isEnabled())
            s.disabled = true;
        s.focusable = !action_->isSeparator();
        s.checkable = action_->isCheckable();
        s.checked = action_->isChecked();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!action_ || action_->isSeparator())
            return {};
        switch (t) {
        case QAccessible::Name:
            // The name is the caption passed through withoutMnemonic. The description is the
            // action's status tip.
            return withoutMnemonic(action_->text());
        case QAccessible::Description:
            return action_->statusTip();
        case QAccessible::Help:
            return action_->whatsThis();
        case QAccessible::Accelerator:
            // An explicit shortcut wins, e.g. "Ctrl+F" for EditFindItem. Otherwise the caption's &
            // key is used: QKeySequence::mnemonic turns "&Neu" into Alt+N. A caption with no &
            // gives an empty string.
            return action_->shortcut().isEmpty() ? mnemonicKey() : action_->shortcut().toString(QKeySequence::NativeText);
        default:
            return {};
        }
    }
    // Item texts follow the actions and cannot be set from outside, so requests to set them are
    // ignored.
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Only the action interface is offered. Every other interface type is answered with
        // nullptr.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (!action_ || action_->isSeparator())
            return {};
        // Each real command has exactly one action, "press". Separators have none.
        return {pressAction()};
    }
    void doAction(const QString& name) override
    {
        // The call is queued, so trigger runs from the event loop after doAction has returned.
        // Disabled actions and unknown action names are ignored. Qt drops a queued call whose
        // receiver is deleted before it runs.
        if (action_ && name == pressAction() && action_->isEnabled())
            QMetaObject::invokeMethod(action_, &QAction::trigger, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // The key binding for "press" is the same text as the Accelerator. With no shortcut and no
        // & key, the list is empty.
        const QString key = text(QAccessible::Accelerator);
        return name == pressAction() && !key.isEmpty() ? QStringList{key} : QStringList{};
    }

private:
    // The menu that shows the action.
    QWidget* owner() const
    {
        if (!action_)
            return nullptr;
        // Takes the first QMenu among the widgets the action was added to. Menu bars and tool
        // buttons are skipped. An action shown in two menus is answered for the first one only.
        for (QObject* o : action_->associatedObjects())
            if (qobject_cast<QMenu*>(o))
                return static_cast<QWidget*>(o);
        return nullptr;
    }
    QString mnemonicKey() const
    {
        // Builds the Alt sequence of the caption's & letter. A caption without & yields an empty
        // sequence, and so an empty string.
        const QKeySequence key = QKeySequence::mnemonic(action_->text());
        return key.isEmpty() ? QString() : key.toString(QKeySequence::NativeText);
    }

    QPointer<QAction> action_;
};

// The commands of the main window, and the entries of its context menu, are its own
// children; actions anywhere else keep Qt's interface.
QAccessibleInterface* commandItemFactory(const QString& className, QObject* object)
{
    // Qt asks this factory for every object. Returning nullptr leaves Qt's own interface in place.
    // Only QActions whose parent is a T_Main pass this test; that covers both the commands from
    // addCommand and the context-menu entries.
    if (className != QLatin1String("QAction") || !qobject_cast<T_Main*>(object->parent()))
        return nullptr;
    auto* action = static_cast<QAction*>(object);
    // An action of the window that is in no menu also keeps Qt's own interface.
    for (QObject* o : action->associatedObjects())
        if (qobject_cast<QMenu*>(o))
            return new CommandItemAccessible(action);
    return nullptr;
}

} // namespace

// The object name is the key the menu and context-menu tables use to find the command. The help
// context goes into the kHelpContext property. commands_ keeps the commands in creation order.
QAction* T_Main::addCommand(const QString& name, const QString& caption, const QString& hint,
                            int helpContext, const QKeySequence& shortcut)
{
    // Parenting to the window gives it ownership. It also lets commandItemFactory recognise the
    // action.
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    setHint(a, hint);
    a->setProperty(kHelpContext, helpContext);
    // An empty key sequence leaves the action without a shortcut, rather than setting an empty
    // one.
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    commands_.append(a);
    return a;
}

void T_Main::buildActions()
{
    // The lambda runs only on the first call of this function in the process. The factory is
    // therefore installed once, even if several windows are built.
    static const bool accessibleCommands = [] {
        QAccessible::installFactory(&commandItemFactory);
        return true;
    }();
    Q_UNUSED(accessibleCommands);
    // name, caption, hint, help context, shortcut
    struct Row { const char* name; const char* caption; const char* hint; int help; const char* key; };
    // Each hint is written as "short|long". A few hints, such as those of Beenden1 and
    // PCEinstellungen, have one part only. A null key means no shortcut. The captions' & marks the
    // letter that mnemonicKey reports.
    static const Row rows[] = {
        {"Neu1", "&Neu", "Neu|Einen neuen, leeren Text beginnen.", 7, nullptr},
        {"ffnen1", "&Öffnen...", "Öffnen|Eine Text- oder RTF-Datei öffnen.", 7, nullptr},
        {"Speichern1", "&Speichern", "Speichern|Den Text unter seinem Dateinamen speichern.", 7, nullptr},
        {"Speichernunter1", "Speichern &unter...", "Speichern unter|Den Text unter einem neuen Dateinamen speichern.", 7, nullptr},
        {"Drucken1", "&Drucken...", "Drucken|Den Text drucken.", 7, nullptr},
        {"Druckereinrichtung1", "Drucker&einrichtung...", "Druckereinrichtung|Drucker auswählen und einrichten.", 7, nullptr},
        {"Beenden1", "&Beenden", "Anwendung beenden.", 7, nullptr},
        {"EditCutItem", "&Ausschneiden", "Ausschneiden|Die Markierung ausschneiden und in die Zwischenablage legen.", 7, nullptr},
        {"EditCopyItem", "&Kopieren", "Kopieren|Die Markierung in die Zwischenablage kopieren.", 7, nullptr},
        {"EditPasteItem", "&Einfügen", "Einfügen|Den Inhalt der Zwischenablage an der Schreibmarke einfügen.", 7, nullptr},
        {"EditLoeschenItem", "&Löschen", "Löschen|Die Markierung löschen, ohne die Zwischenablage zu verwenden.", 7, nullptr},
        {"EditSelectallItem", "Alles &markieren", "Alles markieren|Den gesamten Text markieren.", 7, "Ctrl+A"},
        {"EditFindItem", "&Suchen...", "Suchen|Einen Text im Textfenster suchen.", 7, "Ctrl+F"},
        {"EditUmbruch", "&Umbruch", "Umbruch|Zeilenumbruch am Fensterrand ein- oder ausschalten.", 9, nullptr},
        {"Tabulatorweite", "&Tabulatorweite", "Tabulatorweite|Tabulatorweite umschalten: schmal, normal, breit.", 9, "Ctrl+T"},
        {"Tabellenbearbeitung", "Tabellen&bearbeitung...", "Tabellenbearbeitung|Den Text oder die Markierung als Tabelle bearbeiten.", 9, nullptr},
        {"Format1", "Schri&ft...", "Schrift|Schriftart, Größe, Farbe und Stil der Markierung oder des ganzen Textes ändern.", 0, nullptr},
        {"http1", "&Verknüpfen", "Verknüpfen|Den Ausdruck an der Schreibmarke (Web-Adresse, Datei, E-Mail-Adresse) mit dem zugehörigen Programm öffnen.", 0, nullptr},
        {"CheckText", "Text &prüfen...", "Text prüfen|Den Text Wort für Wort auf unsicher gelesene und falsch geschriebene Wörter prüfen.", 12, "F7"},
        {"NextDoubt", "&Nächstes zweifelhaftes Wort", "Nächstes zweifelhaftes Wort|Das nächste unsicher gelesene oder falsch geschriebene Wort markieren.", 12, "F8"},
        {"PreviousDoubt", "Vo&riges zweifelhaftes Wort", "Voriges zweifelhaftes Wort|Das vorige unsicher gelesene oder falsch geschriebene Wort markieren.", 12, "Shift+F8"},
        {"ZweifelMarkieren", "&Zweifelhafte Wörter markieren", "Zweifelhafte Wörter markieren|Falsch geschriebene Wörter wellig und unsicher gelesene gepunktet unterstreichen.", 7, nullptr},
        {"TavikLesen", "Text &holen", "Text holen|Den gespeicherten Text aus dem Lesestift in das Textfenster holen.", 4, nullptr},
        {"TavikLoeschen", "Lesestift-Speicher &löschen", "Lesestift-Speicher löschen|Alle im Lesestift gespeicherten Texte löschen.", 4, nullptr},
        {"UebertragungAbbrechen", "Übertragung  &abbrechen", "Übertragung abbrechen|Die laufende Übertragung mit dem Lesestift abbrechen.", 4, nullptr},
        {"PCEinstellungen", "&PC-Einstellungen...", "Grundeinstellungen und Einstellungen zur Textdarstellung vornehmen.", 3, nullptr},
        {"TAVIKKonfigurieren", "Lesestift-Konfiguration...", "Lesestift-Zustände abfragen und Lesestift konfigurieren.", 5, nullptr},
        {"AlsAudioSpeichern", "Als &Audio speichern...", "Als Audio speichern|Die Markierung oder den ganzen Text vorgelesen in eine Tondatei (WAV oder Ogg Vorbis) speichern.", 13, nullptr},
        {"Vorlesen", "V&orlesen", "Vorlesen|Die Markierung oder den Text ab der Schreibmarke vorlesen; noch einmal: anhalten und weiter.", 13, "Ctrl+Shift+R"},
        {"VorlesenBeenden", "Vorlesen been&den", "Vorlesen beenden|Das Vorlesen beenden.", 13, nullptr},
        {"Verbindungsdiagnose", "&Verbindungsdiagnose...", "Verbindungsdiagnose|Die Verbindung zum Lesestift prüfen und zeigen, wie sich Fehler beheben lassen.", 11, nullptr},
        {"Archiv", "&Archiv...", "Archiv|Alle Übertragungen vom Lesestift durchsuchen, ansehen und wieder einfügen.", 12, nullptr},
        {"HelpContentsItem", "&Inhalt...", "Inhalt|Das Inhaltsverzeichnis der Hilfe anzeigen.", 0, nullptr},
        {"HelpSearchItem", "&Suchen...", "Hilfe durchsuchen|Die Hilfe nach einem Stichwort durchsuchen.", 0, nullptr},
        {"HelpAboutItem", "Inf&o...", "Info|Programminformation, Version und Angaben zum Text anzeigen.", 1, nullptr},
    };
    // The captions and hints contain umlauts, so they are read as UTF-8. The key texts are plain
    // ASCII and go through fromLatin1.
    for (const Row& r : rows)
        addCommand(QString::fromUtf8(r.name), QString::fromUtf8(r.caption), QString::fromUtf8(r.hint), r.help,
                   r.key ? QKeySequence(QString::fromLatin1(r.key)) : QKeySequence());
}

void T_Main::buildMenus()
{
    // items lists command names in menu order. buildActions must already have run, because each
    // name is looked up with action().
    struct MenuRow { const char* name; const char* title; int help; QStringList items; };
    // "-Nx" is a separator named Nx.
    const MenuRow menus[] = {
        {"Datei1", "&Datei", 7, {"Neu1", "ffnen1", "Speichern1", "Speichernunter1", "AlsAudioSpeichern", "-N4", "Drucken1",
                                 "Druckereinrichtung1", "-N1", "Beenden1"}},
        {"EditMenu", "&Bearbeiten", 7, {"EditCutItem", "EditCopyItem", "EditPasteItem", "EditLoeschenItem",
                                       "EditSelectallItem", "EditFindItem", "-N2", "EditUmbruch", "Tabulatorweite",
                                       "Tabellenbearbeitung", "Format1", "http1", "-N8", "CheckText",
                                       "NextDoubt", "PreviousDoubt", "ZweifelMarkieren", "-N10",
                                       "Vorlesen", "VorlesenBeenden"}},
        {"TavikMenu", "&Lesestift", 1, {"TavikLesen", "TavikLoeschen", "UebertragungAbbrechen"}},
        {"ExtrasMenu", "&Extras", 7, {"PCEinstellungen", "TAVIKKonfigurieren", "Verbindungsdiagnose", "Archiv"}},
        {"HelpMenu", "&Hilfe", 1, {"HelpContentsItem", "HelpSearchItem", "-N3", "HelpAboutItem"}},
    };
    // Menus are added to the menu bar in table order, which gives Datei, Bearbeiten, Lesestift,
    // Extras, Hilfe from left to right.
    for (const MenuRow& m : menus) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.title));
        menu->setObjectName(QString::fromUtf8(m.name));
        // Each menu carries its own help context and is watched by the window's event filter.
        menu->setProperty(kHelpContext, m.help);
        menu->installEventFilter(this);
        for (const QString& item : m.items) {
            // "-N4" becomes a separator whose object name is "N4", without the dash, so the
            // translation tables can reach it by name like any other item.
            if (item.startsWith(QLatin1Char('-'))) {
                QAction* separator = menu->addSeparator();
                separator->setObjectName(item.mid(1));
                continue;
            }
            // The menu shows the command object itself. Menu, tool bar and accessibility interface
            // therefore all see one QAction.
            menu->addAction(action(item));
        }
        // Runs once the menu holds all its items.
        updateAccessibleName(menu, nullptr);
    }
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // The accessible names are given in the order German, English, French, Spanish, Italian.
    setLanguageNames(menuBar(), {QStringLiteral("Menüleiste"), QStringLiteral("Menu bar"),
                                 QStringLiteral("Barre de menus"), QStringLiteral("Barra de menús"),
                                 QStringLiteral("Barra dei menu")});
}

void T_Main::buildContextMenu()
{
    // The context menu is owned by the window. Like the menus, it has help context 7 and passes
    // through the window's event filter.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setProperty(kHelpContext, 7);
    PopupMenu1->installEventFilter(this);
    struct Row { const char* name; const char* caption; const char* target; };
    // Each row names an entry, its German caption, and the command it stands for. A name starting
    // with "-" is a separator with a null caption and target. Most captions have no & mark, unlike
    // the menu items.
    static const Row rows[] = {
        {"Up1Ausschneiden", "Ausschneiden", "EditCutItem"},
        {"Kopieren1", "Kopieren", "EditCopyItem"},
        {"Up1einfuegen", "Einfügen", "EditPasteItem"},
        {"Up1Mark", "Alles markieren", "EditSelectallItem"},
        {"Suchen1", "Suchen...", "EditFindItem"},
        {"-N7", nullptr, nullptr},
        {"up1zeilenumbruch", "Umbruch", "EditUmbruch"},
        {"Tabulatorbreite1", "Tabulatorweite", "Tabulatorweite"},
        {"Tabellenbearbeitung1", "Tabellenbearbeitung...", "Tabellenbearbeitung"},
        {"Format2", "Schrift...", "Format1"},
        {"http", "&Verknüpfen", "http1"},
        {"-N9", nullptr, nullptr},
        {"Up1CheckText", "Text prüfen...", "CheckText"},
        {"Up1NextDoubt", "Nächstes zweifelhaftes Wort", "NextDoubt"},
        {"Up1PreviousDoubt", "Voriges zweifelhaftes Wort", "PreviousDoubt"},
        {"-N11", nullptr, nullptr},
        {"Vorlesen1", "Vorlesen", "Vorlesen"},
    };
    for (const Row& r : rows) {
        // The object name is the row name without its leading dash, e.g. "-N9" becomes "N9".
        if (r.name[0] == '-') {
            PopupMenu1->addSeparator()->setObjectName(QString::fromLatin1(r.name + 1));
            continue;
        }
        QAction* target = action(QString::fromLatin1(r.target));
        // Each entry is its own action parented to the window, not the menu item itself. It can
        // therefore carry a different caption and still be served by commandItemFactory.
        auto* entry = new QAction(QString::fromUtf8(r.caption), this);
        entry->setObjectName(QString::fromLatin1(r.name));
        setHint(entry, hint(target));
        // The help context is copied once, when the menu is built. Later changes to the target's
        // property do not reach the entry.
        entry->setProperty(kHelpContext, target->property(kHelpContext));
        // The entry runs the command of its menu item and follows its enabled state and its
        // hint (the tables give two of the entries no hint of their own).
        connect(entry, &QAction::triggered, target, &QAction::trigger);
        // The enabled state is copied once here. From then on it follows the target through
        // enabledChanged.
        entry->setEnabled(target->isEnabled());
        connect(target, &QAction::enabledChanged, entry, &QAction::setEnabled);
        // changed fires for any change of the target, including its enabled state, so the hint is
        // compared before it is set. An empty target hint is never copied, so the entry keeps its
        // previous one. The connection ends when the entry is destroyed.
        connect(target, &QAction::changed, entry, [entry, target] {
            const QString targetHint = hint(target);
            if (!targetHint.isEmpty() && targetHint != hint(entry))
                setHint(entry, targetHint);
        });
        PopupMenu1->addAction(entry);
    }
    setLanguageNames(PopupMenu1, {QStringLiteral("Kontextmenü"), QStringLiteral("Context menu"),
                                  QStringLiteral("Menu contextuel"), QStringLiteral("Menú contextual"),
                                  QStringLiteral("Menu contestuale")});
}

void T_Main::buildSpeedBar()
{
    auto* bar = new SpeedBarFrame;
    // A click on the bar's free surface runs the same handler as the menu command "Übertragung
    // abbrechen".
    bar->surfaceClicked = [this] { UebertragungAbbrechenClick(); };
    SpeedBar = bar;
    SpeedBar->setObjectName(QStringLiteral("SpeedBar"));
    // A button is 29 px high and the margins are 2 + 2 px, which makes 33 px. The fixed 37 px
    // leaves 4 px for the raised panel frame.
    SpeedBar->setFixedHeight(37);
    SpeedBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* row = new QHBoxLayout(SpeedBar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(1);

    // Every tool button is built here. It is flat, cannot take keyboard focus, and is 29 px square
    // with a 20 px icon. Its hint text is given here and is separate from the menu command's hint.
    auto makeButton = [this](const char* name, ToolIcon icon, const char* hint, QWidget* parent) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(toolIcon(icon));
        b->setIconSize(QSize(20, 20));
        b->setFixedSize(29, 29);
        b->setAutoRaise(true);             // flat
        b->setFocusPolicy(Qt::NoFocus);    // the keyboard stays in the text
        setHint(b, QString::fromUtf8(hint));
        updateAccessibleName(b, nullptr);  // icon only: named by its short hint
        return b;
    };
    B_Neu = makeButton("B_Neu", ToolIcon::New, "Neu|Einen neuen, leeren Text beginnen.", SpeedBar);
    B_Open = makeButton("B_Open", ToolIcon::Open, "Öffnen|Eine Text- oder RTF-Datei öffnen.", SpeedBar);
    B_save = makeButton("B_save", ToolIcon::Save, "Speichern|Den Text speichern.", SpeedBar);
    B_Print = makeButton("B_Print", ToolIcon::Print, "Drucken|Den Text drucken.", SpeedBar);
    B_Cut = makeButton("B_Cut", ToolIcon::Cut, "Ausschneiden|Die Markierung ausschneiden und in die Zwischenablage legen.", SpeedBar);
    B_Copy = makeButton("B_Copy", ToolIcon::Copy, "Kopieren|Die Markierung in die Zwischenablage kopieren.", SpeedBar);
    B_insert = makeButton("B_insert", ToolIcon::Paste, "Einfügen|Den Inhalt der Zwischenablage einfügen.", SpeedBar);
    B_suchen = makeButton("B_suchen", ToolIcon::Find, "Suchen|Einen Text im Textfenster suchen.", SpeedBar);
    B_Umbruch = makeButton("B_Umbruch", ToolIcon::WordWrap, "Umbruch|Zeilenumbruch am Fensterrand ein- oder ausschalten.", SpeedBar);
    B_tab = makeButton("B_tab", ToolIcon::TabWidth, "Tabulatorweite|Tabulatorweite umschalten: schmal, normal, breit.", SpeedBar);
    B_tabelle = makeButton("B_tabelle", ToolIcon::Table, "Tabelle|Den Text oder die Markierung als Tabelle bearbeiten.", SpeedBar);
    B_Pruefen = makeButton("B_Pruefen", ToolIcon::Proofread, "Text prüfen|Den Text Wort für Wort auf unsicher gelesene und falsch geschriebene Wörter prüfen.", SpeedBar);
    B_Vorlesen = makeButton("B_Vorlesen", ToolIcon::ReadAloud, "Vorlesen|Die Markierung oder den Text ab der Schreibmarke vorlesen; noch einmal: anhalten und weiter.", SpeedBar);
    // The word-wrap button keeps its own up/down state; the menu items do not move it.
    // It starts down, as word wrap is on at start.
    B_Umbruch->setCheckable(true);
    // The button is checkable only so that it can show the wrap state. A click on it still just
    // emits clicked like the others.
    B_Umbruch->setChecked(true);
    // The tab width command keeps its state (next width: 0 narrow, 1 normal, 2 wide) here.
    B_tabelle->setProperty("Tag", 2);

    // The buttons form four groups with 8 px gaps between them. The stretch after the last group
    // pushes Panel2 and the animation to the right end of the bar.
    for (QToolButton* b : {B_Neu, B_Open, B_save, B_Print}) row->addWidget(b);
    row->addSpacing(8);
    for (QToolButton* b : {B_Cut, B_Copy, B_insert}) row->addWidget(b);
    row->addSpacing(8);
    for (QToolButton* b : {B_suchen, B_Umbruch, B_tab, B_tabelle, B_Pruefen}) row->addWidget(b);
    row->addSpacing(8);
    row->addWidget(B_Vorlesen);
    row->addStretch(1);

    // The two pen buttons sit in a frame of their own inside the bar. Panel2 is a child of
    // SpeedBar and is placed after the stretch.
    Panel2 = new QFrame(SpeedBar);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* penRow = new QHBoxLayout(Panel2);
    penRow->setContentsMargins(0, 0, 0, 0);
    penRow->setSpacing(1);
    B_Tavik = makeButton("B_Tavik", ToolIcon::PenFetch, "Text holen|Den gespeicherten Text aus dem Lesestift in das Textfenster holen.", Panel2);
    B_Loeschen = makeButton("B_Loeschen", ToolIcon::PenErase, "Lesestift löschen|Den Lesestift-Speicher (EEPROM) löschen.", Panel2);
    penRow->addWidget(B_Tavik);
    penRow->addWidget(B_Loeschen);
    row->addWidget(Panel2);

    // The search animation is 48 × 31 px, so it fits within the 37 px bar. It starts hidden, and
    // its hint asks for the pen to be switched on and connected.
    animateSuchen = new StockAnimation(StockAnimation::Kind::FindFolder, SpeedBar);
    animateSuchen->setObjectName(QStringLiteral("animateSuchen"));
    animateSuchen->setFixedSize(48, 31);
    setHint(animateSuchen, QStringLiteral("Bitte Lesestift einschalten und mit PC verbinden!"));
    animateSuchen->hide();
    row->addWidget(animateSuchen);

    // The messages of this window, as invisible labels so that the translation tables
    // translate them with the menus.
    auto message = [this](const char* name, const char* text) {
        // The labels are children of SpeedBar but are never shown. They exist only to carry their
        // object name and text.
        auto* label = new QLabel(QString::fromUtf8(text), SpeedBar);
        label->setObjectName(QString::fromLatin1(name));
        label->hide();
        return label;
    };
    tx_ende = message("tx_ende", "PROGRAMM OHNE SPEICHERN BEENDEN");
    tx_verwerfen = message("tx_verwerfen", "Änderungen (im Textfenster) verwerfen ?");
    tx_ueberschreiben = message("tx_ueberschreiben", "Datei überschreiben");
    tx_schriftart = message("tx_schriftart",
        "Zeichendarstellung für laufende Texteingaben siehe Menü \"Extras\"/\"PC-Einstellungen\".  "
        "ACHTUNG: Evt. Schriftartänderung verändert nun den gesamten Text !!");
}

// This must run after buildSpeedBar, because it places SpeedBar at the top of the column. From top
// to bottom the column holds the bar, AnimateErase, the text panel and AnimateCopy.
void T_Main::buildClientArea()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Panel1"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(SpeedBar);

    // The erase animation is 60 px high and starts hidden. It has an accessible name in the same
    // five languages as the menu bar.
    AnimateErase = new StockAnimation(StockAnimation::Kind::DeleteFile, client);
    AnimateErase->setObjectName(QStringLiteral("AnimateErase"));
    AnimateErase->setFixedHeight(60);
    AnimateErase->hide();
    setLanguageNames(AnimateErase, {QStringLiteral("Lesestift-Speicher wird gelöscht"),
                                    QStringLiteral("Erasing VELLIX memory"),
                                    QStringLiteral("Effacement de la mémoire du stylo lecteur"),
                                    QStringLiteral("Borrando la memoria del estilo lector"),
                                    QStringLiteral("Cancellazione della memoria della penna lettrice")});
    column->addWidget(AnimateErase);

    // The text sits in a panel of its own, so that it can leave the layout (height 0) while
    // the animations keep their places.
    auto* textPanel = new QWidget(client);
    textPanel->setObjectName(QStringLiteral("TextPanel"));
    auto* textLayout = new QVBoxLayout(textPanel);
    textLayout->setContentsMargins(0, 0, 0, 0);
    RichEdit1 = new RichEdit(textPanel);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    textLayout->addWidget(RichEdit1);
    // The stretch factor 1 gives the text panel all the height the bar and the 60 px animations
    // leave over.
    column->addWidget(textPanel, 1);

    // The copy animation sits below the text and starts hidden. It is 60 px high like
    // AnimateErase.
    AnimateCopy = new StockAnimation(StockAnimation::Kind::CopyFile, client);
    AnimateCopy->setObjectName(QStringLiteral("AnimateCopy"));
    AnimateCopy->setFixedHeight(60);
    AnimateCopy->hide();
    setLanguageNames(AnimateCopy, {QStringLiteral("Text wird aus dem Lesestift übertragen"),
                                   QStringLiteral("Transferring text from VELLIX"),
                                   QStringLiteral("Transfert du texte depuis le stylo lecteur"),
                                   QStringLiteral("Transfiriendo el texto del estilo lector"),
                                   QStringLiteral("Trasferimento del testo dalla penna lettrice")});
    column->addWidget(AnimateCopy);

    setCentralWidget(client);

    // The member StatusLine hides the class of the same name inside T_Main, so the type has to be
    // written with its namespace.
    StatusLine = new vellix::StatusLine(this);
    setHint(StatusLine, QStringLiteral("Zustandsmeldungen des Lesestifts (links) und kontextsensitiver Hilfetext (rechts)."));
    StatusLine->setProperty(kHelpContext, 7);
    // A long hint shows as far as the window is wide; it never widens the window itself
    // (the whole hint is the control's description for screen readers).
    if (QLabel* hintPanel = StatusLine->panel(1)) {
        hintPanel->setMinimumWidth(1);
        // An Ignored horizontal policy makes the layout disregard the label's size hint. A minimum
        // width of 1 lets it shrink almost to nothing.
        hintPanel->setSizePolicy(QSizePolicy::Ignored, hintPanel->sizePolicy().verticalPolicy());
    }
    setStatusBar(StatusLine);

    // Beside "COM PORT ?" only: the way from the failure to its cause.
    B_Diagnose = new QToolButton(StatusLine);
    B_Diagnose->setObjectName(QStringLiteral("B_Diagnose"));
    B_Diagnose->setText(QStringLiteral("Diagnose..."));
    B_Diagnose->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Diagnose->setAutoRaise(true);
    B_Diagnose->setFocusPolicy(Qt::StrongFocus);
    setHint(B_Diagnose, QStringLiteral("Verbindungsdiagnose|Die Ursache suchen, warum der COM-Port nicht geht."));
    B_Diagnose->setProperty(kHelpContext, 11);
    // Inserted at index 1 of the status bar's widgets, and hidden until something shows it.
    StatusLine->insertWidget(1, B_Diagnose);
    B_Diagnose->hide();
}

} // namespace vellix
