// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The emulated pen on a pseudo-terminal. The program opens the slave device (or a symbolic
// link to it) as its serial port; the emulator answers on the master side, in a thread of
// its own (start/stop) or in the calling thread (run). The slave is held open from here as
// well, so the program's close and reopen between its search attempts never hangs up the
// line.
//
// On a pseudo-terminal the line speed is only a number both sides agree on: the emulator
// reads the program's speed from the slave and notes in the log when it differs from the
// pen's; with strictLine such bytes are lost, as they would be on a real line.

#include "pen-emulator/byte_log.h"
#include "pen-emulator/pen_protocol.h"
#include "pen-emulator/scenario.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace vellix {
class PtyPair;
}

namespace vellix::emulator {

struct EmulatorOptions {
    QString linkPath;        // a symbolic link to the device is placed here when set
    QString logPath;         // the byte log goes to this file when set
    bool logToStderr = false;
    bool keepLog = false;    // keep the log lines for logLines()
    bool strictLine = false;
    QString savePath;        // the pen memory is kept in this file, rewritten after every change
};

class PenEmulator {
public:
    // Raises vellix::Error when no pseudo-terminal, link or log file can be had.
    explicit PenEmulator(Scenario scenario, EmulatorOptions options = {});
    ~PenEmulator();
    PenEmulator(const PenEmulator&) = delete;
    PenEmulator& operator=(const PenEmulator&) = delete;

    QString devicePath() const;   // the slave device
    QString linkPath() const { return options_.linkPath; }

    void start();        // answers in a background thread
    void stop();         // stops it and waits for it
    void run();          // answers in this thread until requestStop() or a hang-up
    void requestStop();  // safe to call from a signal handler

    PenMemory memory() const;
    int penBaud() const;
    bool hungUp() const { return hungUp_; }
    QStringList logLines() const { return log_.lines(); }

private:
    Time now() const;
    bool readInput(Time now);   // false when the master reports the slave gone
    void writeDue(Time now);
    void flushPending();
    void hangUp(Time now);
    void saveMemory();
    bool lineMatches(int penBaud, Time now);

    EmulatorOptions options_;
    std::unique_ptr<PtyPair> pty_;
    int observer_ = -1;          // our own descriptor on the slave, for its line settings
    int stopPipe_[2] = {-1, -1};
    std::chrono::steady_clock::time_point start_;
    ByteLog log_;
    mutable std::mutex mutex_;   // guards protocol_ between the loop and memory()
    std::unique_ptr<PenProtocol> protocol_;
    QByteArray pending_;         // written to the master when it takes more
    std::thread thread_;
    std::atomic<bool> hungUp_ {false};
    std::uint64_t savedRevision_ = 0;
    QString lastMismatch_;
};

} // namespace vellix::emulator
