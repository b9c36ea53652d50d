// SPDX-License-Identifier: GPL-3.0-or-later
// vellix-pen-emulator: the VELLIX pen on a pseudo-terminal, for trying the program without one.

#include "pen-emulator/command_line.h"
#include "pen-emulator/pen_emulator.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

namespace {

// Lets the signal handler reach the emulator; it is set only while the emulator object exists.
vellix::emulator::PenEmulator* g_emulator = nullptr;

void onSignal(int)
{
    // requestStop writes a byte to the emulator's stop pipe, which wakes run's ppoll and ends the
    // loop.
    if (g_emulator)
        g_emulator->requestStop();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    using namespace vellix::emulator;
    CommandLine line;
    Scenario scenario;
    try {
        line = parseCommandLine(QCoreApplication::arguments().mid(1));
        if (line.help) {
            std::fputs(usageText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (!line.scenarioPath.isEmpty())
            scenario = loadScenario(line.scenarioPath);
        scenario = applyCommandLine(std::move(scenario), line);
    } catch (const vellix::Error& e) {
        std::fprintf(stderr, "vellix-pen-emulator: %s\n%s", e.message().toLocal8Bit().constData(),
                     "Try vellix-pen-emulator --help.\n");
        // Exit code 2 for a bad command line or scenario, 1 for a failure once the emulator is
        // being built.
        return 2;
    }

    try {
        PenEmulator emulator(std::move(scenario), line.options);
        g_emulator = &emulator;
        // The handlers are installed only after the emulator exists, so a signal while it is built
        // still ends the process the default way.
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);

        // Flushed at once so that a script reading the first line of output gets the device before
        // run blocks.
        std::printf("%s\n", emulator.devicePath().toLocal8Bit().constData());
        std::fflush(stdout);
        emulator.run();
        // Cleared before the emulator is destroyed at the end of this block, so a later signal
        // finds no pointer.
        g_emulator = nullptr;
    } catch (const vellix::Error& e) {
        std::fprintf(stderr, "vellix-pen-emulator: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
