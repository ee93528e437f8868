/*
 * Runs the coin offer from loading to payout. The scene loader's hooks store the nodes and hand
 * out the button handlers; onNodeLoaded then takes the input hold, builds the bar and starts a
 * timer that copies the game state's progress into it. Watching is accepted once that progress
 * reaches 100: the offer closes first and the video starts after, so the payout runs from
 * callbacks that must not touch this layer. Paying sets the progress back to 0, which makes the
 * next offer start with an empty bar.
 */
#include "Classes/RewardCoinLayer.h"

#include "Classes/AdUtil.h"
#include "Classes/ColorUtil.h"
#include "Classes/GameState.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/UserBehaviorActive.h"
#include "Classes/UserBehaviorReport.h"
#include "Classes/UserReplayTool.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/Log.h"
#include "engine/platform/audio/AudioEngine.h"

namespace {

constexpr float kUpdateSeconds = 0.1f;
constexpr float kFull = 100;
constexpr float kParticleFrom = 2;  // below this the bar is too short to carry its head
constexpr int kBarZ = 2;
constexpr int kParticleZ = 3;

// The video paid: the coins arrive and the bar starts filling again.
void payReward() {
    // Progress is zeroed before the timer restarts, so the refill counts from an empty bar.
    GameState* state = GameState::getInstance();
    state->rewardCoinProgress = 0;
    state->restartTimerSchedule();
    state->setCoinNum(state->rewardAddCoinNum);
    const UserBehaviorActive* ids = UserBehaviorActive::instance();
    UserBehaviorReport::getInstance()->FirebaseLogS("reward_getcoin", "google_id", ids->getGoogleId(),
                                                    "fb_instance_id", ids->getInstanceId(), "report_time",
                                                    UserBehaviorActive::getNowTime());
    UserReplayTool::getInstance()->uploadRewardCoin(state->rewardAddCoinNum);
    loadVideo();
}

}  // namespace

bool RewardCoinLayer::init() {
    return eng::Layer::init();
}

bool RewardCoinLayer::assignMember(eng::Ref*, const std::string& name, eng::Node* node) {
    if (name == "xtop")
        xtop = node;
    else if (name == "xDown")
        xDown = node;
    else if (name == "button")
        button = node;
    else
        return false;
    return true;
}

eng::Control::Handler RewardCoinLayer::resolveSelector(eng::Ref*, const std::string& name) {
    if (name == "ybtn") return [this](eng::Ref* s, eng::Control::EventType e) { watchBtnCall(s, e); };
    if (name == "xbtn") return [this](eng::Ref* s, eng::Control::EventType e) { closeBtnCall(s, e); };
    // An empty handler stands for a selector name this layer does not know.
    return {};
}

void RewardCoinLayer::onNodeLoaded(eng::Node*) {
    // The hold is taken before the checks below, so an offer that ends up without a bar still
    // blocks input until close() releases it.
    hold_ = InputHolds::getInstance()->take("coin offer");
    auto* sprite = dynamic_cast<eng::Sprite*>(button.get());
    eng::Node* holder = button ? button->getParent() : nullptr;
    if (!sprite || !holder) {
        LOG_WARN("coin offer: the scene file has no sprite \"button\"; no progress bar");
        return;
    }
    ColorUtil::getInstance()->addGray(sprite);
    const float progress = GameState::getInstance()->rewardCoinProgress;
    bar = eng::ProgressTimer::create(eng::Sprite::create("cotnine_play.png"));
    if (!bar) {
        LOG_WARN("coin offer: cannot build the progress bar");
        // Both early returns skip the timer at the end, which is why updateProgress can use bar
        // without a null check. The particle stays optional and is tested at each use.
        return;
    }
    bar->setType(eng::ProgressTimer::Type::Bar);
    // Midpoint (0, 0) with change rate (1, 0) makes the bar grow from its left end, in width only.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(progress);
    bar->setPosition(button->getPosition());
    holder->addChild(bar, kBarZ);
    particle = eng::ParticleSystem::create("bar.plist");
    if (particle) {
        particle->setVisible(false);
        particle->stopSystem();
        // The position is the bar's centre, so half the width is taken off to put the head at the
        // left end.
        particle->setPosition(bar->getPositionX() - bar->getContentSize().width / 2, bar->getPositionY());
        holder->addChild(particle, kParticleZ);
    }
    schedule([this](float) { updateProgress(); }, kUpdateSeconds, eng::Scheduler::kRepeatForever, 0, "play");
}

// Runs every 0.1 s. The head sits where the filled part ends: with a bar 200 wide and progress 25
// it is 50 points right of the left end.
void RewardCoinLayer::updateProgress() {
    const float progress = GameState::getInstance()->rewardCoinProgress;
    const float width = bar->getContentSize().width;
    if (particle)
        particle->setPosition(bar->getPositionX() - width / 2 + width / 100 * progress, bar->getPositionY());
    if (progress >= kFull) {
        if (particle) {
            particle->setVisible(false);
            particle->stopSystem();
        }
        return;
    }
    if (particle && progress > kParticleFrom) {
        particle->setVisible(true);
        // Restarting only an inactive system matters, since a reset on each tick would keep
        // throwing away the particles already in flight.
        if (!particle->isActive()) particle->resetSystem();
    }
    bar->setPercentage(progress);
}

void RewardCoinLayer::watchBtnCall(eng::Ref*, eng::Control::EventType event) {
    if (event != eng::Control::EventType::TouchUpInside ||
        GameState::getInstance()->rewardCoinProgress < kFull)
        return;
    // The layer leaves the scene before the video starts, so neither callback below captures it.
    close();
    // A reward that comes late still pays: the player watched the video for it.
    showVideo(
        [](eng::EventCustom*) {
            eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
            if (!scene) {
                LOG_WARN("coin offer: no running scene to pay the video's coins on");
                return;
            }
            // The running scene owns the delay because this layer is already gone; its own timers
            // would not fire any more.
            scene->scheduleOnce([](float) { payReward(); }, kRewardDelay, "irLoad");
        },
        [] {
            eng::AudioEngine::stopAll();
            loadVideo();
        });
}

void RewardCoinLayer::closeBtnCall(eng::Ref*, eng::Control::EventType event) {
    // BtnEffect runs the action a moment after the touch, so the copied reference keeps the layer
    // alive until then.
    eng::RefPtr<RewardCoinLayer> self(this);
    SpecialEfficiency::instance()->BtnEffect(event, xtop.get(), xDown.get(), [self] { self->close(); });
}

void RewardCoinLayer::close() {
    eng::RefPtr<RewardCoinLayer> keep(this);  // removed below while one of its buttons still runs
    hold_.release();
    removeFromParent();
    SpecialEfficiency::instance()->removeBlurer();
}
