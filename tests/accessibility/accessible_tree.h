// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's windows as assistive technology sees them: the tree of accessible
// interfaces below a window, flattened into one row per node with its role, name and
// description, and a path that stays the same when the interface language changes.

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QObject;

namespace vellix::test {

struct AccessibleNode {
    QString path;          // object names (or child indexes) from the window down
    QAccessible::Role role;
    QAccessible::Role parentRole;  // NoRole for the root
    QString name;
    QString description;
    QStringList labels;    // names of the nodes that label this one
    QPointer<QObject> object;
};

// Every node below (and including) the interface of root, hidden ones too: a hidden control
// is shown some time, and it must have its name by then.
QList<AccessibleNode> accessibleTree(QObject* root);

// Roles whose nodes a screen reader announces by name: controls, windows, menus, cells.
bool roleNeedsName(QAccessible::Role role);

QString roleName(QAccessible::Role role);

} // namespace vellix::test
