// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_port.h"

#include <exception>

namespace vellix::soak {

namespace {

// Two uppercase hex digits; for example, 10 gives "0A".
QString hex(int b)
{
    return QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

} // namespace

// For example, a Read of 0x84 at 12 ms in state 5 with 3 bytes still waiting gives "     12 ms
// state    5  pen 84 (3 more waiting)".
QString describeEvent(const WireEvent& e)
{
    QString what;
    switch (e.kind) {
    case WireEvent::Read:
        what = QStringLiteral("pen %1").arg(hex(e.value));
        // A count of -1, meaning the query failed, and a count of 0 are both left out.
        if (e.waitingAfter > 0)
            what += QStringLiteral(" (%1 more waiting)").arg(e.waitingAfter);
        break;
    case WireEvent::Sent: what = QStringLiteral("pc  %1").arg(hex(e.value)); break;
    case WireEvent::FlushInput:
        what = QStringLiteral("flush input");
        if (e.value > 0)
            what += QStringLiteral(" (%1 bytes)").arg(e.value);
        break;
    case WireEvent::FlushOutput: what = QStringLiteral("flush output"); break;
    case WireEvent::Open: what = QStringLiteral("open"); break;
    case WireEvent::Close: what = QStringLiteral("close"); break;
    case WireEvent::Speed: what = QStringLiteral("speed %1").arg(e.value); break;
    case WireEvent::Failure: what = QStringLiteral("port failure"); break;
    }
    return QStringLiteral("%1 ms  state %2  %3").arg(e.ms, 7).arg(e.state, 4).arg(what);
}

RecordingPort::RecordingPort(std::unique_ptr<ComPortInterface> port)
    : port_(std::move(port))
{
}

void RecordingPort::startRecording()
{
    events_.clear();
    origin_ = std::chrono::steady_clock::now();
}

// Declared const so that the read-only queries can record too. Without a probe, tick and state
// keep the values WireEvent gives them by default.
void RecordingPort::note(WireEvent::Kind kind, int value, int waitingAfter) const
{
    WireEvent e;
    e.kind = kind;
    e.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - origin_).count();
    if (probe_) {
        const auto [tick, state] = probe_();
        e.tick = tick;
        e.state = state;
    }
    e.value = value;
    e.waitingAfter = waitingAfter;
    events_.push_back(e);
}

// Records a Failure and rethrows the same exception, so the link sees the error unchanged while
// the record shows where in the exchange it happened.
template <typename F>
auto RecordingPort::guarded(F&& operation) const -> decltype(operation())
{
    try {
        return operation();
    } catch (...) {
        note(WireEvent::Failure, 0);
        throw;
    }
}

void RecordingPort::setComNumber(std::uint16_t number)
{
    guarded([&] { port_->setComNumber(number); });
}

void RecordingPort::setBaud(std::int32_t baud)
{
    // Noted before the attempt, and only when the speed changes. A setBaud that fails therefore
    // shows a Speed event followed by a Failure.
    if (baud != port_->baud())
        note(WireEvent::Speed, baud);
    guarded([&] { port_->setBaud(baud); });
}

void RecordingPort::open()
{
    // Only the change from closed to open is recorded, and only after the call succeeds. A failing
    // open leaves only a Failure entry.
    const bool wasOpen = port_->isOpen();
    guarded([&] { port_->open(); });
    if (!wasOpen)
        note(WireEvent::Open, 0);
}

void RecordingPort::close()
{
    const bool wasOpen = port_->isOpen();
    guarded([&] { port_->close(); });
    if (wasOpen)
        note(WireEvent::Close, 0);
}

std::uint16_t RecordingPort::bytesWaiting() const
{
    return guarded([&] { return port_->bytesWaiting(); });
}

bool RecordingPort::byteReady() const
{
    return guarded([&] { return port_->byteReady(); });
}

std::uint8_t RecordingPort::peekByte(std::uint16_t n) const
{
    return guarded([&] { return port_->peekByte(n); });
}

// The byte and the count still waiting go into one Read event after the read succeeds.
std::uint8_t RecordingPort::readByte()
{
    const std::uint8_t byte = guarded([&] { return port_->readByte(); });
    // Asking the real port how much is still waiting takes nothing; a port that has gone
    // away answers with a failure, which must not reach the link from here.
    int waiting = -1;
    try {
        waiting = port_->bytesWaiting();
    } catch (const std::exception&) {
    }
    note(WireEvent::Read, byte, waiting);
    return byte;
}

void RecordingPort::sendByte(std::uint8_t byte)
{
    // Sent is noted only once the real port has accepted the byte.
    guarded([&] { port_->sendByte(byte); });
    note(WireEvent::Sent, byte);
}

void RecordingPort::flushInput()
{
    // What the flush throws away: bytes of the pen's that the link never read.
    int waiting = -1;
    // The count is taken before the flush, because afterwards it would show what is left rather
    // than what was thrown away.
    try {
        waiting = port_->bytesWaiting();
    } catch (const std::exception&) {
    }
    guarded([&] { port_->flushInput(); });
    note(WireEvent::FlushInput, waiting);
}

void RecordingPort::flushOutput()
{
    guarded([&] { port_->flushOutput(); });
    note(WireEvent::FlushOutput, 0);
}

} // namespace vellix::soak
