// SPDX-License-Identifier: GPL-3.0-or-later
// The port's error family: codes, texts, and which system error becomes which kind.

#include "link/com_port_error.h"
#include "link/serial/com_port_failure.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <set>

namespace vellix {
namespace {

// Each kind built on its own must report that same kind, a fixed text that message() and what()
// both return unchanged, a nonzero code and an osError of 0, since no system error was given.
TEST(ComPortError, EveryKindHasItsOwnCodeAndText)
{
    // Pairs a kind with the exact text it must carry.
    struct Case {
        ComErrorKind kind;
        const char* text;
    };
    const Case cases[] = {
        {ComErrorKind::NoPortSelected, "The ComNumber property of the TApdComPort has not been set"},
        {ComErrorKind::NoHandles, "No more handles, can't open port"},
        {ComErrorKind::BadId, "ie_BadId - Specified comport doesn't exist"},
        {ComErrorKind::AlreadyOpen, "ie_Open - device already open"},
        {ComErrorKind::BadHandle, "Bad handle passed to com function"},
        {ComErrorKind::BufferIsEmpty, "Buffer is empty"},
        {ComErrorKind::OutputBufferTooSmall, "Output buffer too small for block"},
        {ComErrorKind::PutBlockFail, "Failed to put entire block"},
        {ComErrorKind::NotSupported, "Function not supported by driver"},
        {ComErrorKind::OutOfMemory, "Insufficient memory"},
        {ComErrorKind::AccessDenied, "Access to the serial device denied"},
        {ComErrorKind::InputOutput, "Input/output error on the serial device"},
        {ComErrorKind::DeviceGone, "The serial device is no longer available"},
    };
    // A set keeps one copy of each value, so its size equals the 13 cases only if every code is
    // distinct.
    std::set<int> codes;
    for (const Case& c : cases) {
        const ComPortError e(c.kind);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_NE(e.code(), 0);
        EXPECT_EQ(e.osError(), 0);
        codes.insert(e.code());
    }
    EXPECT_EQ(codes.size(), std::size(cases)) << "two kinds share a code";

    // Caught as the program's common error type, the text survives.
    try {
        throw ComPortError(ComErrorKind::BadHandle);
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Bad handle passed to com function");
    }
}

// The same errno maps to different kinds depending on the activity. For example, EIO gives BadId
// while opening but DeviceGone while transferring or configuring, and EINVAL gives NotSupported
// while configuring but InputOutput while transferring. Every case must also carry comErrorCode of
// its kind and keep the raw errno as osError.
TEST(ComPortError, SystemErrorsMapToKindsByWhatThePortWasDoing)
{
    struct Case {
        int err;
        PortActivity activity;
        ComErrorKind kind;
    };
    // EINTR while opening and EAGAIN while transferring fall to InputOutput, as does EINVAL while
    // transferring.
    const Case cases[] = {
        {ENOENT, PortActivity::Opening, ComErrorKind::BadId},
        {ENOTDIR, PortActivity::Opening, ComErrorKind::BadId},
        {ENXIO, PortActivity::Opening, ComErrorKind::BadId},
        {ENODEV, PortActivity::Opening, ComErrorKind::BadId},
        {EIO, PortActivity::Opening, ComErrorKind::BadId},
        {ENOTTY, PortActivity::Opening, ComErrorKind::BadId},
        {EBUSY, PortActivity::Opening, ComErrorKind::AlreadyOpen},
        {EACCES, PortActivity::Opening, ComErrorKind::AccessDenied},
        {EPERM, PortActivity::Opening, ComErrorKind::AccessDenied},
        {ENOMEM, PortActivity::Opening, ComErrorKind::OutOfMemory},
        {EMFILE, PortActivity::Opening, ComErrorKind::NoHandles},
        {EINTR, PortActivity::Opening, ComErrorKind::InputOutput},
        {EIO, PortActivity::Transferring, ComErrorKind::DeviceGone},
        {ENXIO, PortActivity::Transferring, ComErrorKind::DeviceGone},
        {ENODEV, PortActivity::Transferring, ComErrorKind::DeviceGone},
        {EIO, PortActivity::Configuring, ComErrorKind::DeviceGone},
        {EINVAL, PortActivity::Configuring, ComErrorKind::NotSupported},
        {ENOTTY, PortActivity::Configuring, ComErrorKind::NotSupported},
        {EINVAL, PortActivity::Transferring, ComErrorKind::InputOutput},
        {EAGAIN, PortActivity::Transferring, ComErrorKind::InputOutput},
    };
    // Used only to check that texts built for InputOutput and DeviceGone contain the path.
    const QString device = QStringLiteral("/dev/ttyS7");
    for (const Case& c : cases) {
        const ComPortError e = comErrorFromErrno(c.err, c.activity, device);
        // The errno and the activity, streamed as an int, name the failing case.
        EXPECT_EQ(e.kind(), c.kind) << "errno " << c.err << " activity " << int(c.activity);
        EXPECT_EQ(e.code(), comErrorCode(c.kind));
        EXPECT_EQ(e.osError(), c.err);
    }
    // The kinds without a fixed text name the device and the cause.
    const ComPortError io = comErrorFromErrno(EINVAL, PortActivity::Transferring, device);
    EXPECT_TRUE(io.message().contains(device)) << io.message().toStdString();
    EXPECT_TRUE(io.message().contains(QString::number(EINVAL))) << io.message().toStdString();
    const ComPortError gone = comErrorFromErrno(ENODEV, PortActivity::Transferring, device);
    EXPECT_TRUE(gone.message().startsWith(device + " is no longer available")) << gone.message().toStdString();
    // With an osError of 0 there is no system cause to give, so the hung-up wording takes its
    // place.
    EXPECT_EQ(deviceGoneError(device, 0).message(), device + " is no longer available: the line was hung up");
}

// A group is suggested only when it has a name and is not root; otherwise the text says only that
// this user may not use the device.
TEST(ComPortError, AccessDeniedNamesTheDeviceAndTheGroupToJoin)
{
    EXPECT_EQ(accessDeniedText("/dev/ttyUSB0", "dialout"),
              "Access to /dev/ttyUSB0 denied: join the group dialout (sudo usermod -aG dialout $USER), then log in again");
    // Joining root's group is no advice; neither is a group that cannot be named.
    EXPECT_EQ(accessDeniedText("/dev/ttyS0", "root"),
              "Access to /dev/ttyS0 denied: this user may not read and write the device");
    EXPECT_EQ(accessDeniedText("/dev/ttyS0", ""),
              "Access to /dev/ttyS0 denied: this user may not read and write the device");
    // A path that does not exist has no group and yields an empty name, while /dev/null exists and
    // has one.
    EXPECT_EQ(deviceGroupName("/dev/null-not-there"), "");
    EXPECT_FALSE(deviceGroupName("/dev/null").isEmpty());
}

} // namespace
} // namespace vellix
