// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>

class QKeyEvent;
class QWidget;

namespace vellix {

// The keys that open a context menu from the keyboard: the menu key and Shift+F10. The
// platform turns the menu key into a context menu event only on some systems, Shift+F10
// nowhere, so windows with a context menu check for both themselves.
bool isContextMenuKey(const QKeyEvent& event);

// Where a context menu opened from the keyboard appears: below the control that has the
// focus in the window, or below the window itself.
QPoint contextMenuPosition(const QWidget& window);

} // namespace vellix
