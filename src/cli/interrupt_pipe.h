// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ctrl+C (SIGINT) and SIGTERM turned into an event of the event loop: the signal handler only
// writes one byte into a pipe (the one thing it may safely do); a socket notifier on the
// pipe's other end calls `interrupted` in the loop. A second signal ends the program at once,
// as the handler is taken back after the first.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace vellix::cli {

class InterruptPipe : public QObject {
public:
    InterruptPipe();
    ~InterruptPipe() override;

    std::function<void()> interrupted;
    bool wasInterrupted() const { return fired_; }

private:
    int fds_[2] = {-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    bool fired_ = false;
};

} // namespace vellix::cli
