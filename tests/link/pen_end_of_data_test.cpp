// SPDX-License-Identifier: GPL-3.0-or-later
// The emulated pen at the end of its data, as the link relies on it: a repeat request after
// the end marker brings the end marker again (a damaged one is asked for again like any
// block), and the pen is back at 300 Bd for the erase that follows a kept-word fetch.
#include "pen-emulator/pen_protocol.h"
#include "pen-emulator/scenario.h"

#include <gtest/gtest.h>

using namespace vellix::emulator;
using namespace std::chrono_literals;

namespace {

struct Sent {
    std::vector<std::uint8_t> bytes;
    std::vector<int> bauds;
};

Sent take(PenProtocol& pen, Time now)
{
    Sent out;
    for (const WireByte& w : pen.takeDue(now)) {
        out.bytes.push_back(w.value);
        out.bauds.push_back(w.baud);
    }
    return out;
}

void send(PenProtocol& pen, std::initializer_list<std::uint8_t> bytes, Time now)
{
    const QByteArray data(reinterpret_cast<const char*>(std::data(bytes)), qsizetype(bytes.size()));
    pen.receive(data, now);
}

PenProtocol penWithOneScan()
{
    return PenProtocol(parseScenario(QStringLiteral(
        "timing latency=1 first-block=10\n"
        "word 0x01 0x02 0x03\n"
        "scan quality=3 size=1 | ab\n")));
}

} // namespace

TEST(PenEndOfData, RepeatRequestAfterTheEndBringsTheEndMarkerAgain)
{
    struct Case {
        const char* name;
        std::uint8_t request;
        Time after;   // from the end marker
        int baud;     // the speed the answer goes at
    };
    const Case cases[] = {
        {"repeat at once", 0x06, 50ms, 115200},
        {"acknowledgement at once", 0x05, 50ms, 115200},
        {"repeat after the pen went back to 300 Bd", 0x06, 500ms, 300},
    };
    for (const Case& c : cases) {
        PenProtocol pen = penWithOneScan();
        send(pen, {0x04, 0x08, 0x00}, 0ms);
        EXPECT_EQ(take(pen, 100ms).bytes.front(), 0x84) << c.name;
        send(pen, {0x05}, 100ms);
        const Sent end = take(pen, 200ms);
        ASSERT_EQ(end.bytes, (std::vector<std::uint8_t>{0x83})) << c.name;
        EXPECT_EQ(pen.baud(), 300) << c.name;
        EXPECT_EQ(pen.lingeringBaud(250ms), 115200) << c.name << ": the fetch speed is still heard";
        EXPECT_EQ(pen.lingeringBaud(700ms), 0) << c.name;

        take(pen, 200ms + c.after);
        send(pen, {c.request}, 200ms + c.after);
        const Sent again = take(pen, 300ms + c.after);
        EXPECT_EQ(again.bytes, (std::vector<std::uint8_t>{0x83})) << c.name;
        EXPECT_EQ(again.bauds, (std::vector<int>{c.baud})) << c.name;
    }
}

TEST(PenEndOfData, AnyOtherCommandEndsIt)
{
    PenProtocol pen = penWithOneScan();
    send(pen, {0x04, 0x08, 0x00}, 0ms);
    take(pen, 100ms);
    send(pen, {0x05}, 100ms);
    take(pen, 200ms);
    send(pen, {0x01}, 210ms);
    EXPECT_EQ(pen.baud(), 300);
    send(pen, {0x06}, 220ms);
    EXPECT_TRUE(take(pen, 400ms).bytes.empty()) << "after the end of the connection a repeat is no command";
}

TEST(PenEndOfData, BackAt300BdForTheEraseAfterAKeptWordFetch)
{
    PenProtocol pen = penWithOneScan();
    send(pen, {0x04, 0x08, 0x01}, 0ms);
    EXPECT_EQ(take(pen, 100ms).bytes.front(), 0x84);
    send(pen, {0x05}, 100ms);
    ASSERT_EQ(take(pen, 200ms).bytes, (std::vector<std::uint8_t>{0x83}));
    EXPECT_EQ(pen.baud(), 300);
    send(pen, {0x07}, 500ms); // the program's erase, 300 ms after the end marker
    EXPECT_TRUE(pen.memory().scans.empty());
    EXPECT_TRUE(pen.memory().words.empty());
}
