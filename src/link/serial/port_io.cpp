// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_io.h"

#include "com_port_failure.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace vellix {

namespace {

void signal(int eventFd)
{
    const std::uint64_t one = 1;
    // A full counter still wakes the poller; nothing else can go wrong with an eventfd.
    [[maybe_unused]] const ssize_t n = ::write(eventFd, &one, sizeof one);
}

void drain(int eventFd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(eventFd, &count, sizeof count);
}

constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

bool meansDeviceGone(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV;
}

} // namespace

PortIo::PortIo(int fd, std::size_t outputSize, const QString& device)
    : fd_(fd)
    , device_(device)
    , received_(kReceiveRingSize)
    , output_(outputSize)
{
    readerWake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    writerWake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (readerWake_ < 0 || writerWake_ < 0) {
        const int err = errno;
        if (readerWake_ >= 0)
            ::close(readerWake_);
        if (writerWake_ >= 0)
            ::close(writerWake_);
        throw comErrorFromErrno(err, PortActivity::Opening, device_);
    }
}

PortIo::~PortIo()
{
    stop();
    ::close(readerWake_);
    ::close(writerWake_);
}

void PortIo::start()
{
    reader_ = std::thread(&PortIo::readerLoop, this);
    try {
        writer_ = std::thread(&PortIo::writerLoop, this);
    } catch (...) {
        stop();
        throw;
    }
}

void PortIo::stop()
{
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    signal(readerWake_);
    signal(writerWake_);
    if (reader_.joinable())
        reader_.join();
    if (writer_.joinable())
        writer_.join();
}

std::optional<int> PortIo::lostError() const
{
    std::lock_guard guard(mutex_);
    return lost_;
}

void PortIo::noteLost(int err)
{
    std::lock_guard guard(mutex_);
    markLost(err);
}

void PortIo::markLost(int err)
{
    if (!lost_)
        lost_ = err;
    outputEmptied_.notify_all();
    // The other thread may sleep on its eventfd alone; it has to learn that it can end.
    signal(readerWake_);
    signal(writerWake_);
}

void PortIo::readerLoop()
{
    for (;;) {
        bool parked = false;
        {
            std::lock_guard guard(mutex_);
            if (stopping_ || lost_)
                return;
            parked = readerParked_;
        }
        // While the ring is full the device is watched for hang-up only: what arrives stays
        // in the driver's queue until the program takes bytes out of the ring.
        pollfd fds[2] = {{readerWake_, POLLIN, 0}, {fd_, static_cast<short>(parked ? 0 : POLLIN), 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::lock_guard guard(mutex_);
            markLost(errno);
            return;
        }
        if (fds[0].revents & POLLIN)
            drain(readerWake_);
        if (fds[1].revents & (POLLIN | kGone)) {
            {
                std::lock_guard guard(mutex_);
                if (stopping_)
                    return;
                if (!readAvailable((fds[1].revents & kGone) != 0))
                    continue;
            }
            // Rest, unless woken to stop or to unpark: the owner takes the newest bytes itself.
            pollfd wake{readerWake_, POLLIN, 0};
            if (::poll(&wake, 1, static_cast<int>(kReaderRest.count())) > 0)
                drain(readerWake_);
        }
    }
}

void PortIo::pull() const
{
    if (stopping_ || lost_ || readerParked_)
        return;
    // The ring and the loss are this object's own state behind the lock; the bytes were
    // received already, the driver only still holds them.
    const_cast<PortIo*>(this)->readAvailable(false);
}

bool PortIo::readAvailable(bool hangUpSeen)
{
    bool gotBytes = false;
    for (;;) {
        const std::span<std::uint8_t> space = received_.writable();
        if (space.empty()) {
            readerParked_ = true;
            break;
        }
        const ssize_t n = ::read(fd_, space.data(), space.size());
        if (n > 0) {
            received_.commit(static_cast<std::size_t>(n));
            gotBytes = true;
            continue;
        }
        if (n == 0) {
            // End of file on a terminal: the far side hung up (a USB adapter pulled out
            // keeps reporting readable and reads 0 forever).
            markLost(0);
            return gotBytes;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EAGAIN) {
            if (hangUpSeen && !gotBytes)
                markLost(0);
            return gotBytes;
        }
        markLost(err);
        return gotBytes;
    }
    // The ring is full; a hang-up seen with it is still a hang-up.
    if (hangUpSeen && !gotBytes)
        markLost(0);
    return gotBytes;
}

void PortIo::writerLoop()
{
    bool waitForRoom = false;
    for (;;) {
        pollfd fds[2] = {{writerWake_, POLLIN, 0}, {fd_, static_cast<short>(waitForRoom ? POLLOUT : 0), 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::lock_guard guard(mutex_);
            markLost(errno);
            return;
        }
        if (fds[0].revents & POLLIN)
            drain(writerWake_);

        std::unique_lock guard(mutex_);
        if (stopping_ || lost_)
            return;
        if (fds[1].revents & kGone) {
            markLost(0);
            return;
        }
        waitForRoom = false;
        while (!output_.empty()) {
            // The write runs without the lock, so that sendByte() never waits for a system
            // call. The bytes it reads stay where they are: sendByte() only appends behind
            // them, and a flush waits for the write to end before it empties the ring.
            const std::span<const std::uint8_t> pending = output_.readable();
            writing_ = true;
            guard.unlock();
            const ssize_t n = ::write(fd_, pending.data(), pending.size());
            const int err = n < 0 ? errno : EAGAIN;
            guard.lock();
            writing_ = false;
            writeEnded_.notify_all();
            if (n > 0) {
                output_.drop(static_cast<std::size_t>(n));
                if (stopping_)
                    return;
                continue;
            }
            if (err == EINTR)
                continue;
            if (err == EAGAIN) {
                // The driver's queue is full: sleep until it takes bytes again.
                waitForRoom = true;
                break;
            }
            markLost(err);
            return;
        }
        if (output_.empty())
            outputEmptied_.notify_all();
    }
}


PortIo::Waiting PortIo::bytesWaiting() const
{
    std::lock_guard guard(mutex_);
    pull();
    return {received_.size(), lost_};
}

PortIo::Byte PortIo::peek(std::size_t index) const
{
    std::lock_guard guard(mutex_);
    if (index >= received_.size())
        pull();
    if (index >= received_.size())
        return {std::nullopt, lost_};
    return {received_.at(index), lost_};
}

PortIo::Byte PortIo::take()
{
    std::lock_guard guard(mutex_);
    std::uint8_t byte = 0;
    if (received_.empty())
        pull();
    if (!received_.pop(byte))
        return {std::nullopt, lost_};
    if (readerParked_) {
        readerParked_ = false;
        signal(readerWake_);
    }
    return {byte, lost_};
}

bool PortIo::queue(std::uint8_t byte)
{
    std::lock_guard guard(mutex_);
    const bool wasEmpty = output_.empty();
    if (!output_.push(byte))
        return false;
    // A writer with bytes in hand is either writing or waiting for room; only an idle one
    // needs waking, which keeps a burst of single bytes at one wake-up.
    if (wasEmpty)
        signal(writerWake_);
    return true;
}

std::size_t PortIo::outputFree() const
{
    std::lock_guard guard(mutex_);
    return output_.free();
}

std::size_t PortIo::outputPending() const
{
    std::lock_guard guard(mutex_);
    return output_.size();
}

int PortIo::flushInput()
{
    std::lock_guard guard(mutex_);
    received_.clear();
    const int result = ::tcflush(fd_, TCIFLUSH) == 0 ? 0 : errno;
    if (meansDeviceGone(result))
        markLost(result);
    if (readerParked_) {
        readerParked_ = false;
        signal(readerWake_);
    }
    return result;
}

int PortIo::flushOutput()
{
    std::unique_lock guard(mutex_);
    // The writer abandons its work at the end of the write in flight, if any: the bytes
    // that write took are in the driver, where the purge below finds them.
    writeEnded_.wait(guard, [this] { return !writing_; });
    output_.clear();
    outputEmptied_.notify_all();
    const int result = ::tcflush(fd_, TCOFLUSH) == 0 ? 0 : errno;
    if (meansDeviceGone(result))
        markLost(result);
    return result;
}

bool PortIo::waitOutputHandedOver(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock guard(mutex_);
    return outputEmptied_.wait_until(guard, deadline, [this] { return output_.empty() || lost_ || stopping_; })
        && output_.empty();
}

} // namespace vellix
