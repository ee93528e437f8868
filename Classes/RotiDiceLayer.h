#pragma once
#include "engine/core/Scene.h"

// A screen class that scene files may name ("shaizizhuan"); it has no members, no selectors and no
// behaviour of its own.
class RotiDiceLayer : public eng::Layer {
  public:
    static RotiDiceLayer* create() { return eng::createAutoreleased<RotiDiceLayer>(); }
};
