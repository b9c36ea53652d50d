// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who the program runs as, from <proc>/self/status, and what <etc>/passwd and <etc>/group
// say about that user: the groups of this login and the groups of the account, which differ
// when the user was added to a group after logging in.

#include "doctor/system_roots.h"

#include <QList>
#include <QString>
#include <optional>

namespace vellix::doctor {

struct ProcessIdentity {
    uint uid = 0;
    uint gid = 0;
    QList<uint> groups;    // supplementary groups of this process
    bool hasGroup(uint g) const { return gid == g || groups.contains(g); }
};

// The program's own identity; none when <proc>/self/status cannot be read.
std::optional<ProcessIdentity> processIdentity(const SystemRoots& roots);

// The user name of a uid from <etc>/passwd; empty when it has none.
QString userName(const SystemRoots& roots, uint uid);
// The primary group of a user from <etc>/passwd; none when unknown.
std::optional<uint> primaryGroup(const SystemRoots& roots, const QString& user);
// The name of a group from <etc>/group; empty when unknown.
QString groupName(const SystemRoots& roots, uint gid);
// Whether <etc>/group lists the user as a member of the group (or it is the primary group).
bool accountInGroup(const SystemRoots& roots, const QString& user, uint gid);

} // namespace vellix::doctor
