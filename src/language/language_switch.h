// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Switching the interface language of the whole program: every window's translation
// component, the help file of the language and Qt's own dialogs.

#include <QString>
#include <QStringList>

namespace vellix {

// The help files by language index: Vellx_d.hlp, Vellx_e.hlp, Vellx_f.hlp, Vellx_s.hlp,
// Vellx_i.hlp.
const QStringList& helpFiles();

// Switches every window to the language index (0 German ... 4 Italian) and sets the help
// file. An index outside 0..4, such as -1 for a list without selection, is taken as the
// 8-bit language number it becomes: no window switches, windows created later report it,
// the default beep sounds and the help file stays as it was.
void switchInterfaceLanguage(int index);

// Loads Qt's translation of its standard dialogs for the language index (none for English
// or an unknown index). Called by switchInterfaceLanguage.
void installQtTranslation(int index);
// The language code of the Qt translation installed, empty when none.
QString installedQtTranslation();

} // namespace vellix
