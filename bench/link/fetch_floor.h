// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fetch benchmarks share: the pen's memory (scans whose attributes change every few
// characters), the settings of a fetch, the emulator's pen model as the link's port in
// simulated time (for the protocol's own time floor), and the emulator as a process.

#include "scan_bodies.h"
#include "link/com_port_interface.h"
#include "link/core/document_text_writer.h"
#include "link/core/pen_link.h"
#include "link/link_clock.h"
#include "pen-emulator/pen_protocol.h"
#include "pen-emulator/scenario.h"
#include "platform/error.h"
#include "settings/pc_settings.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTextDocument>

#include <chrono>
#include <deque>

namespace vellix::bench {

using emulator::PenProtocol;
using emulator::Scenario;
using emulator::Time;
using emulator::WireByte;

inline int kScans = 1000;
inline int kScanLength = 60;

inline QString scenarioText()
{
    QString text = QStringLiteral("timing paced=yes\n");
    const auto bodies = makeScanBodies(kScans, kScanLength);
    for (const auto& body : bodies) {
        QString chars, qualities, sizes;
        for (int i = 0; i < kScanLength; ++i) {
            const std::uint8_t code = body[2 * i], attr = body[2 * i + 1];
            chars += code == 0xE4 ? QStringLiteral("ä") : QString(QChar(code));
            qualities += QChar('0' + (attr >> 6));
            sizes += QChar('0' + (attr & 3));
        }
        text += QStringLiteral("scan quality=%1 size=%2 | %3\n").arg(qualities, sizes, chars);
    }
    return text;
}

inline PcSettings fetchSettings(int speedIndex, bool shown)
{
    PcSettings s;
    s.showTransmit = shown;
    s.autoLoad = false;
    s.autoSave = false;
    s.comPortIndex = 0;
    s.speedIndex = speedIndex;
    s.trennzeichenIndex = 1;
    s.showFarbe = true;
    return s;
}

// The emulator's pen model as the link's port, in simulated time: the program's bytes reach
// the pen when they are sent (a pseudo-terminal does not pace them), the pen's bytes arrive
// when the pen's pacing lets them leave.
class ProtocolPort : public ComPortInterface {
public:
    explicit ProtocolPort(const Scenario& scenario) : pen_(scenario) {}

    void setComNumber(std::uint16_t n) override { com_ = n; }
    std::uint16_t comNumber() const override { return com_; }
    void setBaud(std::int32_t baud) override { baud_ = baud; }
    std::int32_t baud() const override { return baud_; }
    void open() override { open_ = true; input_.clear(); }
    void close() override { open_ = false; input_.clear(); }
    bool isOpen() const override { return open_; }
    std::uint16_t bytesWaiting() const override { return open_ ? input_.size() : 0; }
    bool byteReady() const override { return bytesWaiting() > 0; }
    std::uint8_t peekByte(std::uint16_t n) const override
    {
        if (n == 0 || n > input_.size())
            throw Error(QStringLiteral("Buffer is empty"));
        return input_[n - 1];
    }
    std::uint8_t readByte() override
    {
        const std::uint8_t b = peekByte(1);
        input_.pop_front();
        return b;
    }
    void sendByte(std::uint8_t byte) override
    {
        const char c = static_cast<char>(byte);
        pen_.receive(QByteArrayView(&c, 1), now);
    }
    void flushInput() override { input_.clear(); }
    void flushOutput() override {}

    void advanceTo(Time t)
    {
        now = t;
        for (const WireByte& w : pen_.takeDue(t))
            if (open_ && !w.hangup)
                input_.push_back(w.value);
    }

    Time now{};

private:
    PenProtocol pen_;
    std::deque<std::uint8_t> input_;
    std::uint16_t com_ = 0;
    std::int32_t baud_ = 300;
    bool open_ = false;
};

class SimulatedClock : public LinkClock {
public:
    explicit SimulatedClock(ProtocolPort& port) : port_(port) {}
    std::int64_t nowMs() override { return port_.now.count() / 1000000; }
    std::int64_t nowMicros() override { return port_.now.count() / 1000; }
    void processEvents() override {}
    void waitStep() override { port_.advanceTo(port_.now + std::chrono::microseconds(10)); }

private:
    ProtocolPort& port_;
};


// Starts vellix-pen-emulator on the scenario; returns its device.
inline QString startEmulator(QProcess& emulator, const QString& scenarioPath)
{
    emulator.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vellix-pen-emulator"));
    emulator.setArguments({QStringLiteral("--quiet"), scenarioPath});
    emulator.start();
    if (!emulator.waitForReadyRead(10000))
        throw Error(QStringLiteral("vellix-pen-emulator did not start: ") + emulator.errorString());
    return QString::fromLocal8Bit(emulator.readLine()).trimmed();
}

// The protocol's own time for a fetch of `scenario` at `speedIndex`: the link's states in
// simulated time with ticks that cost nothing, against the emulator's pen model with its
// pacing, from the fetch command (the search for the pen included) to off-line.
inline double protocolFloorSeconds(const Scenario& scenario, int speedIndex, int* chars = nullptr)
{
    class Frontend final : public LinkFrontend {
    public:
        void setLinkStatus(const QString&) override {}
        void setLinkStatusDetail(const QString&) override {}
        void setAnimationVisible(LinkAnimation, bool) override {}
        void setPenCommandsEnabled(bool) override {}
        void setTextWindowCollapsed(bool) override {}
        void automaticSave() override {}
        QString mainWord(const QString& key) override { return key; }
        FetchedText& fetchedText() override { return writer; }
        void setTextInputEnabled(bool) override {}
        void setTitle(const QString&) override {}
        void showMessage(const QString&) override {}
        bool askQuestion(const QString&) override { return false; }
        void showError(const QString&) override {}
        void beep() override {}
        void reportConnectionError() override {}
        QString noDataText() override { return {}; }
        QTextDocument document;
        DocumentTextWriter writer{document};
    } frontend;
    auto owned = std::make_unique<ProtocolPort>(scenario);
    ProtocolPort& port = *owned;
    SimulatedClock clock(port);
    const PcSettings settings = fetchSettings(speedIndex, false);
    PenLink link(std::move(owned), frontend, [&] { return settings; }, &clock);
    link.FormCreate();
    link.B_TavikClick();
    while (link.Timer1->isActive()) {
        port.advanceTo(port.now + std::chrono::milliseconds(link.Timer1->interval()));
        link.Timer1Timer();
    }
    if (chars)
        *chars = link.charsLoaded();
    return std::chrono::duration<double>(port.now).count();
}

} // namespace vellix::bench
