#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/scene/SceneProps.h"

namespace eng {

class Node;

// What a node "kind" of a scene file stands for: how to make a plain node of it, and how to apply
// the kind's own properties (images, text, ...) to a node of it, which may also be a custom class
// made by a node loader. The reader applies the common properties (name, position, ...) itself.
struct NodeKind {
    std::function<Node*()> make;                    // autoreleased, null on failure
    std::function<void(Node&, SceneProps&)> apply;  // records errors in the props
};

// A kind whose nodes are T (made with T::create()); `apply` gets the node as a T, and a node of
// another class (a custom class that does not derive from T) is an error.
template <class T>
NodeKind nodeKindOf(std::function<void(T&, SceneProps&)> apply = nullptr) {
    return {[] { return static_cast<Node*>(T::create()); },
            [apply](Node& node, SceneProps& props) {
                T* typed = dynamic_cast<T*>(&node);
                if (!typed) {
                    props.fail("its class does not fit its kind");
                    return;
                }
                if (apply) apply(*typed, props);
            }};
}

// Kind names -> kinds. The engine's own kinds are registered when the registry is first used
// (see NodeKinds.cpp); "file" (a nested scene file) is the reader's own and never registered.
class NodeKindRegistry {
  public:
    static NodeKindRegistry& getInstance();

    // Registering a name again replaces its kind.
    void registerKind(const std::string& name, NodeKind kind);
    const NodeKind* find(const std::string& name) const;

  private:
    NodeKindRegistry();
    std::unordered_map<std::string, NodeKind> kinds_;
};

}  // namespace eng
