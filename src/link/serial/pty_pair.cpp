// SPDX-License-Identifier: GPL-3.0-or-later
#include "pty_pair.h"

#include "platform/error.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace vellix {

PtyPair::PtyPair()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        // errno is saved before close(), which may overwrite it, so the message names the failure
        // of the open, grant or unlock step.
        const int err = errno;
        if (master_ >= 0)
            ::close(master_);
        throw Error(QStringLiteral("no pseudo-terminal: %1").arg(QString::fromLocal8Bit(std::strerror(err))));
    }
    char name[128] = {};
    // ptsname_r fills this buffer instead of a shared static one; a name that does not fit fails
    // the call and closes the master.
    if (ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        throw Error(QStringLiteral("no pseudo-terminal name"));
    }
    slavePath_ = QString::fromLocal8Bit(name);
    // The master side moves raw bytes: no echo, no line editing, no CR/LF translation.
    termios tio {};
    if (tcgetattr(master_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
    }
}

PtyPair::~PtyPair()
{
    releaseSlave();
    closeMaster();
}

void PtyPair::holdSlave()
{
    // A second call while the slave is held does nothing, so at most one extra descriptor is kept.
    if (heldSlave_ >= 0)
        return;
    heldSlave_ = ::open(slavePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A failed open leaves heldSlave_ at -1 and is not reported: the master can then still see a
    // hang-up.
    if (heldSlave_ >= 0) {
        termios tio {};
        if (tcgetattr(heldSlave_, &tio) == 0) {
            cfmakeraw(&tio);
            tcsetattr(heldSlave_, TCSANOW, &tio);
        }
    }
}

void PtyPair::releaseSlave()
{
    if (heldSlave_ >= 0) {
        ::close(heldSlave_);
        // -1 marks the descriptor closed, so repeated calls and the destructor never close it
        // twice.
        heldSlave_ = -1;
    }
}

void PtyPair::closeMaster()
{
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

} // namespace vellix
