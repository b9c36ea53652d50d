// SPDX-License-Identifier: GPL-3.0-or-later
// A whole fetch of a 60,000-character pen (1,000 scans of 60 characters, attributes changing
// every few characters, separator blank) from the paced emulator, at 115200 and 9600 Bd.
//
// measured   wall time from the fetch command to the link's return to off-line, with the
//            real serial port on a pseudo-terminal and vellix-pen-emulator --paced running as
//            a process of its own
// floor      the same link states in simulated time with ticks that cost nothing, against
//            the emulator's own pen model with its pacing: the time the protocol itself
//            needs (delays of the states, bytes at the line speed)
// ratio      measured / floor (goal: at most 1.05)
// cpu        CPU time of this process (user interface and serial threads) over the measured
//            fetch, as a share of its wall time (goal: at most 20 % at 115200 Bd)
//
// breakdown per link state, measured beside floor: ticks, ticks that found no byte waiting,
//            the delays the states asked for, how late the ticks came after them (in all and
//            the median), and the time spent inside the ticks. A poll of a block that is
//            still coming in is due one delay after the poll before it was due, so its timer
//            is asked for what is left of that delay (whole milliseconds; the tick waits out
//            the rest inside itself)
//
// pacing     (with --pacing) the emulator and the serial layer alone: a reader that answers
//            every block the moment its last byte is in, against the pen model's own
//            schedule for the same exchange; shows whether the emulated line keeps its speed
//
// --show     the text window stays open during the fetch ("ShowTransmit"), so the text goes
//            in and is painted while the pen sends; the window is scrolled up and down every
//            50 ms meanwhile, as a user who reads along does
//
// Each fetch is measured twice in the same run: with the link in the user-interface thread
// (how the program ran before the link had a thread of its own) and on the link's own
// thread (how it runs now). Besides the figures above each row gives
// ui stall   the longest time the user-interface thread went without turning its event loop
//            while the text came in (a 1 ms timer of the benchmark's own)
// end stall  the same for the turns that end with the whole text in the window: the last
//            write, which also joins a long paragraph the window had cut while it was shown
// machine ms the longest a thread of the benchmark's own that only sleeps 10 ms at a time
//            woke up late meanwhile: how late the machine itself wakes a sleeping thread,
//            against which the stalls above can be read
// Every stall longer than 100 ms is listed on standard error, with the time and the text
// in the window by then.
//
// --scans N --length L  the pen's memory: N scans of L characters (default 1000 of 60; for a
//            pen of 1,000,000 characters in one paragraph: --scans 4000 --length 250)
// --thread-only  measures only the link on its own thread
//
// Usage: link_fetch_bench [--pacing] [--show] [--scans N --length L] [--thread-only]
//                         [speed index ...] (default: 8 4)

#include "bench_support.h"
#include "../soak/scheduler_probe.h"
#include "link/serial/com_port_settings.h"
#include "fetch_floor.h"
#include "link/com_port_interface.h"
#include "link/link_clock.h"
#include "link/serial/com_port_settings.h"
#include "link/serial/t_apd_com_port.h"
#include "link/t_rs232.h"
#include "pen-emulator/pen_protocol.h"
#include "pen-emulator/scenario.h"
#include "platform/error.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QProcess>
#include <QTemporaryFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <algorithm>
#include <map>
#include <thread>

using namespace vellix;
using namespace vellix::bench;
using namespace vellix::emulator;

namespace {

bool showTransmit = false;

// Where the time of a fetch goes, per link state: how often it ran, the delays it asked for,
// how much later than asked the next tick came, and the time spent inside its ticks.
class TickTrace {
public:
    explicit TickTrace(std::function<std::int64_t()> nowNs) : nowNs_(std::move(nowNs)) {}

    // Runs one tick of the link and books it.
    void tick(PenLink& link)
    {
        const std::int64_t t0 = nowNs_();
        const int state = link.state();
        Row& row = rows_[state];
        if (expected_ >= 0) {
            const std::int64_t late = std::max<std::int64_t>(0, t0 - expected_);
            rows_[askedBy_].lateNs += late;
            rows_[askedBy_].lateSamples.push_back(late);
        }
        if (link.com && link.com->isOpen() && !link.com->byteReady())
            ++row.foundNothing;
        link.Timer1Timer();
        const std::int64_t t1 = nowNs_();
        ++row.ticks;
        row.inTickNs += t1 - t0;
        expected_ = -1;
        if (link.Timer1->isActive()) {
            const std::int64_t asked = std::int64_t(link.Timer1->interval()) * 1000000;
            row.askedNs += asked;
            expected_ = t1 + asked;
            askedBy_ = state;
        }
    }

    struct Row {
        long ticks = 0;
        long foundNothing = 0; // ticks that began with no byte waiting
        std::int64_t askedNs = 0, lateNs = 0, inTickNs = 0;
        std::vector<std::int64_t> lateSamples;
        double medianLateUs() const
        {
            if (lateSamples.empty())
                return 0;
            std::vector<std::int64_t> v = lateSamples;
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2] / 1e3;
        }
    };
    const std::map<int, Row>& rows() const { return rows_; }

private:
    std::function<std::int64_t()> nowNs_;
    std::map<int, Row> rows_;
    std::int64_t expected_ = -1;
    int askedBy_ = 0;
};

void printBreakdown(const TickTrace& measured, const TickTrace& floor)
{
    std::printf("   %6s %15s %13s %17s %17s %17s %11s\n", "state", "ticks", "no byte yet",
                "asked delay s", "late s", "in tick s", "median late");
    std::map<int, std::pair<TickTrace::Row, TickTrace::Row>> both;
    for (const auto& [state, row] : measured.rows())
        both[state].first = row;
    for (const auto& [state, row] : floor.rows())
        both[state].second = row;
    std::int64_t late = 0;
    for (const auto& [state, rows] : both) {
        const auto& [m, f] = rows;
        late += m.lateNs;
        std::printf("   %6d %7ld/%-7ld %6ld/%-6ld %8.2f/%-8.2f %8.2f/%-8.2f %8.2f/%-8.2f %8.0f us\n",
                    state, m.ticks, f.ticks, m.foundNothing, f.foundNothing, m.askedNs / 1e9,
                    f.askedNs / 1e9, m.lateNs / 1e9, f.lateNs / 1e9, m.inTickNs / 1e9,
                    f.inTickNs / 1e9, m.medianLateUs());
    }
    std::printf("   ticks late after their delay: %.2f s in all\n", late / 1e9);
    // The long waits apart: a repaint, a write of text or the machine busy elsewhere.
    long longCount = 0;
    std::int64_t longNs = 0;
    for (const auto& [state, row] : measured.rows())
        for (std::int64_t sample : row.lateSamples)
            if (sample > 1000000) {
                ++longCount;
                longNs += sample;
            }
    std::printf("   of which ticks more than 1 ms late: %ld, %.2f s\n", longCount, longNs / 1e9);
}

double floorSeconds(const Scenario& scenario, int speedIndex, int* chars, TickTrace** traceOut)
{
    BenchHost host;
    auto owned = std::make_unique<ProtocolPort>(scenario);
    ProtocolPort& port = *owned;
    SimulatedClock clock(port);
    // Simulated time: what the window costs does not count, so it need not be shown.
    const PcSettings settings = fetchSettings(speedIndex, false);
    T_RS232 link(std::move(owned), host, [&] { return settings; }, &clock);
    QObject::disconnect(link.Timer1, nullptr, &link, nullptr);
    auto* trace = new TickTrace([&port] { return std::int64_t(port.now.count()); });
    *traceOut = trace;
    link.FormCreate();
    link.B_TavikClick();
    while (link.Timer1->isActive()) {
        port.advanceTo(port.now + std::chrono::milliseconds(link.Timer1->interval()));
        trace->tick(link.core());
    }
    *chars = link.charsLoaded();
    return std::chrono::duration<double>(port.now).count();
}


// The emulated line alone: a reader that polls the port every 50 us and asks for the next
// block the moment the last byte of one is in. Its time against the pen model's schedule
// for the same exchange (the first block after the pen's start-up delay, then per block the
// answer latency and the block's bytes at the line speed) shows what the emulator, the
// pseudo-terminal and the serial layer add to a transfer, apart from the link's states.
struct Pacing {
    double seconds = 0;
    double modelSeconds = 0;
    double worstBlockExcessMs = 0;
    double answerMs = 0;      // sum over the blocks: from the request to the block's first byte
    int blocks = 0;
};

std::uint8_t takeWhenThere(TApdComPort& port, std::int64_t* waitedNs = nullptr)
{
    const auto start = std::chrono::steady_clock::now();
    while (!port.byteReady()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
            throw Error(QStringLiteral("the emulated pen does not answer"));
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    if (waitedNs)
        *waitedNs = (std::chrono::steady_clock::now() - start).count();
    return port.readByte();
}

Pacing measurePacing(const QString& device, const Scenario& scenario, int speedIndex)
{
    static const int kBaud[9] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    TApdComPort port(ComPortSettings::penLink());
    port.setDeviceResolver([device](int) { return device; });
    port.setComNumber(1);
    port.open();
    port.sendByte(0x00);
    if (takeWhenThere(port) != 0x80)
        throw Error(QStringLiteral("the emulated pen did not report"));
    port.sendByte(0x04);
    port.sendByte(static_cast<std::uint8_t>(speedIndex));
    port.sendByte(0x00);
    port.setBaud(kBaud[speedIndex]);

    const double byteSeconds = std::chrono::duration<double>(byteTime(kBaud[speedIndex])).count();
    const double latency = scenario.timing.latencyMs / 1000.0;
    Pacing p;
    p.modelSeconds = scenario.timing.firstBlockMs / 1000.0;
    const auto t0 = std::chrono::steady_clock::now();
    auto blockAsked = t0;
    for (;;) {
        std::int64_t waitedNs = 0;
        const std::uint8_t header = takeWhenThere(port, &waitedNs);
        if (p.blocks > 0)
            p.answerMs += waitedNs / 1e6 - 1000 * byteSeconds;
        if (header == 0x83) {
            p.modelSeconds += byteSeconds;
            break;
        }
        if (header != 0x84)
            throw Error(QStringLiteral("unexpected byte from the emulated pen"));
        const int length = takeWhenThere(port);
        for (int i = 0; i < 2 * length + 1; ++i)
            takeWhenThere(port);
        const auto now = std::chrono::steady_clock::now();
        const double blockModel = (p.blocks == 0 ? scenario.timing.firstBlockMs / 1000.0 : latency)
                                  + (2 * length + 3) * byteSeconds;
        p.worstBlockExcessMs = std::max(
            p.worstBlockExcessMs,
            1000 * (std::chrono::duration<double>(now - blockAsked).count() - blockModel));
        p.modelSeconds += (p.blocks == 0 ? 0 : latency) + (2 * length + 3) * byteSeconds;
        ++p.blocks;
        blockAsked = now;
        port.sendByte(0x05);
    }
    p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    port.sendByte(0x01);
    port.setBaud(300);
    port.close();
    return p;
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    double uiStallMs = 0;
    double endStallMs = 0;
    double machineLateMs = 0;
    int chars = 0;
    QString status;
    std::unique_ptr<TickTrace> trace;
};

Measured measure(const QString& scenarioPath, int speedIndex, bool ownThread, int expectedChars)
{
    QProcess emulator;
    const QString device = startEmulator(emulator, scenarioPath);

    BenchHost host;
    auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
    port->setDeviceResolver([device](int) { return device; });
    const PcSettings settings = fetchSettings(speedIndex, showTransmit);
    Measured m;
    {
        T_RS232 link(std::move(port), host, [&] { return settings; });
        m.trace = std::make_unique<TickTrace>([] {
            return std::int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
        });
        if (ownThread) {
            link.runOnOwnThread();
            LinkThread* thread = link.linkThread();
            PenLink* core = &link.core();
            // The ticks run and are booked in the link's thread.
            QObject::disconnect(link.Timer1, &QTimer::timeout, nullptr, nullptr);
            QObject::connect(link.Timer1, &QTimer::timeout, core, [&m, core, thread] {
                m.trace->tick(*core);
                thread->publish();
            });
        } else {
            QObject::disconnect(link.Timer1, nullptr, &link, nullptr);
            QObject::connect(link.Timer1, &QTimer::timeout, &link, [&] { m.trace->tick(link.core()); });
        }
        link.FormCreate();
        while (link.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();

        // The user-interface thread's turns, and a reader who scrolls along.
        QElapsedTimer turns;
        std::int64_t lastTurnNs = -1, longestGapNs = 0, longestEndGapNs = 0;
        bool sent = false; // the window holds the whole text
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const std::int64_t now = turns.nsecsElapsed();
            // A turn that ends with all of the text in the window ends a stall of the fetch's
            // end (the last write, and the joining of a cut paragraph).
            sent = sent || (expectedChars > 0 && host.edit->textLength() >= expectedChars);
            if (lastTurnNs >= 0) {
                std::int64_t& longest = sent ? longestEndGapNs : longestGapNs;
                longest = std::max(longest, now - lastTurnNs);
                if (now - lastTurnNs > 100'000'000)
                    std::fprintf(stderr, "stall of %.0f ms ending at %.2f s, link's count %d, "
                                         "%d characters in the window\n",
                                 (now - lastTurnNs) / 1e6, now / 1e9, link.charsLoaded(),
                                 host.edit->textLength());
            }
            lastTurnNs = now;
        });
        QTimer scroller;
        bool up = false;
        QObject::connect(&scroller, &QTimer::timeout, [&] {
            if (QScrollBar* bar = host.edit->verticalScrollBar())
                bar->setValue(up ? bar->maximum() / 2 : bar->maximum());
            up = !up;
        });

        soak::SchedulerProbe machine;
        const double cpu0 = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        turns.start();
        probe.start(1);
        if (showTransmit)
            scroller.start(50);
        link.B_TavikClick();
        while (link.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m.seconds = wall.nsecsElapsed() / 1e9;
        m.cpuSeconds = processCpuSeconds() - cpu0;
        probe.stop();
        scroller.stop();
        m.uiStallMs = longestGapNs / 1e6;
        m.endStallMs = longestEndGapNs / 1e6;
        m.machineLateMs = std::max<double>(0, machine.longestMs() - 10);
        m.chars = link.charsLoaded();
        m.status = host.status->panelText(0);
    }
    emulator.terminate();
    emulator.waitForFinished(5000);
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> speeds;
    bool pacing = false;
    bool threadOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pacing") == 0)
            pacing = true;
        else if (std::strcmp(argv[i], "--show") == 0)
            showTransmit = true;
        else if (std::strcmp(argv[i], "--thread-only") == 0)
            threadOnly = true;
        else if (std::strcmp(argv[i], "--scans") == 0 && i + 1 < argc)
            kScans = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--length") == 0 && i + 1 < argc)
            kScanLength = std::clamp(std::atoi(argv[++i]), 1, 255);
        else
            speeds.push_back(std::atoi(argv[i]));
    }
    if (speeds.empty())
        speeds = {8, 4};

    const QString text = scenarioText();
    QTemporaryFile file;
    if (!file.open() || file.write(text.toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "cannot write the scenario\n");
        return 1;
    }
    const Scenario scenario = parseScenario(text);
    static const int kBaud[9] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

    try {
        if (pacing) {
            std::printf("%8s %7s %11s %9s %7s %16s %16s\n", "baud", "blocks", "measured s",
                        "model s", "ratio", "mean answer ms", "worst block +ms");
            for (int speed : speeds) {
                QProcess emulator;
                const QString device = startEmulator(emulator, file.fileName());
                const Pacing p = measurePacing(device, scenario, speed);
                emulator.terminate();
                emulator.waitForFinished(5000);
                std::printf("%8d %7d %11.3f %9.3f %7.3f %16.3f %16.2f\n", kBaud[speed], p.blocks,
                            p.seconds, p.modelSeconds, p.seconds / p.modelSeconds,
                            p.answerMs / std::max(1, p.blocks - 1), p.worstBlockExcessMs);
                std::fflush(stdout);
            }
            return 0;
        }

        for (int speed : speeds) {
            int floorChars = 0;
            TickTrace* floorTrace = nullptr;
            const double floor = floorSeconds(scenario, speed, &floorChars, &floorTrace);
            std::unique_ptr<TickTrace> floorOwned(floorTrace);
            for (bool ownThread : {false, true}) {
                if (threadOnly && !ownThread)
                    continue;
                const Measured m = measure(file.fileName(), speed, ownThread, floorChars);
                std::printf("%-12s %8s %8s %11s %9s %7s %6s %12s %13s %11s %8s %s\n", "link", "baud",
                            "chars", "measured s", "floor s", "ratio", "cpu", "ui stall ms",
                            "end stall ms", "machine ms", "peak MB", "status");
                std::printf("%-12s %8d %8d %11.2f %9.2f %7.3f %5.1f%% %12.1f %13.1f %11.0f %8ld %s%s\n",
                            ownThread ? "own thread" : "ui thread", kBaud[speed], m.chars, m.seconds,
                            floor, m.seconds / floor, 100 * m.cpuSeconds / m.seconds, m.uiStallMs,
                            m.endStallMs, m.machineLateMs, peakRssMb(), m.status.toLocal8Bit().constData(),
                            m.chars == floorChars ? "" : " (character counts differ!)");
                printBreakdown(*m.trace, *floorOwned);
                std::fflush(stdout);
            }
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "link_fetch_bench: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
