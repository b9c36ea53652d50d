// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The single-instance guard: a lock file held with flock in the user's runtime folder. The
// first start takes the lock and keeps it until the process ends (the kernel drops it even
// after a crash); a second start finds it taken and ends at once.

#include <QString>

namespace vellix {

class SingleInstanceGuard {
public:
    enum class Result {
        First,           // this process holds the lock now
        AlreadyRunning,  // another process holds it
        Unguarded,       // no lock file could be made: run without the guard
    };

    SingleInstanceGuard() = default;
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // Takes the lock file folder/name. Safe before any Qt application object exists.
    Result acquire(const QString& folder, const QString& name = lockName());
    // Releases the lock (as the end of the process would).
    void release();
    bool holdsLock() const { return fd_ >= 0; }

    static QString lockName() { return QStringLiteral("irgendwaseinmaliges"); }
    // The user's runtime folder ($XDG_RUNTIME_DIR).
    static QString defaultFolder();

private:
    int fd_ = -1;
};

} // namespace vellix
