#pragma once
#include <string>

#include "engine/core/Scene.h"
#include "engine/scene/SceneBinding.h"

namespace eng {
class Touch;
}

// One house-ad icon in a strip (the root class of "QvIconAd_<name>", type "QvIcon"). A touch that
// starts on "btnSp" and ends less than 30 points away sideways is a tap and opens the ad's house
// interstitial; a longer one was a scroll of the strip. The icon never swallows the touch, so the
// strip still scrolls under it.
class QvIcon : public eng::Layer, public eng::SceneMemberAssigner, public eng::SceneLoadedListener {
  public:
    static constexpr float kTapSlop = 30;
    static constexpr float kReopenDelay = 0.5f;
    static constexpr float kCloseFadeSeconds = 0.5f;

    bool init() override;
    bool assignMember(eng::Ref* target, const std::string& name, eng::Node* node) override;
    void onNodeLoaded(eng::Node* node) override;

  private:
    bool onTouchBegan(eng::Touch* touch);
    void onTouchEnded(eng::Touch* touch);
    void onTap();

    eng::RefPtr<eng::Node> btnSp;  // the icon's picture and its touch area
    eng::RefPtr<eng::Node> tag;    // its parent is named with the ready index
};
