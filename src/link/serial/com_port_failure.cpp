// SPDX-License-Identifier: GPL-3.0-or-later
#include "com_port_failure.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <vector>

namespace vellix {

namespace {

QString systemText(int err)
{
    // Zero-filled so that it reads as a terminated string even if strerror_r writes nothing into
    // it.
    char buffer[256] = {};
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(err, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text ? text : buffer);
}

} // namespace

// QString::arg replaces every %2, so the group appears both in the advice and in the command. The
// rule for root or an empty group is the same one comPortErrorMessage keeps.
QString accessDeniedText(const QString& device, const QString& group)
{
    if (group.isEmpty() || group == QLatin1String("root"))
        return QStringLiteral("Access to %1 denied: this user may not read and write the device").arg(device);
    return QStringLiteral("Access to %1 denied: join the group %2 (sudo usermod -aG %2 $USER), then log in again")
        .arg(device, group);
}

QString deviceGroupName(const QString& device)
{
    struct stat st {};
    // stat follows a symbolic link, so the group is the one of the device node it points at.
    if (::stat(device.toLocal8Bit().constData(), &st) != 0)
        return {};
    group entry {};
    group* found = nullptr;
    // Starts at 4096 bytes and doubles on ERANGE while below 1 << 20, so the sizes tried are 4096,
    // 8192, and so on up to 1048576.
    std::vector<char> buffer(4096);
    while (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < 1 << 20)
        buffer.resize(buffer.size() * 2);
    // Without a group entry the numeric gid is returned as text, so the result is empty only when
    // stat fails.
    if (!found)
        return QString::number(st.st_gid);
    return QString::fromLocal8Bit(found->gr_name);
}

QString inputOutputText(const QString& device, int err)
{
    // After %1 and %2 are filled, the chained arg puts the raw number into %3.
    return QStringLiteral("Input/output error on %1: %2 (error %3)").arg(device, systemText(err)).arg(err);
}

QString deviceGoneText(const QString& device, int err)
{
    // An err of 0 stands for a hang-up, as a zero read or a hang-up seen by poll reports it, not
    // for a system error.
    if (err == 0)
        return QStringLiteral("%1 is no longer available: the line was hung up").arg(device);
    return QStringLiteral("%1 is no longer available: %2").arg(device, systemText(err));
}

ComPortError deviceGoneError(const QString& device, int err)
{
    return ComPortError(ComErrorKind::DeviceGone, comErrorCode(ComErrorKind::DeviceGone), deviceGoneText(device, err), err)
        .onDevice(device);
}

// Running out of memory or descriptors means the same whatever the port was doing, so those errors
// are sorted out first, and only then does the activity decide. EIO, for example, gives BadId
// while opening but DeviceGone while configuring or transferring.
ComPortError comErrorFromErrno(int err, PortActivity activity, const QString& device)
{
    switch (err) {
    case ENOMEM:
        return ComPortError(ComErrorKind::OutOfMemory, err);
    case EMFILE:
    case ENFILE:
        return ComPortError(ComErrorKind::NoHandles, err);
    default:
        break;
    }

    if (activity == PortActivity::Opening) {
        switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ENXIO:   // a device node without a driver behind it
        case ENODEV:
        case EIO:     // a ttyS node without a UART answers EIO
        case ENOTTY:  // not a terminal at all
        case ELOOP:
        case ENAMETOOLONG:
            return ComPortError(ComErrorKind::BadId, err).onDevice(device);
        case EBUSY:   // TIOCEXCL or the flock held by another process
            return ComPortError(ComErrorKind::AlreadyOpen, err).onDevice(device);
        case EACCES:
        case EPERM:
        case EROFS: {
            // The group is looked up only for access errors, because only the access wording names
            // it.
            const QString group = deviceGroupName(device);
            return ComPortError(ComErrorKind::AccessDenied, comErrorCode(ComErrorKind::AccessDenied),
                                accessDeniedText(device, group), err)
                .onDevice(device, group);
        }
        default:
            break;
        }
    } else {
        // These mean the device is gone, whether it was configuring or transferring.
        switch (err) {
        case EIO:
        case ENXIO:
        case ENODEV:
        case EPIPE:
            return deviceGoneError(device, err);
        default:
            break;
        }
        // EINVAL or ENOTTY while configuring gives NotSupported. The same numbers while
        // transferring fall through to an input/output error.
        if (activity == PortActivity::Configuring && (err == EINVAL || err == ENOTTY))
            return ComPortError(ComErrorKind::NotSupported, err).onDevice(device);
    }
    return inputOutputError(device, err);
}

ComPortError inputOutputError(const QString& device, int err)
{
    return ComPortError(ComErrorKind::InputOutput, comErrorCode(ComErrorKind::InputOutput), inputOutputText(device, err), err)
        .onDevice(device);
}

} // namespace vellix
