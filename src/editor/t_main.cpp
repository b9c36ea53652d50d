// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_main.h"

#include "common_file_dialog.h"
#include "language/component_texts.h"
#include "rich_edit.h"
#include "status_line.h"
#include "stock_animation.h"

#include "platform/application_title.h"
#include "platform/context_menu_key.h"
#include "platform/help.h"
#include "platform/prompts.h"
#include "settings/settings_file.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QSignalBlocker>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QToolButton>

namespace vellix {

namespace {
constexpr char kHelpContext[] = "helpContext";
const QString kVellix = QStringLiteral("Vellix");
} // namespace

QRect printAreaFor(int pageWidth, int pageHeight)
{
    return QRect(QPoint(500, 100), QPoint(pageWidth - 100 - 1, pageHeight - 100 - 1));
}

T_Main::T_Main(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("T_Main"));
    setProperty(kHelpContext, 7);
    caption_ = QStringLiteral("VELLIX");
    resize(574, 460);

    buildActions();
    buildMenus();
    buildSpeedBar();
    buildClientArea();
    buildContextMenu();

    // The text window: tabs go into the text, long lines wrap, and the desktop's
    // sans-serif at 13 pixels stands in for "MS Sans Serif". The size is given in points
    // so that print-outs and saved files keep it.
    RichEdit1->setTabChangesFocus(false);
    RichEdit1->setWordWrap(true);
    // Both scroll bars, each shown when the text needs it.
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(13.0 * 72.0 / std::max(1, RichEdit1->logicalDpiY()));
    RichEdit1->setFont(font);
    RichEdit1->setProperty(kHelpContext, 7);
    setHint(RichEdit1, QStringLiteral("Textfenster|Eingelesener und eingegebener Text."));
    // Controls that show no text of their own are named by their short hint.
    for (QWidget* w : std::initializer_list<QWidget*>{RichEdit1, animateSuchen, StatusLine})
        updateAccessibleName(w, this);
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(pos));
    });
    // The Menu key and Shift+F10 open the context menu at the caret.
    RichEdit1->installEventFilter(this);

    OpenDialog = new CommonFileDialog(CommonFileDialog::Kind::Open, QStringLiteral("OpenDialog"), this);
    OpenDialog->setTitle(QStringLiteral("Öffnen"));
    OpenDialog->setDefaultExt(QStringLiteral("rtf"));
    OpenDialog->setFilter(QStringLiteral("*.rtf|*.rtf|*.txt|*.txt|*.*|*.*"));
    SaveDialog = new CommonFileDialog(CommonFileDialog::Kind::Save, QStringLiteral("SaveDialog"), this);
    SaveDialog->setTitle(QStringLiteral("Speichern unter"));
    SaveDialog->setDefaultExt(QStringLiteral("rtf"));
    SaveDialog->setFilter(QStringLiteral("Rich Text Format (.rtf)|*.rtf|Text (.txt)|*.txt"));
    connect(SaveDialog, &CommonFileDialog::typeChange, this, &T_Main::SaveDialogTypeChange);

    connectCommands();

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setObjectName(QStringLiteral("ContextHelp"));
    connect(help, &QShortcut::activated, this, &T_Main::showContextHelp);

    connect(&ApplicationTitle::instance(), &ApplicationTitle::titleChanged, this,
            &T_Main::updateWindowTitle);

    FormCreate();
    updateWindowTitle();
}

T_Main::~T_Main() = default;

void T_Main::connectCommands()
{
    // The window's own commands; every handler runs guarded, so a failure shows the error
    // box and the program goes on.
    auto bind = [this](const char* name, void (T_Main::*handler)()) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { runGuarded(this, [&] { (this->*handler)(); }); });
    };
    bind("Neu1", &T_Main::FileNew);
    bind("ffnen1", &T_Main::FileOpen);
    bind("Speichern1", &T_Main::FileSaveItemClick);
    bind("Speichernunter1", &T_Main::Speichernunter1Click);
    bind("Drucken1", &T_Main::FilePrint);
    bind("Druckereinrichtung1", &T_Main::FilePrintSetup);
    bind("Beenden1", &T_Main::Beenden1Click);
    bind("EditFindItem", &T_Main::EditFindItemClick);
    bind("Tabellenbearbeitung", &T_Main::B_tabelleClick);
    bind("TavikLesen", &T_Main::TavikLesenClick);
    bind("TavikLoeschen", &T_Main::TavikLoeschenClick);
    bind("UebertragungAbbrechen", &T_Main::UebertragungAbbrechenClick);
    bind("PCEinstellungen", &T_Main::PCEinstellungenClick);
    bind("TAVIKKonfigurieren", &T_Main::TAVIKKonfigurierenClick);
    bind("Verbindungsdiagnose", &T_Main::VerbindungsdiagnoseClick);
    bind("Archiv", &T_Main::ArchivClick);
    bind("HelpContentsItem", &T_Main::HelpContentsItemClick);
    bind("HelpSearchItem", &T_Main::HelpSearch);
    bind("HelpAboutItem", &T_Main::HelpAbout);

    // Tool bar buttons run the commands of their menu items.
    const std::pair<QToolButton*, const char*> buttons[] = {
        {B_Neu, "Neu1"}, {B_Open, "ffnen1"}, {B_save, "Speichern1"}, {B_Print, "Drucken1"},
        {B_Cut, "EditCutItem"}, {B_Copy, "EditCopyItem"}, {B_insert, "EditPasteItem"},
        {B_suchen, "EditFindItem"}, {B_Umbruch, "EditUmbruch"}, {B_tab, "Tabulatorweite"},
        {B_tabelle, "Tabellenbearbeitung"}, {B_Pruefen, "CheckText"}, {B_Vorlesen, "Vorlesen"},
        {B_Loeschen, "TavikLoeschen"},
    };
    for (const auto& [button, name] : buttons)
        connect(button, &QToolButton::clicked, action(QString::fromLatin1(name)), &QAction::trigger);
    connect(B_Diagnose, &QToolButton::clicked, action(QStringLiteral("Verbindungsdiagnose")), &QAction::trigger);
    // The button stands beside "COM PORT ?" only: a language switch that puts the panel's
    // idle text back takes it away as well.
    connect(StatusLine, &StatusLine::linkStatusChanged, B_Diagnose, [this](const QString& text) {
        B_Diagnose->setVisible(text == QLatin1String("COM PORT ?") && showDoctor);
    });
    connect(B_Tavik, &QToolButton::clicked, this, [this] { runGuarded(this, [this] { B_TavikClick(); }); });

    // Marking doubtful words is a switch kept in the settings file.
    QAction* marks = action(QStringLiteral("ZweifelMarkieren"));
    marks->setCheckable(true);
    connect(marks, &QAction::toggled, this, [this](bool on) {
        RichEdit1->setMarkersShown(on);
        runGuarded(this, [on] { writeMarkDoubtfulWords(on); });
    });

    connect(StatusLine, &vellix::StatusLine::doubleClicked, this,
            [this] { runGuarded(this, [this] { UebertragungAbbrechenClick(); }); });
}

QAction* T_Main::action(const QString& name) const
{
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

QList<QToolButton*> T_Main::toolButtons() const
{
    return {B_Neu, B_Open, B_save, B_Print, B_Cut, B_Copy, B_insert, B_suchen,
            B_Umbruch, B_tab, B_tabelle, B_Pruefen, B_Vorlesen, B_Tavik, B_Loeschen};
}

QPrinter& T_Main::printer()
{
    // Made on first use: asking the print system for its default printer can take a while,
    // and most runs never print.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

void T_Main::FormCreate()
{
    // Hints go to panel 1 of the status line (see event()).
    RichEdit1->setModified(false);
    for (QToolButton* b : toolButtons())
        b->setAutoRaise(true);
    // The remembered position, else centred on the screen. A position that no screen shows
    // any more is pulled back onto one.
    if (const std::optional<WindowPosition> position = readWindowPosition()) {
        applyWindowPosition(*this, *position);
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    animateSuchen->setStopFrame(15);
    animateSuchen->setActive(true);
    // Set without a signal: reading the setting is no reason to write it.
    const bool marks = readMarkDoubtfulWords();
    const QSignalBlocker quiet(action(QStringLiteral("ZweifelMarkieren")));
    action(QStringLiteral("ZweifelMarkieren"))->setChecked(marks);
    RichEdit1->setMarkersShown(marks);
}

void T_Main::setCaption(const QString& caption)
{
    caption_ = caption;
    updateWindowTitle();
}

void T_Main::updateWindowTitle()
{
    // The task bar shows the window title: while the link shows its character count as the
    // application title, the count leads the caption.
    const QString appTitle = applicationTitle();
    const QString title = appTitle == kVellix || appTitle.isEmpty()
                              ? caption_ : appTitle + QStringLiteral(" - ") + caption_;
    composingTitle_ = true;
    setWindowTitle(title);
    composingTitle_ = false;
}

bool T_Main::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void T_Main::changeEvent(QEvent* e)
{
    // A caption set from outside (the language switch) is the new caption.
    if (e->type() == QEvent::WindowTitleChange && !composingTitle_) {
        caption_ = windowTitle();
        if (applicationTitle() != kVellix)
            updateWindowTitle();
    }
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        FormPaint();
    QMainWindow::changeEvent(e);
}

void T_Main::ShowHint(const QString& hint)
{
    StatusLine->setPanelText(1, hint);
}

void T_Main::paintEvent(QPaintEvent* e)
{
    QMainWindow::paintEvent(e);
    FormPaint();
}

void T_Main::FormPaint()
{
    if (RichEdit1->isVisible() && RichEdit1->isEnabled() && focusWidget() != RichEdit1)
        RichEdit1->setFocus(Qt::OtherFocusReason);
}

void T_Main::closeEvent(QCloseEvent* e)
{
    bool allowed = false;
    runGuarded(this, [&] { allowed = FormCloseQuery(); });
    if (!allowed) {
        e->ignore();
        return;
    }
    e->accept();
    emit closed();
}

bool T_Main::confirm(const QLabel* message)
{
    return prompts().question(this, message->text(), kVellix);
}

void T_Main::automaticSaveIfOn()
{
    if (!settings || !settings().autoSave)
        return;
    try {
        automaticSave();
    } catch (const std::exception&) {
        // Not reported: the automatic save is switched off instead.
        if (switchAutoSaveOff)
            switchAutoSaveOff();
    }
}

bool T_Main::FormCloseQuery()
{
    automaticSaveIfOn();
    if (RichEdit1->isModified())
        return confirm(tx_ende);
    return true;
}

void T_Main::Beenden1Click() { close(); }
void T_Main::FileExit() { close(); }

void T_Main::B_tabelleClick()
{
    automaticSaveIfOn();
    if (showTabelle)
        showTabelle();
}

void T_Main::HelpContentsItemClick() { helpContents(); }
void T_Main::HelpSearch() { helpKeywordSearch(QString()); }
void T_Main::HelpAbout() { if (showInfo) showInfo(); }
void T_Main::PCEinstellungenClick() { if (showSettings) showSettings(); }
void T_Main::TAVIKKonfigurierenClick() { if (showKonfig) showKonfig(); }
void T_Main::VerbindungsdiagnoseClick() { if (showDoctor) showDoctor(); }
void T_Main::ArchivClick() { if (showArchive) showArchive(); }

void T_Main::EditFindItemClick()
{
    if (!findWindow)
        return;
    findWindow->show();
    findWindow->raise();
    findWindow->activateWindow();
}

void T_Main::B_TavikClick() { if (fetchText) fetchText(); }
void T_Main::TavikLesenClick() { B_TavikClick(); }
void T_Main::TavikLoeschenClick() { if (erasePen) erasePen(); }
void T_Main::UebertragungAbbrechenClick() { if (cancelTransfer) cancelTransfer(); }

void T_Main::SetPenCommandsEnabled(bool enabled)
{
    B_Tavik->setEnabled(enabled);
    B_Loeschen->setEnabled(enabled);
    for (const char* name : {"TavikLesen", "TavikLoeschen", "TAVIKKonfigurieren"})
        action(QString::fromLatin1(name))->setEnabled(enabled);
}

int T_Main::helpContextOf(const QObject* object) const
{
    for (; object; object = object->parent()) {
        const int context = object->property(kHelpContext).toInt();
        if (context > 0)
            return context;
    }
    return 7;
}

void T_Main::showContextHelp()
{
    QWidget* focus = focusWidget();
    helpContext(helpContextOf(focus ? static_cast<QObject*>(focus) : this));
}

void T_Main::showContextMenuAtCaret()
{
    const QRect caret = RichEdit1->cursorRect();
    QPoint at = caret.bottomLeft();
    if (!RichEdit1->viewport()->rect().contains(at))
        at = RichEdit1->viewport()->rect().center();  // caret scrolled out of sight
    PopupMenu1->popup(RichEdit1->viewport()->mapToGlobal(at));
    // Opened from the keyboard, the menu starts on its first command, which a screen reader
    // then reads out.
    for (QAction* entry : PopupMenu1->actions()) {
        if (!entry->isSeparator() && entry->isEnabled() && entry->isVisible()) {
            PopupMenu1->setActiveAction(entry);
            break;
        }
    }
}

bool T_Main::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == RichEdit1 && e->type() == QEvent::KeyPress) {
        if (isContextMenuKey(*static_cast<QKeyEvent*>(e))) {
            showContextMenuAtCaret();
            return true;
        }
    }
    // F1 in an open menu asks for the topic of the pointed-at item.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            const QAction* item = menu->activeAction();
            int context = item ? item->property(kHelpContext).toInt() : 0;
            if (context <= 0)
                context = helpContextOf(menu);
            helpContext(context);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void T_Main::contextMenuEvent(QContextMenuEvent* e)
{
    PopupMenu1->popup(e->globalPos());
    e->accept();
}

// --- LinkHost ---

RichEdit* T_Main::textWindow() { return RichEdit1; }

void T_Main::setLinkStatus(const QString& text)
{
    StatusLine->setPanelText(0, text);
}

void T_Main::setLinkStatusDetail(const QString& detail)
{
    QLabel* panel = StatusLine->panel(0);
    panel->setToolTip(detail);
    panel->setAccessibleDescription(detail);
}

void T_Main::setAnimationVisible(LinkAnimation animation, bool visible)
{
    switch (animation) {
    case LinkAnimation::Search: animateSuchen->setVisible(visible); break;
    case LinkAnimation::Copy: AnimateCopy->setVisible(visible); break;
    case LinkAnimation::Erase: AnimateErase->setVisible(visible); break;
    }
}

void T_Main::setTextWindowCollapsed(bool collapsed)
{
    // Out of the layout with no height: the text takes no room and costs no layout while
    // the pen's text streams in.
    RichEdit1->setMaximumHeight(collapsed ? 0 : QWIDGETSIZE_MAX);
    RichEdit1->setVisible(!collapsed);
}

QString T_Main::connectionDoctorCaption()
{
    return showDoctor ? action(QStringLiteral("Verbindungsdiagnose"))->text() : QString();
}

void T_Main::showConnectionDoctor()
{
    VerbindungsdiagnoseClick();
}

QString T_Main::mainWord(const QString& key)
{
    // The table answers an unknown key with the key itself; the design text stands in.
    const QString word = wordById ? wordById(key) : key;
    if (word == key && key == QLatin1String("@delTavik"))
        return QStringLiteral("Lesestift-Speicher löschen (EEPROM)");
    return word;
}

} // namespace vellix
