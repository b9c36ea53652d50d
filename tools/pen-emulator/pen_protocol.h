// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen's side of every exchange. The engine is fed the bytes the program sends, with the
// time they arrived, and answers by queueing bytes with the time each is due to leave the
// pen; the driver writes them when that time comes. Time is an input, never read from a
// clock here, so the exchanges can be tried step by step and the timing checked exactly.
//
// What the pen does with each command byte:
//   0x00        -> 0x80
//   0x01        ends the connection (a running transfer stops, the line goes back to 300 Bd)
//   0x02        -> 0x82 and the status record
//   0x03 m a b c takes the configuration -> 0x83
//   0x04 s k    switches to speed index s, then sends its text blocks (k = 0) or its kept-word
//               records (k = 1) one per 0x05, the last one again on 0x06, and 0x83 at the end;
//               a 0x05 or 0x06 cuts off what has not gone out yet. After the end marker the
//               pen is back at 300 Bd, but for a moment it still hears the fetch speed; a
//               0x05 or 0x06 then brings the end marker again (it is the last thing the pen
//               sent), until another command comes
//   0x07        erases text and kept words -> 0x83 when the erase is done; deaf until then
//   0x08 00 01  -> 0x85, then per 0x09 w0 w1 w2 c: stores the word -> 0x85, or 0x86 when
//               its check fails; 0x0A ends
// Any other command byte in the middle of a transfer stops the transfer and is obeyed.

#include "pen-emulator/scenario.h"

#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace vellix::emulator {

using Time = std::chrono::nanoseconds;  // since the emulator started

struct WireByte {
    Time at {};              // when it leaves the pen
    std::uint8_t value = 0;
    int baud = 300;          // the pen's line speed while it is sent
    bool hangup = false;     // no byte: the pen drops the line here
};

// 300 .. 115200 for the speed indexes 0..8, -1 for any other index.
int baudOfSpeedIndex(int index);
// One byte on the line: start bit, eight data bits, parity, stop bit.
Time byteTime(int baud);

class PenProtocol {
public:
    using NoteSink = std::function<void(Time, const QString&)>;

    explicit PenProtocol(Scenario scenario, NoteSink note = {});

    void receive(QByteArrayView bytes, Time now);

    // The time the next queued byte is due, if any.
    std::optional<Time> nextDue() const;
    // Removes and returns the bytes due at `now` or earlier, in order.
    std::vector<WireByte> takeDue(Time now);

    const PenMemory& memory() const { return memory_; }
    int baud() const { return baud_; }           // the speed the pen listens at now
    // Right after the end of a transfer the pen still hears the transfer's speed too, so that
    // a repeat request sent at once is not lost: that speed until a moment has passed, else 0.
    int lingeringBaud(Time now) const;
    bool hangupQueued() const { return dead_; }
    std::uint64_t revision() const { return revision_; } // grows with every change of the memory

private:
    enum class Mode { Idle, Params, Sending, WriteBack, Busy };

    void handleByte(std::uint8_t b, Time now);
    void startCommand(std::uint8_t b, Time now);
    void beginParams(std::uint8_t command, int count, Time now);
    void complete(Time now);
    bool answers(std::uint8_t command);
    bool hangsUpOn(std::uint8_t command);
    void startFetch(int speedIndex, bool keptWords, Time now);
    void sendCurrent(Time at);
    void dropUnsent(Time now);
    void abortTransfer(Time now);
    void erase(Time now);
    void takeConfig();
    void takeWord(Time now);
    void reply(const QByteArray& bytes, Time now);
    void schedule(QByteArray bytes, Time at, int block);
    void hangUp(Time at, const QString& why);
    void note(const QString& text) const;

    PenMemory memory_;
    PenTiming timing_;
    FaultPlan faults_;
    LongScanCheck longScanCheck_;
    NoteSink note_;
    std::mt19937_64 rng_;
    std::uniform_real_distribution<double> chance_ {0.0, 1.0};

    Time now_ {};                      // of the bytes being handled
    Mode mode_ = Mode::Idle;
    int baud_ = 300;
    std::uint8_t command_ = 0;
    QByteArray params_;
    int paramsNeeded_ = 0;
    Time paramStart_ {};
    Mode paramReturn_ = Mode::Idle;
    Time busyUntil_ {};

    std::vector<QByteArray> records_;  // of the transfer running
    size_t index_ = 0;
    bool keptWords_ = false;

    // After the end of a transfer: a repeat request brings the end marker again, and until
    // lingerUntil_ the pen still listens at the fetch speed.
    bool ended_ = false;
    int endBaud_ = 300;
    Time lingerUntil_ {};

    std::deque<WireByte> queue_;
    Time lineFree_ {};
    Time lastTakenEnd_ {};
    bool dead_ = false;
    std::uint64_t revision_ = 0;

    std::map<int, int> sendings_;        // block number -> sendings so far in the run
    std::vector<int> faultUses_;         // per fault: commands it has taken
};

} // namespace vellix::emulator
