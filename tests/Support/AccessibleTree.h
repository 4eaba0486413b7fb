#pragma once
// Walking what a screen reader sees: the accessible tree under a widget, the
// nodes a user can press, check or type into, and names that are really a
// symbol's identifier ("gearshape", "checkmark.shield") rather than words.
#include "Platform/Icons/SymbolIcons.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

namespace vantrel::test {

struct AccessibleNode {
    QAccessibleInterface* iface = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QAccessible::State state;
    QStringList actions;
    QWidget* widget = nullptr;  // null for a part (a segment)

    bool pressable() const {
        return actions.contains(QAccessibleActionInterface::pressAction()) ||
               actions.contains(QAccessibleActionInterface::toggleAction()) ||
               actions.contains(QAccessibleActionInterface::increaseAction());
    }
    // What a user acts on: pressed, checked or typed into.
    bool interactive() const {
        return pressable() || state.checkable || state.editable ||
               (iface && iface->editableTextInterface() && !state.readOnly);
    }
    void press() const {
        if (auto* a = iface->actionInterface()) a->doAction(QAccessibleActionInterface::pressAction());
    }
};

inline AccessibleNode describe(QAccessibleInterface* iface) {
    AccessibleNode n;
    n.iface = iface;
    n.role = iface->role();
    n.name = iface->text(QAccessible::Name);
    n.state = iface->state();
    if (auto* a = iface->actionInterface()) n.actions = a->actionNames();
    n.widget = qobject_cast<QWidget*>(iface->object());
    return n;
}

// Every node under `root` (itself included), depth first, in child order;
// hidden widgets and what they hold are skipped, as screen readers skip them.
inline std::vector<AccessibleNode> accessibleTree(QWidget* root) {
    std::vector<AccessibleNode> out;
    std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* iface, int depth) {
        if (!iface || !iface->isValid() || depth > 64) return;
        const AccessibleNode n = describe(iface);
        if (n.state.invisible) return;
        out.push_back(n);
        for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(root), 0);
    return out;
}

inline std::vector<AccessibleNode> interactiveNodes(QWidget* root) {
    std::vector<AccessibleNode> out;
    for (const AccessibleNode& n : accessibleTree(root))
        if (n.interactive()) out.push_back(n);
    return out;
}

// The node named `name` under `root`, or an empty node.
inline AccessibleNode findNode(QWidget* root, const QString& name) {
    for (const AccessibleNode& n : accessibleTree(root))
        if (n.name == name) return n;
    return {};
}

// A name that is one of the symbol table's identifiers.
inline bool looksLikeSymbolName(const QString& name) { return SymbolIcons::has(name); }

inline bool allowedInteractiveRole(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::Slider:
        case QAccessible::EditableText:
        case QAccessible::MenuItem: return true;
        default: return false;
    }
}

}  // namespace vantrel::test
