#pragma once
#include "engine/core/Scene.h"

// The class of the breakers' rocket effect (scene file "efxCrush_S_H"): the file's timelines do
// all of it ("S_S" up and down a column, "S_H" along a row); it has no members, selectors or
// behaviour of its own.
class CrushRocket : public eng::Layer {
  public:
    static CrushRocket* create() { return eng::createAutoreleased<CrushRocket>(); }
};
