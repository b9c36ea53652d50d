// SPDX-License-Identifier: GPL-3.0-or-later
#include "pty_line.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace vellix::test {

void PtyLine::write(const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write to the master may take only part of the bytes, so the loop continues from done;
        // an interrupted call is retried.
        const ssize_t n = ::write(pair.masterFd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Any other error, or a write that takes nothing, ends the loop silently; callers find out
        // by checking on the port side.
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> PtyLine::read(std::size_t n, std::chrono::milliseconds deadline)
{
    std::vector<std::uint8_t> got;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (got.size() < n) {
        // The time left is worked out again on each pass, so repeated polls never run past the one
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd {pair.masterFd(), POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the used-up deadline ends
        // the loop.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        std::uint8_t buffer[4096];
        // Reads no more than is still needed, so extra bytes stay in the master for a later read.
        const ssize_t r = ::read(pair.masterFd(), buffer, std::min(sizeof buffer, n - got.size()));
        if (r <= 0)
            break;
        got.insert(got.end(), buffer, buffer + r);
    }
    return got;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is checked before the clock, so one that already holds returns true at once,
    // even with a zero deadline.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

ComErrorKind kindOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const ComPortError& e) {
        return e.kind();
    }
    // With no error raised, the test fails and InputOutput is returned, a kind that none of these
    // tests expect.
    ADD_FAILURE() << "no error raised";
    return ComErrorKind::InputOutput;
}

} // namespace vellix::test
