// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/process_scan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vellix::doctor {

namespace {

QList<int> processIds(const SystemRoots& roots)
{
    // Only entries whose names are positive whole numbers are taken, so links such as self are
    // skipped.
    QList<int> pids;
    const QDir proc(roots.proc);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (ok && pid > 0)
            pids.append(pid);
    }
    return pids;
}

QString processName(const SystemRoots& roots, int pid)
{
    // At most 64 bytes are read and surrounding white space is trimmed; an unreadable comm gives
    // an empty name.
    QFile f(roots.proc + QStringLiteral("/%1/comm").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(64)).trimmed();
}

// The pid <proc>/self names: the link's target on a live system.
int selfPid(const SystemRoots& roots)
{
    // On a tree where self is no link the target is empty and this gives 0, which matches no pid
    // from processIds, so nothing is left out.
    return QFileInfo(roots.proc + QStringLiteral("/self")).symLinkTarget().section(QLatin1Char('/'), -1).toInt();
}

} // namespace

QList<ProcessInfo> processesNamed(const SystemRoots& roots, const QStringList& names)
{
    QList<ProcessInfo> found;
    for (int pid : processIds(roots)) {
        const QString name = processName(roots, pid);
        if (names.contains(name))
            found.append({pid, name});
    }
    return found;
}

QList<ProcessInfo> processesHolding(const SystemRoots& roots, const QString& device)
{
    // A path that does not resolve, such as a missing device, has no holders.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty())
        return {};
    const int self = selfPid(roots);
    QList<ProcessInfo> holders;
    for (int pid : processIds(roots)) {
        if (pid == self)
            continue;
        // Another user's descriptors are not readable: that process stays unknown, and the
        // open check still tells that the device is taken.
        const QDir fds(roots.proc + QStringLiteral("/%1/fd").arg(pid));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            // Both the raw link target and its resolved path are compared; the break records each
            // process once, however many descriptors it has on the device.
            if (fd.symLinkTarget() == target || fd.canonicalFilePath() == target) {
                holders.append({pid, processName(roots, pid)});
                break;
            }
        }
    }
    return holders;
}

bool holdsPtyMaster(const SystemRoots& roots, int pid)
{
    const QDir fds(roots.proc + QStringLiteral("/%1/fd").arg(pid));
    for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        // The targets are compared as text with the two ptmx paths under the dev root, without
        // resolving them.
        if (target == roots.dev + QStringLiteral("/ptmx") || target == roots.dev + QStringLiteral("/pts/ptmx"))
            return true;
    }
    return false;
}

QList<ProcessInfo> processesUsing(const SystemRoots& roots, const QString& device)
{
    QList<ProcessInfo> holders = processesHolding(roots, device);
    // Only a device resolving under the dev root's pts folder is filtered; holders of a real
    // adapter are all kept.
    if (QFileInfo(device).canonicalFilePath().startsWith(roots.dev + QStringLiteral("/pts/")))
        holders.removeIf([&](const ProcessInfo& p) { return holdsPtyMaster(roots, p.pid); });
    return holders;
}

} // namespace vellix::doctor
