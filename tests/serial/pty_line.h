// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The far end of a serial line in tests: a pseudo-terminal pair whose master side the test
// writes and reads, and helpers that wait for a condition with a generous deadline (a wait
// for something that must happen, never a measurement).

#include "link/com_port_error.h"
#include "link/serial/pty_pair.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace vellix::test {

class PtyLine {
public:
    PtyPair pair;

    QString device() const { return pair.slavePath(); }
    void write(const std::vector<std::uint8_t>& bytes);
    void write(std::uint8_t byte) { write(std::vector<std::uint8_t> {byte}); }
    // Reads exactly n bytes from the master; fewer when the deadline passes first.
    std::vector<std::uint8_t> read(std::size_t n, std::chrono::milliseconds deadline = std::chrono::seconds(5));
};

// Polls the condition until it holds or the deadline passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(5));

// The kind of the port error the operation raised; a test failure when it raised none.
ComErrorKind kindOf(const std::function<void()>& operation);

} // namespace vellix::test
