// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace vellix {

namespace {

// A socket bound by a start that has not yet called listen() refuses connections for that
// moment; it is asked again a few times before it counts as somebody else's.
constexpr int kConnectAttempts = 20;
constexpr long kConnectPauseNs = 5'000'000;

bool abstractAddress(const QByteArray& name, sockaddr_un& address, socklen_t& length)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // An abstract name: a zero byte, then the name, no terminating zero.
    if (name.size() + 1 > static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path + 1, name.constData(), static_cast<std::size_t>(name.size()));
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(name.size()));
    return true;
}

void closeFd(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

// Whether the socket bound under the name is held by a process of this user: it is connected
// to and asked for its holder's credentials.
bool heldByThisUser(const sockaddr_un& address, socklen_t length)
{
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return false;
        int rc;
        do {
            rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            ucred peer{};
            socklen_t size = sizeof peer;
            const bool ours = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
            closeFd(fd);
            return ours;
        }
        const int error = errno;
        closeFd(fd);
        // Refused: bound but not listening (yet). Anything else, a full queue included, is
        // no answer from a running program of ours.
        if (error != ECONNREFUSED)
            return false;
        const timespec pause{0, kConnectPauseNs};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

} // namespace

SingleInstanceGuard::~SingleInstanceGuard()
{
    release();
}

QString SingleInstanceGuard::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QByteArray SingleInstanceGuard::socketName(const QString& lockPath)
{
    // The path keeps sessions with runtime folders of their own apart, as the lock file does;
    // hashed, it fits the socket address whatever its length.
    return "vellix-" + QByteArray::number(::getuid()) + '-'
        + QCryptographicHash::hash(QFile::encodeName(lockPath), QCryptographicHash::Sha1).toHex();
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire(const QString& folder, const QString& name)
{
    release();
    const QString lockPath = folder.isEmpty() ? QString() : QDir(folder).filePath(name);
    const Lock file = lockPath.isEmpty() ? Lock::Unavailable : takeLockFile(QFile::encodeName(lockPath));
    if (file == Lock::Busy)
        return Result::AlreadyRunning;
    // Taken as well when the lock file is held: a start that finds the lock file unusable
    // (replaced by a folder meanwhile, say) must still meet this one.
    const Lock socket = takeSocket(socketName(lockPath));
    if (socket == Lock::Busy) {
        release();
        return Result::AlreadyRunning;
    }
    return holdsLock() ? Result::First : Result::Unguarded;
}

SingleInstanceGuard::Lock SingleInstanceGuard::takeLockFile(const QByteArray& path)
{
    // O_CLOEXEC: programs we start (the desktop's opener, a browser) must not inherit the
    // descriptor, or they would keep the lock after we end and refuse the next start.
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Lock::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        closeFd(fd);
        return error == EWOULDBLOCK ? Lock::Busy : Lock::Unavailable;
    }
    fileFd_ = fd;
    return Lock::Taken;
}

SingleInstanceGuard::Lock SingleInstanceGuard::takeSocket(const QByteArray& name)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!abstractAddress(name, address, length))
        return Lock::Unavailable;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Lock::Unavailable;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int error = errno;
        closeFd(fd);
        if (error == EADDRINUSE && heldByThisUser(address, length))
            return Lock::Busy;
        return Lock::Unavailable;
    }
    // Listening lets a later start ask who holds the name. Nobody is ever accepted: a start
    // only asks and goes; its queued connection is dropped when this process ends.
    if (::listen(fd, SOMAXCONN) != 0) {
        closeFd(fd);
        return Lock::Unavailable;
    }
    socketFd_ = fd;
    return Lock::Taken;
}

void SingleInstanceGuard::release()
{
    closeFd(fileFd_);
    fileFd_ = -1;
    closeFd(socketFd_);
    socketFd_ = -1;
}

} // namespace vellix
