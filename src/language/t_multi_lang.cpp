// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_multi_lang.h"

#include "component_texts.h"
#include "translation_table.h"

#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QWidget>

namespace vellix {

TMultiLang::TMultiLang(QWidget* owner)
    : TBaseMultiLang(owner)
{
    // The component is itself a named child of its window, which is why collectAll has to leave it
    // out.
    setObjectName(QStringLiteral("MultiLang1"));
}

void TMultiLang::load(const TranslationTable& table)
{
    // Languages is set first, because the other data are read in entries of Languages() + 1
    // strings.
    setLanguages(table.languages);
    setWords(table.words);
    setDoNot(table.doNot);
    setCharSets(table.charSets);
}

TMultiLang* TMultiLang::of(const QWidget* window)
{
    // Only direct children are searched, so a parent window never gets the component of a window
    // nested inside it.
    return window ? window->findChild<TMultiLang*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TMultiLang::applyToComponent(QObject* c, qsizetype& i)
{
    // Positions are applied before the texts and only take effect when positions are switched.
    applyBounds(c, c->objectName());
    const qsizetype start = i;
    QString text;

    switch (textKind(c)) {
    case TextKind::ItemList: {
        QStringList items = itemTexts(c);
        if (takeItems(i, items))
            setItemTexts(c, items);
        break;
    }
    case TextKind::ComboBox: {
        // Changing the entries must neither lose the user's choice nor look like a new one.
        auto* combo = static_cast<QComboBox*>(c);
        // Signals stay blocked while the entries are replaced and the old index is restored, so no
        // change of selection is reported.
        const QSignalBlocker blocker(combo);
        const int selected = combo->currentIndex();
        QStringList items = itemTexts(c);
        if (takeItems(i, items))
            setItemTexts(c, items);
        combo->setCurrentIndex(selected);
        break;
    }
    case TextKind::Window:
    case TextKind::MenuItem:
        if (takeNext(i, text))
            setCaption(c, text);
        break;
    case TextKind::StatusBar: {
        auto* bar = static_cast<QStatusBar*>(c);
        if (takeNext(i, text))
            setStatusSimpleText(bar, text);
        const QList<QLabel*> panels = statusPanels(bar);
        // A status line of the program's own sets its panels itself, so that what hangs on a
        // panel's text (a button beside it, what a screen reader is told) follows the switch.
        const bool ownSetter = bar->metaObject()->indexOfMethod("setPanelText(int,QString)") >= 0;
        // Panels take the ditto entries after the name entry in order. Surplus dittos are left for
        // walk to step over, and panels beyond the dittos keep their text.
        for (qsizetype j = 0; j < panels.size() && isDittoAt(i); ++j) {
            if (!takeNext(i, text))
                continue;
            if (ownSetter)
                QMetaObject::invokeMethod(bar, "setPanelText", Q_ARG(int, int(j)), Q_ARG(QString, text));
            else
                panels.at(j)->setText(text);
        }
        break;
    }
    case TextKind::FileDialog:
        // The name entry gives the title and the entry after it the filter pattern.
        if (takeNext(i, text))
            setFileDialogTitle(c, text);
        if (takeNext(i, text))
            setFileDialogFilter(c, text);
        break;
    case TextKind::Other:
        // Caption and text each take one entry, in that order, and only when the object has them.
        if (hasCaption(c) && takeNext(i, text))
            setCaption(c, text);
        if (hasText(c) && takeNext(i, text))
            vellix::setText(c, text);
        break;
    }

    if (i == start)
        i += Languages() + 1;   // nothing taken: pass over the name entry
    // An optional hint entry follows; an empty hint text keeps the object's current hint.
    if (hasHint(c) && i < Words().size() && Words().at(i).compare(kHintKey, Qt::CaseInsensitive) == 0) {
        if (takeNext(i, text) && !text.isEmpty())
            setHint(c, text);
    }
    // Runs for every component after its texts are set, so the accessible name follows the new
    // language.
    updateAccessibleName(c, owner());
}

void TMultiLang::appendEntry(const QString& key, const QString& text)
{
    // The same text goes into every language column, so a newly collected entry reads the same in
    // all languages until it is translated.
    QStringList entry{key};
    for (int k = 0; k < Languages(); ++k)
        entry.append(text);
    setWords(Words() + entry);
}

void TMultiLang::collectComponent(QObject* c)
{
    const QString name = c->objectName();
    // Names in DoNot are compared without regard to case and get no entries.
    for (const QString& skip : DoNot())
        if (skip.compare(name, Qt::CaseInsensitive) == 0)
            return;

    QStringList texts;
    switch (textKind(c)) {
    case TextKind::ItemList:
    case TextKind::ComboBox:
        texts = itemTexts(c);
        // An empty list still gets a name entry, so the object appears in the table.
        if (texts.isEmpty())
            texts.append(QString());
        break;
    case TextKind::Window:
    case TextKind::MenuItem:
        texts.append(caption(c));
        break;
    case TextKind::StatusBar:
        texts.append(statusSimpleText(static_cast<QStatusBar*>(c)));
        for (const QLabel* panel : statusPanels(static_cast<QStatusBar*>(c)))
            texts.append(panel->text());
        break;
    case TextKind::FileDialog:
        texts << fileDialogTitle(c) << fileDialogFilter(c);
        break;
    case TextKind::Other:
        if (hasCaption(c))
            texts.append(caption(c));
        if (hasText(c))
            texts.append(vellix::text(c));
        if (texts.isEmpty())
            texts.append(QString());
        break;
    }
    // The first text goes on the name entry and each further text on a ditto entry, the layout
    // that applyToComponent reads back.
    appendEntry(name, texts.constFirst());
    for (qsizetype k = 1; k < texts.size(); ++k)
        appendEntry(kDittoKey, texts.at(k));
    if (hasHint(c)) {
        const QString h = hint(c);
        if (!h.isEmpty())
            appendEntry(kHintKey, h);
    }
}

void TMultiLang::collectAll()
{
    // The caption entry comes first in the collected list.
    if (owner())
        appendEntry(kFormKey, owner()->windowTitle());
    for (QObject* c : ownedComponents()) {
        if (c != this)
            collectComponent(c);
    }
}

TMultiLang* installMultiLang(QWidget* window, const QString& windowName)
{
    auto* component = new TMultiLang(window);
    QString error;
    // A table that loads supplies Languages, Words, DoNot and CharSets. Otherwise only the
    // language count of the built-in tables is set, with no words, so the window keeps its design
    // texts.
    if (const auto table = builtInTable(windowName, &error)) {
        component->load(*table);
    } else {
        qWarning("%s", qPrintable(error));
        component->setLanguages(static_cast<int>(tableLanguageCodes().size()));
    }
    component->Loaded();
    return component;
}

QString wordById(const QWidget* window, const QString& id)
{
    TMultiLang* component = TMultiLang::of(window);
    return component ? component->WordById(id) : id;
}

} // namespace vellix
