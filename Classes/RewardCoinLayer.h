#pragma once
#include <string>

#include "Classes/InputHolds.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

namespace eng {
class ParticleSystem;
class ProgressTimer;
}  // namespace eng

// The coin offer, opened by the hall's "+" (scene file "RewardCoinLayer", type of the same name): a
// bar shows the game state's rewardCoinProgress filling back up after the last reward; once it is
// full, the watch button shows a rewarded video that pays rewardAddCoinNum coins.
class RewardCoinLayer : public eng::Layer,
                        public eng::SceneMemberAssigner,
                        public eng::SceneSelectorResolver,
                        public eng::SceneLoadedListener {
  public:
    // Seconds between the reward and the credit, so the counter rolls once the player is back.
    static constexpr float kRewardDelay = 0.5f;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    // Holds input while open; greys the watch button, builds the bar and its particle, and updates
    // them every 0.1 s.
    void onNodeLoaded(eng::Node* node) override;

    // "ybtn": shows the video once the bar is full; earlier taps do nothing.
    void watchBtnCall(eng::Ref* sender, eng::Control::EventType event);
    // "xbtn": closes the offer without a video.
    void closeBtnCall(eng::Ref* sender, eng::Control::EventType event);

    eng::ProgressTimer* getBar() const { return bar; }
    eng::ParticleSystem* getBarParticle() const { return particle; }

  private:
    void updateProgress();
    // Lets go of the offer's hold and takes the offer and its blur away.
    void close();

    InputHolds::Hold hold_;
    eng::RefPtr<eng::Node> xtop, xDown, button;
    eng::ProgressTimer* bar = nullptr;        // child of button's parent
    eng::ParticleSystem* particle = nullptr;  // the bar's head, child of button's parent
};
