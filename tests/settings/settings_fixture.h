// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every settings test runs with its own configuration folder and current folder, so that
// the user's real ~/.config/VellixPC.ini is never read or written.

#include "qt_print.h"
#include "settings/settings_file.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vellix::test {

// Gives each settings test its own temporary folder: SetUp points XDG_CONFIG_HOME at its config
// subfolder, makes its work subfolder current and checks that settingsFilePath() now lands inside
// it. TearDown restores both. The helpers write, read and list the raw file at that path, so they
// only reach the temporary file once SetUp has run.
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Whether the variable existed is kept apart from its value, so TearDown can unset it
        // again rather than leave an empty value behind.
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toLocal8Bit());
        savedCurrent_ = QDir::currentPath();
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("work"))));
        QDir::setCurrent(root.filePath(QStringLiteral("work")));
        // If the path did not follow the redirection, the test stops here and prints that path
        // before any file is touched.
        ASSERT_TRUE(settingsFilePath().startsWith(root.path())) << settingsFilePath().toStdString();
    }

    void TearDown() override
    {
        QDir::setCurrent(savedCurrent_);
        if (hadConfigHome_)
            qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    void writeSettings(const QByteArray& content) const
    {
        QDir().mkpath(QFileInfo(settingsFilePath()).absolutePath());
        QFile f(settingsFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QByteArray settingsBytes() const
    {
        QFile f(settingsFilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The keys of the settings file in the order they stand in it.
    QStringList settingsKeys() const
    {
        QStringList keys;
        // Only lines holding '=' count, and each gives the text before its first '='; a "[tavik]"
        // header and blank lines are skipped.
        for (const QString& line : QString::fromUtf8(settingsBytes()).split(u'\n'))
            if (line.contains(u'='))
                keys << line.left(line.indexOf(u'='));
        return keys;
    }

    QString path(const QString& name) const { return root.filePath(name); }

    QTemporaryDir root;

private:
    QByteArray savedConfigHome_;
    bool hadConfigHome_ = false;
    QString savedCurrent_;
};

} // namespace vellix::test
