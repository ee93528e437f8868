#pragma once
#include "Classes/QvInterUtils.h"
#include "engine/core/Scene.h"

// The scene the game plays in for the rest of the run: the hall, read from its scene file, inside
// a container layer, the two repeating play-time timers on it, and the house ads started.
class GameScene : public eng::Scene {
  public:
    // Null when the hall's scene file cannot be read.
    static GameScene* create();
    bool init() override;

  private:
    eng::RefPtr<QvInterUtils> houseAds_;  // kept for the whole run
};
