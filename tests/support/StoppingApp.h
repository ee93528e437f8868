#pragma once
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/Application.h"

// An application whose background and foreground handlers do what the real one does to the
// engine: stop the game's clock and start it again. It writes down each handler it ran.
class StoppingApp : public eng::AppDelegate {
  public:
    bool didFinishLaunching() override { return true; }
    void didEnterBackground() override {
        log.push_back("background");
        eng::Director::getInstance()->stopAnimation();
    }
    void willEnterForeground() override {
        log.push_back("foreground");
        eng::Director::getInstance()->startAnimation();
    }
    std::vector<std::string> log;
};
