// SPDX-License-Identifier: GPL-3.0-or-later
#include "pen_protocol.h"

#include <algorithm>

namespace vellix::emulator {

namespace {

// Formats a byte for notes as 0x and two upper-case hex digits, e.g. 10 gives "0x0A"; a value
// above 255 would give more digits.
QString hex(int b)
{
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

// Converts the millisecond settings of the timing into the nanosecond Time the engine works in.
Time ms(int milliseconds)
{
    return std::chrono::milliseconds(milliseconds);
}

// How long the pen still hears the fetch speed after its end marker.
constexpr int kEndLingerMs = 200;

} // namespace

// Index 0 gives 300 and index 8 gives 115200; the bounds test keeps a negative or too large index
// from reading past the table.
int baudOfSpeedIndex(int index)
{
    static constexpr int kBauds[] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    return index >= 0 && index <= 8 ? kBauds[index] : -1;
}

Time byteTime(int baud)
{
    // Eleven bits times 1e9 ns, divided by the rate: at 300 Bd one byte takes 36,666,666 ns, at
    // 9600 Bd 1,145,833 ns. The max with 1 keeps a zero or negative rate from dividing by zero.
    return Time(11'000'000'000LL / std::max(baud, 1));
}

// The random engine is seeded from the scenario, so random faults repeat from run to run;
// faultUses_ gets one counter per fault, indexed in step with faults_.faults by answers and
// hangsUpOn.
PenProtocol::PenProtocol(Scenario scenario, NoteSink note)
    : memory_(std::move(scenario.memory))
    , timing_(scenario.timing)
    , faults_(std::move(scenario.faults))
    , longScanCheck_(scenario.longScanCheck)
    , note_(std::move(note))
    , rng_(faults_.seed)
    , faultUses_(faults_.faults.size(), 0)
{
}

// Notes are stamped with now_, the arrival time of the bytes being handled, not with the time a
// reply is due to leave.
void PenProtocol::note(const QString& text) const
{
    if (note_)
        note_(now_, text);
}

// Each byte of a chunk is handled with the same arrival time, so a parameter timeout can only fall
// between two chunks, never inside one.
void PenProtocol::receive(QByteArrayView bytes, Time now)
{
    now_ = now;
    for (char c : bytes)
        handleByte(static_cast<std::uint8_t>(c), now);
}

void PenProtocol::handleByte(std::uint8_t b, Time now)
{
    // Once a hang-up is queued, every later byte is ignored for the rest of the run.
    if (dead_)
        return;
    // While erasing, bytes before busyUntil_ are dropped; the first byte at or after it puts the
    // pen back to Idle and is then handled as a fresh command.
    if (mode_ == Mode::Busy) {
        if (now < busyUntil_) {
            note(QStringLiteral("busy erasing, %1 ignored").arg(hex(b)));
            return;
        }
        mode_ = Mode::Idle;
    }
    if (mode_ == Mode::Params) {
        // A parameter byte counts only within paramTimeoutMs of the command byte; e.g. with 500
        // ms, a byte arriving 600 ms later drops the half-read command and is itself handled as a
        // new byte in the mode the command came from.
        if (now - paramStart_ <= ms(timing_.paramTimeoutMs)) {
            params_.append(char(b));
            if (params_.size() == paramsNeeded_) {
                // The mode is restored before complete runs, so a command that sets a mode of its
                // own (0x04 to Sending, 0x08 to WriteBack) overrides it.
                mode_ = paramReturn_;
                complete(now);
            }
            return;
        }
        note(QStringLiteral("command %1 came without all its bytes, dropped").arg(hex(command_)));
        mode_ = paramReturn_;
    }
    switch (mode_) {
    case Mode::Idle:
        // ended_ stays set after the end marker until some other byte arrives, so each repeated
        // 0x05 or 0x06 brings one more end marker.
        if (ended_ && (b == 0x05 || b == 0x06)) {
            // The end marker was the last thing sent: asked again, the pen sends it again.
            if (!answers(b))
                return;
            note(QStringLiteral("%1 after the end of data: end marker again").arg(hex(b)));
            // Heard at the fetch speed, it is answered at that speed.
            const bool lingering = now < lingerUntil_;
            // baud_ is changed only around the schedule call, which stamps every queued byte with
            // baud_, and is then put back to 300 because the pen listens at 300 Bd after the end.
            baud_ = lingering ? endBaud_ : 300;
            schedule(QByteArray(1, char(0x83)), now + ms(timing_.latencyMs), 0);
            baud_ = 300;
            // A repeat inside the linger window moves the window to 200 ms past the end of the new
            // marker, so a run of quick repeats keeps being heard at the fetch speed.
            if (lingering)
                lingerUntil_ = lineFree_ + ms(kEndLingerMs);
            return;
        }
        ended_ = false;
        startCommand(b, now);
        break;
    case Mode::Sending:
        // 0x05 moves on to the next record and 0x06 resends the current one; past the last record
        // sendCurrent sends the end marker instead.
        if (b == 0x05 || b == 0x06) {
            // A command-bound hang-up is checked before the no-answer faults, so a request that
            // hangs up never uses up a no-answer fault.
            if (hangsUpOn(b)) {
                hangUp(now, QStringLiteral("fault: hang-up on %1").arg(hex(b)));
                return;
            }
            if (!answers(b))
                return;
            // A request overtakes whatever has not gone out yet, so a repeat asked for
            // before the first block left does not bring that block twice.
            dropUnsent(now);
            if (b == 0x05)
                ++index_;
            sendCurrent(now + ms(timing_.latencyMs));
        } else {
            // Any other byte drops the unsent rest of the transfer and falls back to Idle at 300
            // Bd, and only then is obeyed as a command.
            abortTransfer(now);
            startCommand(b, now);
        }
        break;
    case Mode::WriteBack:
        // In write-back, 0x09 reads four more bytes (three word bytes and a check) and returns to
        // WriteBack afterwards; 0x0A ends write-back; any other byte leaves it and is obeyed.
        if (b == 0x09) {
            beginParams(b, 4, now);
        } else if (b == 0x0A) {
            mode_ = Mode::Idle;
            note(QStringLiteral("kept words written back, %1 held").arg(memory_.words.size()));
        } else {
            mode_ = Mode::Idle;
            startCommand(b, now);
        }
        break;
    // Params and Busy are dealt with above and never reach the switch.
    case Mode::Params:
    case Mode::Busy:
        break;
    }
}

void PenProtocol::startCommand(std::uint8_t b, Time now)
{
    // 0x03 takes four parameter bytes, 0x04 and 0x08 two; the commands without parameters complete
    // at once with params_ emptied. 0x05, 0x06, 0x09 and 0x0A are commands only in the modes that
    // handle them before this.
    switch (b) {
    case 0x03:
        beginParams(b, 4, now);
        break;
    case 0x04:
    case 0x08:
        beginParams(b, 2, now);
        break;
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x07:
        command_ = b;
        params_.clear();
        complete(now);
        break;
    default:
        note(QStringLiteral("%1 is no command, ignored").arg(hex(b)));
        break;
    }
}

// paramReturn_ remembers the mode the command came in, so 0x09 goes back to WriteBack and a
// command from Idle goes back to Idle.
void PenProtocol::beginParams(std::uint8_t command, int count, Time now)
{
    command_ = command;
    params_.clear();
    paramsNeeded_ = count;
    paramStart_ = now;
    paramReturn_ = mode_;
    mode_ = Mode::Params;
}

bool PenProtocol::answers(std::uint8_t command)
{
    // The first NoAnswer fault for this command with uses left swallows it and counts one use;
    // times below 0 ("all") never runs out. With times=2 the first two such commands go unanswered
    // and the third is answered.
    for (size_t i = 0; i < faults_.faults.size(); ++i) {
        const Fault& f = faults_.faults[i];
        if (f.kind != Fault::Kind::NoAnswer || f.command != command)
            continue;
        if (f.times < 0 || faultUses_[i] < f.times) {
            ++faultUses_[i];
            note(QStringLiteral("fault: no answer to %1").arg(hex(command)));
            return false;
        }
    }
    return true;
}

bool PenProtocol::hangsUpOn(std::uint8_t command)
{
    for (size_t i = 0; i < faults_.faults.size(); ++i) {
        const Fault& f = faults_.faults[i];
        // Only command-bound hang-ups (block 0) match here, and each fires once, on the first
        // matching command.
        if (f.kind == Fault::Kind::Hangup && f.block == 0 && f.command == command && faultUses_[i] == 0) {
            ++faultUses_[i];
            return true;
        }
    }
    return false;
}

void PenProtocol::complete(Time now)
{
    // Every completed command passes the hang-up and no-answer faults first; its parameters are
    // read only after that.
    const std::uint8_t c = command_;
    if (hangsUpOn(c)) {
        hangUp(now, QStringLiteral("fault: hang-up on %1").arg(hex(c)));
        return;
    }
    if (!answers(c))
        return;
    // Reads a parameter as an unsigned byte; each case reads no more bytes than its command
    // collected.
    const auto p = [this](int i) { return static_cast<std::uint8_t>(params_[i]); };
    switch (c) {
    case 0x00:
        reply(QByteArray(1, char(0x80)), now);
        break;
    case 0x01:
        note(QStringLiteral("end of connection"));
        break;
    case 0x02:
        reply(statusRecord(memory_.status, memory_.config), now);
        break;
    case 0x03:
        takeConfig();
        reply(QByteArray(1, char(0x83)), now);
        break;
    case 0x04:
        startFetch(p(0), p(1) != 0, now);
        break;
    case 0x07:
        erase(now);
        break;
    case 0x08:
        // Write-back opens only on exactly 0x00 0x01; any other pair leaves the mode as it was and
        // gets no answer.
        if (p(0) == 0x00 && p(1) == 0x01) {
            mode_ = Mode::WriteBack;
            reply(QByteArray(1, char(0x85)), now);
        } else {
            note(QStringLiteral("0x08 needs 0x00 0x01, got %1 %2; ignored").arg(hex(p(0)), hex(p(1))));
        }
        break;
    case 0x09:
        takeWord(now);
        break;
    default:
        break;
    }
}

void PenProtocol::startFetch(int speedIndex, bool keptWords, Time now)
{
    // An unknown speed index is not an error: the transfer simply runs at 300 Bd.
    int baud = baudOfSpeedIndex(speedIndex);
    if (baud < 0) {
        note(QStringLiteral("speed index %1 unknown, the pen stays at 300 Bd").arg(speedIndex));
        baud = 300;
    }
    baud_ = baud;
    keptWords_ = keptWords;
    // The records are built anew from the memory as it is at each 0x04, and a new fetch starts
    // again at the first record.
    records_.clear();
    if (keptWords) {
        for (const KeptWord& w : memory_.words)
            records_.push_back(keptWordRecord(w));
    } else {
        for (const Scan& s : memory_.scans)
            records_.push_back(textBlock(s, longScanCheck_));
    }
    index_ = 0;
    mode_ = Mode::Sending;
    note(QStringLiteral("%1 Bd; sending %2 %3").arg(baud).arg(records_.size())
                  .arg(keptWords ? QStringLiteral("kept words") : QStringLiteral("text blocks")));
    // The first record waits firstBlockMs instead of latencyMs; the baud_ set above already
    // applies to its bytes.
    sendCurrent(now + ms(timing_.firstBlockMs));
}

void PenProtocol::sendCurrent(Time at)
{
    // Records are numbered from 1 for schedule, which picks block faults by that number; 0 marks a
    // reply outside a transfer.
    if (index_ < records_.size()) {
        schedule(records_[index_], at, int(index_) + 1);
        return;
    }
    // Past the last record the end marker leaves at the fetch speed, since baud_ still holds it
    // here, and only then does the pen drop to 300 Bd. With no records at all, the fetch answers
    // with the end marker at once.
    schedule(QByteArray(1, char(0x83)), at, 0);
    ended_ = true;
    endBaud_ = baud_;
    // lineFree_ now points at the end of the marker, so the linger lasts 200 ms after the marker
    // has left the line, not after it was queued.
    lingerUntil_ = lineFree_ + ms(kEndLingerMs);
    baud_ = 300;
    mode_ = Mode::Idle;
    note(QStringLiteral("end of data; back to 300 Bd"));
}

void PenProtocol::dropUnsent(Time now)
{
    // Bytes already due are on the line; the rest is never sent.
    while (!queue_.empty() && queue_.back().at > now)
        queue_.pop_back();
    // The line is busy until the last byte still queued has finished, or with nothing queued until
    // the last byte the driver took has finished; never earlier than now.
    lineFree_ = std::max(now, queue_.empty() ? lastTakenEnd_ : queue_.back().at + (timing_.paced ? byteTime(queue_.back().baud) : Time {}));
}

int PenProtocol::lingeringBaud(Time now) const
{
    // Gives the fetch speed only while ended_ holds and lingerUntil_ has not passed; any other
    // command clears ended_ and ends the lingering at once.
    return ended_ && now < lingerUntil_ ? endBaud_ : 0;
}

void PenProtocol::abortTransfer(Time now)
{
    dropUnsent(now);
    // Unlike the end of data, an aborted transfer leaves ended_ false, so a later 0x05 or 0x06 is
    // not answered with the end marker.
    baud_ = 300;
    mode_ = Mode::Idle;
    note(QStringLiteral("transfer stopped; back to 300 Bd"));
}

void PenProtocol::erase(Time now)
{
    // Erasing clears scans and kept words and sets free to 100, but keeps the configuration and
    // the rest of the status.
    memory_.scans.clear();
    memory_.words.clear();
    memory_.status.freePercent = 100;
    ++revision_;
    note(QStringLiteral("memory erased; 0x83 in %1 ms").arg(timing_.eraseMs));
    // The answer is timed from the erase length, not the latency, and until busyUntil_ every
    // incoming byte is ignored.
    schedule(QByteArray(1, char(0x83)), now + ms(timing_.eraseMs), 0);
    mode_ = Mode::Busy;
    busyUntil_ = now + ms(timing_.eraseMs);
}

void PenProtocol::takeConfig()
{
    const auto p = [this](int i) { return static_cast<std::uint8_t>(params_[i]); };
    // Works on a copy so that revision_ grows only when a field actually changes.
    PenConfig c = memory_.config;
    // Any nonzero mode byte becomes 1.
    c.mode = p(0) == 0 ? 0 : 1;
    // The pen knows five languages and translates only into two; it keeps its setting
    // where the program sends something else (0xFF is what a list without selection gives).
    const struct { std::uint8_t value; std::uint8_t* field; int limit; const char* name; } fields[] = {
        {p(1), &c.menu, 4, "menu"}, {p(2), &c.source, 4, "source"}, {p(3), &c.target, 1, "target"}};
    // Each language is taken only up to its limit, menu and source 0..4, target 0..1; e.g. target
    // 3 is refused and the old target kept, while menu and source are still taken.
    for (const auto& f : fields) {
        if (f.value <= f.limit)
            *f.field = f.value;
        else
            note(QStringLiteral("%1 language %2 refused, kept %3").arg(QLatin1String(f.name)).arg(f.value).arg(*f.field));
    }
    if (!(c == memory_.config)) {
        memory_.config = c;
        ++revision_;
    }
    note(QStringLiteral("configuration taken: mode %1, menu %2, source %3, target %4")
                  .arg(c.mode).arg(c.menu).arg(c.source).arg(c.target));
}

void PenProtocol::takeWord(Time now)
{
    const auto p = [this](int i) { return static_cast<std::uint8_t>(params_[i]); };
    // The fourth byte is a check: the XOR of all four must be 0, e.g. 0x12 0x34 0x56 needs the
    // check 0x70.
    if ((p(0) ^ p(1) ^ p(2) ^ p(3)) != 0) {
        // A failed check answers 0x86 and stores nothing; the pen stays in write-back for the next
        // try.
        note(QStringLiteral("kept word with a bad check byte; asking again"));
        reply(QByteArray(1, char(0x86)), now);
        return;
    }
    // A pen keeps a few words, not an unbounded list: an endless write-back is refused.
    constexpr size_t kMaxWords = 1000;
    if (memory_.words.size() < kMaxWords) {
        memory_.words.push_back(KeptWord {{p(0), p(1), p(2)}});
        ++revision_;
    } else {
        note(QStringLiteral("kept-word memory full; word dropped"));
    }
    // A full memory still answers 0x85, so the program goes on writing.
    reply(QByteArray(1, char(0x85)), now);
}

void PenProtocol::reply(const QByteArray& bytes, Time now)
{
    // Every reply is due latencyMs after the byte that completed its command.
    schedule(bytes, now + ms(timing_.latencyMs), 0);
}

void PenProtocol::schedule(QByteArray bytes, Time at, int block)
{
    // Block faults touch only transfer records (block above 0); sendings are counted per block
    // number over the whole run, so a resent block 2 is its second sending.
    int hangupAt = -1;
    if (block > 0) {
        const int sending = ++sendings_[block];
        std::vector<const Fault*> edits;
        for (const Fault& f : faults_.faults) {
            // A fault limited by times applies to the first times sendings of its block only; a
            // hang-up ignores times, but below fires on the first sending alone.
            if (f.block != block || (f.times >= 0 && sending > f.times && f.kind != Fault::Kind::Hangup))
                continue;
            switch (f.kind) {
            case Fault::Kind::BadCheck:
                // Inverting the last byte, the check byte, makes it wrong whatever its value was.
                bytes[bytes.size() - 1] = char(bytes.back() ^ 0xFF);
                note(QStringLiteral("fault: wrong check byte in block %1").arg(block));
                break;
            case Fault::Kind::Drop:
            case Fault::Kind::Extra:
                edits.push_back(&f);
                break;
            case Fault::Kind::Hangup:
                if (sending == 1)
                    hangupAt = f.byte;
                break;
            default:
                break;
            }
        }
        // From the back, so that every offset still names a byte of the record as built.
        std::stable_sort(edits.begin(), edits.end(), [](const Fault* a, const Fault* b) { return a->byte > b->byte; });
        for (const Fault* f : edits) {
            if (f->kind == Fault::Kind::Drop && f->byte < bytes.size()) {
                bytes.remove(f->byte, 1);
                note(QStringLiteral("fault: byte %1 of block %2 dropped").arg(f->byte).arg(block));
            } else if (f->kind == Fault::Kind::Extra) {
                const int v = f->value >= 0 ? f->value : int(rng_() & 0xFF);
                bytes.insert(std::min<qsizetype>(f->byte, bytes.size()), char(v));
                note(QStringLiteral("fault: extra byte %1 in block %2 at %3").arg(hex(v)).arg(block).arg(f->byte));
            }
        }
        if (hangupAt >= 0) {
            // The block is cut after drops and extras are applied, e.g. byte=5 leaves bytes 0..4
            // of the edited block.
            bytes.truncate(std::min<qsizetype>(hangupAt, bytes.size()));
            note(QStringLiteral("fault: hang-up after %1 bytes of block %2").arg(bytes.size()).arg(block));
        }
    }

    QByteArray out;
    for (char c : bytes) {
        bool dropped = false;
        char v = c;
        char extra = 0;
        bool hasExtra = false;
        // Rate faults (block 0 with a rate above 0) act on every scheduled byte, replies included;
        // each draws its own chance per byte, so the random sequence depends on the order of
        // faults in the plan.
        for (const Fault& f : faults_.faults) {
            if (f.rate <= 0.0 || f.block != 0)
                continue;
            if (f.kind == Fault::Kind::Drop && chance_(rng_) < f.rate) {
                dropped = true;
            } else if (f.kind == Fault::Kind::Noise && chance_(rng_) < f.rate) {
                // Noise flips one random bit of the byte.
                v = char(v ^ (1 << (rng_() % 8)));
            } else if (f.kind == Fault::Kind::Extra && chance_(rng_) < f.rate) {
                extra = char(f.value >= 0 ? f.value : int(rng_() & 0xFF));
                hasExtra = true;
            }
        }
        if (dropped) {
            note(QStringLiteral("fault: %1 lost").arg(hex(std::uint8_t(c))));
            continue;
        }
        if (v != c)
            note(QStringLiteral("fault: noise turned %1 into %2").arg(hex(std::uint8_t(c)), hex(std::uint8_t(v))));
        // A lost byte takes no line time; an extra byte goes right after the byte it came with.
        out.append(v);
        if (hasExtra) {
            note(QStringLiteral("fault: extra %1").arg(hex(std::uint8_t(extra))));
            out.append(extra);
        }
    }

    for (char c : out) {
        // Each byte leaves at its due time or when the line is free, whichever is later; when
        // paced, the next waits one byteTime, e.g. three bytes at 300 Bd go out about 36.7 ms
        // apart.
        const Time t = std::max(at, lineFree_);
        queue_.push_back(WireByte {t, static_cast<std::uint8_t>(c), baud_, false});
        lineFree_ = timing_.paced ? t + byteTime(baud_) : t;
    }
    // The hang-up is queued behind the last byte of the cut block.
    if (hangupAt >= 0)
        hangUp(at, {});
}

void PenProtocol::hangUp(Time at, const QString& why)
{
    if (!why.isEmpty())
        note(why);
    // The hang-up is a WireByte with no data, queued behind everything already on the line;
    // takeDue gives it no line time.
    queue_.push_back(WireByte {std::max(at, lineFree_), 0, baud_, true});
    dead_ = true;
}

std::optional<Time> PenProtocol::nextDue() const
{
    if (queue_.empty())
        return std::nullopt;
    return queue_.front().at;
}

std::vector<WireByte> PenProtocol::takeDue(Time now)
{
    std::vector<WireByte> out;
    // Records when each taken byte finishes on the line, which dropUnsent uses once the queue is
    // empty.
    while (!queue_.empty() && queue_.front().at <= now) {
        const WireByte& w = queue_.front();
        lastTakenEnd_ = w.at + (timing_.paced && !w.hangup ? byteTime(w.baud) : Time {});
        out.push_back(w);
        queue_.pop_front();
    }
    return out;
}

} // namespace vellix::emulator
