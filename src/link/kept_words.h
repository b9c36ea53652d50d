// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pen's translated words kept across an erase. The pen sends each as a record of three
// data bytes and a check byte (XOR of all four is 0); the list holds them as four lines per
// word, each the decimal value of one byte, in the order received, and gives them back
// byte for byte when they are written to the pen again.

#include <QStringList>
#include <array>
#include <cstdint>

namespace vellix {

class ComPortInterface;

class KeptWords {
public:
    static constexpr int kRecordSize = 4;

    const QStringList& lines() const { return lines_; }
    void setLines(const QStringList& lines) { lines_ = lines; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    void clear() { lines_.clear(); }

    static bool recordCheck(const std::array<std::uint8_t, kRecordSize>& record);
    // Appends the record's four lines when its check holds; returns whether it did.
    bool store(const std::array<std::uint8_t, kRecordSize>& record);
    // With at least four bytes waiting: checks them without taking them; on a good check
    // takes them and stores the word. A bad record is left waiting.
    bool checkAndStore(ComPortInterface& port);

    // Keeps the last `keep` words (all of them when there are fewer).
    void trim(int keep);

    // Whether a whole word starts at line index `index`.
    bool hasWordAt(int index) const { return index >= 0 && index + kRecordSize <= lineCount(); }
    // The four bytes of the word at line index `index`. Raises vellix::Error when a line is
    // no number from 0 to 255.
    std::array<std::uint8_t, kRecordSize> wordBytes(int index) const;

private:
    QStringList lines_;
};

} // namespace vellix
