// SPDX-License-Identifier: GPL-3.0-or-later
#include "interrupt_pipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vellix::cli {

namespace {

// A file-scope variable, because the handler receives only the signal number. It is -1 while no
// pipe exists, in which case the handler's write fails and is ignored.
int writeEnd = -1;

extern "C" void onSignal(int signal)
{
    // Async-signal-safe only: one byte into the pipe, and the default action for the next one.
    const int saved = errno;
    // The reader only drains the pipe, so the byte's value does not matter; its arrival is the
    // event.
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(writeEnd, &byte, 1);
    // After this, a second signal gets the default action and ends the process.
    std::signal(signal, SIG_DFL);
    errno = saved;
}

} // namespace

InterruptPipe::InterruptPipe()
{
    // If the pipe cannot be made, no handler is installed: signals keep their default action and
    // wasInterrupted stays false.
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    writeEnd = fds_[1];
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // The read end is non-blocking, so the pipe is drained until empty and the notifier does
        // not fire again for old bytes. fired_ makes the callback run once, even after both SIGINT
        // and SIGTERM.
        while (::read(fds_[0], buffer, sizeof buffer) > 0) {
        }
        if (fired_)
            return;
        fired_ = true;
        if (interrupted)
            interrupted();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by the signal resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

InterruptPipe::~InterruptPipe()
{
    // Default handling comes back first, then the handler's descriptor is cleared, and only then
    // are the notifier and both pipe ends released.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    writeEnd = -1;
    delete notifier_;
    for (int fd : fds_)
        if (fd >= 0)
            ::close(fd);
}

} // namespace vellix::cli
