#pragma once
#include <string>

#include "engine/core/Ref.h"

// Starts the house ads: the game scene keeps one for the whole run.
class QvInterUtils : public eng::Ref {
  public:
    static QvInterUtils* create();
    bool init() { return true; }
    // Asks the host for the house ads of `name`.
    void preload(const std::string& name);
};
