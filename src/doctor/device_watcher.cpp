// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/device_watcher.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace vellix::doctor {

namespace {

bool exists(const QString& path)
{
    // A by-id link counts only while its device is there too.
    return !path.isEmpty() && QFileInfo::exists(path);
}

QStringList sorted(QSet<QString> set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

DeviceWatcher::DeviceWatcher(const QString& devRoot, std::function<QString()> device, QObject* parent)
    : QObject(parent), devRoot_(devRoot), device_(std::move(device))
{
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    connect(&settle_, &QTimer::timeout, this, &DeviceWatcher::rescan);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    watchFolders();
    present_ = scan();
    followed_ = device_ ? device_() : QString();
    devicePresent_ = exists(followed_);
}

void DeviceWatcher::watchFolders()
{
    // A folder that is removed drops out of the watch, and serial/by-id only exists while
    // a USB serial device is plugged in: add them again each time.
    for (const QString& folder : {devRoot_, devRoot_ + QStringLiteral("/serial"),
                                  devRoot_ + QStringLiteral("/serial/by-id")})
        if (QFileInfo(folder).isDir() && !watcher_.directories().contains(folder))
            watcher_.addPath(folder);
}

QSet<QString> DeviceWatcher::scan() const
{
    QSet<QString> found;
    const QDir dev(devRoot_);
    for (const QString& name : dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                                             QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        found.insert(dev.filePath(name));
    return found;
}

QStringList DeviceWatcher::present() const
{
    return sorted(present_);
}

void DeviceWatcher::rescan()
{
    settle_.stop();
    watchFolders();
    const QSet<QString> now = scan();
    const QSet<QString> appeared = now - present_;
    const QSet<QString> vanished = present_ - now;
    present_ = now;
    if (!appeared.isEmpty() || !vanished.isEmpty())
        emit serialDevicesChanged(sorted(appeared), sorted(vanished));

    const QString device = device_ ? device_() : QString();
    const bool isThere = exists(device);
    if (device != followed_) {
        // Another device was chosen: its presence now is where it starts from.
        followed_ = device;
        devicePresent_ = isThere;
        return;
    }
    if (isThere == devicePresent_)
        return;
    devicePresent_ = isThere;
    if (isThere)
        emit deviceAppeared();
    else
        emit deviceGone();
}

} // namespace vellix::doctor
