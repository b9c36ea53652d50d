// SPDX-License-Identifier: GPL-3.0-or-later
// The serial port over a pseudo-terminal pair, in real time.
//
// The line the pen uses runs at 115200 Bd at most: 8E1 is 11 bits a byte, 10,473 bytes/s.
// Each throughput figure is also given as a multiple of 10,500 bytes/s ("x_line"), the
// ratio that stays meaningful on a shared, noisy machine. Peak resident memory of the
// process is reported beside every figure ("peak_rss_kb").

#include "link/serial/pty_pair.h"
#include "link/serial/t_apd_com_port.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace vellix;
using Clock = std::chrono::steady_clock;

constexpr double kLineBytesPerSecond = 10500.0;
constexpr std::size_t kChunk = 64 * 1024;

double peakRssKb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

double processCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Line {
    PtyPair pty;
    TApdComPort port {ComPortSettings::penLink()};

    Line()
    {
        port.setDeviceResolver([this](int) { return pty.slavePath(); });
        port.setComNumber(1);
        port.open();
        port.setBaud(115200);
    }
};

void writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void rateCounters(benchmark::State& state, std::size_t bytes, double seconds)
{
    const double rate = seconds > 0 ? bytes / seconds : 0;
    state.counters["bytes_per_s"] = rate;
    state.counters["x_line"] = rate / kLineBytesPerSecond;
    state.counters["peak_rss_kb"] = peakRssKb();
}

// The far end sends; the program takes byte by byte with readByte(), as the link does.
void BM_Receive(benchmark::State& state)
{
    Line line;
    std::vector<std::uint8_t> chunk(kChunk);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<std::uint8_t>(i * 7);
    std::size_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::thread sender([&] { writeAll(line.pty.masterFd(), chunk.data(), chunk.size()); });
        std::size_t got = 0;
        std::uint8_t last = 0;
        while (got < chunk.size()) {
            if (!line.port.byteReady()) {
                std::this_thread::yield();
                continue;
            }
            last = line.port.readByte();
            ++got;
        }
        sender.join();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        total += got;
        benchmark::DoNotOptimize(last);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    rateCounters(state, total, seconds);
}

// The program sends byte by byte with sendByte(); the far end reads.
void BM_Send(benchmark::State& state)
{
    Line line;
    std::size_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::thread receiver([&] {
            std::vector<std::uint8_t> buffer(4096);
            std::size_t got = 0;
            while (got < kChunk) {
                pollfd fd {line.pty.masterFd(), POLLIN, 0};
                if (::poll(&fd, 1, 5000) <= 0)
                    return;
                const ssize_t n = ::read(line.pty.masterFd(), buffer.data(), buffer.size());
                if (n <= 0)
                    return;
                got += static_cast<std::size_t>(n);
            }
        });
        for (std::size_t i = 0; i < kChunk; ++i) {
            while (line.port.outputFree() == 0)
                std::this_thread::yield();
            line.port.sendByte(static_cast<std::uint8_t>(i));
        }
        receiver.join();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        total += kChunk;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    rateCounters(state, total, seconds);
}

// From a byte's write at the far end to bytesWaiting() seeing it.
void BM_ArrivalDelay(benchmark::State& state)
{
    Line line;
    std::vector<double> samples;
    samples.reserve(10000);
    for (auto _ : state) {
        const std::uint8_t byte = 0x84;
        const auto start = Clock::now();
        writeAll(line.pty.masterFd(), &byte, 1);
        // The link processes window messages between two looks; a yield stands in for that.
        while (line.port.bytesWaiting() == 0)
            std::this_thread::yield();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        state.SetIterationTime(us / 1e6);
        samples.push_back(us);
        benchmark::DoNotOptimize(line.port.readByte());
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["p50_us"] = samples[samples.size() / 2];
        state.counters["p90_us"] = samples[samples.size() * 9 / 10];
        state.counters["p99_us"] = samples[samples.size() * 99 / 100];
        state.counters["max_us"] = samples.back();
        state.counters["max_vs_1ms"] = samples.back() / 1000.0;
    }
    state.counters["peak_rss_kb"] = peakRssKb();
}

// CPU the whole process spends in 200 ms while a port is open and quiet, and after its
// device hung up: the reader and writer must sleep in both cases.
void BM_IdleCpu(benchmark::State& state)
{
    const bool hangUp = state.range(0) != 0;
    double cpu = 0;
    for (auto _ : state) {
        Line line;
        if (hangUp) {
            line.pty.closeMaster();
            // Noticed once an operation that needs the device says so.
            for (;;) {
                try {
                    line.port.flushOutput();
                } catch (const ComPortError&) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const double before = processCpuMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cpu += processCpuMs() - before;
    }
    state.counters["cpu_ms_per_200ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["peak_rss_kb"] = peakRssKb();
}

// Open and close, as the link does every search attempt; the close includes stopping both
// threads, with the 0x01 the link sends before it.
void BM_OpenClose(benchmark::State& state)
{
    PtyPair pty;
    pty.holdSlave();
    TApdComPort port(ComPortSettings::penLink());
    port.setDeviceResolver([&](int) { return pty.slavePath(); });
    port.setComNumber(1);
    double worstCloseMs = 0;
    for (auto _ : state) {
        port.open();
        port.sendByte(0x01);
        const auto start = Clock::now();
        port.close();
        worstCloseMs = std::max(worstCloseMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    state.counters["worst_close_ms"] = worstCloseMs;
    state.counters["peak_rss_kb"] = peakRssKb();
}

BENCHMARK(BM_Receive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Send)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ArrivalDelay)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5000);
BENCHMARK(BM_OpenClose)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
