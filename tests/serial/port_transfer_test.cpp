// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes through an open port on a pseudo-terminal: order, peeking, flushing, speed changes,
// closed-port answers and a line that hangs up.

#include "link/serial/t_apd_com_port.h"
#include "pty_line.h"

#include <gtest/gtest.h>
#include <memory>
#include <numeric>

namespace vellix {
namespace {

using test::kindOf;
using test::PtyLine;
using test::waitUntil;

// Gives n bytes counting up from first and wrapping at 256 because of uint8_t; sequence(256) holds
// each byte value once, and sequence(9000, 7) runs 7 to 255, then 0, 1 and on.
std::vector<std::uint8_t> sequence(std::size_t n, std::uint8_t first = 0)
{
    std::vector<std::uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// A pen-link port open on COM1, a pseudo-terminal whose master plays the pen.
class OpenPort : public ::testing::Test {
protected:
    // Members are built before SetUp runs, so pen and other already have paths; COM1 is the pen,
    // COM2 the second line, and any other number is unknown.
    void SetUp() override
    {
        port.setDeviceResolver([this](int n) { return n == 1 ? pen.device() : n == 2 ? other.device() : QString(); });
        port.setComNumber(1);
        port.open();
    }
    void receive(const std::vector<std::uint8_t>& bytes)
    {
        // Waiting for before plus the new count lets receive add to bytes that are already
        // buffered.
        const std::size_t before = port.bytesWaiting();
        pen.write(bytes);
        ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() >= before + bytes.size(); }));
    }
    // The pen stops our transmitter with XOFF, or lets it run again with XON; the byte
    // after it shows that the line has handled it (the flow characters themselves are
    // taken by the line, not received).
    void stopLine() { handleFlowByte(0x13); }
    void resumeLine() { handleFlowByte(0x11); }
    void handleFlowByte(std::uint8_t flow)
    {
        // The wait expects exactly one byte, so this helper needs the receive buffer to be empty
        // when it is called.
        pen.write({flow, 0x42});
        ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 1; }));
        ASSERT_EQ(port.readByte(), 0x42);
    }
    std::vector<std::uint8_t> readAll()
    {
        std::vector<std::uint8_t> bytes;
        // Drains until byteReady is false, so on an empty port it returns an empty vector.
        while (port.byteReady())
            bytes.push_back(port.readByte());
        return bytes;
    }

    PtyLine pen;
    PtyLine other;
    // Declared after pen and other, the port is destroyed before them and closes while both
    // pseudo-terminals still exist.
    TApdComPort port {ComPortSettings::penLink()};
};

TEST_F(OpenPort, EveryByteValuePassesUnchangedBothWays)
{
    // Control characters, XON/XOFF, CR/LF and 0xFF included: nothing is a signal, an echo
    // or a translation on this line.
    const std::vector<std::uint8_t> all = sequence(256);
    // All 256 bytes fit in the receive buffer, so they can arrive in full before any is read.
    receive(all);
    EXPECT_EQ(readAll(), all);
    for (const std::uint8_t b : all)
        port.sendByte(b);
    // Sent one at a time, the 256 bytes must come out of the master unchanged and in order.
    EXPECT_EQ(pen.read(all.size()), all);
}

TEST_F(OpenPort, PeekCountsFromOneAndTakesNothing)
{
    receive({0x84, 0x02, 0x41});
    // Positions count from 1 at the oldest waiting byte, so with three waiting only 1 to 3 are
    // valid; 0 and 4 both raise BufferIsEmpty.
    EXPECT_EQ(port.peekByte(1), 0x84);
    EXPECT_EQ(port.peekByte(3), 0x41) << "n = bytes waiting is the newest byte";
    EXPECT_EQ(kindOf([&] { port.peekByte(4); }), ComErrorKind::BufferIsEmpty);
    EXPECT_EQ(kindOf([&] { port.peekByte(0); }), ComErrorKind::BufferIsEmpty);
    EXPECT_EQ(port.bytesWaiting(), 3);
    EXPECT_EQ(port.readByte(), 0x84);
    // After one read, position 1 moves to the next oldest byte.
    EXPECT_EQ(port.peekByte(1), 0x02);
    EXPECT_EQ(readAll(), (std::vector<std::uint8_t> {0x02, 0x41}));
    EXPECT_FALSE(port.byteReady());
    EXPECT_EQ(kindOf([&] { port.readByte(); }), ComErrorKind::BufferIsEmpty);
}

TEST_F(OpenPort, AFullReceiveRingKeepsTheRestInTheDriverWithoutLoss)
{
    // 9000 bytes exceed the 8192 the ring holds, so 808 must wait in the driver.
    const std::vector<std::uint8_t> sent = sequence(9000, 7);
    pen.write(sent);
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 8192; }));
    std::vector<std::uint8_t> got;
    // Reading 1000 frees that much room; 8192 - 1000 + 808 = 8000 should then be waiting once the
    // driver's bytes move in.
    for (int i = 0; i < 1000; ++i)
        got.push_back(port.readByte());
    // Room again: the reader takes up what waited in the driver.
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 8000; }));
    const std::vector<std::uint8_t> rest = readAll();
    got.insert(got.end(), rest.begin(), rest.end());
    // The joined reads must equal what was sent, in order, so none of the 808 were lost or
    // reordered.
    EXPECT_EQ(got, sent);
}

TEST_F(OpenPort, FlushInputEmptiesTheRingAndTheDriver)
{
    pen.write(sequence(9000));
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 8192; }));
    // One flush must drop both the 8192 bytes in the ring and the 808 held in the driver.
    port.flushInput();
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_FALSE(port.byteReady());
    // What the driver held is gone too: the next byte to arrive is the next one read.
    receive({0xA5});
    EXPECT_EQ(port.bytesWaiting(), 1);
    EXPECT_EQ(port.readByte(), 0xA5);
}

TEST_F(OpenPort, FlushOutputDiscardsWhatTheLineHasNotTaken)
{
    // With software flow on transmit, the pen's XOFF stops output, so the bytes sent next stay
    // queued and outputFree can be measured.
    port.setSwFlowOptions(SWFlowMode::swfTransmit);
    stopLine();
    for (const std::uint8_t b : sequence(10, 0x60))
        port.sendByte(b);
    // Ten queued bytes lower the free space by ten from the 2078 it shows when empty.
    EXPECT_EQ(port.outputFree(), 2078u - 10u);
    port.flushOutput();
    EXPECT_EQ(port.outputFree(), 2078u);
    resumeLine();
    port.sendByte(0x44);
    // After XON only 0x44 may arrive; any of 0x60 to 0x69 arriving first would mean the flush left
    // them queued.
    EXPECT_EQ(pen.read(1), std::vector<std::uint8_t> {0x44}) << "a flushed byte reached the line";
}

TEST_F(OpenPort, AFullOutputBufferRefusesTheByte)
{
    port.setSwFlowOptions(SWFlowMode::swfTransmit);
    stopLine();
    // 2078 single bytes fill the stopped queue exactly; the cast makes i wrap through the byte
    // values.
    for (std::size_t i = 0; i < 2078; ++i)
        port.sendByte(static_cast<std::uint8_t>(i));
    EXPECT_EQ(port.outputFree(), 0u);
    EXPECT_EQ(kindOf([&] { port.sendByte(0xEE); }), ComErrorKind::OutputBufferTooSmall);
    resumeLine();
    // After XON the whole queue reaches the master within read's deadline.
    EXPECT_EQ(pen.read(2078).size(), 2078u);
}

TEST_F(OpenPort, SpeedChangesWhileOpenKeepReceivedBytes)
{
    receive({1, 2, 3});
    // Changing speed on an open port must neither reopen it nor drop the three bytes already
    // received.
    port.setBaud(115200);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.baud(), 115200);
    EXPECT_EQ(port.lineReport()->baud, 115200);
    EXPECT_EQ(port.bytesWaiting(), 3);

    // A speed the driver has no constant for is refused; nothing else changes.
    EXPECT_EQ(kindOf([&] { port.setBaud(14400); }), ComErrorKind::NotSupported);
    EXPECT_EQ(port.baud(), 115200);
    EXPECT_EQ(port.lineReport()->baud, 115200);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(readAll(), (std::vector<std::uint8_t> {1, 2, 3}));

    // After the speed is set back to 300, a byte still crosses the line from end to end.
    port.setBaud(300);
    port.sendByte(0x01);
    EXPECT_EQ(pen.read(1), std::vector<std::uint8_t> {0x01});
}

TEST_F(OpenPort, AnUnsupportedSpeedKeepsThePortFromOpening)
{
    port.close();
    // While the port is closed, setBaud only stores 12345; the refusal comes at open, which leaves
    // the port closed.
    port.setBaud(12345);
    EXPECT_EQ(kindOf([&] { port.open(); }), ComErrorKind::NotSupported);
    EXPECT_FALSE(port.isOpen());
    port.setBaud(9600);
    port.open();
    EXPECT_EQ(port.lineReport()->baud, 9600);
}

TEST_F(OpenPort, SameNumberKeepsThePortAnotherReopensOnIt)
{
    receive({0x80});
    // Setting the number the port already has keeps the connection, as the byte still waiting
    // shows.
    port.setComNumber(1);
    EXPECT_EQ(port.bytesWaiting(), 1) << "the same number must not reopen";

    // A different number on an open port moves it to COM2 at once, and the new connection starts
    // with an empty buffer.
    port.setComNumber(2);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.comNumber(), 2);
    EXPECT_EQ(port.bytesWaiting(), 0);
    other.write({0x33});
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 1; }));
    port.sendByte(0x34);
    EXPECT_EQ(other.read(1), std::vector<std::uint8_t> {0x34});

    // The first device is free again for anyone.
    TApdComPort second(ComPortSettings::penLink());
    // Once the port has moved to COM2, a second port can take the pen's device.
    second.setDeviceResolver([this](int) { return pen.device(); });
    second.setComNumber(1);
    second.open();
    EXPECT_TRUE(second.isOpen());
}

TEST_F(OpenPort, ReopeningOnAMissingNumberLeavesItClosed)
{
    // The resolver knows no 5, so the reopen fails; the number is stored all the same and the port
    // ends up closed.
    EXPECT_EQ(kindOf([&] { port.setComNumber(5); }), ComErrorKind::BadId);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.comNumber(), 5);
}

TEST_F(OpenPort, AClosedPortAnswersQueriesAndRefusesByteOperations)
{
    receive({9});
    port.close();
    EXPECT_FALSE(port.isOpen());
    // Queries on a closed port answer without raising: nothing waiting, not ready, no output room
    // and no line report.
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_FALSE(port.byteReady());
    EXPECT_EQ(port.outputFree(), 0u);
    EXPECT_FALSE(port.lineReport().has_value());

    const std::pair<const char*, std::function<void()>> operations[] = {
        {"peek", [&] { port.peekByte(1); }},
        {"read", [&] { port.readByte(); }},
        {"send", [&] { port.sendByte(1); }},
        {"flush input", [&] { port.flushInput(); }},
        {"flush output", [&] { port.flushOutput(); }},
    };
    for (const auto& [name, operation] : operations) {
        EXPECT_EQ(kindOf(operation), ComErrorKind::BadHandle) << name;
        EXPECT_FALSE(port.isOpen()) << name << " opened the port by itself";
    }

    // Settings changed while closed are only stored.
    port.setBaud(57600);
    // While closed, COM2 and 57600 are only stored; the auto-open below uses both.
    port.setComNumber(2);
    EXPECT_FALSE(port.isOpen());

    // With AutoOpen the byte operations open the port themselves.
    port.setAutoOpen(true);
    // readByte opens the port itself, then finds nothing waiting on the fresh COM2 line and raises
    // BufferIsEmpty.
    EXPECT_EQ(kindOf([&] { port.readByte(); }), ComErrorKind::BufferIsEmpty);
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.lineReport()->baud, 57600);
}

TEST_F(OpenPort, TheLastByteBeforeCloseReachesTheLine)
{
    // The pen reads the queued byte after close has returned, so close lets it leave first.
    port.sendByte(0x01);
    port.close();
    EXPECT_EQ(pen.read(1), std::vector<std::uint8_t> {0x01});
}

// A port open on a pen line that the test hangs up.
class HungUpPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda reads device at each open, so replacing device makes the next open use the
        // new line.
        port.setDeviceResolver([this](int) { return device; });
        port.setComNumber(1);
        port.open();
    }
    // Hangs up and waits until the operation, which needs the device, notices.
    void hangUpNoticedBy(const char* name, const std::function<void()>& operation)
    {
        // Closing the master side is the hang-up that the port on the slave side has to notice.
        pen->pair.closeMaster();
        EXPECT_TRUE(waitUntil([&] {
            try {
                operation();
                return false;
            } catch (const ComPortError& e) {
                // Before the loss shows, reading finds an empty buffer, as on a quiet line.
                if (e.kind() == ComErrorKind::BufferIsEmpty)
                    return false;
                EXPECT_EQ(e.kind(), ComErrorKind::DeviceGone) << name << ": " << e.message().toStdString();
                EXPECT_TRUE(e.message().startsWith(device + " is no longer available")) << e.message().toStdString();
                return true;
            }
        })) << name << " never noticed the hang-up";
    }

    // pen is held by pointer so a test can replace the far end with a new pseudo-terminal; member
    // order gives device pen's path as it is built.
    std::unique_ptr<PtyLine> pen = std::make_unique<PtyLine>();
    QString device = pen->device();
    TApdComPort port {ComPortSettings::penLink()};
};

TEST_F(HungUpPort, BytesReceivedBeforeAreReadThenEveryOperationRaises)
{
    pen->write({0x84, 0x01});
    ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 2; }));
    // Flushing output serves here only to wait until the loss has been noticed.
    hangUpNoticedBy("flush output", [&] { port.flushOutput(); });

    EXPECT_TRUE(port.isOpen());
    // The port stays open after the hang-up and keeps the two bytes received earlier, readable by
    // count, peek and read.
    EXPECT_EQ(port.bytesWaiting(), 2);
    EXPECT_TRUE(port.byteReady());
    EXPECT_EQ(port.peekByte(2), 0x01);
    // Past the buffered bytes a peek reports the lost device, not an empty buffer.
    EXPECT_EQ(kindOf([&] { port.peekByte(3); }), ComErrorKind::DeviceGone) << "not just an empty buffer";
    EXPECT_EQ(port.readByte(), 0x84);
    EXPECT_EQ(port.readByte(), 0x01);

    const std::pair<const char*, std::function<void()>> operations[] = {
        {"bytes waiting", [&] { port.bytesWaiting(); }},
        {"byte ready", [&] { port.byteReady(); }},
        {"peek", [&] { port.peekByte(1); }},
        {"read", [&] { port.readByte(); }},
        {"send", [&] { port.sendByte(1); }},
        {"flush input", [&] { port.flushInput(); }},
        {"flush output", [&] { port.flushOutput(); }},
        {"set speed", [&] { port.setBaud(9600); }},
    };
    // Once the buffer is empty every operation, queries included, raises DeviceGone; the failed
    // setBaud leaves the speed at 300.
    for (const auto& [name, operation] : operations)
        EXPECT_EQ(kindOf(operation), ComErrorKind::DeviceGone) << name;
    EXPECT_EQ(port.baud(), 300);
    EXPECT_TRUE(port.isOpen());
    // close still works on a lost device and clears what was buffered.
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.bytesWaiting(), 0);
}

TEST_F(HungUpPort, EachOperationThatNeedsTheDeviceNoticesTheHangUp)
{
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"send", [&] { port.sendByte(1); }},
        {"flush input", [&] { port.flushInput(); }},
        {"flush output", [&] { port.flushOutput(); }},
        {"set speed", [&] { port.setBaud(port.baud() == 300 ? 9600 : 300); }},
        {"bytes waiting", [&] { port.bytesWaiting(); }},
        {"read", [&] { port.readByte(); }},
    };
    for (const auto& [name, operation] : operations) {
        // Each pass hangs up the current pen, so every operation meets a hang-up of its own on a
        // fresh line.
        hangUpNoticedBy(name, operation);
        // Opening again starts from scratch, here on a pen that came back on a new line.
        pen = std::make_unique<PtyLine>();
        device = pen->device();
        // Opening after a hang-up works like a first open, and a new byte read back shows it
        // reached the new line.
        port.open();
        ASSERT_TRUE(port.isOpen()) << name;
        pen->write({0x81});
        ASSERT_TRUE(waitUntil([&] { return port.bytesWaiting() == 1; })) << name;
        EXPECT_EQ(port.readByte(), 0x81) << name;
    }
}

TEST(PortHangUp, ClosingAPortWhoseDeviceVanishedDoesNotWait)
{
    PtyLine pen;
    TApdComPort port(ComPortSettings::penLink());
    port.setDeviceResolver([&](int) { return pen.device(); });
    port.setComNumber(1);
    port.open();
    pen.pair.closeMaster();
    // flushInput is retried until it raises, so close runs only after the port has seen the loss.
    ASSERT_TRUE(waitUntil([&] {
        try {
            port.flushInput();
            return false;
        } catch (const ComPortError&) {
            return true;
        }
    }));
    // close must return without waiting and leave the port closed and empty.
    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.bytesWaiting(), 0);
}

} // namespace
} // namespace vellix
