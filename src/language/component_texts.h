// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the translation tables put their texts on Qt objects. A table entry names a
// component; what its texts set depends on the component's kind:
//
//   kind          Qt objects                                   texts
//   ItemList      QListWidget, memos (QPlainTextEdit, a        item 0, 1, ... (memo lines,
//                 QTextEdit that is not the rich-text           tab titles)
//                 window), QTabWidget, QTabBar
//   ComboBox      QComboBox                                    items; the selection stays
//   Window        a window among the owned objects             its caption
//   StatusBar     QStatusBar                                   single-line text, then panels
//   FileDialog    an object with "title" and "filter"          title, then filter
//                 properties, QFileDialog
//   MenuItem      QAction (not a separator), QMenu             caption (text, menu title)
//   Other         QLabel, buttons, QGroupBox, tab pages,       caption; a text (QLineEdit);
//                 QToolBar, QLineEdit, anything with a         or nothing (spin boxes,
//                 writable "caption" or "text" property        sliders, the rich-text window)
//
// Status bar panels are the QLabels inside the status bar that carry the dynamic property
// "statusPanel" with their panel index (0, 1, ...; see markStatusPanel), or else that are
// named after the status bar with "Panel" and the index ("StatusLinePanel0"). The single-line
// text is kept in the status bar's dynamic property "simpleText" and is not shown, as the
// program's status line always shows its panels.
//
// The hint ("short|long", or a long part alone) goes to the tool tip (short part), the
// status tip and the accessible description (long part).

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QObject;
class QStatusBar;
class QWidget;

namespace vellix {

enum class TextKind { ItemList, ComboBox, Window, StatusBar, FileDialog, MenuItem, Other };

TextKind textKind(const QObject* component);

// Item lists (ItemList and ComboBox kinds). Setting keeps the number of items: missing
// texts leave items as they were, surplus texts are dropped.
QStringList itemTexts(const QObject* component);
void setItemTexts(QObject* component, const QStringList& texts);

// Caption and text of the Other kind, caption of windows and menu items.
bool hasCaption(const QObject* component);
QString caption(const QObject* component);
void setCaption(QObject* component, const QString& text);
bool hasText(const QObject* component);
QString text(const QObject* component);
void setText(QObject* component, const QString& text);

// Status bars.
void markStatusPanel(QLabel* panel, int index);
QList<QLabel*> statusPanels(const QStatusBar* bar);
QString statusSimpleText(const QStatusBar* bar);
void setStatusSimpleText(QStatusBar* bar, const QString& text);
// A panel that tells assistive technology of its changes itself (paced, see StatusLine)
// carries its text as its accessible name; a language application renews that name with the
// text it sets.
void setAnnouncesText(QLabel* panel, bool on);
bool announcesText(const QLabel* panel);

// File dialogs. The filter is written "description|pattern|description|pattern...".
QString fileDialogTitle(const QObject* dialog);
void setFileDialogTitle(QObject* dialog, const QString& title);
QString fileDialogFilter(const QObject* dialog);
void setFileDialogFilter(QObject* dialog, const QString& filter);

// Hints.
bool hasHint(const QObject* component);
QString hint(const QObject* component);
void setHint(QObject* component, const QString& hint);
QString shortHint(const QString& hint);
QString longHint(const QString& hint);

// Keeps an accessible name on a control that shows no text of its own and has no buddy
// label, taken from its short hint, so that screen readers can name it; controls that
// show their own text are named by it. A menu is named by its title, and a status panel
// whose name follows its text takes the text the table gave it. The language application
// calls this for every component it sets; the first call after a change of language also
// brings the window's language texts (below) to the new language.
void updateAccessibleName(QObject* component, const QWidget* window);

// Texts in every interface language (in the column order of the translation tables) for
// what a window's table does not hold: controls this program adds or draws itself. Hints
// go where a table's hint goes (tool tip, status tip, description, and the name where the
// control shows no text); names are accessible names. They take the language of the
// window's translation component at once and follow it from then on.
void setLanguageHints(QWidget* component, const QStringList& hints);
void setLanguageNames(QWidget* component, const QStringList& names);
// Brings every control of the window that carries language texts to the language.
void applyLanguageTexts(QWidget* window, int language);
// The one of texts (in the column order of the tables) for the language that o's window
// shows now, for texts built at the moment they are shown, such as context menu entries.
QString textInLanguageOf(const QObject* o, const QStringList& texts);

// A caption without its mnemonic marker ("&Datei" -> "Datei", "A && B" -> "A & B").
QString withoutMnemonic(const QString& caption);

} // namespace vellix
