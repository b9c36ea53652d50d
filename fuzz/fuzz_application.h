// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document classes want a GUI application for their fonts; the fuzz targets run without a
// display, on Qt's offscreen platform.
#include <QGuiApplication>

#include <cstdlib>

inline void startFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}
