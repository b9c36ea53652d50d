// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: its windows and their order, and the single-instance guard, within
// one process and between processes (the real program started a second time).
#include "app/program_windows.h"
#include "app/single_instance.h"
#include "editor/t_main.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace vellix::test {
namespace {

using Result = SingleInstanceGuard::Result;

// A settings file of the test's own: no automatic fetch, so no test opens a serial device.
void useQuietSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("/VellixPC.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[TAVIK]\nAutoLaden=0\nSprachePC=0\n");
}

TEST(ProgramWindows, AreCreatedInTheirOrderWithTheMainWindowFirst)
{
    useQuietSettings();
    ProgramWindows windows = createWindows();
    // The windows of the program, in the order they must come into being.
    const QStringList order{QStringLiteral("T_Main"), QStringLiteral("T_Einstellungen"),
                            QStringLiteral("T_Info"), QStringLiteral("T_Konfig"),
                            QStringLiteral("T_Suchen"), QStringLiteral("T_RS232"),
                            QStringLiteral("T_tabelle"), QStringLiteral("T_Doctor")};
    QStringList created;
    for (const QPointer<QWidget>& w : windows.created) {
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isWindow());
        created << w->objectName();
    }
    EXPECT_EQ(created, order);
    EXPECT_EQ(windows.created.first().data(), windows.main.get());
    EXPECT_FALSE(windows.main->isVisible()) << "the entry shows the main window once all exist";
}

TEST(ProgramWindows, ClosingTheMainWindowEndsTheEventLoop)
{
    useQuietSettings();
    ScriptedPrompts prompts;
    ProgramWindows windows = createWindows();
    QWidget otherWindow;  // a window left open (the find window) must not keep the run going
    otherWindow.show();
    windows.main->show();
    QTimer::singleShot(0, windows.main.get(), [&] { windows.main->close(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });  // safety net
    const bool quit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    QGuiApplication::setQuitOnLastWindowClosed(quit);
}

TEST(SingleInstanceGuard, ASecondGuardFindsTheLockTakenUntilTheFirstEnds)
{
    QTemporaryDir dir;
    SingleInstanceGuard first;
    SingleInstanceGuard second;
    EXPECT_EQ(first.acquire(dir.path()), Result::First);
    EXPECT_EQ(second.acquire(dir.path()), Result::AlreadyRunning);
    EXPECT_FALSE(second.holdsLock());
    first.release();
    EXPECT_EQ(second.acquire(dir.path()), Result::First);
}

TEST(SingleInstanceGuard, WithoutARuntimeFolderTheProgramRunsUnguarded)
{
    SingleInstanceGuard guard;
    EXPECT_EQ(guard.acquire(QStringLiteral("/nonexistent/folder")), Result::Unguarded);
    EXPECT_EQ(guard.acquire(QString()), Result::Unguarded);
}

TEST(SingleInstanceGuard, ProgramsStartedByTheProgramDoNotInheritTheLock)
{
    QTemporaryDir dir;
    SingleInstanceGuard guard;
    ASSERT_EQ(guard.acquire(dir.path()), Result::First);
    QProcess child;  // say, a browser opened by the link command, still running
    child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    guard.release();
    SingleInstanceGuard next;
    EXPECT_EQ(next.acquire(dir.path()), Result::First);
    child.kill();
    child.waitForFinished();
}

class SecondStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        holder.setProcessEnvironment(env);
        holder.start(QStringLiteral(INSTANCE_HOLDER), {});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(holder.waitForReadyRead(10000));
        ASSERT_EQ(holder.readLine().trimmed(), QByteArray("held"));
    }
    void TearDown() override
    {
        holder.closeWriteChannel();
        if (!holder.waitForFinished(5000))
            holder.kill();
    }

    QTemporaryDir runtime;
    QProcessEnvironment env;
    QProcess holder;
};

TEST_F(SecondStart, EndsAtOnceWithExitCodeZeroAndLeavesTheFirstRunning)
{
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VELLIX_PROGRAM), {});
    ASSERT_TRUE(second.waitForStarted());
    // Had it not ended at once it would be running its event loop now.
    const bool ended = second.waitForFinished(10000);
    if (!ended)
        second.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(holder.state(), QProcess::Running);

    // The lock ends with the process that held it.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(5000));
    SingleInstanceGuard guard;
    EXPECT_EQ(guard.acquire(runtime.path()), Result::First);
}

} // namespace
} // namespace vellix::test
