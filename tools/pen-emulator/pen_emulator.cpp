// SPDX-License-Identifier: GPL-3.0-or-later
#include "pen_emulator.h"

#include "link/serial/pty_pair.h"
#include "platform/atomic_file.h"
#include "platform/error.h"

#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

namespace vellix::emulator {

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

int baudOfSpeed(speed_t s)
{
    switch (s) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

void placeLink(const QString& linkPath, const QString& target)
{
    const QFileInfo info(linkPath);
    if (info.exists() && !info.isSymLink())
        throw Error(QStringLiteral("%1 exists and is no symbolic link; it is left alone").arg(linkPath));
    // A new link beside the old one, renamed over it: the path never points nowhere.
    const QByteArray tmp = (linkPath + QStringLiteral(".new-%1").arg(::getpid())).toLocal8Bit();
    ::unlink(tmp.constData());
    if (::symlink(target.toLocal8Bit().constData(), tmp.constData()) != 0)
        throw Error(QStringLiteral("cannot place a link at %1: %2").arg(linkPath, errnoText()));
    if (::rename(tmp.constData(), linkPath.toLocal8Bit().constData()) != 0) {
        const QString why = errnoText();
        ::unlink(tmp.constData());
        throw Error(QStringLiteral("cannot place a link at %1: %2").arg(linkPath, why));
    }
}

} // namespace

PenEmulator::PenEmulator(Scenario scenario, EmulatorOptions options)
    : options_(std::move(options))
    , start_(std::chrono::steady_clock::now())
{
    if (!options_.logPath.isEmpty())
        log_.openFile(options_.logPath);
    log_.setToStderr(options_.logToStderr);
    log_.setKeepLines(options_.keepLog);

    pty_ = std::make_unique<PtyPair>();
    pty_->holdSlave();
    const QByteArray slave = pty_->slavePath().toLocal8Bit();
    observer_ = ::open(slave.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int master = pty_->masterFd();
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    if (::pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Error(QStringLiteral("cannot make a pipe: %1").arg(errnoText()));

    if (!options_.linkPath.isEmpty())
        placeLink(options_.linkPath, pty_->slavePath());

    protocol_ = std::make_unique<PenProtocol>(std::move(scenario), [this](Time t, const QString& text) { log_.note(t, text); });
    log_.note(now(), QStringLiteral("pen on %1%2, 300 Bd")
                         .arg(pty_->slavePath(), options_.linkPath.isEmpty() ? QString() : QStringLiteral(" (link %1)").arg(options_.linkPath)));
}

PenEmulator::~PenEmulator()
{
    stop();
    if (!options_.linkPath.isEmpty()) {
        const QByteArray link = options_.linkPath.toLocal8Bit();
        char target[PATH_MAX] = {};
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QString::fromLocal8Bit(target, n) == pty_->slavePath())
            ::unlink(link.constData());
    }
    if (observer_ >= 0)
        ::close(observer_);
    for (int fd : stopPipe_)
        if (fd >= 0)
            ::close(fd);
}

QString PenEmulator::devicePath() const
{
    return pty_->slavePath();
}

Time PenEmulator::now() const
{
    return std::chrono::duration_cast<Time>(std::chrono::steady_clock::now() - start_);
}

PenMemory PenEmulator::memory() const
{
    std::lock_guard lock(mutex_);
    return protocol_->memory();
}

int PenEmulator::penBaud() const
{
    std::lock_guard lock(mutex_);
    return protocol_->baud();
}

void PenEmulator::start()
{
    if (thread_.joinable() || hungUp_)
        return;
    thread_ = std::thread([this] { run(); });
}

void PenEmulator::stop()
{
    requestStop();
    if (thread_.joinable())
        thread_.join();
}

void PenEmulator::requestStop()
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopPipe_[1], &b, 1);
}

void PenEmulator::run()
{
    // The pen's bytes leave one every 95 us at 115200 Bd, and the loop sleeps until the next
    // one is due. The kernel lets a sleep of an ordinary thread run up to 50 us long (its
    // timer slack), which makes the last byte of a block late by that much; the pacing
    // thread asks for the least slack instead.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Time masterQuietUntil {};
    while (!hungUp_) {
        Time t = now();
        writeDue(t);
        if (hungUp_)
            break;

        std::optional<Time> due;
        {
            std::lock_guard lock(mutex_);
            due = protocol_->nextDue();
        }
        t = now();
        const bool watchMaster = t >= masterQuietUntil;
        timespec wait {};
        timespec* timeout = nullptr;
        Time until {};
        if (due)
            until = *due;
        if (!watchMaster)
            until = due ? std::min(*due, masterQuietUntil) : masterQuietUntil;
        if (due || !watchMaster || !pending_.isEmpty()) {
            Time left = std::max(Time {}, until - t);
            if (!pending_.isEmpty())
                left = std::min(left, Time(std::chrono::milliseconds(20)));
            wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            timeout = &wait;
        }
        pollfd fds[2] = {{stopPipe_[0], POLLIN, 0}, {watchMaster ? pty_->masterFd() : -1, POLLIN, 0}};
        if (!pending_.isEmpty() && watchMaster)
            fds[1].events |= POLLOUT;
        const int r = ::ppoll(fds, 2, timeout, nullptr);
        if (r < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char drain[16];
            while (::read(stopPipe_[0], drain, sizeof drain) > 0) {
            }
            break;
        }
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) && !readInput(now())) {
            // Nobody holds the slave open (our own hold failed): the master reports a
            // hang-up until someone opens it. Look again later instead of spinning.
            masterQuietUntil = now() + std::chrono::milliseconds(50);
        }
        if (fds[1].revents & POLLOUT)
            flushPending();
    }
}

bool PenEmulator::readInput(Time t)
{
    char buf[4096];
    const ssize_t n = ::read(pty_->masterFd(), buf, sizeof buf);
    if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    log_.bytes(t, false, QByteArrayView(buf, n));
    std::lock_guard lock(mutex_);
    bool heard = lineMatches(protocol_->baud(), t);
    if (!heard) {
        // Right after the end of a transfer the pen still hears the transfer's speed.
        const int lingering = protocol_->lingeringBaud(t);
        heard = lingering > 0 && lineMatches(lingering, t);
    }
    if (!heard && options_.strictLine) {
        log_.note(t, QStringLiteral("lost on the line: the two ends are at different speeds"));
    } else {
        protocol_->receive(QByteArrayView(buf, n), t);
    }
    if (protocol_->revision() != savedRevision_)
        saveMemory();
    return true;
}

void PenEmulator::writeDue(Time t)
{
    std::vector<WireByte> due;
    {
        std::lock_guard lock(mutex_);
        due = protocol_->takeDue(t);
    }
    QByteArray chunk;
    for (const WireByte& w : due) {
        if (w.hangup) {
            if (!chunk.isEmpty())
                log_.bytes(t, true, chunk);
            pending_ += chunk;
            hangUp(t);
            return;
        }
        if (!lineMatches(w.baud, t) && options_.strictLine) {
            log_.note(t, QStringLiteral("%1 lost on the line: the two ends are at different speeds")
                             .arg(QString::number(w.value, 16).rightJustified(2, u'0').toUpper()));
            continue;
        }
        chunk.append(char(w.value));
    }
    if (chunk.isEmpty())
        return;
    log_.bytes(t, true, chunk);
    pending_ += chunk;
    flushPending();
}

void PenEmulator::flushPending()
{
    while (!pending_.isEmpty()) {
        const ssize_t n = ::write(pty_->masterFd(), pending_.constData(), size_t(pending_.size()));
        if (n > 0) {
            pending_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return; // EAGAIN: the program is not reading; the loop waits for POLLOUT
    }
}

void PenEmulator::hangUp(Time t)
{
    // Closing the master throws away what the program has not read yet; on a real line the
    // bytes sent before the hang-up arrive. So wait until the program has taken them: they
    // show up in the slave's queue a little after the write and leave it when read. When
    // they are never seen there the program was quicker than this look.
    const Time start = now();
    bool seen = false;
    for (;;) {
        flushPending();
        int waiting = 0;
        if (observer_ < 0 || ::ioctl(observer_, FIONREAD, &waiting) != 0)
            waiting = 0;
        seen = seen || waiting > 0;
        const Time waited = now() - start;
        if (pending_.isEmpty() && waiting == 0 && (seen || waited > std::chrono::milliseconds(300)))
            break;
        if (waited > std::chrono::seconds(2))
            break; // the program is not reading
        ::usleep(5000);
    }
    pending_.clear();
    pty_->closeMaster();
    log_.note(t, QStringLiteral("line hung up"));
    hungUp_ = true;
}

void PenEmulator::saveMemory()
{
    savedRevision_ = protocol_->revision();
    if (options_.savePath.isEmpty())
        return;
    // The memory file is the pen's only lasting state: a full disk must not cut it short.
    if (const int code = writeFileAtomically(options_.savePath, formatMemory(protocol_->memory()).toUtf8()))
        log_.note(now(), QStringLiteral("cannot save the pen memory to %1: %2")
                             .arg(options_.savePath, QString::fromLocal8Bit(std::strerror(code))));
}

bool PenEmulator::lineMatches(int penBaud, Time t)
{
    // Only the speed can be compared: the pseudo-terminal driver clears the parity bit and
    // forces eight data bits whatever the program asks for.
    termios tio {};
    if (observer_ < 0 || ::tcgetattr(observer_, &tio) != 0)
        return true;
    const int pcBaud = baudOfSpeed(::cfgetospeed(&tio));
    QString mismatch;
    if (pcBaud != penBaud)
        mismatch = QStringLiteral("line: program at %1 Bd, pen at %2 Bd").arg(pcBaud).arg(penBaud);
    if (mismatch != lastMismatch_) {
        log_.note(t, mismatch.isEmpty() ? QStringLiteral("line: both ends at %1 Bd").arg(penBaud) : mismatch);
        lastMismatch_ = mismatch;
    }
    return mismatch.isEmpty();
}

} // namespace vellix::emulator
