// SPDX-License-Identifier: GPL-3.0-or-later
// Find Pen on several pseudo-terminals: the emulated pen on one, the others silent, talking
// back wrongly or used by another program. Each far end records what it was sent.

#include "doctor/pen_finder.h"
#include "link/serial/pty_pair.h"
#include "pen-emulator/pen_emulator.h"
#include "pen-emulator/scenario.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace vellix::doctor;

namespace {

// The far end of a line that is not the pen: it records every byte and answers each with
// its own reply byte (or not at all).
class OtherDevice {
public:
    explicit OtherDevice(std::optional<std::uint8_t> reply) : reply_(reply)
    {
        pty_.holdSlave();
        thread_ = std::thread([this] { run(); });
    }
    ~OtherDevice()
    {
        stop_ = true;
        thread_.join();
    }
    QString device() const { return pty_.slavePath(); }
    QByteArray received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void run()
    {
        while (!stop_) {
            pollfd p {pty_.masterFd(), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            char buf[64];
            const ssize_t n = ::read(pty_.masterFd(), buf, sizeof buf);
            if (n <= 0)
                continue;
            {
                std::lock_guard lock(mutex_);
                received_.append(buf, n);
            }
            if (reply_)
                for (ssize_t i = 0; i < n; ++i)
                    (void)!::write(pty_.masterFd(), &*reply_, 1);
        }
    }

    vellix::PtyPair pty_;
    std::optional<std::uint8_t> reply_;
    std::atomic<bool> stop_ {false};
    mutable std::mutex mutex_;
    QByteArray received_;
    std::thread thread_;
};

const char* const kPen = "status version=1.22 free=100 battery=3\ntiming latency=0 first-block=0 erase=50\n";

PenCandidate candidate(const QString& device, bool skip = false)
{
    return {device, device, skip};
}

TEST(PenFinder, StopsAtThePenAndSendsOthersTheGreetingOnly)
{
    OtherDevice silent(std::nullopt);
    OtherDevice wrong(std::uint8_t {0x55});
    OtherDevice busy(std::uint8_t {0x80}); // would answer, but is used by another program
    OtherDevice after(std::uint8_t {0x80});
    vellix::emulator::EmulatorOptions options;
    options.keepLog = true;
    vellix::emulator::PenEmulator pen(vellix::emulator::parseScenario(QString::fromLatin1(kPen)), options);
    pen.start();

    const PenProber prober(PenProber::serialPortFactory(), PenProber::sleepWait());
    PenFinder finder({candidate(silent.device()), candidate(wrong.device()), candidate(busy.device(), true),
                      candidate(pen.devicePath()), candidate(after.device())},
                     prober);
    QList<int> steps;
    while (!finder.finished())
        steps << finder.step();
    pen.stop();

    EXPECT_EQ(steps, (QList<int> {0, 1, 2, 3}));
    ASSERT_TRUE(finder.found().has_value());
    EXPECT_EQ(*finder.found(), 3);
    EXPECT_EQ(silent.received(), QByteArray(1, '\0'));
    EXPECT_EQ(wrong.received(), QByteArray(1, '\0'));
    EXPECT_TRUE(busy.received().isEmpty());
    EXPECT_TRUE(after.received().isEmpty());
}

TEST(PenFinder, NoPenAtAnySpeed)
{
    OtherDevice silent(std::nullopt);
    const PenProber prober(PenProber::serialPortFactory(), PenProber::sleepWait());
    EXPECT_FALSE(prober.probe(silent.device(), PenProber::allSpeeds()));
    // One greeting per speed and nothing else.
    EXPECT_EQ(silent.received(), QByteArray(PenProber::allSpeeds().size(), '\0'));
}

TEST(PenFinder, ADeviceThatDoesNotOpenIsNoPen)
{
    const PenProber prober(PenProber::serialPortFactory(), PenProber::sleepWait());
    EXPECT_FALSE(prober.probe(QStringLiteral("/dev/vellix-no-such-device")));
}

TEST(PenFinder, ThePenEmulatorsOwnHoldOnItsLineIsNoOtherUser)
{
    // The emulator program keeps the slave open beside the master: it is the far end of
    // the line, not another program using the device.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("pen"));
    QProcess emulator;
    emulator.start(QStringLiteral(VELLIX_PEN_EMULATOR_BIN), {QStringLiteral("--quiet"), QStringLiteral("--link"), link});
    ASSERT_TRUE(emulator.waitForStarted());
    for (int i = 0; i < 500 && !QFileInfo::exists(link); ++i)
        ::usleep(10000);
    ASSERT_TRUE(QFileInfo::exists(link));
    EXPECT_FALSE(deviceInUse(SystemRoots {}, link));
    const PenProber prober(PenProber::serialPortFactory(), PenProber::sleepWait());
    EXPECT_TRUE(prober.probe(link));
    emulator.terminate();
    emulator.waitForFinished();
}

TEST(PenFinder, DeviceOpenInAnotherProgramIsMarkedInUse)
{
    vellix::PtyPair pty;
    pty.holdSlave();
    EXPECT_FALSE(deviceInUse(SystemRoots {}, pty.slavePath()));
    QProcess holder;
    holder.setStandardInputFile(pty.slavePath());
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(holder.waitForStarted());
    bool inUse = false;
    for (int i = 0; i < 500 && !inUse; ++i) {
        inUse = deviceInUse(SystemRoots {}, pty.slavePath());
        if (!inUse)
            ::usleep(10000);
    }
    EXPECT_TRUE(inUse);
    holder.kill();
    holder.waitForFinished();
}

} // namespace
