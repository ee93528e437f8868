#pragma once
#include <string>

#include "Classes/InputHolds.h"
#include "Classes/KeyScreen.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"
#include "engine/scene/SceneMembers.h"

// The settings panel, part of the hall's scene file (node "setup", type "setup"): sound on/off,
// restart (once the player has said YES to the question) and close. The hall slides it in ("setin") from its
// pause button and out ("setout") on "closeSetup". Buttons act on a touch that ends inside, and only once per
// opening of the panel.
class SettingLayer : public eng::Layer,
                     public eng::SceneMemberAssigner,
                     public eng::SceneSelectorResolver,
                     public eng::SceneLoadedListener,
                     public KeyScreen {
  public:
    // Sliding out: closed, not yet hidden.
    bool goingAway() const override { return closing && isVisible(); }
    // With dice on the board the restart waits this long before it sends them away, and again
    // before the new game starts.
    static constexpr float kDiceAwaySeconds = 1;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

    // Dresses the panel for showing: the sound-off marker follows the stored switch, and the
    // buttons take presses again.
    void initUI();
    // Dressed for showing, and holding input until it is closed or restarts the game.
    void open();
    void btnVo(eng::Ref* sender, eng::Control::EventType event);
    void btnRestart(eng::Ref* sender, eng::Control::EventType event);
    void closeSetUp(eng::Ref* sender, eng::Control::EventType event);
    // "stats": the statistics panel over this one ("showStats").
    void btnStats(eng::Ref* sender, eng::Control::EventType event);
    // "colourBlind": the colour-blind dice on or off, stored like the sound switch ("diceLook").
    void btnColourBlind(eng::Ref* sender, eng::Control::EventType event);

    eng::Node* member(const std::string& name) const;
    // Closed or restarting: presses do nothing until the panel is dressed again.
    bool isClosing() const { return closing; }

  private:
    void toggleSound();
    void toggleColourBlind();
    void close();
    void restart();

    bool closing = false;
    InputHolds::Hold hold_;
    eng::SceneMembers members_{{"yinxiao", "rTop", "rDown", "vTop", "vDown", "cTop", "cDown", "sTop", "sDown",
                                "bDown", "colourBlindTick"}};
};
