// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A model of the pen on the far end of a FakePort, in simulated time. It answers the link's
// commands as the pen does, sends its bytes paced at the line speed (11 bits a byte: start,
// 8 data, parity, stop), and only hears and is heard when both ends run at the same speed.
// Faults can be planned per transmission.

#include "fake_port.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace vellix::test {

// One scan: pen codes with their attribute bytes.
struct PenScan {
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> attrs;

    // Codes from Latin-1 text, every attribute the same.
    static PenScan text(const char* latin1, std::uint8_t attr = 0xC1);
    // The bytes of its text block: 0x84, L, pairs, check byte.
    std::vector<std::uint8_t> block() const;
};

using KeptRecord = std::array<std::uint8_t, 4>; // three data bytes and their XOR
KeptRecord keptRecord(std::uint8_t a, std::uint8_t b, std::uint8_t c);

class SimulatedPen {
public:
    explicit SimulatedPen(FakePort& port);

    // Advances the pen to the simulated time: it hears what the link sent until then and
    // its bytes arrive in the port's input.
    void advanceTo(std::int64_t timeUs);
    // Switched off and on again: listens at 300 Bd, nothing under way.
    void restart();

    // --- memory ---
    std::vector<PenScan> scans;
    std::vector<KeptRecord> keptWords;          // the words the pen keeps
    std::vector<std::uint8_t> statusRecord = {0x82, 0, 1, 0, 1, 100, 3, 1, 22};

    // --- timing ---
    std::int64_t latencyUs = 1000;     // from hearing a command to starting the reply
    std::int64_t speedSwitchUs = 100000; // after 0x04 the pen takes the fetch speed
    std::int64_t firstBlockUs = 230000;  // after 0x04 the first block starts
    std::int64_t eraseUs = 3000000;      // erase time until 0x83
    std::int64_t configAckUs = 300000;   // from the configuration record to 0x83

    // --- planned faults ---
    int silentFinds = 0;                 // 0x00 requests left unanswered
    std::set<int> corruptCheck;          // text transmissions (from 0) with a wrong check byte
    std::set<int> lostTransmissions;     // transmissions that never reach the PC
    std::map<int, int> truncated;        // transmissions that lose this many last bytes
    std::set<int> deafToAck;             // acknowledgements (from 0) the pen does not hear
    std::set<int> corruptKeptRecord;     // kept-word transmissions with a wrong check byte
    std::set<int> repeatWordAfter;       // write-back words (from 0) answered with 0x86
    std::set<int> silentAfterWord;       // write-back words (from 0) the pen does not answer
    std::uint8_t writeBackReady = 0x85;  // the answer to 0x08
    bool answerWriteBack = true;         // whether 0x08 is answered at all
    std::map<int, std::uint8_t> strayBefore; // a stray byte on the line before transmission n
    std::map<int, std::uint8_t> strayAfter;  // a stray byte on the line right behind transmission n
    std::set<int> lostHeaders;           // transmissions whose 0x84 is lost, the rest arrives
    std::vector<std::uint8_t> afterEnd;  // stray bytes right behind the end marker
    int damagedEnds = 0;                 // end markers that arrive as 0x93
    bool answerStatus = true;
    bool answerConfiguration = true;
    std::function<void(int transmission)> onTransmission; // e.g. a hang-up mid-transfer

    // --- what happened ---
    std::vector<std::uint8_t> heard;     // every byte the pen understood
    std::vector<std::uint8_t> configuration; // the four bytes after 0x03
    std::vector<KeptRecord> writtenBack;
    int erases = 0;
    int transmissions = 0;               // blocks sent, repeats included
    int misheardByPen = 0;               // bytes the link sent at a speed the pen was not on
    int misheardByPc = 0;                // bytes the pen sent at a speed the port was not on
    std::int32_t baud() const { return baud_; }

private:
    enum class Mode { Idle, Text, Kept, WriteBack };
    struct Outgoing {
        std::int64_t arrivalUs;
        std::int32_t baud;
        std::uint8_t byte;
        bool lost;
    };

    void onPcByte(std::uint8_t byte);
    void hear(std::uint8_t byte);
    void command(const std::vector<std::uint8_t>& bytes);
    void sendCurrent();
    void sendNext();
    void sendEndMarker();
    void send(const std::vector<std::uint8_t>& bytes, std::int64_t afterUs, bool lost = false,
              int lostAtEnd = 0);
    void at(std::int64_t timeUs, std::function<void()> action);
    static std::int64_t byteUs(std::int32_t baud) { return 11 * 1000000LL / baud; }

    FakePort& port_;
    std::int64_t nowUs_ = 0;
    std::int32_t baud_ = 300;
    std::int64_t pcFreeUs_ = 0;
    std::int64_t penFreeUs_ = 0;
    std::multimap<std::int64_t, std::function<void()>> events_;
    std::vector<Outgoing> outgoing_;
    std::vector<std::uint8_t> command_;
    Mode mode_ = Mode::Idle;
    int next_ = 0;          // next scan or kept word to send
    int current_ = -1;      // the one sent last
    int acks_ = 0;
    int keptTransmissions_ = 0;
    int wordsReceived_ = 0;
    bool ended_ = false;    // the end marker was the last thing sent
    int endMarkers_ = 0;
};

} // namespace vellix::test
