// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small tmpfs of the test's own, to fill up or make read-only; needs root (as ./test runs).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vellix::test {

class SmallDisk {
public:
    // The tmpfs is sized by `bytes` and mounted over the temporary folder; mounted_ is true only
    // when the folder was made and mount() returned 0. The mount needs root, so a test should
    // check mounted() before relying on the small size.
    explicit SmallDisk(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
        mounted_ = dir_.isValid()
                   && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        // Only a mount this object made is undone; MNT_DETACH detaches it even while files on it
        // are still open.
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Fills every byte left with a file of its own.
    void fill()
    {
        // If open fails, fd is negative and both loops below are skipped, so nothing is filled.
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0644);
        const QByteArray chunk(4096, 'x');
        // Whole 4096-byte chunks are written until a write fails or writes nothing; single bytes
        // then take up whatever room is left that is too small for a chunk.
        while (fd >= 0 && ::write(fd, chunk.constData(), chunk.size()) > 0) {
        }
        const QByteArray byte(1, 'x');
        while (fd >= 0 && ::write(fd, byte.constData(), 1) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }
    void free() { QFile::remove(filePath(QStringLiteral("filler"))); }
    bool setReadOnly(bool on)
    {
        return ::mount(nullptr, QFile::encodeName(dir_.path()).constData(), nullptr,
                       MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    // The destructor body unmounts before this member is destroyed, so the temporary folder is
    // removed only after the tmpfs is off it.
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace vellix::test
