#pragma once
#include "engine/platform/Application.h"

namespace dj {

// The application until the game's own start-up and loading screen take its place: it sets the
// game's resource folders and design, runs the game scene, stops in the background (saving the
// game) and starts again in the foreground.
class GameApp : public eng::AppDelegate {
  public:
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;
};

}  // namespace dj
