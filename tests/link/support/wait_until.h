// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real-time waits for tests that run the link against the emulated pen: the event loop runs
// (so the link's timer ticks and the port's notifications arrive) until a condition holds.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace vellix::test {

// Lets the event loop run until `done` holds; false once `limitMs` have passed without it.
template <typename Done>
bool waitUntil(Done done, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace vellix::test
