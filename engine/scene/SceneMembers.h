#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace eng {

class Node;

// The nodes a scene file binds to an object's named members, for objects that keep them by name
// rather than in fields of their own. Only the names given at construction are taken.
class SceneMembers {
  public:
    explicit SceneMembers(std::vector<std::string> names) : names_(std::move(names)) {}
    // False for a name that is not one of the members (the reader logs it).
    bool assign(const std::string& name, Node* node);
    // The node bound to that name, or null.
    Node* get(const std::string& name) const;
    bool contains(const Node* node) const;
    const std::vector<std::string>& names() const { return names_; }

  private:
    std::vector<std::string> names_;
    std::map<std::string, RefPtr<Node>> bound_;
};

}  // namespace eng
