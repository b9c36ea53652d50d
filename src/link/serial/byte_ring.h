// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixed-capacity ring of bytes, allocated once. Not thread-safe: the port's lock guards it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vellix {

class ByteRing {
public:
    explicit ByteRing(std::size_t capacity)
        : data_(capacity ? std::make_unique<std::uint8_t[]>(capacity) : nullptr), capacity_(capacity) {}

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return size_; }
    std::size_t free() const { return capacity_ - size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == capacity_; }

    // The i-th byte from the oldest (0 is the oldest); i must be below size().
    std::uint8_t at(std::size_t i) const { return data_[(head_ + i) % capacity_]; }

    bool push(std::uint8_t byte)
    {
        if (full())
            return false;
        data_[(head_ + size_) % capacity_] = byte;
        ++size_;
        return true;
    }
    bool pop(std::uint8_t& byte)
    {
        if (empty())
            return false;
        byte = data_[head_];
        drop(1);
        return true;
    }
    void drop(std::size_t n)
    {
        if (n >= size_) {
            clear();
            return;
        }
        head_ = (head_ + n) % capacity_;
        size_ -= n;
    }
    void clear()
    {
        head_ = 0;
        size_ = 0;
    }

    // The longest run of stored bytes starting at the oldest, for one write() call.
    std::span<const std::uint8_t> readable() const
    {
        if (empty())
            return {};
        const std::size_t run = head_ + size_ <= capacity_ ? size_ : capacity_ - head_;
        return {data_.get() + head_, run};
    }
    // The longest run of free space after the newest byte, for one read() call; commit()
    // then takes the bytes that were put there.
    std::span<std::uint8_t> writable()
    {
        if (full())
            return {};
        const std::size_t tail = (head_ + size_) % capacity_;
        const std::size_t run = tail >= head_ ? capacity_ - tail : head_ - tail;
        return {data_.get() + tail, run};
    }
    void commit(std::size_t n) { size_ += n <= free() ? n : free(); }

private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t capacity_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
};

} // namespace vellix
