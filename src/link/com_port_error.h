// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial port's error family: each kind carries its numeric code and its text.
// Header only, so that a scripted fake port raises exactly what the real port raises.
// The port layer has no interface language: its texts are the port's own (for logs and
// what()), and an error also carries what a message needs (kind, device, group, errno),
// from which the link words it in the user's language where it is shown.

#include "platform/error.h"

#include <QString>

namespace vellix {

enum class ComErrorKind {
    NoPortSelected,
    NoHandles,
    BadId,
    AlreadyOpen,
    AccessDenied,      // the user may not open the device (not in its group)
    BadHandle,
    BufferIsEmpty,
    OutputBufferTooSmall,
    PutBlockFail,
    NotSupported,
    OutOfMemory,
    InputOutput,       // any other system error; carries errno
    DeviceGone,        // hang-up, EIO, ENXIO, ENODEV: the device vanished
};

// The code of each kind, stable across releases (a code is what a user can quote).
inline int comErrorCode(ComErrorKind kind)
{
    switch (kind) {
    case ComErrorKind::NoPortSelected: return 1;
    case ComErrorKind::NoHandles: return 2;
    case ComErrorKind::BadId: return 3;
    case ComErrorKind::AlreadyOpen: return 4;
    case ComErrorKind::BadHandle: return 5;
    case ComErrorKind::BufferIsEmpty: return 6;
    case ComErrorKind::OutputBufferTooSmall: return 7;
    case ComErrorKind::PutBlockFail: return 8;
    case ComErrorKind::NotSupported: return 9;
    case ComErrorKind::OutOfMemory: return 10;
    case ComErrorKind::AccessDenied: return 11;
    case ComErrorKind::InputOutput: return 12;
    case ComErrorKind::DeviceGone: return 13;
    }
    return 0;
}

// The standard text of each kind. AccessDenied, InputOutput and DeviceGone normally carry a
// text naming the device (see serial/com_port_failure.h); these are their generic forms.
inline QString comErrorText(ComErrorKind kind)
{
    switch (kind) {
    case ComErrorKind::NoPortSelected:
        return QStringLiteral("The ComNumber property of the TApdComPort has not been set");
    case ComErrorKind::NoHandles: return QStringLiteral("No more handles, can't open port");
    case ComErrorKind::BadId: return QStringLiteral("ie_BadId - Specified comport doesn't exist");
    case ComErrorKind::AlreadyOpen: return QStringLiteral("ie_Open - device already open");
    case ComErrorKind::BadHandle: return QStringLiteral("Bad handle passed to com function");
    case ComErrorKind::BufferIsEmpty: return QStringLiteral("Buffer is empty");
    case ComErrorKind::OutputBufferTooSmall: return QStringLiteral("Output buffer too small for block");
    case ComErrorKind::PutBlockFail: return QStringLiteral("Failed to put entire block");
    case ComErrorKind::NotSupported: return QStringLiteral("Function not supported by driver");
    case ComErrorKind::OutOfMemory: return QStringLiteral("Insufficient memory");
    case ComErrorKind::AccessDenied: return QStringLiteral("Access to the serial device denied");
    case ComErrorKind::InputOutput: return QStringLiteral("Input/output error on the serial device");
    case ComErrorKind::DeviceGone: return QStringLiteral("The serial device is no longer available");
    }
    return {};
}

class ComPortError : public Error {
public:
    // The kind with its own code and standard text.
    explicit ComPortError(ComErrorKind kind, int osError = 0)
        : ComPortError(kind, comErrorCode(kind), comErrorText(kind), osError) {}
    ComPortError(ComErrorKind kind, int code, const QString& text, int osError = 0)
        : Error(text), kind_(kind), code_(code), osError_(osError) {}
    ComErrorKind kind() const { return kind_; }
    int code() const { return code_; }
    // The system's error number (errno) behind the failure, 0 when there is none.
    int osError() const { return osError_; }
    // The device the failure concerns (empty when none was named) and, for AccessDenied,
    // the group whose members may open it.
    const QString& device() const { return device_; }
    const QString& group() const { return group_; }
    ComPortError& onDevice(const QString& device, const QString& group = QString())
    {
        device_ = device;
        group_ = group;
        return *this;
    }

private:
    ComErrorKind kind_;
    int code_;
    int osError_;
    QString device_;
    QString group_;
};

} // namespace vellix
