/*
 * Connects the application's life cycle to the Director: launching sets up the view before the
 * scene is created and run, and going to the background stops the animation before the save event
 * is sent.
 */
#include "app/GameApp.h"

#include "Classes/GameScene.h"
#include "app/SceneViewer.h"
#include "engine/core/Director.h"

namespace dj {

bool GameApp::didFinishLaunching() {
    SceneViewer::setUpGameView();
    eng::Director* director = eng::Director::getInstance();
    director->setAnimationInterval(1.0 / 60);
    GameScene* scene = GameScene::create();
    // Without a scene the launch reports failure.
    if (!scene) return false;
    director->runWithScene(scene);
    return true;
}

void GameApp::didEnterBackground() {
    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();
    director->getEventDispatcher().dispatchCustomEvent("saveToFile");
}

void GameApp::willEnterForeground() {
    eng::Director::getInstance()->startAnimation();
}

}  // namespace dj
