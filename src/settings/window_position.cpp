// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's remembered bounds applied to a window: apart from the rest of the
// settings file, which programs without windows read too.
#include "settings/settings_file.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vellix {

WindowPosition windowPositionOf(const QWidget& window)
{
    return {window.x(), window.y(), window.width(), window.height()};
}

void applyWindowPosition(QWidget& window, const WindowPosition& position)
{
    QRect wanted(position.left, position.top, qMax(position.width, 1), qMax(position.height, 1));
    QScreen* screen = QGuiApplication::screenAt(wanted.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (!area.intersects(wanted) || !area.contains(wanted.center())) {
            wanted.setSize(wanted.size().boundedTo(area.size()));
            wanted.moveLeft(qBound(area.left(), wanted.left(), area.right() - wanted.width() + 1));
            wanted.moveTop(qBound(area.top(), wanted.top(), area.bottom() - wanted.height() + 1));
        }
    }
    window.move(wanted.topLeft());
    window.resize(wanted.size());
}

} // namespace vellix
