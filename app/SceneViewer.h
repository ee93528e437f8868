#pragma once
#include <string>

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

  private:
    std::string name_;
};

}  // namespace dj
