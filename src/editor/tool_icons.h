// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Icons of the tool bar buttons: the desktop theme's icon where the theme has one, else a
// small drawing of our own (the program ships no image files, and the pen commands have no
// theme icon at all).

#include <QIcon>

namespace vellix {

enum class ToolIcon {
    New, Open, Save, Print, Cut, Copy, Paste, Find, WordWrap, TabWidth, Table, PenFetch, PenErase,
    Proofread, ReadAloud
};

QIcon toolIcon(ToolIcon icon);
// The drawn icon alone, without asking the theme.
QIcon drawnToolIcon(ToolIcon icon);

} // namespace vellix
