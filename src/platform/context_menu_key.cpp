// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/context_menu_key.h"

#include <QKeyEvent>
#include <QWidget>

namespace vellix {

bool isContextMenuKey(const QKeyEvent& event)
{
    // The keypad flag is masked off so a menu key that reports it still counts; any other modifier
    // must match exactly.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return (event.key() == Qt::Key_Menu && mods == Qt::NoModifier)
        || (event.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

QPoint contextMenuPosition(const QWidget& window)
{
    // With no focused control the window itself is the anchor; the menu opens at its bottom-left
    // corner in screen coordinates.
    const QWidget* anchor = window.focusWidget() ? window.focusWidget() : &window;
    return anchor->mapToGlobal(anchor->rect().bottomLeft());
}

} // namespace vellix
