// SPDX-License-Identifier: GPL-3.0-or-later
#include "t_apd_com_port.h"

#include "com_port_failure.h"
#include "line_settings.h"
#include "port_io.h"
#include "port_slot.h"
#include "serial_device.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <system_error>
#include <thread>

namespace vellix {

namespace {

// Guards the process-wide default resolver, which setDefaultDeviceResolver may replace while
// devicePath calls it.
std::mutex defaultResolverMutex;
TApdComPort::DeviceResolver& defaultResolver()
{
    // Built on first use and empty at first; an empty function makes devicePath fall back to
    // defaultDevicePath.
    static TApdComPort::DeviceResolver resolver;
    return resolver;
}

// A byte sent just before closing (the pen's "go off-line") must still reach the line, but
// a port closing behind a stalled line must not hold the program: wait for what the queued
// bytes take at the current speed, plus a margin, at most one second; the rest is dropped.
std::chrono::milliseconds drainTime(std::size_t pendingBytes, const ComPortSettings& s)
{
    // Start bit plus data, parity and stop bits: 8 data bits, no parity and one stop bit give 10
    // bits a byte.
    const std::int64_t bitsPerByte = 1 + s.DataBits + (s.Parity == ParityMode::pNone ? 0 : 1) + (s.StopBits == 2 ? 2 : 1);
    // Speeds below 50 count as 50, so a zero or negative Baud never divides by zero.
    const std::int64_t baud = std::max<std::int32_t>(s.Baud, 50);
    // Example: 100 bytes of 10 bits at 9600 baud take 100*10*1000/9600 = 104 ms, plus 50 gives 154
    // ms; 2000 bytes would give 2133 ms, cut to 1000 below.
    const std::int64_t ms = static_cast<std::int64_t>(pendingBytes) * bitsPerByte * 1000 / baud + 50;
    return std::chrono::milliseconds(std::min<std::int64_t>(ms, 1000));
}

} // namespace

QString TApdComPort::defaultDevicePath(int comNumber)
{
    // Numbers below 1 name no device; the empty path makes SerialDevice raise BadId.
    if (comNumber < 1)
        return {};
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

void TApdComPort::setDefaultDeviceResolver(DeviceResolver resolver)
{
    std::lock_guard guard(defaultResolverMutex);
    defaultResolver() = std::move(resolver);
}

TApdComPort::DeviceResolver TApdComPort::keyedResolver(std::function<QString(const QString& key)> readKey)
{
    return [readKey = std::move(readKey)](int comNumber) {
        // Blanks are trimmed, so a key holding only spaces counts as unset and COM n gets the
        // default path.
        const QString configured = readKey(QStringLiteral("ComDevice%1").arg(comNumber)).trimmed();
        return configured.isEmpty() ? defaultDevicePath(comNumber) : configured;
    };
}

TApdComPort::TApdComPort() = default;

TApdComPort::TApdComPort(const ComPortSettings& settings)
{
    setSettings(settings);
}

// A destructor is noexcept, so an exception from closeDevice leaving it would end the program
// through std::terminate.
TApdComPort::~TApdComPort()
{
    try {
        closeDevice();
    } catch (...) {
        // Nothing a destructor could report; the descriptors are released either way.
    }
}

void TApdComPort::setDeviceResolver(DeviceResolver resolver)
{
    resolver_ = std::move(resolver);
}

QString TApdComPort::devicePath() const
{
    const int number = settings_.ComNumber;
    // The port's own resolver wins over the process default, which wins over defaultDevicePath.
    if (resolver_)
        return resolver_(number);
    {
        // The lock stays held while the default resolver runs, so it cannot be replaced in the
        // middle of the call.
        std::lock_guard guard(defaultResolverMutex);
        if (defaultResolver())
            return defaultResolver()(number);
    }
    return defaultDevicePath(number);
}

void TApdComPort::setComNumber(std::uint16_t number)
{
    // The same number does nothing, so an open port is not reopened for no change.
    if (number == settings_.ComNumber)
        return;
    settings_.ComNumber = number;
    // A closed port only stores the number for its next open; if the reopen throws, the port stays
    // closed with the new number.
    if (open_) {
        closeDevice();
        openDevice();
    }
}

void TApdComPort::setBaud(std::int32_t baud)
{
    if (baud == settings_.Baud)
        return;
    // Kept so that reprogram can restore the old speed when the driver refuses the new one.
    const ComPortSettings previous = settings_;
    settings_.Baud = baud;
    reprogram(previous);
}

void TApdComPort::open()
{
    if (open_) {
        // A second open of a healthy port does nothing.
        if (!io_->lostError())
            return;
        // The device vanished under the open port: start again with whatever is there now.
        closeDevice();
    }
    openDevice();
}

void TApdComPort::close()
{
    closeDevice();
}

void TApdComPort::setOpen(bool open)
{
    if (open)
        this->open();
    else
        close();
}

void TApdComPort::openDevice()
{
    // ComNumber 0 is refused before any resolver is asked.
    if (settings_.ComNumber == 0)
        throw ComPortError(ComErrorKind::NoPortSelected);
    const QString path = devicePath();
    try {
        // Each part goes into a local first and the slot comes first: a process at its limit gets
        // NoHandles before the device is touched, and a throw in any later step releases the
        // locals, leaving the members untouched and open_ false.
        auto slot = std::make_unique<PortSlot>();
        auto device = std::make_unique<SerialDevice>(path);
        auto io = std::make_unique<PortIo>(device->fd(), settings_.OutSize, path);
        // Line and modem lines are set before start(), so the threads never move bytes on an
        // unprogrammed line.
        device->applyLine(settings_);
        device->setModemLines(settings_.DTR, settings_.RTS);
        io->start();
        // Moving a unique_ptr cannot throw, so once start() succeeded the members are filled as a
        // whole.
        slot_ = std::move(slot);
        device_ = std::move(device);
        io_ = std::move(io);
        open_ = true;
        // The thread that opens the port is the one that polls it, on delays of a
        // millisecond or a few while a transfer runs. The kernel lets a sleep of an
        // ordinary thread end up to 50 us late (its timer slack); over the thousands of
        // polls of a fetch that adds up, so that thread asks for the least slack.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    } catch (const std::bad_alloc&) {
        // An allocation failure in any step is reported as OutOfMemory with ENOMEM.
        throw ComPortError(ComErrorKind::OutOfMemory, ENOMEM);
    } catch (const std::system_error& e) {
        // Threads that cannot be started.
        throw inputOutputError(path, e.code().value());
    }
}

void TApdComPort::closeDevice()
{
    if (!open_)
        return;
    // A lost device cannot drain: its output counts as drained and nothing is purged.
    bool drained = true;
    if (!io_->lostError()) {
        // The deadline covers both the bytes still in the output ring and those the driver holds.
        const auto deadline = std::chrono::steady_clock::now()
            + drainTime(io_->outputPending() + static_cast<std::size_t>(device_->outputQueued()), settings_);
        // First into the driver, then out of it onto the line.
        drained = io_->waitOutputHandedOver(deadline);
        // Polls every 2 ms until the driver's queue is empty or the deadline passes; outputQueued
        // gives 0 when it cannot tell, which also ends the loop.
        while (drained && device_->outputQueued() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        drained = drained && device_->outputQueued() == 0;
    }
    io_->stop();
    // Only what could not leave in time is discarded. (On a pseudo-terminal a purge would
    // also take back what the far end has not read yet.)
    if (!drained)
        io_->flushOutput();
    // io_ goes before device_, whose descriptor it was built on; the slot is given back last.
    io_.reset();
    device_.reset();
    slot_.reset();
    open_ = false;
}

void TApdComPort::throwIfLost() const
{
    if (const std::optional<int> lost = io_->lostError())
        throw deviceGoneError(device_->path(), *lost);
}

PortIo& TApdComPort::activeIo()
{
    if (!open_) {
        // Any error of the automatic open reaches the caller of the byte or flush operation.
        if (!settings_.AutoOpen)
            throw ComPortError(ComErrorKind::BadHandle);
        open();
    }
    return *io_;
}

std::uint16_t TApdComPort::bytesWaiting() const
{
    if (!open_)
        return 0;
    const PortIo::Waiting waiting = io_->bytesWaiting();
    // Bytes that came before a loss are still served; once they are read, the loss shows.
    if (waiting.count == 0 && waiting.lost)
        throw deviceGoneError(device_->path(), *waiting.lost);
    // The count is capped at the receive ring size before it is narrowed to 16 bits.
    return static_cast<std::uint16_t>(std::min<std::size_t>(waiting.count, PortIo::kReceiveRingSize));
}

bool TApdComPort::byteReady() const
{
    return bytesWaiting() > 0;
}

std::uint8_t TApdComPort::peekByte(std::uint16_t n) const
{
    if (!open_)
        throw ComPortError(ComErrorKind::BadHandle);
    // n counts from 1; there is no byte 0.
    const PortIo::Byte got = n == 0 ? PortIo::Byte {std::nullopt, std::nullopt} : io_->peek(n - 1u);
    if (got.byte)
        return *got.byte;
    if (got.lost)
        throw deviceGoneError(device_->path(), *got.lost);
    throw ComPortError(ComErrorKind::BufferIsEmpty);
}

std::uint8_t TApdComPort::readByte()
{
    // activeIo may open the port first with AutoOpen, so device_ exists when a loss is reported.
    const PortIo::Byte got = activeIo().take();
    if (got.byte)
        return *got.byte;
    if (got.lost)
        throw deviceGoneError(device_->path(), *got.lost);
    throw ComPortError(ComErrorKind::BufferIsEmpty);
}

void TApdComPort::sendByte(std::uint8_t byte)
{
    activeIo();
    // Unlike reads, sending does not wait for buffered input to run out: a loss raises DeviceGone
    // at once.
    throwIfLost();
    // queue refuses the byte when the output ring, sized from OutSize at open, is full.
    if (!io_->queue(byte))
        throw ComPortError(ComErrorKind::OutputBufferTooSmall);
}

void TApdComPort::flushInput()
{
    activeIo();
    throwIfLost();
    // A nonzero result is the errno of the failed purge.
    if (const int err = io_->flushInput())
        throw comErrorFromErrno(err, PortActivity::Transferring, device_->path());
}

void TApdComPort::flushOutput()
{
    activeIo();
    throwIfLost();
    if (const int err = io_->flushOutput())
        throw comErrorFromErrno(err, PortActivity::Transferring, device_->path());
}

std::size_t TApdComPort::outputFree() const
{
    return open_ ? io_->outputFree() : 0;
}

void TApdComPort::reprogram(const ComPortSettings& previous)
{
    // A closed port only keeps the settings; openDevice programs them at the next open.
    if (!open_)
        return;
    try {
        throwIfLost();
        // The same PortIo lock that lineReport takes, so a report cannot read the line in the
        // middle of a change.
        std::lock_guard guard(io_->lock());
        device_->applyLine(settings_);
        // DTR and RTS are touched only when one of them changed, so a speed or parity change
        // leaves them as they are.
        if (settings_.DTR != previous.DTR || settings_.RTS != previous.RTS)
            device_->setModemLines(settings_.DTR, settings_.RTS);
    } catch (const ComPortError& e) {
        // On any failure settings_ returns to previous, so the stored settings keep matching the
        // programmed line.
        settings_ = previous;
        // Recording the loss in PortIo makes later calls raise DeviceGone too.
        if (e.kind() == ComErrorKind::DeviceGone)
            io_->noteLost(e.osError());
        throw;
    } catch (...) {
        settings_ = previous;
        throw;
    }
}

void TApdComPort::setSettings(const ComPortSettings& settings)
{
    ComPortSettings next = settings;
    // BufferFull is brought in line with InSize before the settings are stored.
    next.BufferFull = effectiveBufferFull(next.BufferFull, next.InSize);
    const ComPortSettings previous = settings_;
    // A new COM number means another device: the port reopens instead of reprogramming, and the
    // other settings in next take effect through that open.
    if (next.ComNumber != previous.ComNumber) {
        settings_ = next;
        if (open_) {
            closeDevice();
            openDevice();
        }
        return;
    }
    settings_ = next;
    reprogram(previous);
}

void TApdComPort::setParity(ParityMode parity)
{
    ComPortSettings next = settings_;
    next.Parity = parity;
    setSettings(next);
}

void TApdComPort::setDataBits(std::uint16_t bits)
{
    ComPortSettings next = settings_;
    next.DataBits = bits;
    setSettings(next);
}

void TApdComPort::setStopBits(std::uint16_t bits)
{
    ComPortSettings next = settings_;
    next.StopBits = bits;
    setSettings(next);
}

void TApdComPort::setInSize(std::uint16_t size)
{
    // Only stored: the port has no driver queue to resize, but BufferFull must stay valid for the
    // new InSize.
    settings_.InSize = size;
    settings_.BufferFull = effectiveBufferFull(settings_.BufferFull, size);
}

void TApdComPort::setOutSize(std::uint16_t size)
{
    // Read only by openDevice, so an open port keeps its current output ring.
    settings_.OutSize = size;
}

void TApdComPort::setAutoOpen(bool on)
{
    settings_.AutoOpen = on;
}

void TApdComPort::setDtr(bool on)
{
    ComPortSettings next = settings_;
    next.DTR = on;
    setSettings(next);
}

void TApdComPort::setRts(bool on)
{
    ComPortSettings next = settings_;
    next.RTS = on;
    setSettings(next);
}

void TApdComPort::setHwFlowOptions(HWFlowFlags options)
{
    ComPortSettings next = settings_;
    next.HWFlowOptions = options;
    setSettings(next);
}

void TApdComPort::setSwFlowOptions(SWFlowMode mode)
{
    ComPortSettings next = settings_;
    next.SWFlowOptions = mode;
    setSettings(next);
}

void TApdComPort::setXOnChar(std::uint8_t c)
{
    ComPortSettings next = settings_;
    next.XOnChar = c;
    setSettings(next);
}

void TApdComPort::setXOffChar(std::uint8_t c)
{
    ComPortSettings next = settings_;
    next.XOffChar = c;
    setSettings(next);
}

void TApdComPort::setBufferFull(std::uint16_t level)
{
    settings_.BufferFull = effectiveBufferFull(level, settings_.InSize);
}

std::optional<TApdComPort::LineReport> TApdComPort::lineReport() const
{
    if (!open_)
        return std::nullopt;
    std::lock_guard guard(io_->lock());
    const std::optional<termios> t = device_->lineSettings();
    if (!t)
        return std::nullopt;
    LineReport report;
    // The output speed stands for the line's rate.
    report.baud = baudForSpeed(cfgetospeed(&*t));
    const tcflag_t c = t->c_cflag;
    // With CMSPAR the parity bit is fixed: PARODD set means mark, clear means space; without it,
    // odd and even.
    if (c & PARENB) {
        if (c & CMSPAR)
            report.parity = (c & PARODD) ? ParityMode::pMark : ParityMode::pSpace;
        else
            report.parity = (c & PARODD) ? ParityMode::pOdd : ParityMode::pEven;
    }
    switch (c & CSIZE) {
    case CS5: report.dataBits = 5; break;
    case CS6: report.dataBits = 6; break;
    case CS7: report.dataBits = 7; break;
    // CS8 and any other size pattern report 8.
    default: report.dataBits = 8; break;
    }
    report.stopBits = (c & CSTOPB) ? 2 : 1;
    report.hardwareFlow = (c & CRTSCTS) != 0;
    report.softwareFlowIn = (t->c_iflag & IXOFF) != 0;
    report.softwareFlowOut = (t->c_iflag & IXON) != 0;
    // When TIOCMGET fails, as on a device without modem lines, dtr and rts stay unset.
    if (const std::optional<int> lines = device_->modemLines()) {
        report.dtr = (*lines & TIOCM_DTR) != 0;
        report.rts = (*lines & TIOCM_RTS) != 0;
    }
    return report;
}

} // namespace vellix
