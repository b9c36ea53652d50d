// SPDX-License-Identifier: GPL-3.0-or-later
// The command itself: device path on standard output, the link, a clean end on SIGTERM, and
// a refused scenario.

#include "scripted_pc.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The binary's path comes from a compile-time definition, so each test runs the emulator as its
// own process.
const QString kProgram = QStringLiteral(VELLIX_PEN_EMULATOR_BIN);

TEST(EmulatorCommand, PrintsItsDevicePlacesTheLinkAnswersAndEndsOnTerminate)
{
    QTemporaryDir dir;
    const QString scenario = dir.filePath(QStringLiteral("pen.txt"));
    QFile f(scenario);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("status version=3.1\n");
    f.close();
    const QString link = dir.filePath(QStringLiteral("pen"));

    QProcess emulator;
    emulator.start(kProgram, {QStringLiteral("--link"), link, QStringLiteral("--quiet"), scenario});
    ASSERT_TRUE(emulator.waitForStarted());
    // The device path is the first line the emulator prints, and the wait keeps readLine from
    // running before that line arrives.
    ASSERT_TRUE(emulator.waitForReadyRead(10000));
    const QString device = QString::fromLocal8Bit(emulator.readLine()).trimmed();
    EXPECT_TRUE(device.startsWith(QStringLiteral("/dev/pts/"))) << device.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);
    {
        // The scope ends the program side before the emulator is told to terminate.
        vellix::test::ScriptedPc pc(link);
        // 0x00 then 0x02 yields 0x80 for the find plus the 9-byte status record, so reply[8] and
        // reply[9] carry the 3 and 1 of version=3.1.
        pc.send({0x00, 0x02});
        const QByteArray reply = pc.read(10);
        ASSERT_EQ(reply.size(), 10);
        EXPECT_EQ(std::uint8_t(reply[0]), 0x80);
        EXPECT_EQ(std::uint8_t(reply[8]), 3);
        EXPECT_EQ(std::uint8_t(reply[9]), 1);
    }
    // On SIGTERM the emulator must end normally with code 0 and remove the link it placed.
    emulator.terminate();
    ASSERT_TRUE(emulator.waitForFinished(10000));
    EXPECT_EQ(emulator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(emulator.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(EmulatorCommand, RefusesABadScenarioNamingTheLine)
{
    QTemporaryDir dir;
    const QString scenario = dir.filePath(QStringLiteral("bad.txt"));
    QFile f(scenario);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("scan | fine\nscan | 5 \xE2\x82\xAC\n");
    f.close();
    QProcess emulator;
    emulator.start(kProgram, {scenario});
    ASSERT_TRUE(emulator.waitForFinished(10000));
    EXPECT_EQ(emulator.exitCode(), 2);
    EXPECT_TRUE(emulator.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(QString::fromUtf8(emulator.readAllStandardError()).contains(QStringLiteral("line 2:")));
}

TEST(EmulatorCommand, DoesNotReplaceAFileThatIsNoLink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    QProcess emulator;
    // A regular file at the link path makes the emulator fail with code 1 and keeps the file's
    // contents.
    emulator.start(kProgram, {QStringLiteral("--link"), path, QStringLiteral("--quiet")});
    ASSERT_TRUE(emulator.waitForFinished(10000));
    EXPECT_EQ(emulator.exitCode(), 1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

} // namespace
