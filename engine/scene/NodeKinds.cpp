#include "engine/scene/NodeKinds.h"

#include "engine/core/Scene.h"

namespace eng {

NodeKindRegistry& NodeKindRegistry::getInstance() {
    static NodeKindRegistry registry;
    return registry;
}

// The engine's kinds, one line each. A kind whose class lives elsewhere in the engine adds its
// line here with an apply function next to the others below.
NodeKindRegistry::NodeKindRegistry() {
    registerKind("node", nodeKindOf<Node>());
    registerKind("layer", nodeKindOf<Layer>());
}

void NodeKindRegistry::registerKind(const std::string& name, NodeKind kind) {
    if (kind.make && kind.apply) kinds_[name] = std::move(kind);
}

const NodeKind* NodeKindRegistry::find(const std::string& name) const {
    auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : &it->second;
}

}  // namespace eng
