// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulated_pen.h"

#include <cstring>

namespace vellix::test {

namespace {

// Indexed by the speed byte of command 0x04, which is clamped to 8.
constexpr std::int32_t kSpeeds[9] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace

// Each character of the NUL-terminated string becomes one code. Going through uint8_t keeps
// Latin-1 values above 0x7F intact.
PenScan PenScan::text(const char* latin1, std::uint8_t attr)
{
    PenScan scan;
    for (const char* p = latin1; *p; ++p) {
        scan.codes.push_back(static_cast<std::uint8_t>(*p));
        scan.attrs.push_back(attr);
    }
    return scan;
}

// The count byte is the size cut to 8 bits. The check is the XOR of every code and attribute. For
// example, "AB" with 0xC1 gives 0x84, 2, 0x41, 0xC1, 0x42, 0xC1, then 0x03, because the equal
// attributes cancel.
std::vector<std::uint8_t> PenScan::block() const
{
    std::vector<std::uint8_t> out{0x84, static_cast<std::uint8_t>(codes.size())};
    std::uint8_t check = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        out.push_back(codes[i]);
        out.push_back(attrs[i]);
        check ^= codes[i] ^ attrs[i];
    }
    out.push_back(check);
    return out;
}

// For example, 1, 2 and 4 give the record 1, 2, 4, 7.
KeptRecord keptRecord(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return {a, b, c, static_cast<std::uint8_t>(a ^ b ^ c)};
}

SimulatedPen::SimulatedPen(FakePort& port)
    : port_(port)
{
    // This replaces any earlier hook, so from now on every byte the link sends reaches this pen.
    port_.onSend = [this](std::uint8_t byte) { onPcByte(byte); };
}

void SimulatedPen::at(std::int64_t timeUs, std::function<void()> action)
{
    // Events due at the same time run in the order they were scheduled.
    events_.emplace(timeUs, std::move(action));
}

void SimulatedPen::advanceTo(std::int64_t timeUs)
{
    // Handles the earlier of the next event and the next outgoing byte until both lie beyond
    // timeUs. A byte wins a tie with an event. Events and bytes that actions schedule are picked
    // up in the same call if they are due.
    for (;;) {
        const std::int64_t nextEvent = events_.empty() ? INT64_MAX : events_.begin()->first;
        const std::int64_t nextByte = outgoing_.empty() ? INT64_MAX : outgoing_.front().arrivalUs;
        const std::int64_t next = std::min(nextEvent, nextByte);
        if (next > timeUs)
            break;
        // Replies that actions schedule count from the item's own time, not from timeUs.
        nowUs_ = next;
        if (nextByte <= nextEvent) {
            const Outgoing o = outgoing_.front();
            outgoing_.erase(outgoing_.begin());
            // Lost bytes, and bytes that reach a closed port, vanish without being counted as
            // misheard.
            if (o.lost || !port_.isOpen())
                continue;
            // The byte's speed is the pen's speed when it was sent. A port that has changed speed
            // since then mishears it.
            if (port_.baud() == o.baud)
                port_.receive(o.byte);
            else
                ++misheardByPc;
        } else {
            auto action = std::move(events_.begin()->second);
            events_.erase(events_.begin());
            action();
        }
    }
    nowUs_ = std::max(nowUs_, timeUs);
}

void SimulatedPen::restart()
{
    // Memory, planned faults, counters and the line-busy times are kept; only work under way is
    // dropped.
    events_.clear();
    outgoing_.clear();
    command_.clear();
    mode_ = Mode::Idle;
    baud_ = 300;
}

void SimulatedPen::onPcByte(std::uint8_t byte)
{
    const std::int32_t pcBaud = port_.baud();
    // Bytes from the PC queue behind each other on the line. At 300 Bd one byte takes 36666 µs, so
    // two bytes sent at time 0 arrive at 36666 and 73332.
    const std::int64_t start = std::max(port_.nowUs, pcFreeUs_);
    const std::int64_t arrival = start + byteUs(pcBaud);
    pcFreeUs_ = arrival;
    // The PC speed is taken at sending time and the pen speed at arrival time. A pen switch
    // between the two makes the byte go unheard.
    at(arrival, [this, byte, pcBaud] {
        if (pcBaud == baud_)
            hear(byte);
        else
            ++misheardByPen;
    });
}

void SimulatedPen::hear(std::uint8_t byte)
{
    heard.push_back(byte);
    command_.push_back(byte);
    size_t needed = 1;
    // 0x03 and 0x09 wait for four more bytes, 0x04 and 0x08 for two more. Any other first byte
    // completes a command alone.
    switch (command_.front()) {
    case 0x03: case 0x09: needed = 5; break;
    case 0x04: case 0x08: needed = 3; break;
    default: break;
    }
    if (command_.size() < needed)
        return;
    const std::vector<std::uint8_t> complete = std::move(command_);
    command_.clear();
    command(complete);
}

void SimulatedPen::command(const std::vector<std::uint8_t>& bytes)
{
    // After the end marker, 0x05 or 0x06 only repeats the marker. Any other command first clears
    // ended_ and returns the pen to 300 Bd.
    if (ended_ && (bytes[0] == 0x05 || bytes[0] == 0x06)) {
        // Asked again after the end of data, the pen sends the end marker again.
        sendEndMarker();
        return;
    }
    if (ended_) {
        ended_ = false;
        baud_ = 300;
    }
    switch (bytes[0]) {
    case 0x00:
        if (silentFinds > 0)
            --silentFinds;
        else
            send({0x80}, latencyUs);
        break;
    case 0x01:
        mode_ = Mode::Idle;
        baud_ = 300;
        break;
    case 0x02:
        if (answerStatus)
            send(statusRecord, latencyUs);
        break;
    case 0x03:
        configuration.assign(bytes.begin() + 1, bytes.end());
        if (answerConfiguration)
            send({0x83}, configAckUs);
        break;
    case 0x04: {
        // Speed bytes above 8 select 115200. The default speed switch after 100 ms comes before
        // the first block at 230 ms, so that block goes out at the new speed.
        const int index = std::min<int>(bytes[1], 8);
        mode_ = bytes[2] ? Mode::Kept : Mode::Text;
        next_ = 0;
        current_ = -1;
        at(nowUs_ + speedSwitchUs, [this, index] { baud_ = kSpeeds[index]; });
        at(nowUs_ + firstBlockUs, [this] { sendNext(); });
        break;
    }
    case 0x05:
        if (mode_ == Mode::Text || mode_ == Mode::Kept) {
            // acks_ also counts the acknowledgements the pen ignores, so deafToAck numbers every
            // 0x05 heard in Text or Kept mode.
            if (deafToAck.count(acks_++) == 0)
                sendNext();
        }
        break;
    case 0x06:
        // Resends the last block only if one has been sent since the 0x04.
        if ((mode_ == Mode::Text || mode_ == Mode::Kept) && current_ >= 0)
            sendCurrent();
        break;
    case 0x07:
        mode_ = Mode::Idle;
        // The mode goes idle at once, but memory is cleared only after eraseUs, and 0x83 follows
        // with no added latency.
        at(nowUs_ + eraseUs, [this] {
            scans.clear();
            keptWords.clear();
            ++erases;
            send({0x83}, 0);
        });
        break;
    case 0x08:
        mode_ = Mode::WriteBack;
        if (answerWriteBack)
            send({writeBackReady}, latencyUs);
        break;
    case 0x09:
        // A 0x09 outside write-back mode is ignored and does not advance the word numbering.
        if (mode_ == Mode::WriteBack) {
            const KeptRecord record{bytes[1], bytes[2], bytes[3], bytes[4]};
            writtenBack.push_back(record);
            keptWords.push_back(record);
            const int word = wordsReceived_++;
            if (!silentAfterWord.count(word))
                send({static_cast<std::uint8_t>(repeatWordAfter.count(word) ? 0x86 : 0x85)},
                     latencyUs);
        }
        break;
    case 0x0A:
        mode_ = Mode::Idle;
        break;
    default:
        break;
    }
}

void SimulatedPen::sendNext()
{
    // Once every scan or kept word has been sent, the pen goes idle and sends the end marker.
    const int count = static_cast<int>(mode_ == Mode::Kept ? keptWords.size() : scans.size());
    if (next_ >= count) {
        mode_ = Mode::Idle;
        sendEndMarker();
        return;
    }
    current_ = next_++;
    sendCurrent();
}

void SimulatedPen::sendEndMarker()
{
    // The pen keeps the fetch speed for a moment after its end marker, to hear a request
    // to send it again, and is back at 300 Bd before the program sends its erase command.
    ended_ = true;
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(damagedEnds > 0 ? 0x93 : 0x83)};
    if (damagedEnds > 0)
        --damagedEnds;
    bytes.insert(bytes.end(), afterEnd.begin(), afterEnd.end());
    afterEnd.clear();
    send(bytes, latencyUs);
    const int marker = ++endMarkers_;
    // The fall back to 300 Bd is due 200 ms after the marker's last byte. The marker comparison
    // lets only the newest marker's timer act. ended_ skips the reset when a command has already
    // cleared it.
    at(penFreeUs_ + 200000, [this, marker] {
        if (ended_ && marker == endMarkers_)
            baud_ = 300;
    });
}

void SimulatedPen::sendCurrent()
{
    std::vector<std::uint8_t> bytes;
    // The transmission number counts every block, kept words included, and is what corruptCheck
    // and the line faults use. corruptKeptRecord uses its own kept-only count.
    const int transmission = transmissions++;
    if (mode_ == Mode::Kept) {
        const KeptRecord& r = keptWords[current_];
        bytes = {0x84, r[0], r[1], r[2], r[3]};
        if (corruptKeptRecord.count(keptTransmissions_++))
            bytes.back() ^= 0x01;
    } else {
        bytes = scans[current_].block();
        if (corruptCheck.count(transmission))
            bytes.back() ^= 0x5A;
    }
    // Runs before the bytes are queued. If it closes the port, the bytes are dropped when they
    // arrive.
    if (onTransmission)
        onTransmission(transmission);
    if (const auto stray = strayAfter.find(transmission); stray != strayAfter.end())
        bytes.push_back(stray->second);
    // The stray byte after the block is appended first and the stray byte before it last.
    // lostHeaders therefore removes the 0x84, and truncation counts the trailing stray byte among
    // the last bytes.
    if (lostHeaders.count(transmission))
        bytes.erase(bytes.begin());
    if (const auto stray = strayBefore.find(transmission); stray != strayBefore.end())
        bytes.insert(bytes.begin(), stray->second);
    const auto cut = truncated.find(transmission);
    send(bytes, latencyUs, lostTransmissions.count(transmission) != 0,
         cut == truncated.end() ? 0 : cut->second);
}

void SimulatedPen::send(const std::vector<std::uint8_t>& bytes, std::int64_t afterUs, bool lost,
                        int lostAtEnd)
{
    // A reply starts after afterUs, but never before the pen's earlier bytes have finished. At 300
    // Bd with 1000 µs latency from time 0, the first byte arrives at 37666.
    std::int64_t t = std::max(nowUs_ + afterUs, penFreeUs_);
    for (size_t i = 0; i < bytes.size(); ++i) {
        t += byteUs(baud_);
        // The last lostAtEnd bytes are marked lost; a 7-byte block cut by 2 loses its last two.
        const bool cut = static_cast<int>(bytes.size() - i) <= lostAtEnd;
        outgoing_.push_back({t, baud_, bytes[i], lost || cut});
    }
    penFreeUs_ = t;
}

} // namespace vellix::test
