#pragma once
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"

namespace dj {

// The application until the game's start-up class takes its place: an empty scene, and the
// engine's part of leaving and re-entering the foreground.
class EmptyApp : public eng::AppDelegate {
  public:
    bool didFinishLaunching() override {
        eng::Scene* scene = eng::Scene::create();
        if (!scene) return false;
        eng::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void didEnterBackground() override { eng::Director::getInstance()->stopAnimation(); }
    void willEnterForeground() override { eng::Director::getInstance()->startAnimation(); }
};

}  // namespace dj
