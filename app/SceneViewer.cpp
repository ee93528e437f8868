/*
 * Loads one named scene file through LoadlytInstance, puts its root node into a new scene and
 * gives that to the Director to run; leaving and re-entering the foreground stop and start the
 * Director's animation.
 */
#include "app/SceneViewer.h"

#include <iostream>

#include "Classes/AppDelegate.h"
#include "Classes/LoadlytInstance.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace dj {

bool SceneViewer::didFinishLaunching() {
    ::AppDelegate::setUpSearchPaths();
    ::AppDelegate::setUpDesignResolution();
    eng::Director* director = eng::Director::getInstance();
    LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
    eng::Node* root = LoadlytInstance::getInstance()->load(name_, nullptr);
    // Returning here, before a scene is created, leaves the Director with nothing new to run.
    if (!root) {
        std::cerr << "dicejar: cannot show the scene file " << name_ << " (see the log)\n";
        return false;
    }
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(root, 1);
    director->runWithScene(scene);
    return true;
}

void SceneViewer::didEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
}
void SceneViewer::willEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}

}  // namespace dj
