#pragma once
#include <string>
#include <vector>

#include "engine/platform/Application.h"

// The game's entry into the engine: the view, the resource folders, the frame rate and the design
// at start; the loading scene first; and what leaving and re-entering the foreground must keep.
class AppDelegate : public eng::AppDelegate {
  public:
    // 8-bit RGBA, 24-bit depth, 8-bit stencil, no multisampling.
    eng::ContextAttributes contextAttributes() const override;
    bool didFinishLaunching() override;
    void didEnterBackground() override;
    void willEnterForeground() override;

    // The resource folders the game searches, in order; the writable folder comes after them.
    static const std::vector<std::string>& searchPaths();
    // Replaces the search paths by searchPaths() and then the writable folder.
    static void setUpSearchPaths();
    // 640 x 1388, the height filling the screen, unless the screen is wider than the design.
    static void setUpDesignResolution();
    // A first run (no "wanguo" yet) marks the store and makes the first game the tutorial.
    static void markFirstRun();
};
