#include "Classes/AdUtil.h"

#include <string>

#include "Classes/HostBridge.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"

namespace {

AdUtil* instance = nullptr;

// The running scene for a one-shot check, or null (with a line) when there is none.
eng::Scene* timerScene(const char* timer) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) LOG_WARN("ad timer %s: no running scene", timer);
    return scene;
}

}  // namespace

AdUtil* AdUtil::getInstance() {
    if (!instance) instance = new AdUtil();
    return instance;
}

void AdUtil::clearGlobalData() {
    if (!instance) return;
    instance->release();
    instance = nullptr;
}

void showBanner() {
    UserBehaviorReport::getInstance()->FirebaseLogS("ade_ready_to_show", "ad_type", "ad_banner");
    createAndloadBanner();
}

void loadInter() {
    if (AdUtil::getInstance()->interReadyCount == 0) loadAd(HostInterface::AdKind::Interstitial);
}

void loadVideo() {
    if (AdUtil::getInstance()->videoReadyCount == 0) loadAd(HostInterface::AdKind::Video);
}

void showInter() {
    UserBehaviorReport::getInstance()->FirebaseLogS("ade_ready_to_show", "ad_type", "ad_interstitial");
    showAd(HostInterface::AdKind::Interstitial);
    AdUtil::getInstance()->interReadyCount = 0;
    if (eng::Scene* scene = timerScene("irLoad"))
        scene->scheduleOnce(
            [](float) {
                if (AdUtil::getInstance()->interReadyCount == 0) loadAd(HostInterface::AdKind::Interstitial);
            },
            1.0f, "irLoad");
}

void showVideo(std::function<void(eng::EventCustom*)> onReward, std::function<void()> onNoReward) {
    UserBehaviorReport::getInstance()->FirebaseLogS("ade_ready_to_show", "ad_type", "ad_reward");
    // The listener is this show's before the host is asked, in case the host pays at once.
    const unsigned show = ++AdUtil::getInstance()->videoShows;
    eng::EventDispatcher& events = eng::Director::getInstance()->getEventDispatcher();
    events.removeCustomEventListeners("getReward");
    events.addCustomEventListener("getReward",
                                  [show, onReward = std::move(onReward)](eng::EventCustom* event) {
                                      AdUtil* ads = AdUtil::getInstance();
                                      if (ads->paidShow == show) return;  // a host that reports twice
                                      ads->paidShow = show;
                                      if (onReward) onReward(event);
                                  });
    showAd(HostInterface::AdKind::Video);
    AdUtil::getInstance()->videoReadyCount = 0;

    // Each video keeps its own check even while an earlier one is pending, and a timer scheduled
    // again under the same key would replace it: the key carries the show's number.
    if (eng::Scene* scene = timerScene("nrwd"))
        scene->scheduleOnce(
            [show, onNoReward = std::move(onNoReward)](float) {
                if (AdUtil::getInstance()->paidShow != show && onNoReward) onNoReward();
            },
            1.0f, "nrwd" + std::to_string(show));
}
