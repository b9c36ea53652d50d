// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_port.h"

namespace vellix::test {

namespace {

// Builds the error the real port raises for each kind, with its numeric code and message.
// AccessDenied also carries a device path and a group through onDevice. Any kind not listed falls
// back to code 1, "Port failure".
ComPortError portError(ComErrorKind kind)
{
    switch (kind) {
    case ComErrorKind::BadHandle:
        return ComPortError(kind, 9, QStringLiteral("Bad handle passed to com function"));
    case ComErrorKind::BufferIsEmpty:
        return ComPortError(kind, 4, QStringLiteral("Buffer is empty"));
    case ComErrorKind::BadId:
        return ComPortError(kind, 2, QStringLiteral("ie_BadId - Specified comport doesn't exist"));
    case ComErrorKind::AccessDenied:
        return ComPortError(kind, 13, QStringLiteral(
            "Permission denied: join the group 'dialout' to use the serial port")).onDevice(
            QStringLiteral("/dev/ttyS0"), QStringLiteral("dialout"));
    case ComErrorKind::DeviceGone:
        return ComPortError(kind, 5, QStringLiteral("The serial device has gone away"));
    default:
        return ComPortError(kind, 1, QStringLiteral("Port failure"));
    }
}

} // namespace

void FakePort::setComNumber(std::uint16_t number)
{
    // Setting the same number again does nothing, so an open port is not reopened and its waiting
    // input is kept.
    if (number == comNumber_)
        return;
    comNumber_ = number;
    // A new number on an open port closes and reopens it. That clears the input and counts one
    // close and one open. A closed port only stores the number.
    if (open_) {
        close();
        open();
    }
}

void FakePort::setBaud(std::int32_t baud)
{
    baud_ = baud;
}

void FakePort::open()
{
    // Opening an open port leaves the input and the counters untouched.
    if (open_)
        return;
    // This check comes before failOpen, so an unset number raises NoPortSelected even when a
    // failure is planned.
    if (comNumber_ == 0)
        throw ComPortError(ComErrorKind::NoPortSelected, 1,
                           QStringLiteral("The ComNumber property of the TApdComPort has not been set"));
    // failOpen is never reset here, so every open fails for as long as it is set.
    if (failOpen)
        throw portError(*failOpen);
    open_ = true;
    // Discards anything a test put straight into input while the port was closed.
    input.clear();
    ++opens;
}

void FakePort::close()
{
    if (!open_)
        return;
    open_ = false;
    input.clear();
    ++closes;
}

std::uint16_t FakePort::bytesWaiting() const
{
    // Unlike the byte operations, a closed port reports 0 here instead of raising. Only an open
    // port with deviceGone set throws.
    if (open_ && deviceGone)
        throw portError(ComErrorKind::DeviceGone);
    return open_ ? static_cast<std::uint16_t>(input.size()) : 0;
}

void FakePort::requireOpen() const
{
    // Closed is checked first, so a closed port with deviceGone set raises BadHandle.
    if (!open_)
        throw portError(ComErrorKind::BadHandle);
    if (deviceGone)
        throw portError(ComErrorKind::DeviceGone);
}

bool FakePort::byteReady() const
{
    return bytesWaiting() > 0;
}

std::uint8_t FakePort::peekByte(std::uint16_t n) const
{
    requireOpen();
    // n counts from 1: peekByte(1) is the front of the queue. Either 0 or a value past the end
    // raises BufferIsEmpty.
    if (n == 0 || n > input.size())
        throw portError(ComErrorKind::BufferIsEmpty);
    return input[n - 1];
}

std::uint8_t FakePort::readByte()
{
    requireOpen();
    if (input.empty())
        throw portError(ComErrorKind::BufferIsEmpty);
    const std::uint8_t byte = input.front();
    input.pop_front();
    return byte;
}

void FakePort::sendByte(std::uint8_t byte)
{
    requireOpen();
    // requireOpen runs first, so a closed port raises BadHandle even when a send failure is
    // planned. A failed send is neither recorded nor passed to onSend.
    if (failSend)
        throw portError(*failSend);
    // Each byte is stamped with the simulated time and the port speed in force at that moment, so
    // tests can check both.
    sent.push_back({nowUs, baud_, byte});
    if (onSend)
        onSend(byte);
}

void FakePort::flushInput()
{
    requireOpen();
    input.clear();
    ++inputFlushes;
}

void FakePort::flushOutput()
{
    // Nothing is buffered on the way out, so flushing output only checks the port state.
    requireOpen();
}

void FakePort::receive(std::uint8_t byte)
{
    // Bytes arriving at a closed port are dropped: they are neither queued nor recorded in
    // arrived.
    if (!open_)
        return;
    input.push_back(byte);
    arrived.push_back({nowUs, baud_, byte});
}

void FakePort::receive(std::initializer_list<std::uint8_t> bytes)
{
    for (std::uint8_t b : bytes)
        receive(b);
}

std::vector<std::uint8_t> FakePort::sentBytes() const
{
    std::vector<std::uint8_t> out;
    out.reserve(sent.size());
    for (const SentByte& s : sent)
        out.push_back(s.byte);
    return out;
}

} // namespace vellix::test
