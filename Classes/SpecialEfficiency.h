#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animate.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Program.h"
#include "engine/ui/Control.h"

namespace eng {
class RenderTexture;
class Sequence;
}  // namespace eng

// The game's library of ready-made effects: frame animations cut from sprite sheets, the die
// sprites, and composite effects placed on the hall (GameState's boardNode). Builders return a
// play-once action; callers run it (in a repeat when it loops). A sheet or frame that cannot be
// found leaves those frames out (the frame cache logs it), so an animation may come back shorter
// or empty, never null. Composite effects need the hall; without it they are left out with a log
// line. Points given to them are in the hall's space.
class SpecialEfficiency {
  public:
    static SpecialEfficiency* instance();

    // Frame animations. c is a die colour (value), d a rocket direction (1 up, 2 down, 3 left,
    // 4 right), n a frame-name prefix, k the last frame number and u the seconds of one delay unit.
    eng::Animate* diuFunc(int c);
    eng::Animate* baozhaFunc(int c);
    eng::Animate* coinFunc();
    eng::Animate* suikuaiFunc(int c);
    eng::Animate* magicBoxRepeat();
    eng::Animate* magicBoxRota();
    eng::Animate* rocketRepeat(int d);
    eng::Animate* guangHuangFunc(int c);
    eng::Animate* dropFunc(int c);
    eng::Animate* huangFunc(int c);
    eng::Animate* duckFunc();
    eng::Animate* duckFunc1();
    eng::Animate* manFunc();
    eng::Animate* baseFunc(const std::string& n, int k, float u);
    // The arm's animation, after which the node it runs on removes itself.
    eng::Sequence* armFunc(const std::string& n, int k, float u);
    eng::Animate* tntFunc(const std::string& n, int k, float u);
    eng::Animate* missileFunc(const std::string& n, int k, float u);
    eng::Animate* missileFlyFunc(const std::string& n, int k, float u);

    // A board die of value v: "ui1/dice%d_1.png" with its shadow as the child "shadow" at local
    // z -1, centred under it (the magic box, 7, has its own shadow picture).
    eng::Sprite* createDiceWithShadow(int v);
    // The picture of a die of value v ("ui1/dice%d_1.png") and of its shadow (a 7 has its own).
    static std::string diePicture(int v);
    static const char* shadowPicture(int v);
    // Puts the coin mark on a die: the child "hasCoin" at (12, 25), local z 1.
    void addDiceCoin(eng::Node* die);

    // A broken die's flight off the board from p: one of four curves, as a path for BezierTo.
    eng::BezierConfig tileBz(const eng::Vec2& p);

    // One coin spinning from `from` to `to` after a random wait, with the coin sound on arrival.
    void flyCoinAction(const eng::Vec2& from, const eng::Vec2& to);
    // The new-game coin: it flies with sparkles and a light trail from just below `from` to `via`,
    // shines there, and a small coin goes on to `to`. z is the base draw order of its pieces.
    void flyCoinAction(const eng::Vec2& from, const eng::Vec2& via, const eng::Vec2& to, int z);
    // An item won or bought bounces, lets its glow go and flies, shrinking, to its button on the bar
    // (`target`, in the item's parent's space); `arrived` runs there and the item goes.
    eng::FiniteTimeAction* flyToBar(eng::Node* glow, const eng::Vec2& target, std::function<void()> arrived);
    // The magic box's light running from a to b, with two particle trails when they differ.
    void linkTwoBoxParticle(const eng::Vec2& a, const eng::Vec2& b);
    // A ripple over the area of `size` centred on p.
    void waterEffect(const eng::Vec2& p, const eng::Size& size);
    // The screen as it is now dissolves in tiles from the bottom-left, over the hall.
    void nodegridAnimation();

    // The picture and, when saved, the full path of the file written ("" otherwise).
    using ScreenShotDone = std::function<void(eng::RenderTexture* picture, const std::string& file)>;
    // Draws the running scene into a window-sized offscreen picture (upside down, as GL pictures
    // are); with `save` it is also written as "ScreenShot_<n>.png" in the writable folder.
    void ScreenShot(bool save, const ScreenShotDone& done);
    // The area of `size` centred on p (world points), cut to the circle of "yuan2.png".
    eng::RenderTexture* ScreenShotByme(const eng::Vec2& p, const eng::Size& size);
    // The frosted copy of the screen behind a pop-up, as the hall's child "spriteBlur" at z; the
    // board's dice are paused under it. removeBlurer() takes it away and resumes them.
    void addSpriteBlurer(int z);
    void removeBlurer();

    // Press feedback of a button (the node that scales) and its glow (the node that lights up);
    // on a touch that ends inside, the click sound and then `action` once the button is back.
    void BtnEffect(eng::Control::EventType event, eng::Node* glow, eng::Node* button,
                   const std::function<void()>& action);

    // Tutorial hands, children of the hall: tapping the tray, and dragging from it to target.
    void loadHandClick(eng::Sprite* hand);
    void leadMoveFunc(eng::Sprite* hand, const eng::Vec2& target);

    // The ripple's shared state, time and distance (0 and 2 when no ripple runs).
    float getWaterTime() const { return waterTime; }
    float getWaterDistance() const { return waterDistance; }
    int getScreenShotCount() const { return screenShotCount; }

  private:
    SpecialEfficiency() = default;

    // The hall, or null with a log line naming the effect left out.
    static eng::Node* hall(const char* effect);

    // Frames "<prefix><n>.png" for n from `first` to `last` by `step` (none when `last` lies the
    // other way).
    struct FrameRun {
        std::string prefix;
        int first, last, step = 1;
        bool operator==(const FrameRun&) const = default;
    };
    // What an animation shows: its sheet, its frames run after run, each `units` delay units long
    // with `unit` seconds per unit.
    struct AnimationLook {
        const char* sheet;
        std::vector<FrameRun> runs;
        float units, unit;
        bool operator==(const AnimationLook& other) const;
    };
    struct AnimationLookHash {
        size_t operator()(const AnimationLook& look) const;
    };
    // Loads the sheet once, then gives the animation of the look. A sheet that does not load gives
    // no frames.
    eng::Animate* frameAnimation(AnimationLook look);
    eng::Program* rippleProgram();

    float waterTime = 0;
    float waterDistance = 2;
    int screenShotCount = 0;
    eng::RefPtr<eng::Program> ripple;  // built once, rebuilt by the engine with the context
    // Every merge and landing plays a few of the same animations: each is built from its frames
    // once, and again only after the frame cache has changed.
    std::unordered_map<AnimationLook, eng::RefPtr<eng::Animation>, AnimationLookHash> animations;
    unsigned long animationsFrames = 0;  // the frame cache's changes() they were built at
};
