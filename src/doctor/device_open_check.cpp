// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/device_open_check.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vellix::doctor {

OpenResult tryOpenDevice(const QString& path)
{
    // Non-blocking, so that a modem device waiting for its carrier does not hold us; no
    // controlling terminal, so that the device never becomes ours.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return {OpenOutcome::Missing, err};
        case EACCES:
        case EPERM: return {OpenOutcome::Denied, err};
        case EBUSY: return {OpenOutcome::Busy, err};
        default: return {OpenOutcome::Failed, err};
        }
    }
    OpenResult result {OpenOutcome::Opened, 0};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        result = {err == EWOULDBLOCK ? OpenOutcome::Locked : OpenOutcome::Failed, err};
    }
    ::close(fd); // releases the lock with it
    return result;
}

} // namespace vellix::doctor
