// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A port for link tests: what the link sends is recorded with the simulated time and line
// speed, what the far end sends waits in the input queue. It keeps the rules of the real
// port: byte and flush operations on a closed port raise "Bad handle", reading an empty
// queue raises "Buffer is empty", and closing or opening drops what was waiting.

#include "link/com_port_error.h"
#include "link/com_port_interface.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace vellix::test {

struct SentByte {
    std::int64_t timeUs;
    std::int32_t baud;
    std::uint8_t byte;
};

class FakePort : public ComPortInterface {
public:
    void setComNumber(std::uint16_t number) override;
    std::uint16_t comNumber() const override { return comNumber_; }
    void setBaud(std::int32_t baud) override;
    std::int32_t baud() const override { return baud_; }
    void open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::uint16_t bytesWaiting() const override;
    bool byteReady() const override;
    std::uint8_t peekByte(std::uint16_t n) const override;
    std::uint8_t readByte() override;
    void sendByte(std::uint8_t byte) override;
    void flushInput() override;
    void flushOutput() override;

    // The far end: bytes arriving now (lost while the port is closed).
    void receive(std::uint8_t byte);
    void receive(std::initializer_list<std::uint8_t> bytes);

    // Bytes sent by the link, in order, and their simulated times.
    std::vector<std::uint8_t> sentBytes() const;
    std::vector<SentByte> sent;
    // Bytes that reached the open port from the far end, with their times of arrival.
    std::vector<SentByte> arrived;
    std::deque<std::uint8_t> input;

    std::int64_t nowUs = 0;             // simulated time, kept by the test's clock
    std::function<void(std::uint8_t)> onSend; // the far end hears a byte
    std::optional<ComErrorKind> failOpen;  // the next opens fail with this kind
    std::optional<ComErrorKind> failSend;  // sends fail with this kind
    bool deviceGone = false;            // every operation on the open port fails as after a hang-up
    int opens = 0;
    int closes = 0;
    int inputFlushes = 0;

private:
    void requireOpen() const;
    std::uint16_t comNumber_ = 0;
    std::int32_t baud_ = 300;
    bool open_ = false;
};

} // namespace vellix::test
