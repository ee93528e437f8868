/*
 * Runs the offer to continue a lost game until one of three ends: a paid video, a decline or the
 * timeout. Loading the layer arms a timer on the board node; asking for a video or declining
 * cancels it, and an unpaid video arms it again. Each path checks open() before acting, so once
 * one end has begun the others do nothing. Decline and timeout slide the panel away and finish in
 * over(), while a reward sends "resue" to the hall.
 */
#include "Classes/CountDownLayer.h"

#include "Classes/AdUtil.h"
#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/UserBehaviorActive.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/scene/SceneAnimationManager.h"

namespace {

constexpr float kDropSeconds = 0.09f;
constexpr float kLeaveSeconds = 0.18f;
constexpr float kAnswerDelay = 0.5f;

eng::Node* board() {
    return GameState::getInstance()->boardNode.get();
}

// Falls back to the window height when there is no board or its height is 0, so slideAway still
// moves the panel off.
float boardHeight() {
    eng::Node* node = board();
    const float h = node ? node->getContentSize().height : 0;
    return h > 0 ? h : eng::Director::getInstance()->getWinSize().height;
}

void dispatch(const char* name) {
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent(name);
}

}  // namespace

bool CountDownLayer::init() {
    return eng::Layer::init();
}

bool CountDownLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    if (name == "jili")
        jili = node;
    else if (name == "xjili")
        xjili = node;
    else
        return false;
    return true;
}

eng::Control::Handler CountDownLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "jili") return [this](eng::Ref* s, eng::Control::EventType e) { jiliCallFunc(s, e); };
    if (name == "xjili") return [this](eng::Ref* s, eng::Control::EventType e) { xjiliCallback(s, e); };
    return {};
}

void CountDownLayer::onNodeLoaded(eng::Node*) {
    armTimeout();
}

void CountDownLayer::armTimeout() {
    eng::Node* node = board();
    if (!node) {
        LOG_WARN("continue offer: no hall, so no %g s timeout", kTimeoutSeconds);
        return;
    }
    // The timer sits on the board, not on this layer, so the reference keeps the layer alive until
    // the timer has fired or is unscheduled.
    eng::RefPtr<CountDownLayer> self(this);
    node->scheduleOnce(
        [self](float) {
            // Answered meanwhile, or taken off the board by the rescue.
            if (!self->open()) return;
            self->slideAway(&CountDownLayer::over);
        },
        kTimeoutSeconds, "over");
}

// counting ends with a reward or with over(), closing begins with slideAway, and a layer without a
// parent has already been taken off.
bool CountDownLayer::open() const {
    return counting && !closing && getParent();
}

void CountDownLayer::jiliCallFunc(eng::Ref*, eng::Control::EventType event) {
    if (event != eng::Control::EventType::TouchDown || videoAsked || !open()) return;
    // Set before the video is requested, so a second press is ignored until videoUnpaid clears it.
    videoAsked = true;
    // The countdown must not end the game while the video is playing; videoUnpaid arms it afresh.
    if (eng::Node* node = board()) node->unschedule("over");
    eng::RefPtr<CountDownLayer> self(this);
    showVideo([self](eng::EventCustom*) { self->videoPaid(); }, [self] { self->videoUnpaid(); });
}

void CountDownLayer::xjiliCallback(eng::Ref*, eng::Control::EventType event) {
    if (event != eng::Control::EventType::TouchDown || !open()) return;
    if (eng::Node* node = board()) node->unschedule("over");
    slideAway(&CountDownLayer::declined);
}

void CountDownLayer::slideAway(void (CountDownLayer::*done)()) {
    // Set before the animation starts: from here open() is false, so a press or a late reward
    // cannot act on a panel that is leaving.
    closing = true;
    eng::Node* panel = getChildren().empty() ? nullptr : getChildren().front();
    if (!panel) {
        (this->*done)();
        return;
    }
    const float h = boardHeight();
    eng::RefPtr<CountDownLayer> self(this);
    // On a board 1000 high the panel sinks 100 in 0.09 s, then rises 1100 in 0.18 s, ending one
    // board height above its start.
    panel->runAction(eng::Sequence::create(eng::MoveBy::create(kDropSeconds, {0, -h / 10}),
                                           eng::MoveBy::create(kLeaveSeconds, {0, 1.1f * h}),
                                           eng::CallFunc::create([self, done] { (self.get()->*done)(); })));
}

void CountDownLayer::declined() {
    eng::AudioEngine::stopAll();
    over();
}

void CountDownLayer::videoPaid() {
    if (!open()) return;
    // Closes the offer at once, although "resue" follows half a second later, so a decline in
    // between has no effect.
    counting = false;
    if (eng::Node* node = board())
        node->unschedule("over");  // a late reward comes with the countdown running
    eng::AudioEngine::stopAll();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        LOG_WARN("continue offer: no running scene for the video's reward");
        return;
    }
    eng::RefPtr<CountDownLayer> self(this);
    scene->scheduleOnce(
        [self](float) {
            // The blur goes before "resue", so the hall is uncovered when it starts the rescue.
            SpecialEfficiency::instance()->removeBlurer();
            dispatch("resue");
            UserBehaviorActive* ids = UserBehaviorActive::instance();
            UserBehaviorReport::getInstance()->FirebaseLogS("reward_rescue", "google_id", ids->getGoogleId(),
                                                            "fb_instance_id", ids->getInstanceId(),
                                                            "report_time", UserBehaviorActive::getNowTime());
            loadVideo();
        },
        kAnswerDelay, "irLoad");
}

void CountDownLayer::videoUnpaid() {
    if (!open() || !videoAsked) return;
    // Lets the video button work again. A reward that still arrives later is accepted by videoPaid
    // as long as the offer is open.
    videoAsked = false;
    loadVideo();
    // The offer as it was first shown: the countdown from 7 with its sound, both buttons live.
    eng::AudioEngine::stopAll();
    AudioCtrl::playEffect(kCountdownSound);
    if (eng::SceneAnimationManager* timelines = eng::SceneAnimationManager::of(this))
        timelines->runAnimationsForSequenceNamed("playin");
    // The earlier timer was unscheduled when the video was asked for, so the offer needs a new one
    // to end unanswered.
    armTimeout();
}

void CountDownLayer::over() {
    eng::RefPtr<CountDownLayer> keep(this);  // removed from the board below, while still running
    counting = false;
    SpecialEfficiency::instance()->removeBlurer();
    dispatch("startRota");
    removeFromParent();
    dispatch("downAndOver");
}
