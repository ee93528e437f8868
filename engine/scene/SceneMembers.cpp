/*
 * Stores nodes under names from a fixed list and looks them up by name or by node.
 */
#include "engine/scene/SceneMembers.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace eng {

// A refused name changes nothing; binding a name again replaces its earlier node.
bool SceneMembers::assign(const std::string& name, Node* node) {
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) return false;
    bound_[name] = node;
    return true;
}

Node* SceneMembers::get(const std::string& name) const {
    auto it = bound_.find(name);
    return it == bound_.end() ? nullptr : it->second.get();
}

bool SceneMembers::contains(const Node* node) const {
    return std::any_of(bound_.begin(), bound_.end(),
                       [node](const auto& entry) { return entry.second.get() == node; });
}

}  // namespace eng
