// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial_device.h"

#include "com_port_failure.h"
#include "line_settings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vellix {

namespace {

// Unix98 pseudo-terminal slaves live on these character majors.
constexpr unsigned kPtySlaveMajorFirst = 136;
constexpr unsigned kPtySlaveMajorLast = 143;

} // namespace

SerialDevice::SerialDevice(const QString& path)
    : path_(path)
{
    if (path.isEmpty())
        throw ComPortError(ComErrorKind::BadId);
    const QByteArray native = path.toLocal8Bit();
    // O_NONBLOCK: neither open (no carrier) nor any later read or write may wait for the line.
    do {
        fd_ = ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw comErrorFromErrno(errno, PortActivity::Opening, path_);

    auto fail = [this](int err) {
        ::close(fd_);
        fd_ = -1;
        throw comErrorFromErrno(err, PortActivity::Opening, path_);
    };

    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        fail(errno);
    if (!S_ISCHR(st.st_mode))
        fail(ENOTTY);
    pseudoTerminal_ = major(st.st_rdev) >= kPtySlaveMajorFirst && major(st.st_rdev) <= kPtySlaveMajorLast;

    termios probe {};
    if (::tcgetattr(fd_, &probe) != 0)
        fail(errno);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
        fail(errno == EWOULDBLOCK ? EBUSY : errno);
    if (::ioctl(fd_, TIOCEXCL) != 0)
        fail(errno);
}

SerialDevice::~SerialDevice()
{
    if (fd_ < 0)
        return;
    // The exclusive flag belongs to the terminal, not to this descriptor: left set, it would
    // outlive the close while anyone else (a pen emulator) keeps the device open.
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

void SerialDevice::applyLine(const ComPortSettings& settings)
{
    termios reported {};
    if (::tcgetattr(fd_, &reported) != 0)
        throw comErrorFromErrno(errno, PortActivity::Configuring, path_);
    const std::optional<termios> wanted = buildLineSettings(reported, settings);
    if (!wanted)
        throw ComPortError(ComErrorKind::NotSupported);
    // TCSANOW: a new speed takes effect at once and nothing received is discarded.
    // EINVAL can mean that the driver took only part of it (the C library reports a
    // pseudo-terminal dropping parity that way): the read-back below decides.
    if (::tcsetattr(fd_, TCSANOW, &*wanted) != 0 && errno != EINVAL)
        throw comErrorFromErrno(errno, PortActivity::Configuring, path_);
    termios actual {};
    if (::tcgetattr(fd_, &actual) != 0)
        throw comErrorFromErrno(errno, PortActivity::Configuring, path_);
    if (!lineSettingsApplied(*wanted, actual, pseudoTerminal_)) {
        ::tcsetattr(fd_, TCSANOW, &reported);
        throw ComPortError(ComErrorKind::NotSupported);
    }
}

void SerialDevice::setModemLine(int bit, bool on)
{
    if (::ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bit) == 0)
        return;
    const int err = errno;
    if (err == ENOTTY || err == EINVAL)
        return;
    throw comErrorFromErrno(err, PortActivity::Configuring, path_);
}

void SerialDevice::setModemLines(bool dtr, bool rts)
{
    setModemLine(TIOCM_DTR, dtr);
    setModemLine(TIOCM_RTS, rts);
}

std::optional<int> SerialDevice::modemLines() const
{
    int bits = 0;
    if (::ioctl(fd_, TIOCMGET, &bits) != 0)
        return std::nullopt;
    return bits;
}

std::optional<termios> SerialDevice::lineSettings() const
{
    termios t {};
    if (::tcgetattr(fd_, &t) != 0)
        return std::nullopt;
    return t;
}

int SerialDevice::outputQueued() const
{
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0)
        return 0;
    return queued;
}

} // namespace vellix
