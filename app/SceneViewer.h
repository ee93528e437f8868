#pragma once
#include <string>
#include <vector>

#include "engine/platform/Application.h"

namespace dj {

// `--scene NAME`: one scene file shown alone on the game's design, with the game's resource
// folders and classes, for whoever designs the screens.
class SceneViewer : public eng::AppDelegate {
  public:
    explicit SceneViewer(std::string name) : name_(std::move(name)) {}
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    // The resource folders the game searches, in order (the writable folder comes last).
    static const std::vector<std::string>& searchPaths();
    // The game's search paths (then the writable folder) and its 640 x 1388 design resolution.
    static void setUpGameView();

  private:
    std::string name_;
};

}  // namespace dj
