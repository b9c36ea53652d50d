// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four folders the connection doctor reads the system from. The program passes the real
// ones; tests pass a fixture tree that has the same shape.

#include <QString>
#include <QStringList>

namespace vellix::doctor {

struct SystemRoots {
    QString dev = QStringLiteral("/dev");
    QString sys = QStringLiteral("/sys");
    QString proc = QStringLiteral("/proc");
    QString etc = QStringLiteral("/etc");
    // Folders of udev rules, the local one first: a file there overrides the packaged file
    // of the same name.
    QStringList udevRules = {QStringLiteral("/etc/udev/rules.d"),
                             QStringLiteral("/usr/lib/udev/rules.d"),
                             QStringLiteral("/lib/udev/rules.d")};

    // Every root under one prefix folder: <prefix>/dev, <prefix>/sys, ...
    static SystemRoots under(const QString& prefix);
};

} // namespace vellix::doctor
