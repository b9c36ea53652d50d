// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port object of the pen link, on a POSIX terminal device.
//
// COM n is the device a resolver names (by default /dev/ttyS<n-1>). Opening takes the device
// exclusively, programs a raw line (speed, parity, data and stop bits, no flow control
// unless asked), sets DTR and RTS, and starts a reader and a writer thread (port_io.h) that
// move bytes between the device and two rings. Every operation is called from one thread
// (the user-interface thread) and returns without waiting for the line; only flushOutput()
// and close() wait, for the writer, never for long. Every failure raises a ComPortError.
// The thread that opens the port is taken to be the one that polls it: its sleeps are
// made to end on time (the least timer slack), since it polls on delays of a millisecond.
//
// A device that vanishes while open (unplugged, hung up) leaves the port open but broken:
// the bytes received before are still served, then bytesWaiting(), byteReady(), peekByte()
// and readByte() raise DeviceGone where they would answer "nothing"; sendByte(), the
// flushes and line changes raise it at once; close() works, and open() starts again.

#include "com_port_settings.h"
#include "link/com_port_error.h"
#include "link/com_port_interface.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vellix {

class PortIo;
class PortSlot;
class SerialDevice;

class TApdComPort : public ComPortInterface {
public:
    // Names the device of a COM number; an empty name means that the port does not exist.
    using DeviceResolver = std::function<QString(int)>;

    // COM1 is /dev/ttyS0, COM2 /dev/ttyS1 ...
    static QString defaultDevicePath(int comNumber);
    // The resolver of every port that has none of its own (the program sets the one that
    // reads its settings file); an empty function restores defaultDevicePath.
    static void setDefaultDeviceResolver(DeviceResolver resolver);
    // A resolver that looks COM n up under the key "ComDevice<n>" (readKey gives the value,
    // empty when the key is not set) and falls back to defaultDevicePath.
    static DeviceResolver keyedResolver(std::function<QString(const QString& key)> readKey);

    TApdComPort();
    explicit TApdComPort(const ComPortSettings& settings);
    ~TApdComPort() override;
    TApdComPort(const TApdComPort&) = delete;
    TApdComPort& operator=(const TApdComPort&) = delete;

    void setDeviceResolver(DeviceResolver resolver);
    // The device the current ComNumber names.
    QString devicePath() const;

    // The twelve operations of the link.
    void setComNumber(std::uint16_t number) override;
    std::uint16_t comNumber() const override { return settings_.ComNumber; }
    void setBaud(std::int32_t baud) override;
    std::int32_t baud() const override { return settings_.Baud; }
    void open() override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::uint16_t bytesWaiting() const override;
    bool byteReady() const override;
    std::uint8_t peekByte(std::uint16_t n) const override;
    std::uint8_t readByte() override;
    void sendByte(std::uint8_t byte) override;
    void flushInput() override;
    void flushOutput() override;

    // Every setting at once. On an open port a new ComNumber reopens it, and new line or
    // modem-line settings are programmed at once; queue sizes take effect at the next open.
    const ComPortSettings& settings() const { return settings_; }
    void setSettings(const ComPortSettings& settings);

    ParityMode parity() const { return settings_.Parity; }
    void setParity(ParityMode parity);
    std::uint16_t dataBits() const { return settings_.DataBits; }
    void setDataBits(std::uint16_t bits);
    std::uint16_t stopBits() const { return settings_.StopBits; }
    void setStopBits(std::uint16_t bits);
    // The driver's own receive queue cannot be sized on this system: kept for the
    // flow-control threshold rule only.
    std::uint16_t inSize() const { return settings_.InSize; }
    void setInSize(std::uint16_t size);
    // Size of the output ring, from the next open on.
    std::uint16_t outSize() const { return settings_.OutSize; }
    void setOutSize(std::uint16_t size);
    // When true, a byte or flush operation on a closed port opens it first.
    bool autoOpen() const { return settings_.AutoOpen; }
    void setAutoOpen(bool on);
    bool dtr() const { return settings_.DTR; }
    void setDtr(bool on);
    bool rts() const { return settings_.RTS; }
    void setRts(bool on);
    HWFlowFlags hwFlowOptions() const { return settings_.HWFlowOptions; }
    void setHwFlowOptions(HWFlowFlags options);
    SWFlowMode swFlowOptions() const { return settings_.SWFlowOptions; }
    void setSwFlowOptions(SWFlowMode mode);
    std::uint8_t xOnChar() const { return settings_.XOnChar; }
    void setXOnChar(std::uint8_t c);
    std::uint8_t xOffChar() const { return settings_.XOffChar; }
    void setXOffChar(std::uint8_t c);
    // Flow-control thresholds; the driver's are fixed, so these have no effect here.
    std::uint16_t bufferFull() const { return settings_.BufferFull; }
    void setBufferFull(std::uint16_t level);
    std::uint16_t bufferResume() const { return settings_.BufferResume; }
    void setBufferResume(std::uint16_t level) { settings_.BufferResume = level; }
    // The port sends no notifications (callers poll); kept as settings only.
    std::uint16_t triggerLength() const { return settings_.TriggerLength; }
    void setTriggerLength(std::uint16_t length) { settings_.TriggerLength = length; }
    std::uint16_t commNotificationLevel() const { return settings_.CommNotificationLevel; }
    void setCommNotificationLevel(std::uint16_t level) { settings_.CommNotificationLevel = level; }
    // No trace or log file is ever written.
    TraceLogState tracing() const { return settings_.Tracing; }
    void setTracing(TraceLogState state) { settings_.Tracing = state; }
    TraceLogState logging() const { return settings_.Logging; }
    void setLogging(TraceLogState state) { settings_.Logging = state; }
    // The Open property: setting it opens or closes the port.
    void setOpen(bool open);

    // Free room in the output ring; 0 when closed.
    std::size_t outputFree() const;

    // What the driver reports for the open line, read back from the device.
    struct LineReport {
        std::int32_t baud = 0;          // 0 when the speed has no known rate
        ParityMode parity = ParityMode::pNone;
        std::uint16_t dataBits = 8;
        std::uint16_t stopBits = 1;
        bool hardwareFlow = false;
        bool softwareFlowIn = false;
        bool softwareFlowOut = false;
        std::optional<bool> dtr;        // none on a device without modem lines
        std::optional<bool> rts;
    };
    std::optional<LineReport> lineReport() const;

private:
    void openDevice();
    void closeDevice();
    // Programs the line of an open port with the settings; on refusal the previous
    // settings come back and the error is raised.
    void reprogram(const ComPortSettings& previous);
    // The open port's transfer side; a closed port opens with AutoOpen, else raises.
    PortIo& activeIo();
    void throwIfLost() const;

    ComPortSettings settings_;
    DeviceResolver resolver_;
    bool open_ = false;
    std::unique_ptr<PortSlot> slot_;
    std::unique_ptr<SerialDevice> device_;
    std::unique_ptr<PortIo> io_;
};

} // namespace vellix
