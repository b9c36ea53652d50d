// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and closing the port on pseudo-terminals: which device, held by whom, and the
// errors that say why not.

#include "link/serial/com_port_failure.h"
#include "link/serial/t_apd_com_port.h"
#include "pty_line.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vellix {
namespace {

using test::kindOf;
using test::PtyLine;

// A port as the pen link sets it up, its COM numbers resolved by a table.
std::unique_ptr<TApdComPort> penPort(std::map<int, QString> devices)
{
    auto port = std::make_unique<TApdComPort>(ComPortSettings::penLink());
    // The lambda captures the table by value, so the resolver stays valid after penPort returns; a
    // number missing from the table resolves to an empty QString.
    port->setDeviceResolver([devices](int n) { return devices.count(n) ? devices.at(n) : QString(); });
    return port;
}

TEST(PortOpen, MissingDeviceFailsAndLeavesThePortClosedForTheNextNumber)
{
    PtyLine line;
    // Number 1 names a path that does not exist, 2 the real pseudo-terminal and 3 an empty name;
    // the test tries them in the order 1, 3, 2.
    auto port = penPort({{1, "/dev/vellix-no-such-device"}, {2, line.device()}, {3, ""}});

    // No number has been selected yet, so open() fails with NoPortSelected before any device name
    // matters.
    EXPECT_EQ(kindOf([&] { port->open(); }), ComErrorKind::NoPortSelected);
    port->setComNumber(1);
    EXPECT_EQ(kindOf([&] { port->open(); }), ComErrorKind::BadId);
    // The failed open leaves the port closed, so the next setComNumber calls only store the number
    // instead of reopening.
    EXPECT_FALSE(port->isOpen());
    port->setComNumber(3);
    EXPECT_EQ(kindOf([&] { port->open(); }), ComErrorKind::BadId) << "a number the resolver does not know";
    port->setComNumber(2);
    port->open();
    EXPECT_TRUE(port->isOpen());

    // The line report is empty while the port is closed, so it is asserted present before its
    // fields are read.
    const std::optional<TApdComPort::LineReport> line300 = port->lineReport();
    ASSERT_TRUE(line300.has_value());
    EXPECT_EQ(line300->baud, 300);
    EXPECT_FALSE(line300->hardwareFlow);
    EXPECT_FALSE(line300->softwareFlowIn);
    EXPECT_FALSE(line300->softwareFlowOut);
    EXPECT_FALSE(line300->dtr.has_value()) << "a pseudo-terminal has no modem lines";
}

TEST(PortOpen, AFileThatIsNoTerminalIsNoPort)
{
    // mkstemp replaces the six X characters in place, so path then holds the name of the file it
    // created.
    char path[] = "/tmp/vellix-not-a-tty-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The regular file exists and can be opened, yet the port still reports BadId because the file
    // is not a terminal.
    auto port = penPort({{1, QString::fromLocal8Bit(path)}});
    port->setComNumber(1);
    EXPECT_EQ(kindOf([&] { port->open(); }), ComErrorKind::BadId);
    EXPECT_FALSE(port->isOpen());
    ::unlink(path);
}

TEST(PortOpen, ADeviceHeldElsewhereIsAlreadyOpenUntilReleased)
{
    PtyLine line;
    auto first = penPort({{1, line.device()}});
    // Two separate port objects resolve COM1 to the same slave device, so each sees the other as a
    // holder.
    auto second = penPort({{1, line.device()}});
    first->setComNumber(1);
    second->setComNumber(1);
    first->open();
    EXPECT_EQ(kindOf([&] { second->open(); }), ComErrorKind::AlreadyOpen);
    EXPECT_FALSE(second->isOpen());
    first->close();
    second->open();
    EXPECT_TRUE(second->isOpen());
    second->close();

    // Another program that locks the device the way serial programs do.
    int ready[2], release[2];
    // ready carries one byte from the child telling whether it got its lock; release keeps the
    // child waiting until the parent closes its write end.
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const QByteArray path = line.device().toLocal8Bit();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child first drops its own copy of release[1]; otherwise its read below could never see
    // end-of-file.
    if (child == 0) {
        ::close(release[1]);
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        // LOCK_NB makes flock fail at once instead of waiting; 'y' means both the open and the
        // lock succeeded.
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
        char c;
        // This read blocks until the parent closes release[1]; _exit then ends the child without
        // the test framework's exit handlers, and the lock goes when its descriptor closes.
        n = ::read(release[0], &c, 1);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    // A device locked by another process gives the same AlreadyOpen as one held by a port inside
    // this process.
    EXPECT_EQ(kindOf([&] { first->open(); }), ComErrorKind::AlreadyOpen);
    ::close(release[1]);
    // Waiting for the child ensures its lock is gone before first opens again; without it the open
    // could race the child's exit.
    int status = 0;
    ::waitpid(child, &status, 0);
    first->open();
    EXPECT_TRUE(first->isOpen());
    // release[1] was closed above, so only these three descriptors remain.
    for (int fd : {ready[0], ready[1], release[0]})
        ::close(fd);
    EXPECT_TRUE(WIFEXITED(status));
}

TEST(PortOpen, ExclusiveUseEndsWithTheClose)
{
    PtyLine line;
    // The emulator's side keeps the device open between the program's attempts.
    const int held = ::open(line.device().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    auto port = penPort({{1, line.device()}});
    port->setComNumber(1);
    port->open();
    int exclusive = 0;
    ASSERT_EQ(::ioctl(held, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    port->close();
    ASSERT_EQ(::ioctl(held, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0) << "a device left exclusive would refuse everyone after the program";
    ::close(held);
}

TEST(PortOpen, CloseAndOpenAreIdempotent)
{
    PtyLine line;
    auto port = penPort({{1, line.device()}});
    port->setComNumber(1);
    // Closing a port that was never opened raises nothing.
    port->close();
    EXPECT_FALSE(port->isOpen());
    port->open();
    // Two buffered bytes let the second open show that it keeps the existing connection and its
    // input.
    line.write({0x80, 0x81});
    ASSERT_TRUE(test::waitUntil([&] { return port->bytesWaiting() == 2; }));
    port->open();   // nothing: the bytes are still there
    EXPECT_TRUE(port->isOpen());
    EXPECT_EQ(port->bytesWaiting(), 2);
    // setOpen(false) and setOpen(true) act as close and open, and a second close on a closed port
    // raises nothing.
    port->setOpen(false);
    EXPECT_FALSE(port->isOpen());
    port->close();
    port->setOpen(true);
    EXPECT_TRUE(port->isOpen());
}

TEST(PortOpen, NoMoreThanFiftyPortsAtOnce)
{
    std::vector<std::unique_ptr<PtyLine>> lines;
    std::vector<std::unique_ptr<TApdComPort>> ports;
    // i runs from 0 through 50, so 51 lines and ports exist, one more than can be open at once.
    for (int i = 0; i <= 50; ++i) {
        lines.push_back(std::make_unique<PtyLine>());
        ports.push_back(penPort({{1, lines.back()->device()}}));
        ports.back()->setComNumber(1);
    }
    for (int i = 0; i < 50; ++i)
        ports[i]->open();
    // The 51st open fails with NoHandles; closing any one port, here index 7, frees a slot for it.
    EXPECT_EQ(kindOf([&] { ports[50]->open(); }), ComErrorKind::NoHandles);
    EXPECT_FALSE(ports[50]->isOpen());
    ports[7]->close();
    ports[50]->open();
    EXPECT_TRUE(ports[50]->isOpen());
}

TEST(PortOpen, ADeviceTheUserMayNotOpenNamesItsGroup)
{
    PtyLine line;
    const QByteArray path = line.device().toLocal8Bit();
    // getgrnam returns null when there is no dialout group; the effective group id is used then,
    // and only the final check depends on the group existing.
    const group* dialout = ::getgrnam("dialout");
    const gid_t gid = dialout ? dialout->gr_gid : ::getegid();

    // Mode 0 refuses an ordinary user at once; root ignores permission bits, so it takes the
    // forking path below.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(path.constData(), 0), 0);
        auto port = penPort({{1, line.device()}});
        port->setComNumber(1);
        try {
            port->open();
            FAIL() << "opened a device without permission";
        } catch (const ComPortError& e) {
            EXPECT_EQ(e.kind(), ComErrorKind::AccessDenied);
            // The expected text is built from accessDeniedText with the device's group name, and
            // the system error is kept as EACCES.
            EXPECT_EQ(e.message(), accessDeniedText(line.device(), deviceGroupName(line.device())));
            EXPECT_EQ(e.osError(), EACCES);
        }
        EXPECT_FALSE(port->isOpen());
        return;
    }

    // Root opens anything, so the attempt runs in a child that has dropped to "nobody",
    // on a device that belongs to the dial-out group as serial ports do.
    ASSERT_EQ(::chown(path.constData(), 0, gid), 0);
    // Mode 0660 gives read and write to owner root and the group, nothing to others, so a process
    // outside the group is denied.
    ASSERT_EQ(::chmod(path.constData(), 0660), 0);
    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QByteArray report = "no-drop";
        // setgroups and setgid need root, so they run before setuid gives it up; "no-drop" stays
        // if any step fails.
        if (::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0) {
            TApdComPort port(ComPortSettings::penLink());
            // The child is a copy of this process, so the reference to line is still valid there.
            port.setDeviceResolver([&](int) { return line.device(); });
            port.setComNumber(1);
            try {
                port.open();
                report = "opened";
            } catch (const ComPortError& e) {
                // The kind travels as its integer value, then '|' and the UTF-8 message, so the
                // parent compares a single string.
                report = QByteArray::number(static_cast<int>(e.kind())) + '|' + e.message().toUtf8();
            }
        }
        [[maybe_unused]] const ssize_t n = ::write(result[1], report.constData(), report.size());
        ::_exit(0);
    }
    ::close(result[1]);
    // The parent closed its write end first, so this loop ends at end-of-file once the child exits
    // instead of blocking.
    QByteArray report;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(result[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, n);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_NE(report, "no-drop") << "this system does not let root drop its privileges";
    const QString expected = QString::number(static_cast<int>(ComErrorKind::AccessDenied)) + '|'
        + accessDeniedText(line.device(), deviceGroupName(line.device()));
    EXPECT_EQ(QString::fromUtf8(report), expected);
    if (dialout) {
        // Only when a dialout group exists can the message name it.
        EXPECT_TRUE(report.contains("join the group dialout")) << report.constData();
    }
}

} // namespace
} // namespace vellix
