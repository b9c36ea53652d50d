// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small system tree for the connection doctor: dev, sys, proc and etc folders with the
// entries a case needs, made in a temporary folder.

#include "doctor/system_roots.h"

#include <QString>
#include <QTemporaryDir>

namespace vellix::test {

struct UsbAdapter {
    QString tty = QStringLiteral("ttyUSB0");
    QString vendor = QStringLiteral("1a86");
    QString product = QStringLiteral("7523");
    QString manufacturer = QStringLiteral("QinHeng");
    QString model = QStringLiteral("USB Serial");
    QString serial;
    QString driver = QStringLiteral("ch341-uart");
    QString byId;            // name under /dev/serial/by-id; empty for none
    qint64 pluggedSecs = 1700000000;
    bool withTty = true;     // false: on the bus, but its tty was taken away
    int port = 1;            // USB port number (1-<port>)
};

class FixtureTree {
public:
    FixtureTree();

    doctor::SystemRoots roots() const { return doctor::SystemRoots::under(dir_.path()); }
    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    void file(const QString& relative, const QByteArray& content, int mode = 0644);
    void link(const QString& relative, const QString& target);

    // The device node (a plain file here), its sysfs folders and its by-id link.
    void adapter(const UsbAdapter& a);
    // A serial port on the main board: no USB folders, the 8250 driver.
    void boardPort(const QString& tty, bool present);
    // This process: uid, gid and the groups of its login.
    void self(uint uid, uint gid, const QList<uint>& groups);
    void process(int pid, const QString& name, const QString& openDevice = {});
    // /etc/passwd with one user and /etc/group with the device's group named "dialout".
    void account(const QString& user, uint uid, uint gid, bool inDialout);
    uint deviceGroup() const;

private:
    QTemporaryDir dir_;
};

} // namespace vellix::test
