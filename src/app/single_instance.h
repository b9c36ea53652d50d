// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single-instance guard. Two locks, taken together and held until the process ends (the
// kernel drops both even after a crash):
//
//  - a lock file held with flock in the user's runtime folder;
//  - an abstract unix socket whose name is made of the user id and the lock file's path. It
//    needs no file at all, so it still guards when the lock file cannot be opened (its path
//    is a folder, the runtime folder is missing or read-only).
//
// A start finds another one running when either lock is held: the lock file by anybody, the
// socket by a process of the same user (the socket's holder is asked for its credentials, so
// another user taking the name cannot keep the program from starting). Only when neither
// lock can be taken does the program run unguarded.

#include <QByteArray>
#include <QString>

namespace vellix {

class SingleInstanceGuard {
public:
    enum class Result {
        First,           // this process holds a lock now
        AlreadyRunning,  // another process of this user holds one
        Unguarded,       // neither lock could be taken: run without the guard
    };

    SingleInstanceGuard() = default;
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Takes the lock file folder/name and the socket named after it. Safe before any Qt
    // application object exists.
    Result acquire(const QString& folder, const QString& name = lockName());
    // Releases both locks (as the end of the process would).
    void release();
    bool holdsLock() const { return holdsLockFile() || holdsSocket(); }
    bool holdsLockFile() const { return fileFd_ >= 0; }
    bool holdsSocket() const { return socketFd_ >= 0; }

    static QString lockName() { return QStringLiteral("irgendwaseinmaliges"); }
    // The user's runtime folder ($XDG_RUNTIME_DIR).
    static QString defaultFolder();
    // The abstract socket name (without its leading zero byte) for a lock file path.
    static QByteArray socketName(const QString& lockPath);

private:
    enum class Lock { Taken, Busy, Unavailable };
    Lock takeLockFile(const QByteArray& path);
    Lock takeSocket(const QByteArray& name);

    int fileFd_ = -1;
    int socketFd_ = -1;
};

} // namespace vellix
