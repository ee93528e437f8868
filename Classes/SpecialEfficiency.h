#pragma once
#include <string>
#include <vector>

#include "engine/actions/Animate.h"
#include "engine/nodes/Sprite.h"

namespace eng {
class Sequence;
}

// The game's library of ready-made effects: frame animations cut from sprite sheets and the
// die sprites. Builders return a play-once action; callers run it (in a repeat when it loops).
// A sheet or frame that cannot be found leaves those frames out (the frame cache logs it), so an
// animation may come back shorter or empty, never null.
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
    // Puts the coin mark on a die: the child "hasCoin" at (12, 25), local z 1.
    void addDiceCoin(eng::Node* die);

  private:
    SpecialEfficiency() = default;

    // Loads the sheet once, then builds the animation of the named frames, each `units` delay
    // units long with `unit` seconds per unit. A sheet that does not load gives no frames.
    static eng::Animate* frameAnimation(const char* sheet, const std::vector<std::string>& names, float units,
                                        float unit);
};
