#pragma once
// The serial port's error family: each kind carries its numeric code and its text.

#include "platform/error.h"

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

class ComPortError : public Error {
public:
    ComPortError(ComErrorKind kind, int code, const QString& text)
        : Error(text), kind_(kind), code_(code) {}
    ComErrorKind kind() const { return kind_; }
    int code() const { return code_; }

private:
    ComErrorKind kind_;
    int code_;
};

} // namespace vellix
