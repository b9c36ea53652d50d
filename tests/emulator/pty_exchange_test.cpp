// SPDX-License-Identifier: GPL-3.0-or-later
// Every exchange of the pen over a real pseudo-terminal, with a scripted program side.

#include "scripted_pc.h"

#include "pen-emulator/pen_emulator.h"
#include "pen-emulator/scenario.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <memory>

using namespace vellix::emulator;
using vellix::test::ScriptedPc;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// A pen with two scans ("Hi" very good, medium size; "ABC"), two kept words and a known
// status, answering at once so that the exchanges run fast.
const char* const kPen = R"(
status version=1.22 free=100 battery=3
config mode=capture menu=ENGLISH source=DEUTSCH target=ENGLISH
timing latency=0 first-block=0 erase=50
word 0x12 0x34 0x56
word 0x01 0x02 0x03
scan quality=3 size=1 | Hi
scan quality=0 size=3 | ABC
)";

class PtyExchange : public ::testing::Test {
protected:
    void startPen(const QString& extra = {}, EmulatorOptions options = {})
    {
        options.keepLog = true;
        pen = std::make_unique<PenEmulator>(parseScenario(QString::fromUtf8(kPen) + extra), options);
        pen->start();
        pc = std::make_unique<ScriptedPc>(pen->devicePath());
    }
    void TearDown() override
    {
        pc.reset();
        if (pen)
            pen->stop();
    }

    std::unique_ptr<PenEmulator> pen;
    std::unique_ptr<ScriptedPc> pc;
};

TEST_F(PtyExchange, FindSurvivesTheProgramClosingAndReopeningThePort)
{
    startPen(QStringLiteral("fault no-answer command=0x00 times=1\n"));
    pc->send({0x00});
    EXPECT_EQ(pc->readUntilQuiet(), QByteArray()); // the first search attempt goes unanswered
    pc->close();
    pc->open();
    pc->send({0x00});
    EXPECT_EQ(pc->read(1), bytes({0x80}));
    EXPECT_FALSE(pen->hungUp());
}

TEST_F(PtyExchange, FetchSendsOneBlockPerAcknowledgementRepeatsOnRequestAndEnds)
{
    startPen(QStringLiteral("timing paced=yes\n"));
    pc->send({0x04, 0x04, 0x00});
    const QByteArray hi = bytes({0x84, 0x02, 0x48, 0xC1, 0x69, 0xC1, 0x21});
    EXPECT_EQ(pc->read(hi.size()), hi);
    EXPECT_EQ(pen->penBaud(), 9600);
    pc->setSpeed(9600);
    pc->send({0x06});
    EXPECT_EQ(pc->read(hi.size()), hi);
    pc->send({0x05});
    EXPECT_EQ(pc->read(9), bytes({0x84, 0x03, 0x41, 0x03, 0x42, 0x03, 0x43, 0x03, 0x41 ^ 0x42 ^ 0x43 ^ 0x03}));
    pc->send({0x05});
    EXPECT_EQ(pc->read(1), bytes({0x83}));
    EXPECT_EQ(pen->penBaud(), 300);
    // The fetch leaves the memory as it was; the pen is found again afterwards.
    EXPECT_EQ(pen->memory().scans.size(), 2u);
    pc->setSpeed(300);
    pc->send({0x01, 0x00});
    EXPECT_EQ(pc->read(1), bytes({0x80}));
}

TEST_F(PtyExchange, KeptWordsFetchSendsWordRecordsInsteadOfText)
{
    startPen();
    pc->send({0x04, 0x08, 0x01});
    EXPECT_EQ(pc->read(5), bytes({0x84, 0x12, 0x34, 0x56, 0x70}));
    EXPECT_EQ(pen->penBaud(), 115200);
    pc->send({0x05});
    EXPECT_EQ(pc->read(5), bytes({0x84, 0x01, 0x02, 0x03, 0x00}));
    pc->send({0x05});
    EXPECT_EQ(pc->read(1), bytes({0x83}));
}

TEST_F(PtyExchange, EraseClearsTheMemoryAndAnswersWhenDoneIgnoringWhatComesMeanwhile)
{
    startPen();
    pc->send({0x07, 0x00});
    EXPECT_EQ(pc->read(1), bytes({0x83}));
    EXPECT_EQ(pc->readUntilQuiet(), QByteArray()); // the 0x00 came while it was erasing
    const PenMemory m = pen->memory();
    EXPECT_TRUE(m.scans.empty());
    EXPECT_TRUE(m.words.empty());
    EXPECT_EQ(m.status.freePercent, 100);
    pc->send({0x04, 0x00, 0x00});
    EXPECT_EQ(pc->read(1), bytes({0x83})); // an empty pen ends the fetch at once
}

TEST_F(PtyExchange, WriteBackStoresGoodWordsAndAsksAgainForBadOnes)
{
    startPen();
    pc->send({0x07});
    ASSERT_EQ(pc->read(1), bytes({0x83}));
    pc->send({0x08, 0x00, 0x01});
    EXPECT_EQ(pc->read(1), bytes({0x85}));
    pc->send({0x09, 0x12, 0x34, 0x56, 0x71});
    EXPECT_EQ(pc->read(1), bytes({0x86}));
    pc->send({0x09, 0x12, 0x34, 0x56, 0x70});
    EXPECT_EQ(pc->read(1), bytes({0x85}));
    pc->send({0x09, 0xAA, 0x0F, 0x00, 0xA5});
    EXPECT_EQ(pc->read(1), bytes({0x85}));
    pc->send({0x0A});
    EXPECT_EQ(pc->readUntilQuiet(), QByteArray());
    const std::vector<KeptWord> expected = {KeptWord {{0x12, 0x34, 0x56}}, KeptWord {{0xAA, 0x0F, 0x00}}};
    EXPECT_EQ(pen->memory().words, expected);
    // The words come back in the next kept-words fetch.
    pc->send({0x04, 0x00, 0x01});
    EXPECT_EQ(pc->read(5), bytes({0x84, 0x12, 0x34, 0x56, 0x70}));
}

TEST_F(PtyExchange, StatusRecordCarriesConfigurationMemoryBatteryAndVersion)
{
    startPen();
    pc->send({0x02});
    EXPECT_EQ(pc->read(9), bytes({0x82, 0, 1, 0, 1, 100, 3, 1, 22}));
}

TEST_F(PtyExchange, WrittenConfigurationIsAcknowledgedKeptAndReportedBack)
{
    QTemporaryDir dir;
    EmulatorOptions options;
    options.savePath = dir.filePath(QStringLiteral("memory.txt"));
    startPen({}, options);
    pc->send({0x03, 0x00, 0x04, 0x02, 0x00});
    EXPECT_EQ(pc->read(1), bytes({0x83}));
    const PenConfig expected {0, 4, 2, 0};
    EXPECT_EQ(pen->memory().config, expected);
    pc->send({0x02});
    EXPECT_EQ(pc->read(9), bytes({0x82, 0, 4, 2, 0, 100, 3, 1, 22}));
    // The changed memory is kept in the save file, readable as a scenario.
    const Scenario saved = loadScenario(options.savePath);
    EXPECT_EQ(saved.memory, pen->memory());
}

TEST_F(PtyExchange, StrictLineLosesBytesWhileTheSpeedsDiffer)
{
    EmulatorOptions options;
    options.strictLine = true;
    startPen({}, options);
    pc->send({0x04, 0x04, 0x00});
    EXPECT_EQ(pc->readUntilQuiet(), QByteArray()); // the program forgot to switch to 9600 Bd
    pc->setSpeed(9600);
    pc->send({0x06});
    EXPECT_EQ(pc->read(7), bytes({0x84, 0x02, 0x48, 0xC1, 0x69, 0xC1, 0x21}));
    pc->send({0x05});
    ASSERT_EQ(pc->read(9).size(), 9);
    pc->send({0x05});
    EXPECT_EQ(pc->read(1), bytes({0x83}));
    pc->send({0x00}); // still at 9600 Bd while the pen is back at 300
    EXPECT_EQ(pc->readUntilQuiet(), QByteArray());
    pc->setSpeed(300);
    pc->send({0x00});
    EXPECT_EQ(pc->read(1), bytes({0x80}));
}

TEST_F(PtyExchange, WrongCheckByteOnlyOnTheFirstSendingOfTheChosenBlock)
{
    startPen(QStringLiteral("fault bad-check block=1\n"));
    pc->send({0x04, 0x04, 0x00});
    const QByteArray good = bytes({0x84, 0x02, 0x48, 0xC1, 0x69, 0xC1, 0x21});
    const QByteArray first = pc->read(good.size());
    ASSERT_EQ(first.size(), good.size());
    EXPECT_EQ(first.left(6), good.left(6));
    EXPECT_NE(first.back(), good.back());
    pc->send({0x06});
    EXPECT_EQ(pc->read(good.size()), good);
}

TEST_F(PtyExchange, HangupInMidTransferClosesTheLine)
{
    startPen(QStringLiteral("fault hangup block=2 byte=3\n"));
    pc->send({0x04, 0x04, 0x00});
    ASSERT_EQ(pc->read(7).size(), 7);
    pc->send({0x05});
    EXPECT_EQ(pc->read(3), bytes({0x84, 0x03, 0x41}));
    EXPECT_TRUE(pc->waitForHangup());
    // The emulator's thread records the hang-up just after closing the line.
    for (int i = 0; i < 200 && !pen->hungUp(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(pen->hungUp());
}

TEST_F(PtyExchange, LogHoldsEveryByteInBothDirections)
{
    startPen();
    pc->send({0x00, 0x02});
    ASSERT_EQ(pc->read(10).size(), 10);
    pen->stop();
    // However the bytes were grouped into lines, each direction's bytes appear in order.
    QStringList fromPc, fromPen;
    for (const QString& line : pen->logLines()) {
        const QStringList w = line.split(u' ', Qt::SkipEmptyParts);
        if (w.size() > 1 && w[1] == u"pc")
            fromPc += w.mid(2);
        else if (w.size() > 1 && w[1] == u"pen")
            fromPen += w.mid(2);
    }
    EXPECT_EQ(fromPc.join(u' '), QStringLiteral("00 02"));
    EXPECT_EQ(fromPen.join(u' '), QStringLiteral("80 82 00 01 00 01 64 03 01 16"));
}

} // namespace
