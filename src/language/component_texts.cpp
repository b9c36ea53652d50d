// SPDX-License-Identifier: GPL-3.0-or-later
#include "component_texts.h"

#include "t_base_multi_lang.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

#include <algorithm>

namespace vellix {

namespace {

// Dynamic property names stored on objects. kStatusPanel holds a label's panel index, which
// markStatusPanel writes and statusPanels reads.
const char* const kStatusPanel = "statusPanel";
// The status bar's simple text is only kept under this property; nothing in this file shows it.
const char* const kSimpleText = "simpleText";
// Marks an accessible name that came from a hint, so that it can follow the hint.
const char* const kNameFromHint = "vellixNameFromHint";
// Texts by language of controls without table entries, and the language a window's such
// texts were last brought to.
const char* const kLanguageHints = "vellixLanguageHints";
// kLanguageNames holds accessible names by language, set through setLanguageNames. kTextsLanguage
// records on a window the language that applyLanguageTexts last applied.
const char* const kLanguageNames = "vellixLanguageNames";
const char* const kTextsLanguage = "vellixTextsLanguage";
// Set only on status panels whose shown text should also be their accessible name.
const char* const kAnnouncesText = "vellixAnnouncesText";

// An open or save dialog as the window keeps it: any object with a title and a filter.
bool isFileDialogTexts(const QObject* o)
{
    // Recognises the object by its "title" and "filter" properties; widgets are excluded, so a
    // QFileDialog is handled by its own cast instead.
    return o->metaObject()->indexOfProperty("title") >= 0 && o->metaObject()->indexOfProperty("filter") >= 0
        && !qobject_cast<const QWidget*>(o);
}

// "description|pattern|..." as Qt name filters ("description (pattern)").
QStringList toNameFilters(const QString& filter)
{
    // Reads pairs, so "Text|*.txt;*.md" gives "Text (*.txt *.md)". A trailing description with no
    // pattern is skipped by the loop bound, and a pair whose pattern part is empty is dropped.
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        if (!patterns.isEmpty())
            result.append(QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(), patterns.trimmed()));
    }
    return result;
}

// The rich-text window holds the document: it is never a memo, whatever it derives from.
bool isRichTextWindow(const QObject* o)
{
    // Matches on the meta-object class name, which includes subclasses of RichEdit.
    return o->inherits("vellix::RichEdit");
}

bool isMemo(const QObject* o)
{
    // Every QPlainTextEdit counts as a memo, but a QTextEdit counts only when it is not the
    // rich-text window.
    return qobject_cast<const QPlainTextEdit*>(o)
        || (qobject_cast<const QTextEdit*>(o) && !isRichTextWindow(o));
}

// A page of a QTabWidget: its caption is the title of its tab.
QTabWidget* tabWidgetOfPage(const QObject* o)
{
    // A tab page's parent is the tab widget's internal QStackedWidget, and that stack's parent is
    // the QTabWidget. The indexOf check makes sure the widget really is one of its tabs.
    const auto* page = qobject_cast<const QWidget*>(o);
    if (!page || !qobject_cast<QStackedWidget*>(page->parentWidget()))
        return nullptr;
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    return tabs && tabs->indexOf(const_cast<QWidget*>(page)) >= 0 ? tabs : nullptr;
}

bool isWindowComponent(const QObject* o)
{
    const auto* w = qobject_cast<const QWidget*>(o);
    // Menus are excluded because a popup menu is also a top-level widget; textKind and hasCaption
    // treat it as a menu.
    return w && w->isWindow() && !qobject_cast<const QMenu*>(w);
}

QMetaProperty writableStringProperty(const QObject* o, const char* name)
{
    const QMetaObject* meta = o->metaObject();
    const int index = meta->indexOfProperty(name);
    if (index < 0)
        return {};
    QMetaProperty p = meta->property(index);
    // A property that is read-only or not a QString gives an invalid QMetaProperty, which callers
    // test with isValid.
    if (!p.isWritable() || p.metaType().id() != QMetaType::QString)
        return {};
    return p;
}

// Objects whose "text" property is their caption (they show it as a title).
bool textIsCaption(const QObject* o)
{
    return qobject_cast<const QLabel*>(o) || qobject_cast<const QAbstractButton*>(o);
}

// The active language of the window's own translation component, or -1 without one.
int activeLanguageOf(const QWidget* window)
{
    // Only a direct child component counts, so one that belongs to a nested form does not decide
    // this window's language.
    const auto* component = window ? window->findChild<TBaseMultiLang*>(QString(), Qt::FindDirectChildrenOnly)
                                   : nullptr;
    return component ? component->ActiveLanguage() : -1;
}

// The language that o's window shows: that of the nearest ancestor with a translation
// component; the design language (0) before the component exists.
int languageOf(const QObject* o)
{
    // Walks up the parents, and the first widget that has a component decides the language.
    for (; o; o = o->parent()) {
        if (const auto* w = qobject_cast<const QWidget*>(o)) {
            const int language = activeLanguageOf(w);
            if (language >= 0)
                return language;
        }
    }
    return 0;
}

// A missing or empty text falls back to the design language's.
QString textFor(const QStringList& texts, int language)
{
    // For texts {A, B, ""}, language 1 gives B, while language 2 (empty) and language 5 (out of
    // range) both give A; an empty list gives an empty string.
    if (language >= 0 && language < texts.size() && !texts.at(language).isEmpty())
        return texts.at(language);
    return texts.isEmpty() ? QString() : texts.constFirst();
}

void applyLanguageTextsTo(QWidget* w, int language)
{
    // Hints are applied first, and updateAccessibleName without a window lets a name taken from
    // the hint follow the new tool tip. A stored name is set afterwards, so it wins over that.
    const QStringList hints = w->property(kLanguageHints).toStringList();
    if (!hints.isEmpty()) {
        setHint(w, textFor(hints, language));
        updateAccessibleName(w, nullptr);
    }
    const QStringList names = w->property(kLanguageNames).toStringList();
    if (!names.isEmpty())
        w->setAccessibleName(textFor(names, language));
}

QStringList memoLines(const QString& text)
{
    // An empty memo has no lines; otherwise every line break starts a line, as shown.
    if (text.isEmpty())
        return {};
    // A text of "a\nb\n" gives {a, b, ""}; joining with line breaks in setItemTexts returns the
    // same text.
    return text.split(QLatin1Char('\n'));
}

} // namespace

TextKind textKind(const QObject* c)
{
    // The order of the tests matters. Menus and file dialogs can be top-level widgets, so they are
    // tested before isWindowComponent. Memos and tabs come after it, so a top-level memo counts as
    // a Window.
    if (qobject_cast<const QMenu*>(c))
        return TextKind::MenuItem;
    if (isFileDialogTexts(c) || qobject_cast<const QFileDialog*>(c))
        return TextKind::FileDialog;
    if (qobject_cast<const QListWidget*>(c))
        return TextKind::ItemList;
    if (qobject_cast<const QComboBox*>(c))
        return TextKind::ComboBox;
    if (isWindowComponent(c))
        return TextKind::Window;
    if (isMemo(c) || qobject_cast<const QTabWidget*>(c) || qobject_cast<const QTabBar*>(c))
        return TextKind::ItemList;
    if (qobject_cast<const QStatusBar*>(c))
        return TextKind::StatusBar;
    if (const auto* action = qobject_cast<const QAction*>(c); action && !action->isSeparator())
        return TextKind::MenuItem;
    return TextKind::Other;
}

QStringList itemTexts(const QObject* c)
{
    QStringList texts;
    // Each branch reads the items of one kind of control; any other object gives an empty list.
    if (const auto* list = qobject_cast<const QListWidget*>(c)) {
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
    } else if (const auto* combo = qobject_cast<const QComboBox*>(c)) {
        for (int i = 0; i < combo->count(); ++i)
            texts.append(combo->itemText(i));
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(c)) {
        texts = memoLines(plain->toPlainText());
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(c); edit && isMemo(c)) {
        texts = memoLines(edit->toPlainText());
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(c)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts.append(tabs->tabText(i));
    } else if (const auto* bar = qobject_cast<const QTabBar*>(c)) {
        for (int i = 0; i < bar->count(); ++i)
            texts.append(bar->tabText(i));
    }
    return texts;
}

void setItemTexts(QObject* c, const QStringList& given)
{
    // Starts from the current texts, so extra entries in given are ignored and missing ones keep
    // their old text: with three items and given {x}, only item 0 changes.
    QStringList texts = itemTexts(c);
    const qsizetype n = std::min(texts.size(), given.size());
    for (qsizetype i = 0; i < n; ++i)
        texts[i] = given.at(i);

    if (auto* list = qobject_cast<QListWidget*>(c)) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(texts.at(i));
    } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
        for (int i = 0; i < combo->count(); ++i)
            combo->setItemText(i, texts.at(i));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(c)) {
        plain->setPlainText(texts.join(QLatin1Char('\n')));
    } else if (auto* edit = qobject_cast<QTextEdit*>(c); edit && isMemo(c)) {
        edit->setPlainText(texts.join(QLatin1Char('\n')));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, texts.at(i));
    } else if (auto* bar = qobject_cast<QTabBar*>(c)) {
        for (int i = 0; i < bar->count(); ++i)
            bar->setTabText(i, texts.at(i));
    }
}

bool hasCaption(const QObject* c)
{
    // The tab page test comes first because a page's caption is its tab text, not its window
    // title.
    if (tabWidgetOfPage(c) || isWindowComponent(c))
        return true;
    if (qobject_cast<const QMenu*>(c) || textIsCaption(c) || qobject_cast<const QGroupBox*>(c)
        || qobject_cast<const QToolBar*>(c) || qobject_cast<const QDockWidget*>(c))
        return true;
    if (const auto* action = qobject_cast<const QAction*>(c))
        return !action->isSeparator();
    // Any other object has a caption only through a writable QString "caption" property.
    return writableStringProperty(c, "caption").isValid();
}

QString caption(const QObject* c)
{
    // Tests the kinds in the same order as setCaption, so reading and writing always use the same
    // string.
    if (QTabWidget* tabs = tabWidgetOfPage(c))
        return tabs->tabText(tabs->indexOf(const_cast<QWidget*>(static_cast<const QWidget*>(c))));
    if (const auto* menu = qobject_cast<const QMenu*>(c))
        return menu->title();
    if (const auto* action = qobject_cast<const QAction*>(c))
        return action->text();
    if (const auto* label = qobject_cast<const QLabel*>(c))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(c))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(c))
        return box->title();
    if (const auto* widget = qobject_cast<const QWidget*>(c);
        widget && (widget->isWindow() || qobject_cast<const QToolBar*>(c) || qobject_cast<const QDockWidget*>(c)))
        return widget->windowTitle();
    const QMetaProperty p = writableStringProperty(c, "caption");
    return p.isValid() ? p.read(c).toString() : QString();
}

void setCaption(QObject* c, const QString& text)
{
    if (QTabWidget* tabs = tabWidgetOfPage(c)) {
        tabs->setTabText(tabs->indexOf(static_cast<QWidget*>(c)), text);
    } else if (auto* menu = qobject_cast<QMenu*>(c)) {
        menu->setTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(c)) {
        if (!action->isSeparator())    // a separator's caption is only its marker
            action->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(c)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        button->setText(text);
    } else if (auto* box = qobject_cast<QGroupBox*>(c)) {
        box->setTitle(text);
    } else if (auto* widget = qobject_cast<QWidget*>(c);
               widget && (widget->isWindow() || qobject_cast<QToolBar*>(c) || qobject_cast<QDockWidget*>(c))) {
        widget->setWindowTitle(text);
    } else if (const QMetaProperty p = writableStringProperty(c, "caption"); p.isValid()) {
        p.write(c, text);
    }
}

bool hasText(const QObject* c)
{
    // Labels, buttons and actions show their "text" as their caption, so it is kept out of hasText
    // and the same string is never handled twice.
    if (textIsCaption(c) || qobject_cast<const QAction*>(c))
        return false;
    return writableStringProperty(c, "text").isValid();
}

QString text(const QObject* c)
{
    const QMetaProperty p = writableStringProperty(c, "text");
    // Both checks are needed: a QLabel has a writable "text" property, but hasText rejects it.
    return p.isValid() && hasText(c) ? p.read(c).toString() : QString();
}

void setText(QObject* c, const QString& value)
{
    if (!hasText(c))
        return;
    writableStringProperty(c, "text").write(c, value);
}

void markStatusPanel(QLabel* panel, int index)
{
    panel->setProperty(kStatusPanel, index);
}

QList<QLabel*> statusPanels(const QStatusBar* bar)
{
    // Panel j is the label marked with index j, or else the label named after the bar with
    // "Panel" and j ("StatusLinePanel0").
    const QString prefix = bar->objectName() + QStringLiteral("Panel");
    QList<std::pair<int, QLabel*>> indexed;
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        bool ok = false;
        int index = label->property(kStatusPanel).toInt(&ok);
        // A label with the property set never falls back to its name, even if the value does not
        // convert. The name is used only when the bar has a name, otherwise the prefix would be
        // just "Panel".
        if (!label->property(kStatusPanel).isValid()) {
            ok = false;
            if (!bar->objectName().isEmpty() && label->objectName().startsWith(prefix))
                index = label->objectName().mid(prefix.size()).toInt(&ok);
        }
        // Negative indexes are dropped. Gaps close up, so indexes 0 and 2 give a list of two
        // labels.
        if (ok && index >= 0)
            indexed.append({index, label});
    }
    // The stable sort keeps the findChildren order for labels that share an index.
    std::stable_sort(indexed.begin(), indexed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QLabel*> panels;
    for (const auto& [index, label] : indexed)
        panels.append(label);
    return panels;
}

QString statusSimpleText(const QStatusBar* bar)
{
    return bar->property(kSimpleText).toString();
}

void setStatusSimpleText(QStatusBar* bar, const QString& text)
{
    bar->setProperty(kSimpleText, text);
}

QString fileDialogTitle(const QObject* d)
{
    if (const auto* dialog = qobject_cast<const QFileDialog*>(d))
        return dialog->windowTitle();
    // Open and save dialogs that are not widgets keep their title in a "title" property.
    return isFileDialogTexts(d) ? d->property("title").toString() : QString();
}

void setFileDialogTitle(QObject* d, const QString& title)
{
    if (auto* dialog = qobject_cast<QFileDialog*>(d))
        dialog->setWindowTitle(title);
    else if (isFileDialogTexts(d))
        d->setProperty("title", title);
}

QString fileDialogFilter(const QObject* d)
{
    if (const auto* dialog = qobject_cast<const QFileDialog*>(d))
        return dialog->nameFilters().join(QLatin1Char('|'));
    return isFileDialogTexts(d) ? d->property("filter").toString() : QString();
}

void setFileDialogFilter(QObject* d, const QString& filter)
{
    // A QFileDialog gets the pairs turned into Qt name filters, while other dialog objects keep
    // the raw string.
    if (auto* dialog = qobject_cast<QFileDialog*>(d))
        dialog->setNameFilters(toNameFilters(filter));
    else if (isFileDialogTexts(d))
        d->setProperty("filter", filter);
}

bool hasHint(const QObject* c)
{
    // File dialogs are widgets, but they never take a hint.
    if (qobject_cast<const QFileDialog*>(c))
        return false;
    return qobject_cast<const QWidget*>(c) || qobject_cast<const QAction*>(c);
}

QString shortHint(const QString& hint)
{
    // "Save|Saves the file" gives the tool tip "Save" and the status text "Saves the file";
    // without a bar, both are the whole hint.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.left(bar);
}

QString longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return bar < 0 ? hint : hint.mid(bar + 1);
}

QString hint(const QObject* c)
{
    QString tip;
    QString status;
    if (QTabWidget* tabs = tabWidgetOfPage(c)) {
        tip = tabs->tabToolTip(tabs->indexOf(const_cast<QWidget*>(static_cast<const QWidget*>(c))));
        status = tip;
    } else if (const auto* menu = qobject_cast<const QMenu*>(c)) {
        tip = menu->menuAction()->toolTip();
        status = menu->menuAction()->statusTip();
    } else if (const auto* action = qobject_cast<const QAction*>(c)) {
        tip = action->toolTip();
        status = action->statusTip();
    } else if (const auto* widget = qobject_cast<const QWidget*>(c)) {
        tip = widget->toolTip();
        status = widget->statusTip();
    }
    // A tool tip "Save" with status "Saves the file" gives "Save|Saves the file". An empty status,
    // or one equal to the tip, gives the tip alone; with no tip, the status is returned. This
    // keeps setHint's split unchanged.
    if (status.isEmpty() || status == tip)
        return tip.isEmpty() ? status : tip;
    return tip + QLatin1Char('|') + status;
}

void setHint(QObject* c, const QString& hint)
{
    const QString tip = shortHint(hint);
    const QString status = longHint(hint);
    if (QTabWidget* tabs = tabWidgetOfPage(c)) {
        // A tool tip on the page itself would pop up anywhere over the page.
        tabs->setTabToolTip(tabs->indexOf(static_cast<QWidget*>(c)), tip);
        static_cast<QWidget*>(c)->setAccessibleDescription(status);
    } else if (auto* menu = qobject_cast<QMenu*>(c)) {
        // The tip goes on menuAction because the item that opens the menu is that action.
        menu->menuAction()->setToolTip(tip);
        menu->menuAction()->setStatusTip(status);
        menu->setAccessibleDescription(status);
    } else if (auto* action = qobject_cast<QAction*>(c)) {
        action->setToolTip(tip);
        action->setStatusTip(status);
    } else if (auto* widget = qobject_cast<QWidget*>(c)) {
        widget->setToolTip(tip);
        widget->setStatusTip(status);
        widget->setAccessibleDescription(status);
    }
}

void setAnnouncesText(QLabel* panel, bool on)
{
    // An invalid QVariant removes the property. For a panel in a status bar, updateAccessibleName
    // keeps the name matched to the shown text.
    panel->setProperty(kAnnouncesText, on ? QVariant(true) : QVariant());
    if (on)
        panel->setAccessibleName(panel->text());
}

bool announcesText(const QLabel* panel)
{
    return panel->property(kAnnouncesText).toBool();
}

QString withoutMnemonic(const QString& caption)
{
    QString result;
    result.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&Open" gives "Open" and "A&&B" gives "A&B"; a lone "&" at the end is kept.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;  // "&x" is x, "&&" is one ampersand
        result.append(caption.at(i));
    }
    return result;
}

void setLanguageHints(QWidget* w, const QStringList& hints)
{
    w->setProperty(kLanguageHints, hints);
    // Applied at once in the language the window shows, so hints set after a language switch still
    // appear in the right language.
    applyLanguageTextsTo(w, languageOf(w));
}

void setLanguageNames(QWidget* w, const QStringList& names)
{
    w->setProperty(kLanguageNames, names);
    applyLanguageTextsTo(w, languageOf(w));
}

QString textInLanguageOf(const QObject* o, const QStringList& texts)
{
    return textFor(texts, languageOf(o));
}

void applyLanguageTexts(QWidget* window, int language)
{
    // The language is recorded first, so updateAccessibleName, which applyLanguageTextsTo calls,
    // does not start this pass again for the same language.
    window->setProperty(kTextsLanguage, language);
    for (QObject* o : ownedObjects(window)) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && (w->property(kLanguageHints).isValid() || w->property(kLanguageNames).isValid()))
            applyLanguageTextsTo(w, language);
    }
}

void updateAccessibleName(QObject* c, const QWidget* window)
{
    if (window) {
        // Once per change of language: the texts that no table entry sets.
        const int language = activeLanguageOf(window);
        const QVariant done = window->property(kTextsLanguage);
        // Runs only when the window has a component and its language differs from the one
        // recorded, or none is recorded yet.
        if (language >= 0 && (!done.isValid() || done.toInt() != language))
            applyLanguageTexts(const_cast<QWidget*>(window), language);
    }
    if (auto* menu = qobject_cast<QMenu*>(c)) {
        // A menu does not show its title itself; the item that opens it does.
        if (!menu->title().isEmpty())
            menu->setAccessibleName(withoutMnemonic(menu->title()));
        // A menu gets only this name and never a name taken from its hint.
        return;
    }
    if (auto* bar = qobject_cast<QStatusBar*>(c)) {
        for (QLabel* panel : statusPanels(bar))
            if (announcesText(panel))
                panel->setAccessibleName(panel->text());
    }
    auto* widget = qobject_cast<QWidget*>(c);
    if (!widget || widget->isWindow())
        return;
    const bool fromHint = widget->property(kNameFromHint).toBool();
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    // The widget shows its own text if it is a label, a group box, a button with text, or a tab
    // page. The buddy search below runs only when a window is passed.
    const bool showsOwnText = qobject_cast<const QLabel*>(widget) || qobject_cast<const QGroupBox*>(widget)
                           || (button && !button->text().isEmpty()) || tabWidgetOfPage(widget);
    bool hasBuddy = false;
    if (window) {
        for (const QLabel* label : window->findChildren<QLabel*>())
            hasBuddy = hasBuddy || label->buddy() == widget;
    }
    // An icon-only button whose tool tip is "Save|Saves the file" gets the accessible name "Save".
    const QString name = shortHint(widget->toolTip());
    if (showsOwnText || hasBuddy || name.isEmpty()) {
        // Drop only a name this code gave; one the window set stays its own.
        if (fromHint) {
            widget->setAccessibleName(QString());
            widget->setProperty(kNameFromHint, QVariant());
        }
        return;
    }
    // The hint is in the current language, so it replaces a fixed name.
    widget->setAccessibleName(name);
    widget->setProperty(kNameFromHint, true);
}

} // namespace vellix
