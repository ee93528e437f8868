#pragma once
#include <string>

#include "Classes/InputHolds.h"
#include "Classes/KeyScreen.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/scene/SceneBinding.h"

// The duck's item picker (scene file "DropItemsLayer", type "DropItemsLayer"), opened by a tap on
// the waiting duck as the board's "itemsLayer": the column breaker (1), the magic box (2) or the row
// breaker (3), the row breaker chosen at first. The chosen reward rises on its lit base and shows
// itself off; confirming sends "randomChoice<N>" and the hall deals it; closing leaves the duck
// waiting. It holds input while it is up, so neither touches nor keys reach the board below.
class DropItemsLayer : public eng::Layer,
                       public eng::SceneMemberAssigner,
                       public eng::SceneSelectorResolver,
                       public eng::SceneLoadedListener,
                       public KeyScreen {
  public:
    // Confirmed or closed: the gift is on its way, the picker leaving.
    bool goingAway() const override { return closing || confirmed_; }
    static constexpr int kChoices = 3;
    static constexpr float kRise = 60;           // a chosen icon rises this much
    static constexpr float kRiseScale = 1.1f;    // and grows by this
    static constexpr float kRiseSeconds = 0.3f;  // over this
    static constexpr float kFirstPulse = 1.2f;   // the first base starts pulsing
    static constexpr float kBlinkStart = 1, kBlinkEvery = 0.5f;
    static constexpr float kOutSeconds = 0.5f;
    static constexpr float kSendDelay = 0.05f;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    // The row breaker is chosen: it rises with its rockets firing; its base pulses 1.2 s later and
    // the decorations start blinking in turn.
    void onNodeLoaded(eng::Node* node) override;

    // "xuan1".."xuan3", on touch-down: choose that reward (nothing when it is already chosen).
    void chooseItem1(eng::Ref* sender, eng::Control::EventType event);
    void chooseItem2(eng::Ref* sender, eng::Control::EventType event);
    void chooseItem3(eng::Ref* sender, eng::Control::EventType event);
    // "itemchoose": the chosen reward goes out as "randomChoice<N>", once, and the picker leaves.
    void confirmChoose(eng::Ref* sender, eng::Control::EventType event);
    // "closeitemchoose": the picker leaves without a reward.
    void closeChoose(eng::Ref* sender, eng::Control::EventType event);
    // The blur goes, the timeline "out" plays and the picker is gone 0.5 s later.
    void removeItemsBar();
    // Keys while it is on top: 1, 2, 3 or Left and Right choose (as clicks on its buttons); Enter
    // goes to the focused button like any screen's. False for any other key.
    bool pressKey(const std::string& key);

    // The rockets of the column breaker (kind 1) or the row breaker (kind 2) fire for ever, or stop
    // and show their resting picture.
    void playRocketAnim(int kind);
    void stopRocketAnim(int kind);
    // Every rocket back where the file put it, and a pending rocket start ("playRocket") dropped.
    void initRocketChiPos();
    // Takes the icons' and rockets' places as the file has them.
    void getDefaultPos();

    int getChoice() const { return choice; }
    bool isClosing() const { return closing; }

  private:
    void chooseItem(int n);
    // Icon n (1..3) rises, then shows itself off (rockets, or the magic box's spin and bob).
    void raiseIcon(int n);
    // Icon n back at rest: its place, its size, its picture.
    void restIcon(int n);
    void pulseBase(int n);

    eng::RefPtr<eng::Node> icons_[kChoices], bases_[kChoices], groups_[2];
    eng::RefPtr<eng::ParticleSystem> particles_[kChoices];
    eng::RefPtr<eng::Node> xtop, xdown, ytop, ydown;
    eng::Vec2 iconPlaces_[kChoices];
    eng::Vec2 rocketPlaces_[2][2];
    InputHolds::Hold hold_;
    int choice = 3;
    bool closing = false;
    bool confirmed_ = false;
};
