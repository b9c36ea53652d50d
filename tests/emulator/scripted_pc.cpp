// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripted_pc.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace vellix::test {

namespace {

// Any rate not listed, such as 600, falls back to 300 baud without an error.
speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B300;
    }
}

} // namespace

ScriptedPc::ScriptedPc(const QString& device, int baud)
    : device_(device), baud_(baud)
{
    // Opening in the constructor means a device that cannot be opened throws here.
    open();
}

ScriptedPc::~ScriptedPc()
{
    close();
}

void ScriptedPc::open()
{
    // Calling open on an open line does nothing, so the line is never opened twice.
    if (fd_ >= 0)
        return;
    // O_NONBLOCK keeps read and write from stalling, since waiting is done with poll. O_NOCTTY
    // keeps the device from becoming the process's controlling terminal.
    fd_ = ::open(device_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("cannot open " + device_.toStdString());
    setSpeed(baud_);
}

void ScriptedPc::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 lets open reopen the line and keeps the destructor from closing twice.
    fd_ = -1;
}

void ScriptedPc::setSpeed(int baud)
{
    // The rate is stored even when the device settings cannot be read, so it is still the one a
    // later open() applies.
    baud_ = baud;
    termios tio {};
    if (::tcgetattr(fd_, &tio) != 0)
        return;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(PARODD | CSTOPB | CSIZE | CRTSCTS);
    // PARENB without PARODD gives even parity; clearing CSTOPB leaves one stop bit; CLOCAL ignores
    // the modem lines.
    tio.c_cflag |= PARENB | CS8 | CLOCAL | CREAD;
    // Software flow control is off, so bytes 0x11 and 0x13 pass as data.
    tio.c_iflag &= ~(IXON | IXOFF);
    ::cfsetspeed(&tio, speedOf(baud));
    ::tcsetattr(fd_, TCSANOW, &tio);
}

void ScriptedPc::send(std::initializer_list<int> bytes)
{
    QByteArray b;
    // Each value becomes one byte, and only its low 8 bits are kept.
    for (int v : bytes)
        b.append(char(v));
    send(b);
}

void ScriptedPc::send(const QByteArray& bytes)
{
    qsizetype done = 0;
    // A non-blocking write may take only part of the bytes or fail with EAGAIN, so the loop
    // retries at once, without waiting, until all are written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error("write failed");
    }
}

QByteArray ScriptedPc::read(int count, std::chrono::milliseconds deadline)
{
    QByteArray out;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p {fd_, POLLIN, 0};
        // A timeout or interrupted poll loops back, and the remaining time decides whether to
        // stop.
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        if (!(p.revents & POLLIN))
            break;
        char buf[1024];
        // No more than the missing count is read, so bytes beyond it stay for the next call.
        const ssize_t n = ::read(fd_, buf, size_t(std::min<qsizetype>(sizeof buf, count - out.size())));
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

QByteArray ScriptedPc::readUntilQuiet(std::chrono::milliseconds quiet)
{
    QByteArray out;
    for (;;) {
        pollfd p {fd_, POLLIN, 0};
        // The call returns once a whole quiet period passes without data; there is no overall
        // deadline, so a steady stream keeps it reading.
        if (::poll(&p, 1, int(quiet.count())) <= 0 || !(p.revents & POLLIN))
            return out;
        char buf[1024];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0)
            return out;
        out.append(buf, n);
    }
}

bool ScriptedPc::waitForHangup(std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p {fd_, POLLIN, 0};
        // The line is polled in 50 ms slices until the deadline.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        // Any data read here is thrown away; end of file or EIO counts as the far end having
        // closed.
        if (n == 0 || (n < 0 && errno == EIO))
            return true;
    }
    return false;
}

} // namespace vellix::test
