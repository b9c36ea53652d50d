// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The link's port as the soak sees it: every operation goes straight to the real port, and
// what crosses it (bytes read and sent, flushes, opens, closes, speed changes, failures) is
// noted with the tick and state of the link it happened in. Nothing is changed on the way,
// so the link runs exactly as it does on the bare port.

#include "link/com_port_interface.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vellix::soak {

struct WireEvent {
    enum Kind { Read, Sent, FlushInput, FlushOutput, Open, Close, Speed, Failure };
    Kind kind = Read;
    std::int64_t ms = 0;   // since recording began
    int tick = 0;          // the link tick it happened in; 0 between ticks
    int state = -1;        // the state that tick ran
    int value = 0;         // the byte, the speed, or the bytes a flush of the input threw away
    int waitingAfter = -1; // bytes still waiting right after a read (-1: could not be asked)
};

QString describeEvent(const WireEvent& event);

class RecordingPort : public ComPortInterface {
public:
    explicit RecordingPort(std::unique_ptr<ComPortInterface> port);

    // Tells where the link is: the current tick number (0 between ticks) and its state.
    void setTickProbe(std::function<std::pair<int, int>()> probe) { probe_ = std::move(probe); }
    void startRecording();
    const std::vector<WireEvent>& events() const { return events_; }
    ComPortInterface& inner() { return *port_; }

    void setComNumber(std::uint16_t number) override;
    std::uint16_t comNumber() const override { return port_->comNumber(); }
    void setBaud(std::int32_t baud) override;
    std::int32_t baud() const override { return port_->baud(); }
    void open() override;
    void close() override;
    bool isOpen() const override { return port_->isOpen(); }
    std::uint16_t bytesWaiting() const override;
    bool byteReady() const override;
    std::uint8_t peekByte(std::uint16_t n) const override;
    std::uint8_t readByte() override;
    void sendByte(std::uint8_t byte) override;
    void flushInput() override;
    void flushOutput() override;

private:
    void note(WireEvent::Kind kind, int value, int waitingAfter = -1) const;
    // Runs a port operation; a failure is noted and passed on unchanged.
    template <typename F>
    auto guarded(F&& operation) const -> decltype(operation());

    std::unique_ptr<ComPortInterface> port_;
    std::function<std::pair<int, int>()> probe_;
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
    mutable std::vector<WireEvent> events_;
};

} // namespace vellix::soak
