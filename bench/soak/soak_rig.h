// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's side of the soak: one pen link T_RS232 on the real serial port, with a real
// text window, the real configuration dialog T_Konfig and scripted prompts, living for the
// whole soak as they live as long as the program runs; and the pen emulator on a
// pseudo-terminal behind a fixed device name, replaced when the pen is switched off and on or
// the device disappears and comes back.
//
// Commands are given as a user gives them and the event loop runs in real time until the
// link is idle again; a link that stalls is cancelled as a user would cancel it. A timer of
// the soak's own measures how long the event loop goes without turning.

#include "command_record.h"
#include "run_plan.h"
#include "scheduler_probe.h"
#include "soak_host.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <memory>
#include <vector>

namespace vellix {
class T_Konfig;
class T_RS232;
namespace emulator {
class PenEmulator;
}
} // namespace vellix

namespace vellix::soak {

class RecordingPort;

struct LoopStall {
    std::int64_t ms = 0;  // longest time between two turns of the soak's own timer
    int state = -1;       // the link state at its end
    bool inTick = false;  // it ended inside a tick of the link
    std::uint64_t seed = 0;
    std::int64_t machineMs = 0; // the longest wake-up of a sleeping thread in the same run
};

class SoakRig : public QObject {
public:
    SoakRig();
    ~SoakRig() override;

    void beginRun(const RunPlan& plan);
    CommandRecord runCommand(const PlannedCommand& command, bool followUp = false);
    // The pen switched off and on: same memory, no faults; the device comes back at its name.
    void switchPenOffAndOn();

    // The longest stall of the event loop in this run, and since the rig began.
    const LoopStall& runStall() const;
    const LoopStall& longestStall() const { return longestStall_; }
    int slowTurns() const { return slowTurns_; } // turns later than 100 ms
    int machineLateWakeUps() const { return probe_.lateWakeUps(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tickEnded();
    void heartbeat();
    void pump(int ms);
    void plugIn(const emulator::Scenario& scenario);
    void unplug();
    void collectPenLog();
    emulator::PenMemory penMemory() const;
    KonfigFields konfigFields() const;
    void setUpConfiguration(const PlannedCommand& command);
    void setCaret(const PlannedCommand& command);
    // Runs the event loop until the link is idle, cancelling it where a user would.
    void watch(CommandRecord& record, QObject* scope);
    void finish(CommandRecord& record);
    std::int64_t elapsedMs(std::chrono::steady_clock::time_point since) const;

    QTemporaryDir dir_;
    QString devicePath_;
    SoakPrompts prompts_;
    std::unique_ptr<SoakHost> host_;
    PcSettings settings_;
    RecordingPort* port_ = nullptr;
    std::unique_ptr<T_Konfig> konfig_;
    std::unique_ptr<T_RS232> link_;
    std::unique_ptr<emulator::PenEmulator> pen_;
    emulator::PenMemory unplugged_;   // what the pen held when it went away
    std::uint64_t seed_ = 0;

    QStringList penLog_;
    qsizetype penLogMark_ = 0;
    int unplugs_ = 0;
    std::int64_t replugAtMs_ = -1;    // when a device that went away comes back

    // The link's ticks, kept in the link's thread: the ones running now (a tick may let a
    // nested timer event through), and the states of the command's ticks. The soak's own
    // thread reads what it needs of them through the atomics and, once the link is idle,
    // the records under the lock.
    void tickBegan();
    bool timerOn() const;
    std::vector<int> tickStack_;
    std::atomic<int> tickNumber_{0};
    std::atomic<int> tickState_{-1};    // the state of the tick running now, -1 between ticks
    std::atomic<int> keptLines_{0};     // lines of the kept-words list after the last tick
    mutable std::mutex ticksMutex_;
    std::vector<TickRecord> ticks_;
    std::chrono::steady_clock::time_point commandStart_;

    SchedulerProbe probe_;
    QTimer heartbeat_;
    bool measuring_ = false;
    std::chrono::steady_clock::time_point lastBeat_;
    mutable LoopStall runStall_;
    LoopStall longestStall_;
    int slowTurns_ = 0;
};

} // namespace vellix::soak
