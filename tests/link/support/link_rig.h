// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives T_RS232 tick by tick in simulated time against a SimulatedPen: each tick runs after
// the interval the previous tick left, the pen advances by the same time, and the in-tick
// waits advance it in small steps. Prompts are scripted, the main window is a small host
// with a real text window that records what the link shows.

#include "fake_port.h"
#include "link/link_clock.h"
#include "link/link_host.h"
#include "link/pen_config_exchange.h"
#include "link/t_rs232.h"
#include "simulated_pen.h"
#include "support/scripted_prompts.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <ostream>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vellix::test {

class SimClock : public LinkClock {
public:
    std::int64_t nowMs() override { return nowUs / 1000; }
    std::int64_t nowMicros() override { return nowUs; }
    void processEvents() override
    {
        if (onEvents)
            onEvents();
    }
    void waitStep() override
    {
        advance(waitStepUs);
        if (onEvents)
            onEvents();
    }
    void advance(std::int64_t us);

    std::int64_t nowUs = 0;
    std::int64_t waitStepUs = 50;     // 10000 checks take half a second
    FakePort* port = nullptr;
    SimulatedPen* pen = nullptr;
    std::function<void()> onEvents;   // "window messages" that run inside a tick
};

class TestHost : public LinkHost {
public:
    TestHost();
    RichEdit* textWindow() override { return edit; }
    void setLinkStatus(const QString& text) override { statuses.append(text); }
    void setLinkStatusDetail(const QString& text) override { detail = text; }
    void setAnimationVisible(LinkAnimation animation, bool visible) override
    {
        animations[animation] = visible;
    }
    void setPenCommandsEnabled(bool enabled) override { commandsEnabled = enabled; }
    void setTextWindowCollapsed(bool collapsed) override { this->collapsed = collapsed; }
    void automaticSave() override;
    QString mainWord(const QString& key) override;
    QString connectionDoctorCaption() override { return doctorCaption; }
    void showConnectionDoctor() override { ++doctorShown; }

    QString status() const { return statuses.isEmpty() ? QString() : statuses.last(); }
    QString doctorCaption;   // empty: the program offers no connection doctor
    int doctorShown = 0;
    bool animation(LinkAnimation a) const
    {
        auto it = animations.find(a);
        return it != animations.end() && it->second;
    }

    QWidget window;
    RichEdit* edit;
    QStringList statuses;
    QString detail;
    std::map<LinkAnimation, bool> animations;
    bool commandsEnabled = true;
    bool collapsed = false;
    int saves = 0;
    QStringList savedTexts;
    std::optional<QString> saveFailure;
    QString savePath; // when set, the automatic save writes the text window to this file
};

// The configuration dialog as the link sees it.
class FakeConfigExchange : public PenConfigExchange {
public:
    void readStatusRecord(ComPortInterface& port, std::uint8_t& replyByte) override;
    std::array<std::uint8_t, 4> configurationBytes() override { return bytes; }
    void showPanel() override { ++panelShown; }
    void closeDialog() override { ++closed; }

    std::vector<std::uint8_t> record; // bytes taken after 0x82
    std::array<std::uint8_t, 4> bytes{0, 4, 2, 0};
    int reads = 0;
    int panelShown = 0;
    int closed = 0;
};

struct TickRecord {
    std::int64_t timeUs; // when the tick ran
    int state;           // the state it ran
};

class LinkRig {
public:
    LinkRig();
    ~LinkRig();

    // One tick after the interval in force; false when the timer is off.
    bool tick();
    // Ticks until the timer stays off, or until the simulated time limit.
    void run(std::int64_t limitMs = 600000);
    // Ticks until the given state is about to run (true), or the timer stops.
    bool runUntil(int state, std::int64_t limitMs = 600000);

    std::vector<int> states() const;       // the states of every tick so far
    std::int64_t timeOfState(int state, int occurrence = 0) const; // µs, -1 when never
    T_RS232& link() { return *link_; }
    std::int64_t nowMs() const { return clock.nowUs / 1000; }

    ScriptedPrompts prompts;
    TestHost host;
    PcSettings settings;
    SimClock clock;
    FakePort* port;
    std::unique_ptr<SimulatedPen> pen;
    FakeConfigExchange konfig;
    std::vector<TickRecord> ticks;

private:
    std::unique_ptr<T_RS232> link_;
};

// Text window contents in plain characters, line breaks as "\n".
QString plainText(RichEdit* edit);

} // namespace vellix::test
