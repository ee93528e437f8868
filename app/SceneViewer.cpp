#include "app/SceneViewer.h"

#include <iostream>
#include <vector>

#include "Classes/LoadlytInstance.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"

namespace dj {

const std::vector<std::string>& SceneViewer::searchPaths() {
    static const std::vector<std::string> paths = {
        "img_single", "fonts", "music", "particle", "res",  "lyt",  "QvRes", "ui1",  "ui4",  "ui6",  "ui8",
        "ui10",       "ui11",  "ui13",  "ui14",     "ui15", "ui16", "ui19",  "ui20", "ui21", "ui22", "Vantorel"};
    return paths;
}

void SceneViewer::setUpGameView() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    std::vector<std::string> paths = searchPaths();
    paths.push_back(files.getWritablePath());
    files.setSearchPaths(paths);

    // The design height fills the screen, unless the screen is wider than the design.
    eng::Director* director = eng::Director::getInstance();
    director->setDesignResolutionSize(640, 1388, eng::ResolutionPolicy::FixedHeight);
    const eng::Size frame = director->getFrameSize();
    if (frame.width / frame.height > 640.0f / 1388.0f)
        director->setDesignResolutionSize(640, 1388, eng::ResolutionPolicy::FixedWidth);
}

bool SceneViewer::didFinishLaunching() {
    setUpGameView();
    eng::Director* director = eng::Director::getInstance();
    LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
    eng::Node* root = LoadlytInstance::getInstance()->load(name_, nullptr);
    if (!root) {
        std::cerr << "dicejar: cannot show the scene file " << name_ << " (see the log)\n";
        return false;
    }
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(root, 1);
    director->runWithScene(scene);
    return true;
}

void SceneViewer::didEnterBackground() { eng::Director::getInstance()->stopAnimation(); }
void SceneViewer::willEnterForeground() { eng::Director::getInstance()->startAnimation(); }

}  // namespace dj
