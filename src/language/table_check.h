// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Checks that tie a window to its translation table, for tests that build the real windows:
// every key of the table names an object of the window (apart from the keys known to name
// nothing), every object takes as many texts as its entries give, and no two items of one
// menu share an accelerator.

#include <QString>
#include <QStringList>

class QWidget;

namespace vellix {

// Keys that name no object on purpose: the form, ditto and hint keys, message keys, and the
// entries a window carries for controls it does not have.
bool isKnownDanglingKey(const QString& tableWindow, const QString& key);

// Problems between a window and the built-in table of tableWindow, one line each; empty
// when they agree.
QStringList tableMismatches(const QWidget* window, const QString& tableWindow);

// Items of one menu of the window (menu bar, pull-down and context menus) that share an
// accelerator, one line per clash, in the window's current language.
QStringList acceleratorClashes(const QWidget* window);

} // namespace vellix
