#pragma once
#include "engine/core/Node.h"

namespace eng {

// The root of a running tree; covers the visible area.
class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

// A full-screen container whose position places its bottom-left corner.
class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
};

}  // namespace eng
