// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/system_roots.h"

namespace vellix::doctor {

SystemRoots SystemRoots::under(const QString& prefix)
{
    SystemRoots roots;
    // Example: prefix "/tmp/fx" gives "/tmp/fx/dev"; the rule folders keep the default order,
    // local first, all under the prefix.
    roots.dev = prefix + QStringLiteral("/dev");
    roots.sys = prefix + QStringLiteral("/sys");
    roots.proc = prefix + QStringLiteral("/proc");
    roots.etc = prefix + QStringLiteral("/etc");
    roots.udevRules = {prefix + QStringLiteral("/etc/udev/rules.d"),
                       prefix + QStringLiteral("/usr/lib/udev/rules.d"),
                       prefix + QStringLiteral("/lib/udev/rules.d")};
    return roots;
}

} // namespace vellix::doctor
