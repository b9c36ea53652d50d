// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// All windows of the program, made as the program entry makes them, over a settings file of
// the test's own (no automatic fetch, a COM device that does not exist), and the language
// switch as the settings dialog runs it.

#include "app/program_windows.h"
#include "support/scripted_prompts.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace vellix::test {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Chooses the language in the settings dialog's list, as the user does.
    void chooseLanguage(int index);
    // The windows a screen reader can meet: the seven program windows and the context menu.
    // (The help window takes its texts from the help file it shows and is left out.)
    QList<QWidget*> allWindows() const;

    ScriptedPrompts prompts;
    ProgramWindows windows;
};

inline const char* const kLanguageNames[] = {"German", "English", "French", "Spanish", "Italian"};

} // namespace vellix::test
