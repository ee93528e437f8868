/*
 * Builds and copies frame sequences. Frames enter through addSpriteFrame(), which drops nulls, so
 * code walking the list needs no null check.
 */
#include "engine/nodes/Animation.h"

#include "engine/nodes/SpriteFrameCache.h"

namespace eng {

Animation* Animation::create() {
    return createAutoreleased<Animation>();
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    return createAutoreleased<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops) {
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (frame) frames_.push_back({frame, delayUnits});
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
    // Relies on addSpriteFrame() to ignore a null from the cache.
    addSpriteFrame(SpriteFrameCache::getInstance().getFrameForPicture(file));
}

// Loops are not counted: frames of 1, 2 and 1 units give 4, or 0.4 seconds at 0.1 per unit.
float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const Frame& frame : frames_) total += frame.delayUnits;
    return total;
}

// The frame list is copied but the sprite frames are shared, so later additions to either
// animation leave the other alone.
Animation* Animation::clone() const {
    Animation* copy = create();
    copy->frames_ = frames_;
    copy->delayPerUnit_ = delayPerUnit_;
    copy->loops_ = loops_;
    copy->restoreOriginalFrame_ = restoreOriginalFrame_;
    return copy;
}

}  // namespace eng
