/*
 * Shows an animation's frames on a sprite according to progress. init turns frame delays into
 * start fractions of one loop, update picks the frame for the current loop and fraction, and stop
 * puts back the original frame if one was saved.
 */
#include "engine/actions/Animate.h"

#include "engine/nodes/Sprite.h"

namespace eng {

Animate* Animate::create(Animation* animation) {
    return createAutoreleased<Animate>(animation);
}

bool Animate::init(Animation* animation) {
    if (!animation) return false;
    animation_ = animation;
    // Delays of 1, 2 and 1 give starts of 0, 0.25 and 0.75. If the total is not positive, every
    // start is 0.
    const float units = animation->getTotalDelayUnits();
    float at = 0;
    starts_.reserve(animation->getFrames().size());
    for (const Animation::Frame& frame : animation->getFrames()) {
        starts_.push_back(units > 0 ? at / units : 0);
        at += frame.delayUnits;
        startsGrow_ = startsGrow_ && (starts_.size() < 2 || starts_.back() >= starts_[starts_.size() - 2]);
    }
    return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

Animate* Animate::clone() const {
    return create(animation_.get());
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    original_ = nullptr;
    if (sprite_ && animation_->getRestoreOriginalFrame()) original_ = sprite_->getSpriteFrame();
    // No frame counts as shown, so the first update sets one.
    shown_ = -1;
    loop_ = 0;
}

void Animate::update(float t) {
    if (!sprite_ || starts_.empty()) return;
    // With 3 loops, t = 0.5 scales to 1.5: loop 1, halfway through. At t = 1 it is loop 2 with a
    // fraction of 1, which selects the last frame.
    const unsigned loops = animation_->getLoops() > 0 ? animation_->getLoops() : 1;
    // Progress within the current loop; the very end belongs to the last loop.
    float scaled = t * static_cast<float>(loops);
    unsigned loop =
        scaled >= static_cast<float>(loops) ? loops - 1 : static_cast<unsigned>(scaled > 0 ? scaled : 0);
    float within = scaled - static_cast<float>(loop);
    if (loop != loop_) {
        loop_ = loop;
        shown_ = -1;
    }
    // The last frame whose start has come; with growing starts it lies at or after the one shown.
    int frame = 0;
    // The search resumes from the shown frame, or from 0 if progress went backwards. Unordered
    // starts need the full scan, where the highest matching index wins.
    if (startsGrow_) {
        size_t i =
            shown_ > 0 && within >= starts_[static_cast<size_t>(shown_)] ? static_cast<size_t>(shown_) : 0;
        while (i + 1 < starts_.size() && within >= starts_[i + 1]) ++i;
        frame = static_cast<int>(i);
    } else {
        for (size_t i = 0; i < starts_.size(); ++i)
            if (within >= starts_[i]) frame = static_cast<int>(i);
    }
    if (frame == shown_) return;
    shown_ = frame;
    sprite_->setSpriteFrame(animation_->getFrames()[static_cast<size_t>(frame)].spriteFrame.get());
}

void Animate::stop() {
    if (sprite_ && original_) sprite_->setSpriteFrame(original_.get());
    // Clearing the sprite makes any later update do nothing until the next start.
    sprite_ = nullptr;
    original_ = nullptr;
    ActionInterval::stop();
}

}  // namespace eng
