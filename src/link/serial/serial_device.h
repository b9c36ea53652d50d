// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An open serial device: the file descriptor, held exclusively, and the calls that set it
// up (line settings, modem lines) and purge its driver queues. Opening raises the port's
// typed errors; destruction releases the lock and closes the device.

#include "com_port_settings.h"

#include <QString>
#include <optional>
#include <termios.h>

namespace vellix {

class SerialDevice {
public:
    // Opens the device non-blocking for reading and writing and takes it exclusively: an
    // advisory flock (seen by every program that locks serial devices, and by root) and
    // TIOCEXCL (refuses a second open() to anyone but root).
    explicit SerialDevice(const QString& path);
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    int fd() const { return fd_; }
    const QString& path() const { return path_; }
    bool isPseudoTerminal() const { return pseudoTerminal_; }

    // Programs the line from the settings and reads it back; raises NotSupported when the
    // driver did not take them (the line is then put back as it was, as far as it goes).
    void applyLine(const ComPortSettings& settings);
    // DTR and RTS as asked. A device without modem lines (a pseudo-terminal) refuses the
    // ioctl with ENOTTY or EINVAL: there is nothing to set, so that is accepted.
    void setModemLines(bool dtr, bool rts);
    // TIOCM_* bits of the modem lines; none on a device without them.
    std::optional<int> modemLines() const;
    std::optional<termios> lineSettings() const;
    // Bytes the driver still holds for transmission; 0 when it cannot tell.
    int outputQueued() const;

private:
    void setModemLine(int bit, bool on);

    int fd_ = -1;
    QString path_;
    bool pseudoTerminal_ = false;
};

} // namespace vellix
