// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pseudo-terminal pair: the master side plays the far end of a serial line (the pen
// emulator, tests), the slave device is what the program opens as its serial port.

#include <QString>

namespace vellix {

class PtyPair {
public:
    PtyPair();                 // raises vellix::Error when no pseudo-terminal is available
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int masterFd() const { return master_; }
    QString slavePath() const { return slavePath_; }
    // Keeps the slave side open from this process too, so the master does not see a
    // hang-up while the program has the device closed (between its search attempts).
    void holdSlave();
    void releaseSlave();
    // Closes the master: the program's side sees a hang-up.
    void closeMaster();

private:
    int master_ = -1;
    int heldSlave_ = -1;
    QString slavePath_;
};

} // namespace vellix
