// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A port that answers from a fixed byte string, as if the pen had sent all of it at once.
// Peeking or reading beyond what is waiting ends the run: the link must never do it, since a
// real port has nothing to give there either.

#include "fuzz_check.h"
#include "link/com_port_interface.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class FuzzBytePort final : public vellix::ComPortInterface {
public:
    explicit FuzzBytePort(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    void setComNumber(std::uint16_t number) override { number_ = number; }
    std::uint16_t comNumber() const override { return number_; }
    void setBaud(std::int32_t baud) override { baud_ = baud; }
    std::int32_t baud() const override { return baud_; }
    void open() override { open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }

    std::uint16_t bytesWaiting() const override
    {
        return static_cast<std::uint16_t>(std::min<std::size_t>(remaining(), 0xFFFF));
    }
    bool byteReady() const override { return remaining() > 0; }
    std::uint8_t peekByte(std::uint16_t n) const override
    {
        FUZZ_CHECK(n >= 1 && n <= bytesWaiting());
        return bytes_[position_ + n - 1];
    }
    std::uint8_t readByte() override
    {
        FUZZ_CHECK(byteReady());
        return bytes_[position_++];
    }
    void sendByte(std::uint8_t byte) override { sent_.push_back(byte); }
    void flushInput() override { position_ = bytes_.size(); }
    void flushOutput() override { sent_.clear(); }

    std::size_t remaining() const { return bytes_.size() - position_; }
    // The next `count` waiting bytes, without taking them.
    std::span<const std::uint8_t> waiting(std::size_t count) const
    {
        return bytes_.subspan(position_, std::min(count, remaining()));
    }
    void skip(std::size_t count) { position_ += std::min(count, remaining()); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::vector<std::uint8_t> sent_;
    std::uint16_t number_ = 1;
    std::int32_t baud_ = 300;
    bool open_ = true;
};
