// SPDX-License-Identifier: GPL-3.0-or-later
#include "doctor/system_accounts.h"

#include <QFile>

namespace vellix::doctor {

namespace {

// The lines of a small system file; these files are a few kilobytes, but a damaged or
// strange one is cut off rather than read without end.
QList<QByteArray> lines(const QString& path)
{
    // Returns an empty list when the file cannot be opened, so every caller then finds no match
    // and gives its empty or missing answer.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A trailing newline leaves an empty last element; it has no prefix and fewer than four
    // fields, so no caller matches it.
    return f.read(4 * 1024 * 1024).split('\n');
}

// The first number of a "Key:\tn\tn..." line.
std::optional<uint> firstNumber(const QByteArray& rest)
{
    // simplified() turns tabs and runs of blanks into single blanks: "\t1000\t1000\t1000\t1000"
    // gives 1000, while an empty or non-numeric first field gives none.
    const QList<QByteArray> parts = rest.simplified().split(' ');
    bool ok = false;
    const uint n = parts.value(0).toUInt(&ok);
    return ok ? std::optional<uint>(n) : std::nullopt;
}

} // namespace

std::optional<ProcessIdentity> processIdentity(const SystemRoots& roots)
{
    ProcessIdentity id;
    bool haveUid = false, haveGid = false;
    for (const QByteArray& line : lines(roots.proc + QStringLiteral("/self/status"))) {
        if (line.startsWith("Uid:")) {
            // real, effective, saved, file system: access goes by the effective one
            const QList<QByteArray> parts = line.mid(4).simplified().split(' ');
            // A line with a single number uses that one; toUInt sets haveUid, so a value that does
            // not parse counts as missing.
            id.uid = parts.value(parts.size() > 1 ? 1 : 0).toUInt(&haveUid);
        } else if (line.startsWith("Gid:")) {
            const QList<QByteArray> parts = line.mid(4).simplified().split(' ');
            id.gid = parts.value(parts.size() > 1 ? 1 : 0).toUInt(&haveGid);
        } else if (line.startsWith("Groups:")) {
            // An empty Groups list splits into one empty part, which fails toUInt and adds
            // nothing.
            for (const QByteArray& g : line.mid(7).simplified().split(' ')) {
                bool ok = false;
                const uint n = g.toUInt(&ok);
                if (ok)
                    id.groups.append(n);
            }
        }
    }
    // Both ids are required, but a missing Groups line only leaves the supplementary list empty.
    if (!haveUid || !haveGid)
        return std::nullopt;
    return id;
}

QString userName(const SystemRoots& roots, uint uid)
{
    for (const QByteArray& line : lines(roots.etc + QStringLiteral("/passwd"))) {
        const QList<QByteArray> f = line.split(':');
        // passwd fields are name:password:uid:gid:...; the first line with that uid wins, and a
        // non-numeric uid field yields none, which equals no uid.
        if (f.size() >= 4 && firstNumber(f[2]) == uid)
            return QString::fromUtf8(f[0]);
    }
    return {};
}

std::optional<uint> primaryGroup(const SystemRoots& roots, const QString& user)
{
    const QByteArray name = user.toUtf8();
    for (const QByteArray& line : lines(roots.etc + QStringLiteral("/passwd"))) {
        const QList<QByteArray> f = line.split(':');
        if (f.size() >= 4 && f[0] == name)
            return firstNumber(f[3]);
    }
    return std::nullopt;
}

QString groupName(const SystemRoots& roots, uint gid)
{
    for (const QByteArray& line : lines(roots.etc + QStringLiteral("/group"))) {
        const QList<QByteArray> f = line.split(':');
        // group fields are name:password:gid:members, so three fields are enough to read a name.
        if (f.size() >= 3 && firstNumber(f[2]) == gid)
            return QString::fromUtf8(f[0]);
    }
    return {};
}

bool accountInGroup(const SystemRoots& roots, const QString& user, uint gid)
{
    // An empty name would otherwise match every group with an empty member list, since splitting
    // "" yields one empty entry.
    if (user.isEmpty())
        return false;
    if (primaryGroup(roots, user) == gid)
        return true;
    const QByteArray name = user.toUtf8();
    for (const QByteArray& line : lines(roots.etc + QStringLiteral("/group"))) {
        const QList<QByteArray> f = line.split(':');
        // The fourth field lists members separated by commas, such as "anna,ben"; the name must
        // equal one entry exactly.
        if (f.size() >= 4 && firstNumber(f[2]) == gid && f[3].trimmed().split(',').contains(name))
            return true;
    }
    return false;
}

} // namespace vellix::doctor
