// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Background reception and transmission for one open device.
//
// The model: the reader thread sleeps in poll() on the device and on a wake-up eventfd, and
// moves whatever the driver holds into the 8192-byte receive ring when it arrives; after each
// such move it rests for kReaderRest before it looks again, so that a line that brings its
// bytes one by one does not wake it for every byte. Nobody waits for it meanwhile: whoever
// asks what has arrived takes what the driver holds into the ring first. The
// writer thread sleeps in poll() on its own eventfd (and on the device while the driver's
// transmit queue is full) and moves the output ring into the driver. Both rings, and the
// device's line settings, are guarded by one lock. Every read() runs under it, so a flush
// of the input never races with a read in flight; write() runs outside it, on bytes that
// stay in the ring until it returns, and a flush of the output waits for it to end. All
// device calls are non-blocking, so the user-interface thread never waits for the line.
//
// A device that vanishes (hang-up, a zero read, EIO, ENXIO, ENODEV) is recorded as lost and
// both threads end: nothing spins on a dead descriptor, and the owner raises a typed error.
// What arrived before the loss stays in the receive ring to be read.

#include "byte_ring.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace vellix {

class PortIo {
public:
    static constexpr std::size_t kReceiveRingSize = 8192;
    // 4 ms bring at most 46 bytes at 115200 Bd, far less than the driver's queue holds.
    static constexpr std::chrono::milliseconds kReaderRest{4};

    // Allocates both rings (std::bad_alloc when it cannot) and the wake-up descriptors
    // (ComPortError when it cannot). fd stays owned by the caller and must outlive this.
    PortIo(int fd, std::size_t outputSize, const QString& device);
    ~PortIo();
    PortIo(const PortIo&) = delete;
    PortIo& operator=(const PortIo&) = delete;

    void start();
    // Signals both threads and waits for them; they never block anywhere but in poll(),
    // which the wake-up ends, so this returns at once. Idempotent.
    void stop();

    // The port lock, for reprogramming the line while the threads run.
    std::mutex& lock() const { return mutex_; }

    // The errno that lost the device (0 for a hang-up); none while it is there.
    std::optional<int> lostError() const;
    // A call of the owner found the device gone before the threads did.
    void noteLost(int err);

    // What was received stays readable after the device is lost; each answer carries the
    // loss, read under the same lock, so that "nothing waiting" and "lost" never disagree.
    struct Waiting {
        std::size_t count = 0;
        std::optional<int> lost;
    };
    Waiting bytesWaiting() const;
    struct Byte {
        std::optional<std::uint8_t> byte;   // none when too few bytes are waiting
        std::optional<int> lost;
    };
    // The i-th waiting byte, 0 the oldest.
    Byte peek(std::size_t index) const;
    Byte take();
    // False when the output ring is full.
    bool queue(std::uint8_t byte);
    std::size_t outputFree() const;
    std::size_t outputPending() const;

    // Discard what was received, in the ring and in the driver; returns the errno of a
    // failed purge, 0 on success (a purge that finds the device gone marks it lost).
    int flushInput();
    // Discard what was not yet transmitted, in the ring and in the driver.
    int flushOutput();
    // Waits until the writer has handed every queued byte to the driver, the device is
    // lost, or the deadline passes; true when the ring emptied.
    bool waitOutputHandedOver(std::chrono::steady_clock::time_point deadline);

private:
    void readerLoop();
    void writerLoop();
    // All three with the lock held. readAvailable returns whether it took bytes.
    bool readAvailable(bool hangUpSeen);
    void markLost(int err);
    // Takes what the driver holds into the ring, unless the ring is full or the device gone.
    void pull() const;

    const int fd_;
    const QString device_;
    int readerWake_ = -1;
    int writerWake_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable outputEmptied_;
    std::condition_variable writeEnded_;
    bool writing_ = false;        // the writer is in write() on bytes of the output ring
    ByteRing received_;
    ByteRing output_;
    bool readerParked_ = false;   // the receive ring is full: the reader ignores the device
    bool stopping_ = false;
    std::optional<int> lost_;

    std::thread reader_;
    std::thread writer_;
};

} // namespace vellix
