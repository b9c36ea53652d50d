// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The text window is a widget: its targets need a widget application, on Qt's offscreen
// platform so that they run without a display.
#include <QApplication>

inline void startFuzzWidgetApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: torn down among the other statics at exit, after a window was shown,
    // the application crashes in Qt's input devices. The process ends right after anyway.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}
