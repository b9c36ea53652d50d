// SPDX-License-Identifier: GPL-3.0-or-later
#include "port_messages.h"

#include "language/messages.h"

#include <cerrno>

namespace vellix {

namespace {

QString word(const char* key)
{
    return messageText(QString::fromLatin1(key));
}

} // namespace

// ENXIO and ENODEV share one wording and EPIPE has its own; every other number is handed to
// fileErrorReason.
QString portErrorReason(int code)
{
    switch (code) {
    case ENXIO:
    case ENODEV: return word("@errNoDevice");
    case EPIPE: return word("@errBrokenLine");
    default: return fileErrorReason(code);
    }
}

QString comPortErrorMessage(const ComPortError& error)
{
    // Each kind that can name a device has a shorter wording for when the device is empty, so no
    // text shows a blank name.
    const QString& device = error.device();
    switch (error.kind()) {
    case ComErrorKind::NoPortSelected: return word("@comNoPortSelected");
    case ComErrorKind::NoHandles: return word("@comNoHandles");
    case ComErrorKind::BadId:
        return device.isEmpty() ? word("@comBadId") : word("@comBadIdDevice").arg(device);
    case ComErrorKind::AlreadyOpen:
        return device.isEmpty() ? word("@comAlreadyOpen") : word("@comAlreadyOpenDevice").arg(device);
    case ComErrorKind::AccessDenied:
        if (device.isEmpty())
            return word("@comAccessDenied");
        // Joining root's group is no advice; neither is a group that cannot be named.
        if (error.group().isEmpty() || error.group() == QLatin1String("root"))
            return word("@comAccessDeniedDevice").arg(device);
        return word("@comAccessDeniedGroup").arg(device, error.group());
    case ComErrorKind::BadHandle: return word("@comBadHandle");
    case ComErrorKind::BufferIsEmpty: return word("@comBufferEmpty");
    case ComErrorKind::OutputBufferTooSmall: return word("@comOutputBufferTooSmall");
    case ComErrorKind::PutBlockFail: return word("@comPutBlockFail");
    case ComErrorKind::NotSupported: return word("@comNotSupported");
    case ComErrorKind::OutOfMemory: return word("@comOutOfMemory");
    case ComErrorKind::InputOutput:
        if (device.isEmpty())
            return word("@comIoErrorGeneric");
        // The two-argument arg fills %1 with the device and %2 with the reason. The chained arg
        // then fills the lowest marker left, so the raw number also appears beside its wording.
        return word("@comIoError").arg(device, portErrorReason(error.osError())).arg(error.osError());
    case ComErrorKind::DeviceGone:
        if (device.isEmpty())
            return word("@comGone");
        // An osError of 0 stands for a hang-up rather than a system error, so it gets its own
        // wording instead of a reason for 0.
        if (error.osError() == 0)
            return word("@comGoneHungUp").arg(device);
        return word("@comGoneReason").arg(device, portErrorReason(error.osError()));
    }
    // Reached only for a kind value the switch does not name; the error's own text is shown then.
    return error.message();
}

} // namespace vellix
