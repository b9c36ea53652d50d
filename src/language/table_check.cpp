// SPDX-License-Identifier: GPL-3.0-or-later
#include "table_check.h"

#include "component_texts.h"
#include "t_multi_lang.h"
#include "translation_table.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWidget>

namespace vellix {

namespace {

// A table key that names no object in one window, matched with exact case.
struct Dangling {
    const char* window;
    const char* key;
};

// Entries of the design that no control of this program bears.
const Dangling kDangling[] = {
    {"T_Konfig", "GroupBox1"},       // the mode group is betriebsartBox
    {"T_Konfig", "L_CyTextausrichtung"},
    {"T_Konfig", "Ausrichtung"},
    {"T_Main", "SpeedButton11"},
    {"T_Main", "SpeedButton12"},
};

// Returns the lowercased character after the first single &, skipping && pairs; e.g. "Save &&As
// &Copy" gives 'c'. No &, or a lone & at the end, yields a null QChar.
QChar accelerator(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

QString actionCaption(const QAction* action)
{
    // A submenu's entry shows the title of its menu.
    return action->menu() ? action->menu()->title() : action->text();
}

void checkMenu(const QString& name, const QList<QAction*>& actions, QStringList& clashes)
{
    // The first caption seen with each key is kept, and every later caption with the same key is
    // reported against it.
    QMap<QChar, QString> seen;
    for (const QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QString caption = actionCaption(action);
        const QChar key = accelerator(caption);
        if (key.isNull())
            continue;
        if (seen.contains(key))
            clashes.append(QStringLiteral("%1: \"%2\" and \"%3\" share &%4").arg(name, seen.value(key), caption, key));
        else
            seen.insert(key, caption);
    }
}

} // namespace

bool isKnownDanglingKey(const QString& tableWindow, const QString& key)
{
    // Reserved keys and @ message keys are not object names, so they are never reported.
    if (key == TBaseMultiLang::kFormKey || key == TBaseMultiLang::kDittoKey
        || key.compare(TBaseMultiLang::kHintKey, Qt::CaseInsensitive) == 0 || key.startsWith(QLatin1Char('@')))
        return true;
    for (const Dangling& d : kDangling) {
        if (tableWindow == QLatin1String(d.window) && key == QLatin1String(d.key))
            return true;
    }
    return false;
}

QStringList tableMismatches(const QWidget* window, const QString& tableWindow)
{
    QStringList problems;
    QString error;
    const auto table = builtInTable(tableWindow, &error);
    if (!table)
        return {error};

    const qsizetype size = table->entrySize();
    // Every entry is visited, dittos and hints included; when no object bears their key,
    // isKnownDanglingKey accepts them.
    for (qsizetype i = 0; i < table->words.size(); i += size) {
        const QString& key = table->words.at(i);
        QObject* c = findOwnedObject(window, key);
        if (!c) {
            if (!isKnownDanglingKey(tableWindow, key))
                problems.append(QStringLiteral("%1: no object named \"%2\"").arg(tableWindow, key));
            continue;
        }
        // Counts the ditto entries directly after the name entry; e.g. a combo box with three
        // items needs two dittos.
        qsizetype dittos = 0;
        for (qsizetype j = i + size; j < table->words.size() && table->words.at(j) == TBaseMultiLang::kDittoKey; j += size)
            ++dittos;

        // How many texts the object takes from its name and ditto entries.
        qsizetype takes = 1;
        // Matches the number of entries applyToComponent takes for each kind of object.
        switch (textKind(c)) {
        case TextKind::ItemList:
        case TextKind::ComboBox:
            takes = itemTexts(c).size();
            break;
        case TextKind::StatusBar:
            takes = 1 + statusPanels(static_cast<QStatusBar*>(c)).size();
            break;
        case TextKind::FileDialog:
            takes = 2;
            break;
        case TextKind::Window:
        case TextKind::MenuItem:
            break;
        case TextKind::Other:
            // Caption and text count separately; a hint entry is not counted here.
            takes = (hasCaption(c) ? 1 : 0) + (hasText(c) ? 1 : 0);
            if (takes == 0)
                takes = 1;   // the name entry, passed over
            break;
        }
        if (takes != dittos + 1)
            problems.append(QStringLiteral("%1: \"%2\" (%3) takes %4 text(s), the table gives %5")
                                .arg(tableWindow, key, QString::fromLatin1(c->metaObject()->className()))
                                .arg(takes)
                                .arg(dittos + 1));
    }
    return problems;
}

QStringList acceleratorClashes(const QWidget* window)
{
    QStringList clashes;
    // Each menu bar and menu under the window is checked on its own, so the same key in two
    // different menus is no clash.
    for (const QMenuBar* bar : window->findChildren<QMenuBar*>())
        checkMenu(bar->objectName().isEmpty() ? QStringLiteral("menu bar") : bar->objectName(), bar->actions(), clashes);
    for (const QMenu* menu : window->findChildren<QMenu*>())
        checkMenu(menu->objectName().isEmpty() ? menu->title() : menu->objectName(), menu->actions(), clashes);
    return clashes;
}

} // namespace vellix
