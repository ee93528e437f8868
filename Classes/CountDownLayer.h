#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The continue offer after the first loss of a game: a rewarded video continues play (the hall
// clears part of the board on "resue"); declining, a video that did not pay, or 7 s without an
// answer end the game ("startRota", then "downAndOver"). Made from the "CountDownLayer" scene file
// (type "countdown"); its first child is the panel that slides away. Both buttons act on touch-down.
class CountDownLayer : public eng::Layer,
                       public eng::SceneMemberAssigner,
                       public eng::SceneSelectorResolver,
                       public eng::SceneLoadedListener {
  public:
    static constexpr float kTimeoutSeconds = 7;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

    // Watch a video to continue: the first press only asks one video.
    void jiliCallFunc(eng::Ref* sender, eng::Control::EventType event);
    // Decline: the panel slides away and the game ends.
    void xjiliCallback(eng::Ref* sender, eng::Control::EventType event);
    // Ends the offer without a rescue.
    void over();

    bool isCounting() const { return counting; }
    bool isVideoAsked() const { return videoAsked; }

  private:
    // The panel drops a little, then leaves through the top; then `done`.
    void slideAway(void (CountDownLayer::*done)());
    void declined();
    // The video's answer: the first one wins, a late second one (or one after the offer closed) is
    // ignored, so a reward can never come back after the game has ended.
    void videoAnswered(bool paid);

    bool counting = true;     // the offer is still open
    bool videoAsked = false;  // the video was requested; the buttons do nothing more
    bool closing = false;     // declined or timed out: the panel is leaving
    eng::RefPtr<eng::Node> jili, xjili;
};
