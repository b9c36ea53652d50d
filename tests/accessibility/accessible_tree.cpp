// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessible_tree.h"

#include <QMetaEnum>
#include <QObject>

namespace vellix::test {

namespace {

// Walks the accessible tree depth first and appends each node before its children, so every parent
// comes ahead of its subtree in the list; each child gets the parent's role and the parent's path
// plus one step.
void collect(QAccessibleInterface* iface, QAccessible::Role parentRole, const QString& path,
             QList<AccessibleNode>& out, int depth)
{
    // A null or invalid interface is skipped together with everything below it. Nodes below depth
    // 40 are dropped, so at most 41 levels are recorded from the root.
    if (!iface || !iface->isValid() || depth > 40)
        return;
    QStringList labels;
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    out.append({path, iface->role(), parentRole, iface->text(QAccessible::Name),
                iface->text(QAccessible::Description), labels, iface->object()});
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child)
            continue;
        const QObject* o = child->object();
        // A child with an object name adds that name; otherwise its index does, so an unnamed
        // third child of "T_Info" gets the path "T_Info/2".
        const QString step = o && !o->objectName().isEmpty() ? o->objectName() : QString::number(i);
        collect(child, iface->role(), path + QLatin1Char('/') + step, out, depth + 1);
    }
}

} // namespace

QList<AccessibleNode> accessibleTree(QObject* root)
{
    QList<AccessibleNode> nodes;
    // The root is recorded with NoRole as its parent role and its own object name as its path, so
    // root must not be null.
    collect(QAccessible::queryAccessibleInterface(root), QAccessible::NoRole, root->objectName(), nodes, 0);
    return nodes;
}

bool roleNeedsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::MenuBar:
    case QAccessible::PopupMenu:
    case QAccessible::MenuItem:
    case QAccessible::StatusBar:
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ProgressBar:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::Table:
    case QAccessible::ColumnHeader:
    case QAccessible::Graphic:
    case QAccessible::Animation:
    case QAccessible::List:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    const QMetaEnum e = QMetaEnum::fromType<QAccessible::Role>();
    const char* key = e.valueToKey(role);
    // A role value with no key in the Role enum comes back as its decimal number.
    return key ? QString::fromLatin1(key) : QString::number(role);
}

} // namespace vellix::test
