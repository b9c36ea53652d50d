// SPDX-License-Identifier: GPL-3.0-or-later
// Port settings, their defaults and the termios the line gets from them.

#include "link/serial/com_port_settings.h"
#include "link/serial/line_settings.h"
#include "link/serial/t_apd_com_port.h"

#include <gtest/gtest.h>

namespace vellix {
namespace {

// classDefaults gives the class's own defaults. penLink overrides them for the pen's line: 300
// baud, even parity, queues of 18000 in and 2078 out, DTR low, no auto-open, BufferFull 1 and
// TriggerLength 0.
TEST(ComPortSettings, ClassDefaultsAndPenLinkValues)
{
    const ComPortSettings c = ComPortSettings::classDefaults();
    EXPECT_EQ(c.ComNumber, 0);
    EXPECT_EQ(c.Baud, 19200);
    EXPECT_EQ(c.Parity, ParityMode::pNone);
    EXPECT_EQ(c.DataBits, 8);
    EXPECT_EQ(c.StopBits, 1);
    EXPECT_EQ(c.InSize, 4096);
    EXPECT_EQ(c.OutSize, 4096);
    EXPECT_TRUE(c.AutoOpen);
    EXPECT_TRUE(c.DTR);
    EXPECT_TRUE(c.RTS);
    EXPECT_EQ(c.HWFlowOptions, 0);
    EXPECT_EQ(c.SWFlowOptions, SWFlowMode::swfNone);
    // 0x11 and 0x13 are the ASCII DC1 and DC3 characters, the usual XON and XOFF.
    EXPECT_EQ(c.XOnChar, 0x11);
    EXPECT_EQ(c.XOffChar, 0x13);
    EXPECT_EQ(c.BufferFull, 0);
    EXPECT_EQ(c.BufferResume, 0);
    EXPECT_EQ(c.TriggerLength, 1);
    EXPECT_EQ(c.CommNotificationLevel, 10);
    EXPECT_EQ(c.Tracing, TraceLogState::Off);
    EXPECT_EQ(c.Logging, TraceLogState::Off);

    const ComPortSettings p = ComPortSettings::penLink();
    EXPECT_EQ(p.Baud, 300);
    EXPECT_EQ(p.Parity, ParityMode::pEven);
    // Pins pEven's numeric value, so reordering ParityMode fails here.
    EXPECT_EQ(static_cast<int>(p.Parity), 2);
    EXPECT_EQ(p.DataBits, 8);
    EXPECT_EQ(p.StopBits, 1);
    EXPECT_EQ(p.InSize, 18000);
    EXPECT_EQ(p.OutSize, 2078);
    EXPECT_FALSE(p.AutoOpen);
    EXPECT_FALSE(p.DTR);
    EXPECT_TRUE(p.RTS);
    EXPECT_EQ(p.HWFlowOptions, 0);
    EXPECT_EQ(p.SWFlowOptions, SWFlowMode::swfNone);
    EXPECT_EQ(p.BufferFull, 1);
    EXPECT_EQ(p.BufferResume, 0);
    EXPECT_EQ(p.TriggerLength, 0);
    EXPECT_EQ(p.CommNotificationLevel, 1);

    // A port made with them holds them, closed.
    TApdComPort port(p);
    EXPECT_EQ(port.settings(), p);
    EXPECT_FALSE(port.isOpen());
}

// A BufferFull at or below InSize stays as it is. Above it, it becomes nine tenths of InSize,
// rounded down: 4097 over 4096 gives 3686, 20 over 19 gives 17, 65535 over 18000 gives 16200, and
// any value over a queue of 0 gives 0.
TEST(ComPortSettings, BufferFullAboveInSizeBecomesNineTenths)
{
    struct Case {
        std::uint16_t bufferFull, inSize, expected;
    };
    const Case cases[] = {
        {0, 4096, 0}, {1, 18000, 1}, {4096, 4096, 4096}, {4097, 4096, 3686},
        {65535, 18000, 16200}, {5, 0, 0}, {20, 19, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effectiveBufferFull(c.bufferFull, c.inSize), c.expected) << c.bufferFull << " over " << c.inSize;
        TApdComPort port;
        // InSize is set first, so the BufferFull setter compares against the new queue size.
        port.setInSize(c.inSize);
        port.setBufferFull(c.bufferFull);
        EXPECT_EQ(port.bufferFull(), c.expected);
    }
    // A smaller queue later applies the same rule to the threshold already set.
    TApdComPort port;
    port.setBufferFull(4000);
    port.setInSize(1000);
    EXPECT_EQ(port.bufferFull(), 900);
}

TEST(LineSettings, EveryStandardSpeedHasItsConstant)
{
    // Only these nine rates have termios constants. The mapping must also work backwards through
    // baudForSpeed.
    const std::pair<std::int32_t, speed_t> speeds[] = {
        {300, B300}, {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    };
    for (const auto& [baud, code] : speeds) {
        ASSERT_TRUE(speedForBaud(baud).has_value()) << baud;
        EXPECT_EQ(*speedForBaud(baud), code) << baud;
        EXPECT_EQ(baudForSpeed(code), baud);
    }
    // Zero, negative and nonstandard rates such as 14400 give no value.
    for (const std::int32_t baud : {0, -300, 14400, 12345, 128000})
        EXPECT_FALSE(speedForBaud(baud).has_value()) << baud;
}

// What a terminal driver typically reports before a program sets it up: a cooked, echoing
// line with flow control and odd framing left over from the last user.
termios cookedLine()
{
    // Every flag set here is one the pen line must clear or override, except HUPCL, so a stray
    // leftover shows up in the checks below.
    termios t {};
    t.c_iflag = ICRNL | IXON | IXOFF | IXANY | INPCK | ISTRIP | IGNCR | INLCR | BRKINT | PARMRK;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS7 | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL;
    t.c_lflag = ECHO | ICANON | ISIG | IEXTEN | ECHOE;
    // VMIN 0 with VTIME 5 is a timed read, which the raw line must replace.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 5;
    // Sets both speeds to 9600, so reading 300 back below proves the speed was replaced.
    cfsetspeed(&t, B9600);
    return t;
}

TEST(LineSettings, PenLineIsRawEightEvenOneWithoutFlowControl)
{
    // Starts from the driver's current termios and returns no value when the settings cannot be
    // expressed.
    const std::optional<termios> t = buildLineSettings(cookedLine(), ComPortSettings::penLink());
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_TRUE(t->c_cflag & PARENB);
    // PARENB with PARODD clear is even parity, and CMSPAR clear rules out mark or space parity.
    EXPECT_FALSE(t->c_cflag & PARODD);
    EXPECT_FALSE(t->c_cflag & CMSPAR);
    EXPECT_FALSE(t->c_cflag & CSTOPB);
    EXPECT_FALSE(t->c_cflag & CRTSCTS);
    // CLOCAL ignores the modem status lines and CREAD turns the receiver on; both must be set
    // whatever the driver reported.
    EXPECT_TRUE(t->c_cflag & CLOCAL);
    EXPECT_TRUE(t->c_cflag & CREAD);
    EXPECT_TRUE(t->c_cflag & HUPCL) << "what the driver reported and nothing asks to change stays";
    // Raw input: no software flow control, no parity checking or stripping, no CR and NL
    // translation, and no break handling.
    EXPECT_EQ(t->c_iflag & (IXON | IXOFF | IXANY | INPCK | ISTRIP | ICRNL | IGNCR | INLCR | BRKINT | PARMRK), 0u);
    EXPECT_EQ(t->c_oflag & OPOST, 0u);
    EXPECT_EQ(t->c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    // A read waits for at least one byte, with no timer.
    EXPECT_EQ(t->c_cc[VMIN], 1);
    EXPECT_EQ(t->c_cc[VTIME], 0);
    EXPECT_EQ(cfgetispeed(&*t), static_cast<speed_t>(B300));
    EXPECT_EQ(cfgetospeed(&*t), static_cast<speed_t>(B300));
}

// Only the size, parity and stop-bit bits are compared. Each case starts from the cooked line, so
// its PARODD and CSTOPB must be cleared unless asked for. Mark parity adds CMSPAR with PARODD, and
// space parity adds CMSPAR alone.
TEST(LineSettings, FramingFollowsTheSettings)
{
    struct Case {
        ParityMode parity;
        std::uint16_t dataBits, stopBits;
        tcflag_t expected;   // within CSIZE | PARENB | PARODD | CMSPAR | CSTOPB
    };
    const Case cases[] = {
        {ParityMode::pNone, 8, 1, CS8},
        {ParityMode::pOdd, 7, 1, CS7 | PARENB | PARODD},
        {ParityMode::pEven, 6, 2, CS6 | PARENB | CSTOPB},
        {ParityMode::pMark, 5, 1, CS5 | PARENB | CMSPAR | PARODD},
        {ParityMode::pSpace, 8, 2, CS8 | PARENB | CMSPAR | CSTOPB},
        {ParityMode::pEven, 8, 0, CS8 | PARENB},   // anything but 2 is one stop bit
    };
    for (const Case& c : cases) {
        ComPortSettings s = ComPortSettings::penLink();
        s.Parity = c.parity;
        s.DataBits = c.dataBits;
        s.StopBits = c.stopBits;
        const std::optional<termios> t = buildLineSettings(cookedLine(), s);
        ASSERT_TRUE(t.has_value());
        EXPECT_EQ(t->c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.expected)
            << "parity " << int(c.parity) << " data " << c.dataBits << " stop " << c.stopBits;
    }
}

// CRTSCTS comes only from hwfRequireCTS. swfBoth sets both IXON and IXOFF, while swfTransmit sets
// IXON alone. The XOn and XOff characters become VSTART and VSTOP.
TEST(LineSettings, FlowControlOnlyWhenAsked)
{
    ComPortSettings s = ComPortSettings::penLink();
    s.HWFlowOptions = hwfRequireCTS;
    s.SWFlowOptions = SWFlowMode::swfBoth;
    s.XOnChar = 0x21;
    s.XOffChar = 0x23;
    std::optional<termios> t = buildLineSettings(cookedLine(), s);
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(t->c_cflag & CRTSCTS);
    EXPECT_EQ(t->c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(t->c_cc[VSTART], 0x21);
    EXPECT_EQ(t->c_cc[VSTOP], 0x23);

    s.HWFlowOptions = 0;
    s.SWFlowOptions = SWFlowMode::swfTransmit;
    t = buildLineSettings(cookedLine(), s);
    ASSERT_TRUE(t.has_value());
    EXPECT_FALSE(t->c_cflag & CRTSCTS);
    EXPECT_EQ(t->c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON));
}

// A nonstandard or zero baud rate, 9 or 4 data bits, hwfUseDTR, and DSR together with CTS give no
// termios. The 115200 case shows that a valid change still passes.
TEST(LineSettings, SettingsTheDriverCannotExpressAreRefused)
{
    const auto refused = [](auto change) {
        ComPortSettings s = ComPortSettings::penLink();
        change(s);
        return !buildLineSettings(cookedLine(), s).has_value();
    };
    EXPECT_TRUE(refused([](ComPortSettings& s) { s.Baud = 14400; }));
    EXPECT_TRUE(refused([](ComPortSettings& s) { s.Baud = 0; }));
    EXPECT_TRUE(refused([](ComPortSettings& s) { s.DataBits = 9; }));
    EXPECT_TRUE(refused([](ComPortSettings& s) { s.DataBits = 4; }));
    EXPECT_TRUE(refused([](ComPortSettings& s) { s.HWFlowOptions = hwfUseDTR; }));
    EXPECT_TRUE(refused([](ComPortSettings& s) { s.HWFlowOptions = hwfRequireDSR | hwfRequireCTS; }));
    EXPECT_FALSE(refused([](ComPortSettings& s) { s.Baud = 115200; }));
}

TEST(LineSettings, ReadBackMustMatchWhereTheDeviceHasALine)
{
    const termios wanted = *buildLineSettings(cookedLine(), ComPortSettings::penLink());

    // Each variant differs from wanted in one respect only.
    termios otherSpeed = wanted;
    cfsetspeed(&otherSpeed, B9600);
    termios noParity = wanted;   // what a pseudo-terminal reports after any tcsetattr
    noParity.c_cflag &= ~PARENB;
    termios flowLeftOn = wanted;
    flowLeftOn.c_iflag |= IXON;

    struct Case {
        const char* what;
        // Held by reference; the termios values above outlive the loop.
        const termios& actual;
        bool onTty, onPty;
    };
    const Case cases[] = {
        {"identical", wanted, true, true},
        {"speed not taken", otherSpeed, false, false},
        {"parity dropped", noParity, false, true},
        {"flow control left on", flowLeftOn, false, false},
    };
    // With false, every compared field must match. With true, as on a pseudo-terminal, a dropped
    // PARENB is tolerated, but a wrong speed or leftover flow control still fails.
    for (const Case& c : cases) {
        EXPECT_EQ(lineSettingsApplied(wanted, c.actual, false), c.onTty) << c.what;
        EXPECT_EQ(lineSettingsApplied(wanted, c.actual, true), c.onPty) << c.what;
    }
}

TEST(DeviceResolver, ComNumbersNameDevicesThroughTheResolverInForce)
{
    // COM number n names /dev/ttyS(n-1), and number 0 names no device.
    EXPECT_EQ(TApdComPort::defaultDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(TApdComPort::defaultDevicePath(12), "/dev/ttyS11");
    EXPECT_EQ(TApdComPort::defaultDevicePath(0), "");

    TApdComPort port;
    port.setComNumber(3);
    EXPECT_EQ(port.devicePath(), "/dev/ttyS2");

    // The class-wide resolver changes the path of a port that already exists. A port's own
    // resolver wins over it, and resetting with an empty function brings back the ttyS mapping for
    // later ports and tests.
    TApdComPort::setDefaultDeviceResolver([](int n) { return QStringLiteral("/dev/ttyUSB%1").arg(n); });
    EXPECT_EQ(port.devicePath(), "/dev/ttyUSB3");
    port.setDeviceResolver([](int n) { return QStringLiteral("/dev/own%1").arg(n); });
    EXPECT_EQ(port.devicePath(), "/dev/own3");
    TApdComPort::setDefaultDeviceResolver({});

    TApdComPort other;
    other.setComNumber(3);
    EXPECT_EQ(other.devicePath(), "/dev/ttyS2");

    // The settings file names a device for some numbers only.
    const TApdComPort::DeviceResolver keyed = TApdComPort::keyedResolver([](const QString& key) {
        return key == "ComDevice2" ? QStringLiteral(" /dev/ttyUSB0 ") : QString();
    });
    EXPECT_EQ(keyed(2), "/dev/ttyUSB0");
    EXPECT_EQ(keyed(1), "/dev/ttyS0");
    EXPECT_EQ(keyed(12), "/dev/ttyS11");
}

} // namespace
} // namespace vellix
