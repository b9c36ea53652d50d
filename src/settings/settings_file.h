// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's settings file VellixPC.ini: where it lives, its one section, and the keys
// that are read outside the settings dialog (the serial device of a COM number, the
// remembered main-window position and whether doubtful words are marked).

#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace vellix {

// The section every key lives in. Names match without regard to case.
inline QString settingsSection() { return QStringLiteral("TAVIK"); }

// VellixPC.ini in the user's configuration folder (normally ~/.config); the file and the
// folder are created by the first write.
QString settingsFilePath();

// The device that COM n opens: key "ComDevice<n>", else /dev/ttyS<n-1>. Empty for n < 1.
QString defaultComDevice(int comNumber);
QString readComDevice(int comNumber);
void writeComDevice(int comNumber, const QString& device);

// The main window's remembered bounds: left and top are the window's position with its
// frame (QWidget::pos), width and height its size without the frame (QWidget::size), so
// that move() and resize() put it back where it was.
struct WindowPosition {
    int left = 1;
    int top = 1;
    int width = 500;
    int height = 360;
};

// The remembered bounds, or nothing when no position has been remembered ("Fensterposition").
std::optional<WindowPosition> readWindowPosition();
// Writes "Fensterposition" = 1 and the four bounds; raises vellix::Error on a refused write.
void writeWindowPosition(const WindowPosition& position);
WindowPosition windowPositionOf(const QWidget& window);
// Moves and sizes the window; a position that no screen shows any more (a monitor that was
// unplugged) is pulled back onto the nearest screen.
void applyWindowPosition(QWidget& window, const WindowPosition& position);

// Whether the text window marks doubtful words ("ZweifelMarkieren"; on unless switched off).
// The write raises vellix::Error when it is refused.
bool readMarkDoubtfulWords();
void writeMarkDoubtfulWords(bool on);

} // namespace vellix
