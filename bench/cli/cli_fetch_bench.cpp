// SPDX-License-Identifier: GPL-3.0-or-later
// `vellix-cli fetch` of a 60,000-character pen (1,000 scans of 60 characters, attributes
// changing every few characters) from the paced emulator at 115200 Bd, the program run as a
// process as a user runs it.
//
// measured     wall time from starting vellix-cli to its exit
// floor        the link's states in simulated time against the emulator's pen model: the
//              time the protocol itself needs (see bench/link/fetch_floor.h); goal: the
//              ratio measured / floor at most 1.03
// cpu          user and system time of vellix-cli over its wall time (goal: at most 10 %)
// first byte   from starting vellix-cli to the first byte it sends on the line, taken from
//              the emulator's log (goal: under 50 ms)
// tail         from the last byte it sends (the pen told the fetch is over) to its exit: the
//              RTF written and synced, the fetch stored in the archive
//
// --cli ARG    one more argument for vellix-cli (repeatable), e.g. --cli --no-archive
//
// Usage: cli_fetch_bench [--scans N --length L] [--runs R] [--cli ARG] [speed index]
//                        (default 8, 3 runs)
#include "link/fetch_floor.h"
#include "pen-emulator/pen_emulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using namespace vellix;
using namespace vellix::bench;
using namespace vellix::emulator;

namespace {

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;
    double firstByteMs = -1;
    double tailMs = -1;       // from the last byte the program sent to its exit
    int exitCode = -1;
    qint64 outputBytes = 0;
};

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec / 1e6;
}

Run runOnce(const QString& scenarioText, int speedIndex, const QString& folder, const QStringList& extra)
{
    const auto beforeEmulator = std::chrono::steady_clock::now();
    EmulatorOptions options;
    options.keepLog = true;
    PenEmulator pen(parseScenario(scenarioText), options);
    // The emulator's log counts from its construction; a millisecond at most from here.
    const auto emulatorStart = beforeEmulator;
    pen.start();

    QFile ini(folder + QStringLiteral("/config/VellixPC.ini"));
    QDir(folder).mkpath(QStringLiteral("config"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[TAVIK]\nComPort=0\nComDevice1=%1\nTrennzeichen1=1\nZeigeFarbe=1\n")
                  .arg(pen.devicePath()).toUtf8());
    ini.close();

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
    cli.setProcessEnvironment(env);
    const QString output = folder + QStringLiteral("/fetched.rtf");
    const double cpu0 = childCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    cli.start(QStringLiteral(VELLIX_CLI_BIN),
              QStringList{QStringLiteral("fetch"), QStringLiteral("--speed"), QString::number(speedIndex),
               QStringLiteral("--format"), QStringLiteral("rtf"), QStringLiteral("-o"), output} + extra);
    cli.waitForFinished(600000);
    const auto ended = std::chrono::steady_clock::now();
    Run run;
    run.seconds = std::chrono::duration<double>(ended - started).count();
    run.cpuSeconds = childCpuSeconds() - cpu0;
    run.exitCode = cli.exitCode();
    run.outputBytes = QFileInfo(output).size();

    static const QRegularExpression pcLine(QStringLiteral("^\\s*([0-9.]+) pc "));
    const double startMs = std::chrono::duration<double, std::milli>(started - emulatorStart).count();
    const double endMs = std::chrono::duration<double, std::milli>(ended - emulatorStart).count();
    for (const QString& line : pen.logLines()) {
        const auto m = pcLine.match(line);
        if (!m.hasMatch())
            continue;
        const double atMs = m.captured(1).toDouble() * 1000;
        if (run.firstByteMs < 0)
            run.firstByteMs = atMs - startMs;
        run.tailMs = endMs - atMs;
    }
    pen.stop();
    if (run.exitCode != 0)
        std::fprintf(stderr, "vellix-cli: %s\n", cli.readAllStandardError().constData());
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int speed = 8;
    int runs = 3;
    QStringList extra;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scans") == 0 && i + 1 < argc)
            kScans = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--length") == 0 && i + 1 < argc)
            kScanLength = std::clamp(std::atoi(argv[++i]), 1, 255);
        else if (std::strcmp(argv[i], "--cli") == 0 && i + 1 < argc)
            extra << QString::fromLocal8Bit(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            speed = std::clamp(std::atoi(argv[i]), 0, 8);
    }
    static const int kBaud[9] = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const QString text = scenarioText();
    int chars = 0;
    const double floor = protocolFloorSeconds(parseScenario(text), speed, &chars);
    std::printf("%8s %8s %11s %9s %7s %6s %14s %8s %10s %s\n", "baud", "chars", "measured s", "floor s",
                "ratio", "cpu", "first byte ms", "tail ms", "rtf bytes", "exit");
    for (int r = 0; r < runs; ++r) {
        QTemporaryDir folder;
        const Run run = runOnce(text, speed, folder.path(), extra);
        std::printf("%8d %8d %11.2f %9.2f %7.3f %5.1f%% %14.1f %8.1f %10lld %d\n", kBaud[speed], chars,
                    run.seconds, floor, run.seconds / floor, 100 * run.cpuSeconds / run.seconds,
                    run.firstByteMs, run.tailMs, static_cast<long long>(run.outputBytes), run.exitCode);
        std::fflush(stdout);
    }
    return 0;
}
