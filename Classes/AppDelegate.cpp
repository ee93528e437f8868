#include "Classes/AppDelegate.h"

#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/LoadingScene.h"
#include "Classes/SettingsKeys.h"
#include "Classes/UserBehaviorActive.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace {

constexpr float kDesignWidth = 640, kDesignHeight = 1388;
constexpr int kTutorialFirstStep = 4;

}  // namespace

eng::ContextAttributes AppDelegate::contextAttributes() const {
    eng::ContextAttributes attributes;
    attributes.red = attributes.green = attributes.blue = attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.samples = 0;
    return attributes;
}

const std::vector<std::string>& AppDelegate::searchPaths() {
    static const std::vector<std::string> paths = {"img_single", "fonts", "music", "particle", "res",  "lyt",
                                                   "QvRes",      "ui1",   "ui4",   "ui6",      "ui8",  "ui10",
                                                   "ui11",       "ui13",  "ui14",  "ui15",     "ui16", "ui19",
                                                   "ui20",       "ui21",  "ui22",  "Vantorel"};
    return paths;
}

void AppDelegate::setUpSearchPaths() {
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // A copy: the writable folder is added to this list alone, so the shared static list stays as
    // it is and a second call does not add the folder twice.
    std::vector<std::string> paths = searchPaths();
    // House-ad downloads land in the writable folder.
    paths.push_back(files.getWritablePath());
    files.setSearchPaths(paths);
}

// The whole design fits inside any frame (a window can take any shape), fitted again on every resize.
void AppDelegate::setUpDesignResolution() {
    eng::Director::getInstance()->setDesignResolutionSize(kDesignWidth, kDesignHeight);
}

// The marker is written before the saved game is looked at, so a store gets past the first line
// once. With no marker and an empty DiceInfo, tutorialStep becomes 4; with no marker beside a
// saved game, tutorialStep is left alone.
void AppDelegate::markFirstRun() {
    if (readSetting(SettingsKeys::wanguo)) return;
    writeSetting(SettingsKeys::wanguo, true);
    // A saved game is played on, whatever the marker says: the tutorial would erase it.
    if (!readSetting(SettingsKeys::DiceInfo).empty()) {
        LOG_WARN("start-up: \"wanguo\" is not set beside a saved game; not a first run");
        return;
    }
    GameState::getInstance()->tutorialStep = kTutorialFirstStep;
}

// The launcher has made the view (titled "Dice Jar") before this runs, when there is one to make.
bool AppDelegate::didFinishLaunching() {
    // Runs before any scene is made, so the loading scene and those after it find tutorialStep
    // already decided.
    markFirstRun();
    setUpSearchPaths();
    UserBehaviorActive::instance()->saveFirstInTime();
    eng::Director* director = eng::Director::getInstance();
    director->setAnimationInterval(1.0 / 60);
    setUpDesignResolution();
    // Built after the search paths and the design size are set, because finding resources and
    // laying out nodes depend on them.
    eng::Scene* loading = LoadingScene::createScene();
    if (!loading) {
        LOG_ERROR("start-up: the loading scene could not be built");
        return false;
    }
    director->runWithScene(loading);
    return true;
}

void AppDelegate::didEnterBackground() {
    eng::Director* director = eng::Director::getInstance();
    director->stopAnimation();
    UserReplayTool::getInstance()->uploadInActive();
    // Step 0 and above counts as being inside the tutorial, which markFirstRun enters at 4; a
    // negative step sends nothing.
    if (GameState::getInstance()->tutorialStep >= 0)
        UserBehaviorReport::getInstance()->FirebaseLogCommon("back_in_lead");
    UserBehaviorActive* active = UserBehaviorActive::instance();
    active->saveBackTime();
    active->savePlayCountdowns();
    AudioCtrl::applySoundSwitch();
    director->getEventDispatcher().dispatchCustomEvent("saveToFile");
}

void AppDelegate::willEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    writeSetting(SettingsKeys::Qv_OpenTime, eng::WallClock::get().nowSeconds());
    UserReplayTool::getInstance()->uploadActive();
    AudioCtrl::applySoundSwitch();
    // The day may have changed meanwhile: the hall takes today again.
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("comeToForeground");
}
