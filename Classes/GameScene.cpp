/*
 * Builds the playing scene: the hall is loaded into a container layer, then the play-time timers
 * and, if switched on, the house ads are started. Without the hall init() fails before any of
 * these begin.
 */
#include "Classes/GameScene.h"

#include "Classes/AdUtil.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/QvInterUtils.h"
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
    // With house ads switched off houseAds_ stays null, so later uses must check it.
    if (AdUtil::getInstance()->houseAdsEnabled) {
        houseAds_ = QvInterUtils::create();
        houseAds_->preload("qvInter");
    }
    eng::Director::getInstance()->setDepthTest(false);
    return true;
}
