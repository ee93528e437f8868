#include "Classes/GameScene.h"

#include "Classes/LoadlytInstance.h"
#include "Classes/UserBehaviorActive.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"

GameScene* GameScene::create() {
    return eng::createAutoreleased<GameScene>();
}

bool GameScene::init() {
    if (!eng::Scene::init()) return false;
    LoadlytInstance* registry = LoadlytInstance::getInstance();
    registry->registerNodeLoaderLibrary();
    eng::Node* hall = registry->load("GameHallLayer", nullptr);
    if (!hall) {
        LOG_ERROR("game scene: the hall's scene file GameHallLayer could not be read");
        return false;
    }
    eng::Layer* container = eng::Layer::create();
    addChild(container, 1);
    container->addChild(hall, 1);
    UserBehaviorActive* active = UserBehaviorActive::instance();
    active->play_every_20min();
    active->play_every_30min();
    // The house-ad preloader ("qvInter") starts here, while house ads are enabled, once house ads exist.
    eng::Director::getInstance()->setDepthTest(false);
    return true;
}
