// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The serial devices present, described from sysfs the way a user recognises them: the
// stable /dev/serial/by-id name, vendor, model and serial number of a USB adapter, and when
// each one appeared.

#include "doctor/system_roots.h"

#include <QList>
#include <QString>

namespace vellix::doctor {

struct SerialDeviceInfo {
    QString path;          // /dev/ttyUSB0 (under the dev root)
    QString name;          // ttyUSB0
    QString byIdPath;      // /dev/serial/by-id/usb-..., empty when it has none
    QString vendorId;      // "1a86", lower case; empty for a device that is not on USB
    QString productId;
    QString manufacturer;
    QString product;
    QString serial;
    QString driver;        // "ch341-uart", "cdc_acm", "ftdi_sio", ...
    qint64 appearedSecs = 0; // when its device entry was made, seconds since the epoch

    bool isUsb() const { return !vendorId.isEmpty(); }
    bool isAcm() const { return name.startsWith(QLatin1String("ttyACM")); }
    // "QinHeng Electronics USB Serial (1a86:7523, serial 12345)", or the bare name.
    QString description() const;
};

// Device names in natural order: runs of digits compare by their value, so ttyS2 comes
// before ttyS10.
bool naturalDeviceLess(const QString& a, const QString& b);

// ttyUSB*, ttyACM* and those ttyS* that have hardware behind them (a driver other than the
// placeholder ports every PC kernel makes), in natural order.
QList<SerialDeviceInfo> scanSerialDevices(const SystemRoots& roots);

// The description of one device path (a by-id link or the node itself); a path that names
// none of the present devices gives an entry with only the path set.
SerialDeviceInfo describeDevice(const SystemRoots& roots, const QString& path);

// Index of the device that appeared last, -1 for an empty list.
int newestDevice(const QList<SerialDeviceInfo>& devices);

// The USB devices plugged in (from <sys>/bus/usb/devices), whether a tty came of them or not.
struct UsbDevice {
    QString sysPath;
    QString vendorId;
    QString productId;
    QString manufacturer;
    QString product;
    QString serial;
};
QList<UsbDevice> scanUsbDevices(const SystemRoots& roots);

} // namespace vellix::doctor
