// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest main for tests that need a QApplication (widgets, timers, clipboard).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings file lives in a folder of this process's own, removed at the end: test
    // programs that run side by side never read each other's file, and none reads the user's
    // own or leaves one behind.
    QTemporaryDir configHome(QDir::tempPath() + QStringLiteral("/vellix-test-settings-XXXXXX"));
    if (!configHome.isValid()) {
        std::fprintf(stderr, "cannot create a settings folder: %s\n", qPrintable(configHome.errorString()));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    // The same for the data folder, where the fetch archive lives.
    QTemporaryDir dataHome(QDir::tempPath() + QStringLiteral("/vellix-test-data-XXXXXX"));
    if (!dataHome.isValid()) {
        std::fprintf(stderr, "cannot create a data folder: %s\n", qPrintable(dataHome.errorString()));
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
