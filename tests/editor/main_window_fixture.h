// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A main window on the offscreen platform, with scripted prompts, the test program's own
// settings folder (see test_main.cpp) and a data folder of its own for the automatic save.

#include "editor/rich_edit.h"
#include "editor/t_main.h"
#include "support/scripted_prompts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace vellix::test {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                          .filePath(QStringLiteral("VellixPC.ini")));
        ASSERT_TRUE(dir.isValid());
        makeWindow();
    }

    void makeWindow()
    {
        window = std::make_unique<T_Main>();
        window->settings = [this] { return settingsRecord; };
        window->switchAutoSaveOff = [this] {
            ++autoSaveSwitchedOff;
            settingsRecord.autoSave = false;
        };
        settingsRecord.autoSave = false;
        settingsRecord.datenDir = dir.path() + QLatin1Char('/');
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    RichEdit& text() { return *window->RichEdit1; }

    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void writeAll(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    ScriptedPrompts prompts;
    PcSettings settingsRecord;
    int autoSaveSwitchedOff = 0;
    std::unique_ptr<T_Main> window;
};

} // namespace vellix::test
