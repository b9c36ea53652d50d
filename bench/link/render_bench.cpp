// SPDX-License-Identifier: GPL-3.0-or-later
// How fast the link can put characters into a visible text window, with an attribute
// change every few characters, while the document grows to 1,000,000 characters.
//
// Scans of 60 characters arrive at a steady 20,000 characters per second (four times what a
// 115200 Bd line brings) and are rendered as the link renders a block; the writer's commit
// policy runs after each block, and window messages (layout, painting) run while the next
// scan is awaited, as between two ticks. Two separators: line feed (a paragraph per scan)
// and blank (one ever-growing paragraph).
//
// Printed per slice of 100,000 characters:
//   rate      characters per second achieved (the feed is 20,000; less means the window
//             fell behind)
//   busy      share of the time the program was working (rendering, writing, layout,
//             painting) rather than waiting for the next scan
//   capacity  rate / busy: characters per second the window could take at that size
//   lag ms    longest time a character waited before the window took it
//   pause ms  longest stretch the program did not answer window messages
// At the end: the peak resident memory of the process.
//
// Usage: link_render_bench [total characters (1000000)] [lf|blank] [feed chars/s (20000)]

#include "bench_support.h"
#include "link/link_clock.h"
#include "link/pen_text_writer.h"
#include "link/text_block.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace vellix;
using namespace vellix::bench;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void run(const char* name, std::uint8_t separator, int total, double feed)
{
    BenchHost host;
    QApplication::processEvents();
    PenTextWriter writer(host.edit, systemLinkClock());
    writer.beginFetch(QStringLiteral("Courier New"), false, false);

    const int scanLength = 60;
    const auto bodies = makeScanBodies(997, scanLength);
    RenderSwitches switches;
    switches.showColour = true;
    switches.showSize = true;
    switches.separator = separator;
    const RenderPalette palette;
    RenderCursor cursor;
    const auto blockInterval = std::chrono::duration<double>(scanLength / feed);

    std::printf("\n%s, visible text window, feed %.0f chars/s\n", name, feed);
    std::printf("%10s %10s %6s %10s %9s %9s\n", "chars", "rate", "busy", "capacity", "lag ms",
                "pause ms");
    int inserted = 0, sliceStart = 0;
    double sliceSleep = 0, maxLag = 0, maxPause = 0, worstCapacity = 1e18;
    auto sliceTime = Clock::now();
    auto next = Clock::now();
    auto pendingSince = Clock::now();
    std::size_t scan = 0;
    while (inserted < total) {
        // Wait for the next scan as the event loop waits for the next tick.
        for (;;) {
            auto t = Clock::now();
            QApplication::processEvents();
            maxPause = std::max(maxPause, msSince(t));
            if (Clock::now() >= next)
                break;
            t = Clock::now();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            sliceSleep += msSince(t);
        }
        next += std::chrono::duration_cast<Clock::duration>(blockInterval);

        const auto t0 = Clock::now();
        if (!writer.hasPendingText())
            pendingSince = t0;
        const auto& body = bodies[scan++ % bodies.size()];
        cursor.current.color = 0;
        writer.markBlockStart();
        inserted += renderTextBlock(body, scanLength, writer.textLength() == 0, switches, palette,
                                    cursor, writer);
        writer.commitIfDue();
        if (!writer.hasPendingText())
            maxLag = std::max(maxLag, msSince(pendingSince));
        maxPause = std::max(maxPause, msSince(t0));

        if (inserted - sliceStart >= 100000 || inserted >= total) {
            const double wall = msSince(sliceTime);
            const double rate = (inserted - sliceStart) / (wall / 1000);
            const double busy = std::max(1e-6, (wall - sliceSleep) / wall);
            worstCapacity = std::min(worstCapacity, rate / busy);
            std::printf("%10d %10.0f %5.0f%% %10.0f %9.0f %9.0f\n", inserted, rate, busy * 100,
                        rate / busy, maxLag, maxPause);
            std::fflush(stdout);
            sliceStart = inserted;
            sliceTime = Clock::now();
            sliceSleep = maxLag = maxPause = 0;
        }
    }
    writer.commit();
    QApplication::processEvents();
    std::printf("lowest capacity %.0f chars/s; text window length %d; peak memory %ld MB\n",
                worstCapacity, host.edit->textLength(), peakRssMb());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int total = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const double feed = argc > 3 ? std::atof(argv[3]) : 20000;
    if (only.isEmpty() || only == QLatin1String("lf"))
        run("separator LF", 10, total, feed);
    if (only.isEmpty() || only == QLatin1String("blank"))
        run("separator BLANK", 32, total, feed);
    return 0;
}
