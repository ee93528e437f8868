#pragma once
#include "engine/core/Scene.h"

// The class of the breakers' blaze (scene file "efxCrush_S_H_OO"): its timeline "S_H" sweeps fire
// along a row, and the hall turns it for a column; no members, selectors or behaviour of its own.
class RocketFire : public eng::Layer {
  public:
    static RocketFire* create() { return eng::createAutoreleased<RocketFire>(); }
};
