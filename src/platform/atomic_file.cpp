// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vellix {

namespace {

// An open descriptor that is closed once, at the latest when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { closeQuietly(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            closeQuietly();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // 0, or the errno of close: NFS and other file systems report a write that did not fit
    // only here. EINTR still closes the descriptor on Linux and loses nothing after a sync.
    int close()
    {
        const int fd = std::exchange(fd_, -1);
        if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
            return errno;
        return 0;
    }
    void closeQuietly()
    {
        if (fd_ >= 0)
            ::close(std::exchange(fd_, -1));
    }

private:
    int fd_;
};

QByteArray temporaryName(const QByteArray& folder, const QByteArray& fileName)
{
    return folder + "/." + fileName + '.'
           + QByteArray::number(QRandomGenerator::global()->generate(), 36);
}

int writeAll(int fd, QByteArrayView bytes)
{
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC; // a regular file takes no bytes only when there is no room
        p += n;
        left -= n;
    }
    return 0;
}

// Unnamed files need /proc to be given a name later; without it a named file is used.
bool unnamedFilesUsable()
{
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

} // namespace

int writeFileAtomically(const QString& path, QByteArrayView bytes)
{
    // A link is followed so that it keeps pointing at the document the user saved.
    QFileInfo info(path);
    if (info.isSymLink()) {
        // A chain of links ends at the canonical file; a dangling link at its target.
        const QString canonical = info.canonicalFilePath();
        const QString target = canonical.isEmpty() ? info.symLinkTarget() : canonical;
        if (!target.isEmpty())
            info = QFileInfo(target);
    }
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray fileName = QFile::encodeName(info.fileName());

    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return EISDIR;

    // The new file: unnamed until it is complete where the file system allows it, so that a
    // crash or a kill cannot leave a half-written file lying about.
    Descriptor file;
    QByteArray tempName;
    bool unnamed = false;
    if (unnamedFilesUsable()) {
        file = Descriptor(::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        unnamed = file.valid();
    }
    for (int attempt = 0; !file.valid() && attempt < 16; ++attempt) {
        tempName = temporaryName(folder, fileName);
        file = Descriptor(::open(tempName.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST)
            return errno;
    }
    if (!file.valid())
        return EEXIST;

    auto fail = [&](int error) {
        file.closeQuietly();
        if (!tempName.isEmpty())
            ::unlink(tempName.constData());
        return error;
    };

    if (exists) {
        // The document keeps its owner and permissions; an owner we may not set is no
        // reason to fail.
        [[maybe_unused]] const int owned = ::fchown(file.get(), old.st_uid, old.st_gid);
        if (::fchmod(file.get(), old.st_mode & 07777) != 0)
            return fail(errno);
    }
    if (const int error = writeAll(file.get(), bytes))
        return fail(error);
    if (::fdatasync(file.get()) != 0 && errno != EINVAL)
        return fail(errno);

    if (unnamed) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
        for (int attempt = 0; attempt < 16; ++attempt) {
            tempName = temporaryName(folder, fileName);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, tempName.constData(), AT_SYMLINK_FOLLOW) == 0)
                break;
            const int error = errno;
            tempName.clear();
            if (error != EEXIST)
                return fail(error);
        }
        if (tempName.isEmpty())
            return fail(EEXIST);
    }
    if (const int error = file.close())
        return fail(error);
    if (::rename(tempName.constData(), target.constData()) != 0)
        return fail(errno);

    // The rename is on the disk only once the folder is.
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid() && ::fsync(dir.get()) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

} // namespace vellix
