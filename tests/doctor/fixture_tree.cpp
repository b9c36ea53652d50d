// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace vellix::test {

// Creates the base folders that the doctor looks in, all below the fixture root that path() maps
// relative names onto.
FixtureTree::FixtureTree()
{
    for (const char* folder : {"dev", "sys/class/tty", "sys/bus/usb/devices", "proc/self", "etc/udev/rules.d",
                               "usr/lib/udev/rules.d"})
        QDir().mkpath(path(QString::fromLatin1(folder)));
}

// Parent folders come first; the mode is set after writing so the file ends with exactly the mode
// given.
void FixtureTree::file(const QString& relative, const QByteArray& content, int mode)
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << p.toStdString();
    f.write(content);
    f.close();
    ::chmod(QFile::encodeName(p).constData(), mode);
}

// Any old entry is removed first because symlink fails on an existing path; the target is stored
// as given, relative or absolute.
void FixtureTree::link(const QString& relative, const QString& target)
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).path());
    QFile::remove(p);
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(p).constData()), 0) << p.toStdString();
}

void FixtureTree::adapter(const UsbAdapter& a)
{
    // Each adapter gets a folder named after its port, e.g. port 2 gives usb1/1-2 with interface
    // 1-2:1.0, so adapters on different ports never share files.
    const QString usb = QStringLiteral("sys/devices/pci0000:00/usb1/1-%1").arg(a.port);
    const QString iface = usb + QStringLiteral("/1-%1:1.0").arg(a.port);
    file(usb + QStringLiteral("/idVendor"), a.vendor.toUtf8() + '\n');
    file(usb + QStringLiteral("/idProduct"), a.product.toUtf8() + '\n');
    file(usb + QStringLiteral("/manufacturer"), a.manufacturer.toUtf8() + '\n');
    file(usb + QStringLiteral("/product"), a.model.toUtf8() + '\n');
    // Without a serial no serial file is written, and the description then has no "S/N" part.
    if (!a.serial.isEmpty())
        file(usb + QStringLiteral("/serial"), a.serial.toUtf8() + '\n');
    link(QStringLiteral("sys/bus/usb/devices/1-%1").arg(a.port), path(usb));
    // A tty-less adapter stops here: no tty class entry, no dev node and no by-id link.
    if (!a.withTty)
        return;
    // An ACM tty's device is the interface itself; a USB serial converter's is a port
    // folder below it.
    const bool acm = a.tty.startsWith(QLatin1String("ttyACM"));
    const QString device = acm ? iface : iface + QLatin1Char('/') + a.tty;
    QDir().mkpath(path(device));
    QDir().mkpath(path(QStringLiteral("sys/bus/drivers/") + a.driver));
    // The driver link's folder name is the driver, e.g. ftdi_sio.
    link(device + QStringLiteral("/driver"), path(QStringLiteral("sys/bus/drivers/") + a.driver));
    link(QStringLiteral("sys/class/tty/%1/device").arg(a.tty), path(device));
    // The node gets mode 0660 in the test runner's group, the group that account() names dialout.
    file(QStringLiteral("dev/") + a.tty, {}, 0660);
    if (!a.byId.isEmpty()) {
        const QString byId = QStringLiteral("dev/serial/by-id/") + a.byId;
        // From dev/serial/by-id, "../../ttyUSB0" leads to dev/ttyUSB0, the same relative form udev
        // uses.
        link(byId, QStringLiteral("../../") + a.tty);
        // lutimes stamps the link itself, not the node, with the plug time that the newest-device
        // choice compares.
        const timeval times[2] = {{static_cast<time_t>(a.pluggedSecs), 0}, {static_cast<time_t>(a.pluggedSecs), 0}};
        ::lutimes(QFile::encodeName(path(byId)).constData(), times);
    }
}

void FixtureTree::boardPort(const QString& tty, bool present)
{
    const QString device = QStringLiteral("sys/devices/platform/serial8250/tty/") + tty;
    QDir().mkpath(path(device));
    // present picks the "serial" driver folder; false picks "serial8250", which the doctor treats
    // as a placeholder port.
    const QString driver = present ? QStringLiteral("sys/bus/drivers/serial") : QStringLiteral("sys/bus/drivers/serial8250");
    QDir().mkpath(path(driver));
    link(device + QStringLiteral("/driver"), path(driver));
    link(QStringLiteral("sys/class/tty/%1/device").arg(tty), path(device));
    file(QStringLiteral("dev/") + tty, {}, 0660);
}

void FixtureTree::self(uint uid, uint gid, const QList<uint>& groups)
{
    // Uid and Gid each get four equal fields (real, effective, saved, filesystem); Groups is a
    // space-separated list.
    QByteArray status = "Name:\tvellix\nUid:\t" + QByteArray::number(uid) + '\t' + QByteArray::number(uid) + '\t' +
                        QByteArray::number(uid) + '\t' + QByteArray::number(uid) + "\nGid:\t" + QByteArray::number(gid) +
                        '\t' + QByteArray::number(gid) + '\t' + QByteArray::number(gid) + '\t' + QByteArray::number(gid) +
                        "\nGroups:\t";
    for (uint g : groups)
        status += QByteArray::number(g) + ' ';
    file(QStringLiteral("proc/self/status"), status + '\n');
}

void FixtureTree::process(int pid, const QString& name, const QString& openDevice)
{
    // Every process gets a comm name and fd 0 on /dev/null; fd 5 points at the device only when
    // one is given, so only that process holds it.
    file(QStringLiteral("proc/%1/comm").arg(pid), name.toUtf8() + '\n');
    QDir().mkpath(path(QStringLiteral("proc/%1/fd").arg(pid)));
    link(QStringLiteral("proc/%1/fd/0").arg(pid), QStringLiteral("/dev/null"));
    if (!openDevice.isEmpty())
        link(QStringLiteral("proc/%1/fd/5").arg(pid), path(openDevice));
}

uint FixtureTree::deviceGroup() const
{
    // The real gid of the running test process, used as the group of the fixture's device files.
    return ::getgid();
}

void FixtureTree::account(const QString& user, uint uid, uint gid, bool inDialout)
{
    // etc/passwd holds root and the one user; etc/group holds users with the given gid and dialout
    // with the device group, listing the user only when inDialout.
    file(QStringLiteral("etc/passwd"), "root:x:0:0:root:/root:/bin/bash\n" + user.toUtf8() + ":x:" + QByteArray::number(uid) +
                                           ':' + QByteArray::number(gid) + "::/home/" + user.toUtf8() + ":/bin/bash\n");
    // The fixture's device files belong to the group of whoever runs the tests; here that
    // group is called dialout.
    file(QStringLiteral("etc/group"), QByteArray("users:x:") + QByteArray::number(gid) + ":\ndialout:x:" +
                                          QByteArray::number(deviceGroup()) + ':' + (inDialout ? user.toUtf8() : QByteArray()) +
                                          "\n");
}

} // namespace vellix::test
