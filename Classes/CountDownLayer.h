#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

// The continue offer after the first loss of a game: a rewarded video continues play (the hall
// clears part of the board on "resue"); declining or 7 s without an answer end the game
// ("startRota", then "downAndOver"). A video that did not pay puts the offer back as it was shown,
// its countdown from the start, so the player can watch again or decline. Made from the
// "CountDownLayer" scene file (type "countdown"); its first child is the panel that slides away. Both
// buttons act on touch-down.
class CountDownLayer : public eng::Layer,
                       public eng::SceneMemberAssigner,
                       public eng::SceneSelectorResolver,
                       public eng::SceneLoadedListener {
  public:
    static constexpr float kTimeoutSeconds = 7;
    static constexpr const char* kCountdownSound = "daojishi.mp3";

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    eng::Control::Handler resolveSelector(eng::Ref* target, const std::string& name) override;
    void onNodeLoaded(eng::Node* node) override;

    // Watch a video to continue: one video at a time, however often it is pressed.
    void jiliCallFunc(eng::Ref* sender, eng::Control::EventType event);
    // Decline, also while a video has not answered yet: the panel slides away and the game ends.
    void xjiliCallback(eng::Ref* sender, eng::Control::EventType event);
    // Ends the offer without a rescue.
    void over();

    bool isCounting() const { return counting; }
    bool isVideoAsked() const { return videoAsked; }

  private:
    // Ends the offer when it has gone unanswered for its whole countdown.
    void armTimeout();
    // The panel drops a little, then leaves through the top; then `done`.
    void slideAway(void (CountDownLayer::*done)());
    void declined();
    // The video's answers. A reward, even one later than the video's check, continues the game while
    // the offer is still open; once it was declined or ran out nothing comes back.
    void videoPaid();
    void videoUnpaid();
    bool open() const;

    bool counting = true;     // the offer is still open: no reward has come, nor an end
    bool videoAsked = false;  // a video was requested and has not answered yet
    bool closing = false;     // declined or timed out: the panel is leaving
    eng::RefPtr<eng::Node> jili, xjili;
};
