#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/nodes/SpriteFrame.h"

namespace eng {

// Frames shown one after another: each for its delay units times the animation's delay per unit,
// the whole run repeated `loops` times.
class Animation : public Ref {
  public:
    struct Frame {
        RefPtr<SpriteFrame> spriteFrame;
        float delayUnits = 1;
    };

    static Animation* create();
    // Every frame one unit long. Null frames are skipped.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops = 1);
    bool init() { return true; }
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops);

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1);
    // A whole picture as a frame; a picture that cannot be read adds nothing.
    void addSpriteFrameWithFile(const std::string& file);
    const std::vector<Frame>& getFrames() const { return frames_; }
    float getTotalDelayUnits() const;

    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    // Whether the sprite gets back the frame it showed before, when the animation stops.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    // Seconds of one loop.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    Animation* clone() const;

  private:
    std::vector<Frame> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

}  // namespace eng
