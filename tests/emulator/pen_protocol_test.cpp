// SPDX-License-Identifier: GPL-3.0-or-later
// The pen's protocol engine with time as an input: timing, speeds, faults and the records.

#include "pen-emulator/pen_protocol.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <limits>

using namespace vellix::emulator;
using namespace std::chrono_literals;

namespace {

// Each int is narrowed to one char, so values such as 0xC1 become a single raw byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Hang-up markers carry no byte, so only the values that would reach the wire remain.
QByteArray valuesOf(const std::vector<WireByte>& wire)
{
    QByteArray b;
    for (const WireByte& w : wire)
        if (!w.hangup)
            b.append(char(w.value));
    return b;
}

// Passing this to takeDue releases every queued byte whatever its due time.
constexpr Time kForever {std::numeric_limits<Time::rep>::max()};

// A pen driven by hand: bytes go in at chosen times, everything queued comes out.
struct Pen {
    // The callback writes to notes, which is declared before protocol and so is constructed first.
    explicit Pen(const QString& scenario)
        : protocol(parseScenario(scenario), [this](Time, const QString& n) { notes << n; })
    {
    }
    // Feeds the bytes as arriving at the given time, then drains the whole queue.
    std::vector<WireByte> send(std::initializer_list<int> values, Time at)
    {
        protocol.receive(bytes(values), at);
        return protocol.takeDue(kForever);
    }
    QStringList notes;
    PenProtocol protocol;
};

const QString kTwoScans = QStringLiteral(
    "timing latency=0 first-block=0\n"
    "scan quality=3 size=1 | Hi\n"
    "scan quality=0 size=3 | ABC\n");

TEST(PenRecords, BlocksWordsAndStatusAreBuiltAsTheLinkExpectsThem)
{
    const Scan hi = {{0x48, 0xC1}, {0x69, 0xC1}};
    // A text block is 0x84, the count, each character with its attribute, then the XOR of those
    // pairs: 0x48 ^ 0xC1 ^ 0x69 ^ 0xC1 = 0x21; a kept word ends with 0x12 ^ 0x34 ^ 0x56 = 0x70.
    EXPECT_EQ(textBlock(hi), bytes({0x84, 0x02, 0x48, 0xC1, 0x69, 0xC1, 0x21}));
    EXPECT_EQ(textBlock({}), bytes({0x84, 0x00, 0x00}));
    EXPECT_EQ(keptWordRecord(KeptWord {{0x12, 0x34, 0x56}}), bytes({0x84, 0x12, 0x34, 0x56, 0x70}));
    // The status record is 0x82, the four configuration bytes, then the four status values in
    // their given order.
    EXPECT_EQ(statusRecord(PenStatus {40, 2, 2, 5}, PenConfig {1, 0, 1, 0}),
              bytes({0x82, 1, 0, 1, 0, 40, 2, 2, 5}));
}

// 200 characters give 400 data bytes and a 403-byte block; Full XORs all 400, Wrapped only the
// first 400 % 256 = 144.
TEST(PenRecords, LongScanCheckCoversAllBytesOrAWrappedCount)
{
    Scan scan(200);
    for (int i = 0; i < 200; ++i)
        scan[i] = PenChar {std::uint8_t(0x20 + (i * 7) % 90), makeAttr(i % 4, (i / 3) % 4)};
    std::uint8_t all = 0, wrapped = 0;
    const QByteArray full = textBlock(scan, LongScanCheck::Full);
    for (int i = 0; i < 400; ++i) {
        all ^= std::uint8_t(full[2 + i]);
        if (i < 400 % 256)
            wrapped ^= std::uint8_t(full[2 + i]);
    }
    ASSERT_NE(all, wrapped); // otherwise the case shows nothing
    EXPECT_EQ(std::uint8_t(full.back()), all);
    EXPECT_EQ(std::uint8_t(textBlock(scan, LongScanCheck::Wrapped).back()), wrapped);
    EXPECT_EQ(full.size(), 403);
}

TEST(PenTiming, EraseAnswersAfterItsTimeAndIgnoresWhatComesMeanwhile)
{
    Pen pen(QStringLiteral("timing erase=3000\nscan | x\nword 1 2 3\n"));
    // With erase=3000 the answer is due at 3000 ms, but the memory is already empty on arrival.
    pen.protocol.receive(bytes({0x07}), 0ms);
    ASSERT_TRUE(pen.protocol.nextDue().has_value());
    EXPECT_EQ(*pen.protocol.nextDue(), Time(3000ms));
    EXPECT_TRUE(pen.protocol.memory().scans.empty());
    EXPECT_TRUE(pen.protocol.memory().words.empty());
    // This 0x00 comes during the erase: nothing is out one ms before the due time, and afterwards
    // only the 0x83 is queued.
    pen.protocol.receive(bytes({0x00}), 1000ms);
    EXPECT_TRUE(pen.protocol.takeDue(2999ms).empty());
    const auto done = pen.protocol.takeDue(kForever);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].value, 0x83);
    EXPECT_EQ(valuesOf(pen.send({0x00}, 3000ms)), bytes({0x80}));
}

TEST(PenTiming, PacedBytesLeaveAtTheLineSpeedAndRepliesWaitForTheLine)
{
    // Paced bytes start after the latency and follow one byteTime apart, so byte i of the find and
    // status answer leaves at 10 ms + i * byteTime(300).
    Pen pen(QStringLiteral("timing latency=10 first-block=250 paced=yes\nscan | Hi\n"));
    const auto status = pen.send({0x02, 0x00}, 0ms);
    ASSERT_EQ(status.size(), 10u);
    for (size_t i = 0; i < status.size(); ++i) {
        EXPECT_EQ(status[i].at, Time(10ms) + Time(i * byteTime(300).count())) << i;
        EXPECT_EQ(status[i].baud, 300);
    }
    EXPECT_EQ(byteTime(300), Time(36'666'666));

    // Index 8 switches to 115200 Bd, and the block waits 250 ms after the 1 s request, so it
    // starts at 1250 ms.
    const auto block = pen.send({0x04, 0x08, 0x00}, 1s);
    ASSERT_EQ(block.size(), 7u);
    for (size_t i = 0; i < block.size(); ++i) {
        EXPECT_EQ(block[i].at, Time(1250ms) + Time(i * byteTime(115200).count())) << i;
        EXPECT_EQ(block[i].baud, 115200);
    }
    const auto end = pen.send({0x05}, 2s);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].baud, 115200); // the end mark still goes at the transfer's speed
    // After the end mark the pen is back at 300 Bd, so the next find answers at that speed.
    const auto found = pen.send({0x00}, 3s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].baud, 300);
}

TEST(PenTiming, UnpacedRepliesLeaveAllAtOnce)
{
    Pen pen(QStringLiteral("timing latency=7\n"));
    // Without pacing all nine bytes share the arrival time plus the 7 ms latency.
    const auto status = pen.send({0x02}, 100ms);
    ASSERT_EQ(status.size(), 9u);
    for (const WireByte& w : status)
        EXPECT_EQ(w.at, Time(107ms));
}

TEST(PenSpeed, FetchSwitchesToTheRequestedSpeedAndBackAtTheEnd)
{
    // The speed parameter indexes this list; 9 and 255 lie outside it and keep 300 Bd.
    const int expected[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 300, 300};
    const int indexes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255};
    for (size_t i = 0; i < std::size(indexes); ++i) {
        Pen pen(kTwoScans);
        const auto first = pen.send({0x04, indexes[i], 0x00}, 0ms);
        EXPECT_EQ(pen.protocol.baud(), expected[i]) << indexes[i];
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first[0].baud, expected[i]);
        // With two scans the first 0x05 brings the second block and the next one the end mark.
        pen.send({0x05}, 10ms);
        pen.send({0x05}, 20ms);
        EXPECT_EQ(pen.protocol.baud(), 300) << indexes[i];
    }
}

TEST(PenSpeed, AnotherCommandStopsTheTransferAndDropsWhatIsNotYetSent)
{
    Pen pen(QStringLiteral("timing first-block=100\nscan | Hi\n"));
    pen.protocol.receive(bytes({0x04, 0x06, 0x00}), 0ms);
    EXPECT_EQ(pen.protocol.baud(), 38400);
    // A 0x01 before the block's 100 ms delay ran out ends the transfer: the block never leaves,
    // 0x01 gets no reply and the speed returns to 300.
    pen.protocol.receive(bytes({0x01}), 50ms);
    EXPECT_TRUE(pen.protocol.takeDue(kForever).empty());
    EXPECT_EQ(pen.protocol.baud(), 300);

    // The 0x00 at 1050 ms comes before the block was due at 1100 ms, so it likewise ends the fetch
    // and is answered as a find.
    pen.protocol.receive(bytes({0x04, 0x06, 0x00}), 1s);
    EXPECT_EQ(valuesOf(pen.send({0x00}, 1050ms)), bytes({0x80})); // a new search
    EXPECT_EQ(pen.protocol.baud(), 300);
    EXPECT_TRUE(valuesOf(pen.send({0x05}, 1100ms)).isEmpty()); // no transfer runs any more
}

TEST(PenSpeed, ARepeatAskedBeforeTheFirstBlockLeftBringsItOnce)
{
    Pen pen(QStringLiteral("timing first-block=250\nscan | Hi\n"));
    pen.protocol.receive(bytes({0x04, 0x04, 0x00}), 0ms);
    // The repeat comes before the 250 ms delay ran out, and the block leaves once, at the time of
    // the repeat.
    pen.protocol.receive(bytes({0x06}), 100ms);
    const auto wire = pen.protocol.takeDue(kForever);
    EXPECT_EQ(valuesOf(wire), bytes({0x84, 0x02, 0x48, 0xC1, 0x69, 0xC1, 0x21}));
    ASSERT_FALSE(wire.empty());
    EXPECT_EQ(wire[0].at, Time(100ms));
}

TEST(PenCommands, ParameterBytesThatStopComingAreDropped)
{
    Pen pen(QStringLiteral("timing param-timeout=1000\n"));
    // Only one of four record bytes arrives, so after the timeout the partial command is dropped
    // and the 0x00 at 2 s is a find.
    EXPECT_TRUE(pen.send({0x03, 0x01}, 0ms).empty());
    EXPECT_EQ(valuesOf(pen.send({0x00}, 2s)), bytes({0x80}));
    EXPECT_EQ(pen.protocol.memory().config, PenConfig {});
    // Within the time the rest completes the command.
    pen.send({0x03, 0x01}, 3s);
    // The last three bytes come within the timeout, so the record 01 02 03 01 is taken.
    EXPECT_EQ(valuesOf(pen.send({0x02, 0x03, 0x01}, 3500ms)), bytes({0x83}));
    EXPECT_EQ(pen.protocol.memory().config, (PenConfig {1, 2, 3, 1}));
}

TEST(PenCommands, ConfigurationKeepsLanguagesThePenDoesNotKnow)
{
    struct Case {
        QByteArray record;
        PenConfig expected;
    };
    const Case cases[] = {
        {bytes({0x00, 0x04, 0x02, 0x00}), {0, 4, 2, 0}},
        {bytes({0x07, 0x01, 0x01, 0x01}), {1, 1, 1, 1}},       // any mode but 0 translates
        {bytes({0x00, 0xFF, 0x05, 0x02}), {0, 0, 0, 1}},       // no selection, unknown, target beyond ENGLISH
    };
    for (const Case& c : cases) {
        Pen pen {QString()};
        // The table shows how each record byte is mapped: source 0x02 is kept, while target 0x02
        // becomes 1.
        pen.protocol.receive(QByteArray(1, char(0x03)) + c.record, 0ms);
        EXPECT_EQ(valuesOf(pen.protocol.takeDue(kForever)), bytes({0x83}));
        EXPECT_EQ(pen.protocol.memory().config, c.expected) << c.record.toHex().toStdString();
    }
}

TEST(PenCommands, WriteBackNeedsItsTwoParameterBytes)
{
    Pen pen {QString()};
    // With 0x02 as second parameter nothing answers and the following 0x09 is ignored; 0x00 0x01
    // gets 0x85.
    EXPECT_TRUE(pen.send({0x08, 0x00, 0x02}, 0ms).empty());
    EXPECT_TRUE(pen.send({0x09}, 10ms).empty()); // not in a write-back: ignored
    EXPECT_TRUE(pen.protocol.memory().words.empty());
    EXPECT_EQ(valuesOf(pen.send({0x08, 0x00, 0x01}, 20ms)), bytes({0x85}));
}

// Sends of block 1: the first, then repeats on 0x06.
std::vector<QByteArray> sendingsOfFirstBlock(const QString& faults, int count)
{
    Pen pen(kTwoScans + faults);
    std::vector<QByteArray> out;
    // The first sending answers a fetch at index 4; each later one answers a 0x06 sent 10 ms after
    // the one before.
    out.push_back(valuesOf(pen.send({0x04, 0x04, 0x00}, 0ms)));
    for (int i = 1; i < count; ++i)
        out.push_back(valuesOf(pen.send({0x06}, Time(i * 10ms))));
    return out;
}

TEST(PenFaults, BlockFaultsHitTheChosenSendings)
{
    const QByteArray good = bytes({0x84, 0x02, 0x48, 0xC1, 0x69, 0xC1, 0x21});
    QByteArray badCheck = good;
    badCheck[6] = char(0x21 ^ 0xFF);
    struct Case {
        const char* fault;
        std::vector<QByteArray> expected;
    };
    // Indexes count from the block's first byte: dropping byte 2 removes 0x48; extra inserts
    // before the index, so byte 7, the block length, appends and byte 99 changes nothing; without
    // times only the first sending is hit.
    const Case cases[] = {
        {"fault bad-check block=1 times=2\n", {badCheck, badCheck, good}},
        {"fault bad-check block=2 times=all\n", {good, good, good}},
        {"fault drop block=1 byte=2\n", {bytes({0x84, 0x02, 0xC1, 0x69, 0xC1, 0x21}), good}},
        {"fault extra block=1 byte=1 value=0x55\n", {bytes({0x84, 0x55, 0x02, 0x48, 0xC1, 0x69, 0xC1, 0x21}), good}},
        {"fault extra block=1 byte=7 value=0x55 times=all\n", {good + bytes({0x55}), good + bytes({0x55})}},
        {"fault drop block=1 byte=99\n", {good, good}},
        {"fault drop block=1 byte=6\nfault extra block=1 byte=0 value=0x99\n", {bytes({0x99}) + good.left(6), good}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sendingsOfFirstBlock(QString::fromLatin1(c.fault), int(c.expected.size())), c.expected) << c.fault;
}

TEST(PenFaults, NoAnswerSkipsTheFirstCommandsOrAll)
{
    // times=2 silences only the first two status requests, while times=all silences every find.
    Pen pen(QStringLiteral("fault no-answer command=0x02 times=2\nfault no-answer command=0x00 times=all\n"));
    EXPECT_TRUE(pen.send({0x02}, 0ms).empty());
    EXPECT_TRUE(pen.send({0x02}, 1s).empty());
    EXPECT_EQ(pen.send({0x02}, 2s).size(), 9u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(pen.send({0x00}, Time(3s + i * 1s)).empty());
    // A configuration without answer is not taken either.
    Pen deaf(QStringLiteral("fault no-answer command=0x03\n"));
    EXPECT_TRUE(deaf.send({0x03, 1, 1, 1, 1}, 0ms).empty());
    EXPECT_EQ(deaf.protocol.memory().config, PenConfig {});
}

TEST(PenFaults, HangupEndsTheLineAndEverythingAfterIt)
{
    Pen onErase(QStringLiteral("fault hangup command=0x07\n"));
    // The hang-up takes the place of the erase's answer, and the 0x00 after it gets nothing.
    const auto wire = onErase.send({0x07, 0x00}, 0ms);
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_TRUE(wire[0].hangup);
    EXPECT_TRUE(onErase.protocol.hangupQueued());

    Pen inBlock(kTwoScans + QStringLiteral("fault hangup block=1 byte=4\n"));
    // byte=4 lets four bytes of block 1 out, then queues the hang-up; even a repeat brings nothing
    // after it.
    const auto part = inBlock.send({0x04, 0x04, 0x00}, 0ms);
    ASSERT_EQ(part.size(), 5u);
    EXPECT_EQ(valuesOf(part), bytes({0x84, 0x02, 0x48, 0xC1}));
    EXPECT_TRUE(part.back().hangup);
    EXPECT_TRUE(inBlock.send({0x06}, 10ms).empty());
}

TEST(PenFaults, RandomFaultsFollowTheirRateAndRepeatWithTheSeed)
{
    const QString status = QStringLiteral("status version=1.22 free=40 battery=2\n");
    const QByteArray clean = valuesOf(Pen(status).send({0x02}, 0ms));

    // Noise at rate=1 must flip exactly one bit in each byte, tested as a non-zero XOR difference
    // that is a power of two, and seed 7 must repeat the same bytes.
    const QByteArray noisy = valuesOf(Pen(status + "fault noise rate=1\nseed 7\n").send({0x02}, 0ms));
    ASSERT_EQ(noisy.size(), clean.size());
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const std::uint8_t diff = std::uint8_t(noisy[i] ^ clean[i]);
        EXPECT_TRUE(diff != 0 && (diff & (diff - 1)) == 0) << "byte " << i << " differs in other than one bit";
    }
    EXPECT_EQ(valuesOf(Pen(status + "fault noise rate=1\nseed 7\n").send({0x02}, 0ms)), noisy);

    // Drop at rate=1 removes every byte, extra puts 0x55 after each one, and rate=0 leaves the
    // reply untouched.
    EXPECT_TRUE(valuesOf(Pen(status + "fault drop rate=1\n").send({0x02}, 0ms)).isEmpty());
    QByteArray doubled;
    for (char c : clean)
        doubled += QByteArray(1, c) + char(0x55);
    EXPECT_EQ(valuesOf(Pen(status + "fault extra rate=1 value=0x55\n").send({0x02}, 0ms)), doubled);
    EXPECT_EQ(valuesOf(Pen(status + "fault noise rate=0\n").send({0x02}, 0ms)), clean);
}

} // namespace
