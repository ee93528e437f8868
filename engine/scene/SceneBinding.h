#pragma once
#include <string>

#include "engine/ui/Control.h"

namespace eng {

class Node;
class Ref;

// Interfaces a custom class of a scene file implements to take part in loading. The reader finds
// them with dynamic_cast on the object made for the class (or on the owner of the load).

// Told once the whole file has been read: every node made, every member and selector bound.
class SceneLoadedListener {
  public:
    virtual ~SceneLoadedListener() = default;
    // `node` is the object itself, as it stands in the tree.
    virtual void onNodeLoaded(Node* node) = 0;
};

// Receives the nodes the file binds to named members of this object.
class SceneMemberAssigner {
  public:
    virtual ~SceneMemberAssigner() = default;
    // False when this object has no member of that name (the reader logs it and goes on).
    virtual bool assignMember(Ref* target, const std::string& name, Node* node) = 0;
};

// Hands out the handlers the file binds to control events.
class SceneSelectorResolver {
  public:
    virtual ~SceneSelectorResolver() = default;
    // An empty handler when this object has no selector of that name.
    virtual Control::Handler resolveSelector(Ref* target, const std::string& name) = 0;
};

}  // namespace eng
