#pragma once
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Animation.h"

namespace eng {

class Sprite;

// Plays an animation on a sprite (a target that is not a sprite is left alone). The duration is
// the animation's loops times its length; each frame shows from its start time on, and the last
// frame stays at the end unless the animation restores the original frame.
class Animate : public ActionInterval {
  public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);

    Animation* getAnimation() const { return animation_.get(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animate* clone() const override;

  private:
    RefPtr<Animation> animation_;
    std::vector<float, ActionAllocator<float>> starts_;  // each frame's start as a fraction of one loop
    bool startsGrow_ = true;  // no negative delays: the shown frame only moves on within a loop
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> original_;
    int shown_ = -1;  // frame index last shown, within the current loop
    unsigned loop_ = 0;
};

}  // namespace eng
