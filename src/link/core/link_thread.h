// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the pen link on a thread of its own, so that the exchange with the pen never waits for
// the screen: the states, their timer and the port's bytes are handled there, and the answer
// to a block goes out as soon as the block is checked, whatever the window is painting.
//
// What the link shows, asks or writes reaches the user-interface thread in the order the link
// did it: status words, animations and the fetched text are posted; the modal messages and
// questions, the automatic save and the configuration dialog's fields are handed over and
// waited for, as the link waited for them on one thread. The fetched text goes over in
// batches; the link keeps its own account of the text's length and of the block it wrote last,
// so that it never asks the window while the pen is sending.
//
// Commands from the user-interface thread are posted to the link's thread. The figures the
// windows read (character count, whether a connection runs) are published after each tick.

#include "link/com_port_interface.h"
#include "pen_link.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vellix {

class LinkThread : public QObject {
public:
    // Takes `link` (idle, its timer stopped, no parent) over: it reports to `frontend` and reads
    // `settings` in this (the user-interface) thread from now on, and runs on a thread of its own.
    LinkThread(PenLink& link, LinkFrontend& frontend, std::function<PcSettings()> settings,
               QObject* parent = nullptr);
    // Ends the link on its thread (FormDestroy) and stops the thread; the link can be deleted
    // afterwards.
    ~LinkThread() override;

    // Runs `command` on the link's thread, after everything posted before it.
    void post(std::function<void(PenLink&)> command);
    // Runs `command` on the link's thread and waits for it, serving the link's own requests
    // to this thread meanwhile (a message box it shows, say).
    void call(std::function<void(PenLink&)> command);

    // Takes a new snapshot of the settings for the link. The link reads the snapshot; it is
    // taken again with every command and every batch of text the window takes.
    void refreshSettings();
    // The configuration dialog the link fills and reads, through this thread.
    void setConfigExchange(PenConfigExchange* exchange);
    // Publishes the figures below; the link's thread calls it after each tick, and after
    // each command posted (`commandDone`).
    void publish(bool commandDone = false);

    // Published after each tick and command.
    int charsLoaded() const { return charsLoaded_.load(); }
    int state() const { return state_.load(); }
    bool running() const { return running_.load(); }
    bool timerActive() const { return timerActive_.load(); }
    // Commands posted that the link has not run yet.
    int commandsPending() const { return pending_.load(); }
    // The link waits for this thread (a message box, the automatic save).
    bool waitingForUser() const { return waitingForUi_.load() > 0; }

    QThread& thread() { return thread_; }

private:
    class Relay;
    class TextRelay;
    class KonfigRelay;
    friend class Relay;
    friend class TextRelay;
    friend class KonfigRelay;

    PcSettings settingsSnapshot();
    // Queues `work` for the user-interface thread. The queue is handed over in turns at most
    // kUiTurn apart, so that a fetch wakes the window a few dozen times a second, not at
    // every tick of the link; the first work after a quiet spell goes at once.
    void toUi(std::function<void()> work);
    // Runs the queued work now, or once kUiTurn has passed since the last turn (user-interface
    // thread).
    void scheduleUiTurn();
    // Runs the queued work in order (user-interface thread).
    void runUiTurn();
    // Runs `work` in the user-interface thread and waits for it; failures come back here.
    void toUiAndWait(const std::function<void()>& work);

    PenLink& link_;
    LinkFrontend& frontend_;
    std::function<PcSettings()> settingsSource_;
    QObject uiContext_;        // lives in the user-interface thread
    QThread thread_;
    std::unique_ptr<Relay> relay_;
    static constexpr std::chrono::milliseconds kUiTurn{25};
    std::mutex uiQueueMutex_;
    std::vector<std::function<void()>> uiQueue_; // under uiQueueMutex_
    bool uiTurnDue_ = false;                       // under uiQueueMutex_: a turn is on its way
    std::atomic<std::chrono::steady_clock::rep> lastUiTurn_{0};
    bool inUiTurn_ = false;                        // user-interface thread only
    QTimer uiTurnTimer_;                           // lives in the user-interface thread
    std::unique_ptr<KonfigRelay> konfigRelay_;
    std::atomic<PenConfigExchange*> konfig_{nullptr};

    std::mutex settingsMutex_;
    PcSettings settings_;

    std::atomic<int> charsLoaded_{0};
    std::atomic<int> state_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> timerActive_{false};
    std::atomic<int> waitingForUi_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int> pending_{0};
    // What the user typed into the text window while the link wrote into it: the difference
    // between the window's length and the link's account of it, after the last batch.
    std::atomic<int> lengthDrift_{0};
};

} // namespace vellix
