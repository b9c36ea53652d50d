// SPDX-License-Identifier: GPL-3.0-or-later
#include "program_fixture.h"

#include "editor/t_main.h"
#include "language/t_base_multi_lang.h"
#include "settings/t_einstellungen.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>

namespace vellix::test {

void ProgramFixture::SetUp()
{
    // The settings file is written before createWindows runs, so the windows made below start from
    // these values; Truncate drops whatever an earlier test left in it.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/VellixPC.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[TAVIK]\nComPort=0\nComDevice1=/nonexistent/vellix-pen\nAutoLaden=0\nSprachePC=0\n");
    ini.close();
    // Any question the program asks that a test has not scripted is answered no.
    prompts.defaultQuestionAnswer = false;
    windows = createWindows();
}

void ProgramFixture::TearDown()
{
    // Back to the language the next test starts in.
    TBaseMultiLang::SetGlobalLanguage(0);
}

void ProgramFixture::chooseLanguage(int index)
{
    auto* list = windows.einstellungen->findChild<QComboBox*>(QStringLiteral("SprachePC"));
    ASSERT_NE(list, nullptr);
    // The dialog's change handler is called directly after the index is set, so the switch does
    // not depend on a signal reaching it.
    list->setCurrentIndex(index);
    windows.einstellungen->SprachePCChange();
}

QList<QWidget*> ProgramFixture::allWindows() const
{
    QList<QWidget*> result;
    // A window already destroyed leaves a null QPointer and is skipped; the main window's context
    // menu is added last.
    for (const QPointer<QWidget>& w : windows.created)
        if (w)
            result.append(w);
    result.append(windows.main->PopupMenu1);
    return result;
}

} // namespace vellix::test
