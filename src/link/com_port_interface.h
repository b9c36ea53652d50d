// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The twelve port operations the pen link uses, as an interface: the program runs the link
// on TApdComPort (the serial device), tests on a scripted fake pen in simulated time.
// Every failure raises a ComPortError (com_port_error.h).

#include <cstdint>

namespace vellix {

class ComPortInterface {
public:
    virtual ~ComPortInterface() = default;

    virtual void setComNumber(std::uint16_t number) = 0; // reopens an open port on a new number
    virtual std::uint16_t comNumber() const = 0;
    virtual void setBaud(std::int32_t baud) = 0;         // reprograms an open port at once
    virtual std::int32_t baud() const = 0;
    virtual void open() = 0;                              // nothing when already open
    virtual void close() = 0;                             // nothing when already closed
    virtual bool isOpen() const = 0;
    virtual std::uint16_t bytesWaiting() const = 0;       // 0 when closed
    virtual bool byteReady() const = 0;                   // false when closed
    virtual std::uint8_t peekByte(std::uint16_t n) const = 0; // n counted from 1
    virtual std::uint8_t readByte() = 0;
    virtual void sendByte(std::uint8_t byte) = 0;         // queues; never waits for the line
    virtual void flushInput() = 0;
    virtual void flushOutput() = 0;
};

} // namespace vellix
