// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time: from starting a fresh process to the main window shown (exposed), as the
// program does it (application object, title, help file, windows in their order, show).
// Each iteration starts this program again with --child, which runs the start-up and
// reports when its window is exposed, with its peak and current resident memory.
//
// Run: startup_bench [--benchmark_repetitions=N]; the child uses the platform in
// QT_QPA_PLATFORM (offscreen when unset, so that it runs without a display).
//
// The child reads a settings file of the benchmark's own, in a temporary folder: no automatic
// fetch, no serial device, and a data folder that exists. So a start never waits on a
// question (as it would for a missing data folder) and the user's own settings are never read.
#include "app/program_windows.h"
#include "editor/t_main.h"
#include "platform/help.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

long statusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').constFirst().toLong();
    }
    return -1;
}

// argv[2] is the folder that holds the benchmark's settings file.
int runChild(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    qputenv("XDG_CONFIG_HOME", argv[2]);
    QApplication app(argc, argv);
    vellix::setApplicationTitle(QStringLiteral("Vellix"));
    vellix::setHelpFile(QStringLiteral("Vellx_d.hlp"));
    vellix::ProgramWindows windows = vellix::createWindows();
    windows.main->show();
    QElapsedTimer guard;
    guard.start();
    while (!(windows.main->windowHandle() && windows.main->windowHandle()->isExposed())
           && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // The first paint has happened once the window is exposed and events are processed.
    QCoreApplication::processEvents();
    std::printf("shown %ld %ld\n", statusKb("VmHWM"), statusKb("VmRSS"));
    std::fflush(stdout);
    return 0;
}

void BM_StartupToMainWindowShown(benchmark::State& state)
{
    const QString self = QCoreApplication::applicationFilePath();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QTemporaryDir work;
    const QString configFolder = work.filePath(QStringLiteral("config"));
    const QString dataFolder = work.filePath(QStringLiteral("data"));
    QFile ini(configFolder + QStringLiteral("/VellixPC.ini"));
    if (!work.isValid() || !QDir().mkpath(configFolder) || !QDir().mkpath(dataFolder)
        || !ini.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the benchmark's settings file");
        return;
    }
    ini.write("[TAVIK]\nComPort=0\nComDevice1=/nonexistent/vellix-pen\nAutoLaden=0\nDatenverzeichnis="
              + QFile::encodeName(dataFolder) + "/\n");
    ini.close();
    long peakKb = 0, rssKb = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(self, {QStringLiteral("--child"), configFolder});
        bool shown = false;
        while (!shown && child.waitForReadyRead(10000)) {
            while (child.canReadLine()) {
                const QList<QByteArray> parts = child.readLine().trimmed().split(' ');
                if (parts.value(0) == "shown") {
                    shown = true;
                    peakKb = parts.value(1).toLong();
                    rssKb = parts.value(2).toLong();
                }
            }
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        child.waitForFinished(10000);
        if (!shown) {
            state.SkipWithError("the child did not show its window");
            break;
        }
    }
    state.counters["peak_MB"] = peakKb / 1024.0;
    state.counters["rss_MB"] = rssKb / 1024.0;
}
BENCHMARK(BM_StartupToMainWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
