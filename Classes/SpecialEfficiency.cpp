/*
 * Builds the game's visual effects: sprite-sheet animations, flying coins and items, particle
 * trails, a water ripple, screenshots, a frosted backdrop, button feedback and the tutorial hand.
 * The animation functions only describe frames and timing; frameAnimation loads the sheet and
 * keeps what it built until the sprite frame cache changes. Effects drawn on the board get it from
 * hall() and are left out with a log line when there is none. Passing effects remove their own
 * nodes at the end of their actions, while the frosted picture stays until removeBlurer is called.
 * One shared instance keeps the animations, the ripple's program and clock, and the screenshot
 * counter.
 */
#include "Classes/SpecialEfficiency.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "Classes/AudioCtrl.h"
#include "Classes/GameState.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpriteBlur.h"
#include "engine/actions/Actions.h"
#include "engine/actions/GridActions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/NodeGrid.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/ui/Button.h"

namespace {

// "<base><c>_" for the per-colour sheets.
std::string colourPrefix(const char* base, int c) {
    // For base "diu" and colour 3 this is "diu3_"; frameAnimation adds the number and the
    // extension, so frame 8 is looked up as "diu3_8.png".
    return base + std::to_string(c) + "_";
}

// Frames 19-22, 34-37 and 48-51 of the spin come from the second strip in one of its two looks.
bool fromSecondStrip(int frame) {
    return (frame >= 19 && frame <= 22) || (frame >= 34 && frame <= 37) || (frame >= 48 && frame <= 51);
}

// Picks up where magicBoxRota ends: that one plays frames 1 to 15 of the same strip.
constexpr int kMagicBoxFirst = 16, kMagicBoxLast = 60;

// Tags of the press feedback's tweens, so a new press replaces the one still running.
constexpr int kPressTweenTag = 0x6274;

// The new-game coin's legs: to the shine point, the shine, and on to the counter.
constexpr float kCoinToVia = 0.5f, kCoinShine = 0.4f, kCoinToCounter = 0.4f;

// The ripple: a frame every 0.02 s, a fresh capture every 0.2 s, over after time 1.3.
// An item's flight to the bar: a bounce, then the flight.
constexpr float kBounceUp = 1.1f, kBounceDown = 0.9f;
constexpr float kBounceUpSeconds = 0.2f, kBounceDownSeconds = 0.2f, kSettleSeconds = 0.3f;
constexpr float kToBarSeconds = 0.7f, kAtBarScale = 0.5f;
constexpr float kRippleStep = 0.02f, kRippleCapture = 0.2f, kRippleEnd = 1.3f;

// A curve through `from` and `to` + (200, -200), the shape of every coin flight.
eng::BezierConfig coinCurve(const eng::Vec2& from, const eng::Vec2& to) {
    // The order is end point, first control, second control. The first control is the start
    // itself, so the coin sets off straight toward the second one. From (100, 800) to (500, 1000)
    // it bends by way of (700, 800).
    return {to, from, to + eng::Vec2(200, -200)};
}

// The tray's node on the hall, or null with a log line; the tutorial hands start 50 points up
// and left of it.
eng::Node* handTray(eng::Node* hall) {
    eng::Node* tray = hall->getChildByName("nodeShape");
    if (!tray) LOG_WARN("effects: the hall has no \"nodeShape\"; the tutorial hand is left out");
    return tray;
}
constexpr eng::Vec2 kHandFromTray{-50, 50};

// A sprite showing an offscreen picture the right way up, centred at `at`.
eng::Sprite* pictureSprite(eng::RenderTexture* picture, const eng::Vec2& at) {
    eng::Sprite* sprite = eng::Sprite::createWithTexture(picture->getTexture());
    sprite->setFlippedY(true);
    sprite->setPosition(at);
    return sprite;
}

// What a screenshot takes: the whole frame, bands included, so a popup's frosted picture covers
// them too; a frame too long to hold in one picture keeps its middle part.
eng::Rect capturedArea() {
    constexpr float kMostPoints = 8192;
    const eng::Director* director = eng::Director::getInstance();
    const eng::Rect frame = director->getFrameRect();
    const eng::Size design = director->getDesignResolutionSize();
    const float w = std::round(std::min(frame.size.width, kMostPoints));
    const float h = std::round(std::min(frame.size.height, kMostPoints));
    // A frame without width or height would give an empty picture, so the design area is taken
    // instead.
    if (w <= 0 || h <= 0) return {0, 0, design.width, design.height};
    // The area is centred on the design and then pushed back inside the frame if it sticks out.
    // With a design height of 1388 and a frame 10000 high from -4306, the height is cut to 8192
    // and y becomes 694 - 4096 = -3402, within the allowed -4306 to -2498.
    const float x = std::clamp(design.width / 2 - w / 2, frame.getMinX(), frame.getMaxX() - w);
    const float y = std::clamp(design.height / 2 - h / 2, frame.getMinY(), frame.getMaxY() - h);
    return {std::round(x), std::round(y), w, h};
}

// The centre of what a screenshot took, in the hall's space.
eng::Vec2 capturedCentre(eng::Node* hall) {
    // Works from the same area as ScreenShot, so a picture placed here covers exactly what it
    // shows, provided the frame has not changed since the capture.
    const eng::Rect area = capturedArea();
    return hall->convertToNodeSpace({area.getMidX(), area.getMidY()});
}

}  // namespace

SpecialEfficiency* SpecialEfficiency::instance() {
    // Made on first use and alive until the program exits, so the scheduled callbacks here can
    // capture this without keeping it alive.
    static SpecialEfficiency library;
    return &library;
}

// The sheet is a C string and is compared by content, since the same name may sit at different
// addresses.
bool SpecialEfficiency::AnimationLook::operator==(const AnimationLook& other) const {
    return std::strcmp(sheet, other.sheet) == 0 && runs == other.runs && units == other.units &&
           unit == other.unit;
}

// Covers the same fields as operator==, as equal looks must have equal hashes; a field added to
// one belongs in the other too. Multiplying by 31 makes order count, so a run from 1 to 20 and one
// from 20 to 1 hash differently.
size_t SpecialEfficiency::AnimationLookHash::operator()(const AnimationLook& look) const {
    size_t hash = std::hash<std::string_view>()(look.sheet);
    const auto mix = [&hash](size_t part) { hash = hash * 31 + part; };
    for (const FrameRun& run : look.runs) {
        mix(std::hash<std::string>()(run.prefix));
        mix(static_cast<size_t>(run.first));
        mix(static_cast<size_t>(run.last));
        mix(static_cast<size_t>(run.step));
    }
    mix(std::hash<float>()(look.units));
    mix(std::hash<float>()(look.unit));
    return hash;
}

// Serves a look from the kept animations while the frame cache's change count is the one recorded
// with them; otherwise it loads the sheet and builds the animation. Each call makes a new Animate,
// but all calls for one look share the Animation behind it, so a caller must not alter that.
eng::Animate* SpecialEfficiency::frameAnimation(AnimationLook look) {
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::getInstance();
    // A kept animation's sheet is still loaded: taking a sheet away changes the cache.
    if (animationsFrames == cache.changes())
        if (auto kept = animations.find(look); kept != animations.end())
            return eng::Animate::create(kept->second.get());
    // A sheet that does not load gives an animation without frames, so the caller still gets an
    // action. It is not kept, and the next call tries the file again.
    if (!cache.addSpriteFramesWithFile(look.sheet)) {
        eng::Animation* none = eng::Animation::create();
        none->setDelayPerUnit(look.unit);
        return eng::Animate::create(none);
    }
    // Compared after the load because loading the sheet can itself move the count. If it goes from
    // 4 to 5 here, the old animations are dropped, 5 is recorded, and the next request for this
    // look is served from the map. Recording the count before the load would empty the map again
    // on that next request.
    if (animationsFrames != cache.changes()) {
        animations.clear();
        animationsFrames = cache.changes();
    }
    // The lookup adds an empty entry for a new look, which is then filled in place through this
    // reference.
    eng::RefPtr<eng::Animation>& animation = animations[look];
    if (!animation) {
        animation = eng::Animation::create();
        animation->setDelayPerUnit(look.unit);
        // The sign of the step picks the direction: 1 to 20 by 1 counts up, 20 to 1 by -1 counts
        // down. A run whose end lies on the wrong side of its start adds no frame. A step of 0
        // must not be passed, as a run from 5 to 5 would then never end.
        for (const FrameRun& run : look.runs)
            for (int i = run.first; run.step > 0 ? i <= run.last : i >= run.last; i += run.step)
                animation->addSpriteFrame(cache.getSpriteFrameByName(run.prefix + std::to_string(i) + ".png"),
                                          look.units);
    }
    return eng::Animate::create(animation.get());
}

eng::Animate* SpecialEfficiency::diuFunc(int c) {
    if (c < 1 || c > 7) c = 1;
    // A frame lasts units times unit: 0.15 x 0.3 = 0.045 s here, so the 8 frames take 0.36 s. The
    // other animations are timed the same way.
    return frameAnimation({"diu.plist", {{colourPrefix("diu", c), 1, 8}}, 0.15f, 0.3f});
}

eng::Animate* SpecialEfficiency::baozhaFunc(int c) {
    return frameAnimation({"baozha.plist", {{colourPrefix("bao", c), 1, 8}}, 0.18f, 0.3f});
}

eng::Animate* SpecialEfficiency::coinFunc() {
    // One turn takes 20 x 0.2 x 0.1 = 0.4 s, the length of the flight in the shorter
    // flyCoinAction, so there the spin ends as the coin lands.
    return frameAnimation({"coin.plist", {{"j_zhuan", 1, 20}}, 0.2f, 0.1f});
}

eng::Animate* SpecialEfficiency::suikuaiFunc(int c) {
    return frameAnimation({"suikuai.plist", {{colourPrefix("suikuai", c), 1, 28}}, 0.18f, 0.3f});
}

eng::Animate* SpecialEfficiency::magicBoxRepeat() {
    // One of two looks, even odds: all frames from the first strip, or some from the second.
    const bool firstStripOnly = eng::Random::uniformInt(0, 1) == 1;
    // Neighbouring frames from the same strip are folded into one run. The first look is a single
    // run, 16-60; the second is seven: 16-18, 19-22, 23-33, 34-37, 38-47, 48-51 and 52-60, with
    // the even-placed ones from the second strip. With only two possible looks, at most two
    // animations are kept for it.
    std::vector<FrameRun> runs;
    for (int i = kMagicBoxFirst; i <= kMagicBoxLast; ++i) {
        const char* strip = !firstStripOnly && fromSecondStrip(i) ? "zhuand2_" : "zhuand1_";
        if (runs.empty() || runs.back().prefix != strip)
            runs.push_back({strip, i, i});
        else
            runs.back().last = i;
    }
    return frameAnimation({"shaizi.plist", std::move(runs), 0.3f, 0.2f});
}

eng::Animate* SpecialEfficiency::magicBoxRota() {
    return frameAnimation({"shaizi.plist", {{"zhuand1_", 1, 15}}, 0.3f, 0.2f});
}

eng::Animate* SpecialEfficiency::rocketRepeat(int d) {
    struct Direction {
        const char* prefix;
        int first, last, step;
    };
    static const Direction kDirections[] = {
        {"d_shang1_", 1, 20, 1}, {"d_xia1_", 20, 1, -1}, {"d_zuo1_", 1, 20, 1}, {"d_you1_", 20, 1, -1}};
    std::vector<FrameRun> runs;
    // Directions 2 and 4 play their strips backwards, from 20 to 1. A direction outside 1 to 4
    // adds no run and gives an animation without frames.
    if (d >= 1 && d <= 4) {
        const Direction& dir = kDirections[d - 1];
        runs.push_back({dir.prefix, dir.first, dir.last, dir.step});
    }
    return frameAnimation({"Rocket.plist", std::move(runs), 0.2f, 0.2f});
}

eng::Animate* SpecialEfficiency::guangHuangFunc(int c) {
    if (c < 1 || c > 7) c = 1;
    return frameAnimation({"guanghuang.plist", {{colourPrefix("huang", c), 1, 12}}, 0.1f, 0.2f});
}

eng::Animate* SpecialEfficiency::dropFunc(int c) {
    return frameAnimation({"drop.plist", {{colourPrefix("overdiu", c), 1, 8}}, 0.3f, 0.2f});
}

eng::Animate* SpecialEfficiency::huangFunc(int c) {
    return frameAnimation({"huang.plist", {{colourPrefix("h", c), 1, 8}}, 0.1f, 0.3f});
}

eng::Animate* SpecialEfficiency::duckFunc() {
    return frameAnimation({"pigPlay.plist", {{"d_pig_play", 1, 20}}, 0.2f, 0.3f});
}

eng::Animate* SpecialEfficiency::duckFunc1() {
    // Frame 20 also ends duckFunc, so played after it this one starts on the picture already
    // showing.
    return frameAnimation({"pigPlay.plist", {{"d_pig_play", 20, 38}}, 0.2f, 0.3f});
}

eng::Animate* SpecialEfficiency::manFunc() {
    // Counts down from frame 6 to 1, at 0.4 x 0.2 = 0.08 s each.
    return frameAnimation({"man.plist", {{"man", 6, 1, -1}}, 0.4f, 0.2f});
}

eng::Animate* SpecialEfficiency::baseFunc(const std::string& n, int k, float u) {
    return frameAnimation({"ItemArmLay.plist", {{n + "1_", 1, k}}, 0.3f, u});
}

// The node that runs this removes itself after the last frame, so it has to be one made just for
// the effect. baseFunc returns the bare animation and leaves its node in place.
eng::Sequence* SpecialEfficiency::armFunc(const std::string& n, int k, float u) {
    return eng::Sequence::create(frameAnimation({"ItemArm.plist", {{n + "1_", 1, k}}, 0.3f, u}),
                                 eng::RemoveSelf::create());
}

eng::Animate* SpecialEfficiency::tntFunc(const std::string& n, int k, float u) {
    return frameAnimation({"TNT.plist", {{n + "1_", 1, k}}, 0.3f, u});
}

eng::Animate* SpecialEfficiency::missileFunc(const std::string& n, int k, float u) {
    // Counts on from 18; past 30 the numbers wrap back to the start of the strip.
    constexpr int kFrom = 18, kWrap = 30;
    // With k = 35 the runs are 18-30 and 1-5, 18 frames in all. With k = 25 the first run stops at
    // 25 and the second, from 1 to -5, adds nothing.
    return frameAnimation(
        {"missile.plist", {{n + "_", kFrom, std::min(k, kWrap)}, {n + "_", 1, k - kWrap}}, 0.3f, u});
}

eng::Animate* SpecialEfficiency::missileFlyFunc(const std::string& n, int k, float u) {
    return frameAnimation({"missile.plist", {{n + "_", 1, k}}, 0.3f, u});
}

// The setting is read on each call, so a die sprite made earlier keeps its picture until it is
// given a new one. Value 3 gives "ui1/dice3_cb.png" with the setting on and "ui1/dice3_1.png" with
// it off; value 7 uses the plain name either way.
std::string SpecialEfficiency::diePicture(int v) {
    // The colour-blind dice: colours apart for every eye, pips shaped by the value.
    if (v >= 1 && v <= 6 && readSetting(SettingsKeys::colourBlindDice))
        return "ui1/dice" + std::to_string(v) + "_cb.png";
    return "ui1/dice" + std::to_string(v) + "_1.png";
}

const char* SpecialEfficiency::shadowPicture(int v) {
    return v == 7 ? "dice_projection2_1.png" : "ui1/dice_projection.png";
}

eng::Sprite* SpecialEfficiency::createDiceWithShadow(int v) {
    eng::Sprite* die = eng::Sprite::create(diePicture(v));
    eng::Sprite* shadow = eng::Sprite::create(shadowPicture(v));
    const eng::Size& size = die->getContentSize();
    shadow->setPosition(size.width / 2, size.height / 2);
    // A child at -1 is drawn behind the die and moves with it.
    die->addChild(shadow, -1, "shadow");
    return die;
}

void SpecialEfficiency::addDiceCoin(eng::Node* die) {
    if (!die) return;
    eng::Sprite* coin = eng::Sprite::create("j_icon.png");
    coin->setPosition(12, 25);
    die->addChild(coin, 1, "hasCoin");
}

eng::Node* SpecialEfficiency::hall(const char* effect) {
    eng::Node* board = GameState::getInstance()->boardNode.get();
    if (!board) LOG_WARN("effects: no hall to show %s on; left out", effect);
    return board;
}

// Picks one of four falls, left or right and narrow or wide: the tile is first drawn upward and
// then ends 1500 below its start. From (320, 700) the first curve bends by way of (520, 1600) and
// ends at (570, -800).
eng::BezierConfig SpecialEfficiency::tileBz(const eng::Vec2& p) {
    struct Curve {
        eng::Vec2 end, control;
    };
    static const Curve kCurves[] = {{{250, -1500}, {200, 900}},
                                    {{-250, -1500}, {-200, 900}},
                                    {{350, -1500}, {300, 600}},
                                    {{-350, -1500}, {-300, 600}}};
    const Curve& curve = kCurves[eng::Random::uniformInt(0, 3)];
    return {p + curve.end, p, p + curve.control};
}

void SpecialEfficiency::flyCoinAction(const eng::Vec2& from, const eng::Vec2& to) {
    eng::Node* board = hall("a flying coin");
    if (!board) return;
    eng::Sprite* coin = eng::Sprite::create("j_zhuan1.png");
    coin->setPosition(from);
    board->addChild(coin, 199);
    // The random wait of up to half a second spreads out coins that are launched together. The
    // sound plays on landing, and the coin rests 0.2 s before it goes.
    coin->runAction(eng::Sequence::create(
        eng::DelayTime::create(static_cast<float>(eng::Random::uniformReal(0, 0.5))),
        eng::Spawn::create(coinFunc(), eng::BezierTo::create(0.4f, coinCurve(from, to))),
        eng::CallFunc::create([] { AudioCtrl::playEffect("getcoin.mp3"); }), eng::DelayTime::create(0.2f),
        eng::RemoveSelf::create()));
}

void SpecialEfficiency::flyCoinAction(const eng::Vec2& from, const eng::Vec2& via, const eng::Vec2& to,
                                      int z) {
    eng::Node* board = hall("the new-game coin");
    if (!board) return;
    const eng::Vec2 start = from - eng::Vec2(0, 50);
    const float arrival = kCoinToVia + kCoinShine;
    // The coin, the stars and the streak each need an action of their own for the same path, so
    // this makes a new one per call. It captures locals by reference and must be used only inside
    // this function.
    auto toVia = [&] { return eng::BezierTo::create(kCoinToVia, coinCurve(start, via)); };

    // The small coin waits hidden until the shine is over, then carries the coin to the counter.
    eng::Sprite* small = eng::Sprite::create("j_zhuan1.png");
    small->setScale(0.4f);
    small->setVisible(false);
    small->setPosition(start);
    board->addChild(small, z - 2);
    small->runAction(eng::Sequence::create(
        eng::DelayTime::create(arrival), eng::Place::create(via), eng::Show::create(),
        eng::BezierTo::create(kCoinToCounter, coinCurve(via, to)),
        eng::CallFunc::create([] { AudioCtrl::playEffect("getcoin.mp3"); }), eng::RemoveSelf::create()));

    eng::Sprite* coin = eng::Sprite::create("j_zhuan1.png");
    coin->setPosition(start);
    board->addChild(coin, z - 1);
    // The endless spin runs beside the flight; it is the flight's RemoveSelf that ends both.
    coin->runAction(eng::RepeatForever::create(coinFunc()));
    coin->runAction(eng::Sequence::create(toVia(), eng::RemoveSelf::create()));

    if (eng::ParticleSystem* stars = eng::ParticleSystem::create("CoinStar.plist")) {
        stars->setPosition(start);
        stars->setAutoRemoveOnFinish(true);
        board->addChild(stars, z - 5);
        // Stopping the system ends only the emission. The particles still in the air fade out
        // first, and the auto-remove set above then takes the node away.
        stars->runAction(
            eng::Sequence::create(toVia(), eng::CallFunc::create([stars] { stars->stopSystem(); })));
    }
    if (eng::MotionStreak* streak = eng::MotionStreak::create(0.2f, 1, 30, {247, 245, 209}, "steak1.png")) {
        streak->setPosition(start);
        board->addChild(streak, z - 4);
        // The extra 0.2 s equals the streak's fade time, so the tail is gone before the node is
        // removed.
        streak->runAction(
            eng::Sequence::create(toVia(), eng::DelayTime::create(0.2f), eng::RemoveSelf::create()));
    }

    // The shine: a light sweeping over a still coin, cut to the coin's shape.
    eng::Sprite* stencil = eng::Sprite::create("j_zhuan0.png");
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.05f);
    clip->setScale(0.6f);
    clip->setPosition(via);
    clip->setVisible(false);
    clip->addChild(eng::Sprite::create("j_zhuan0.png"));
    eng::Sprite* shine = eng::Sprite::create("j_zouguang.png");
    // The light has to travel both widths to go from just outside one edge to just outside the
    // other. With a coin 100 wide and a light 40 wide it moves 140, from -70 to 70; at the start
    // its right edge, -50, just touches the coin's left edge.
    const float sweep = stencil->getContentSize().width + shine->getContentSize().width;
    shine->setPositionX(-sweep / 2);
    clip->addChild(shine, 1);
    board->addChild(clip, z);
    // The sequence runs on the clip but moves the light inside it, so the clip can remove itself,
    // coin and light included, once the sweep is over.
    clip->runAction(
        eng::Sequence::create(eng::DelayTime::create(kCoinToVia), eng::Show::create(),
                              eng::TargetedAction::create(shine, eng::MoveBy::create(kCoinShine, {sweep, 0})),
                              eng::RemoveSelf::create()));
}

// Only builds the action; the caller runs it on the item. The bounce takes 0.2 + 0.2 + 0.3 = 0.7 s
// and the flight another 0.7 s, so without further delay arrived is called after 1.4 s.
eng::FiniteTimeAction* SpecialEfficiency::flyToBar(eng::Node* glow, const eng::Vec2& target,
                                                   std::function<void()> arrived) {
    std::vector<eng::FiniteTimeAction*> steps = {eng::ScaleTo::create(kBounceUpSeconds, kBounceUp),
                                                 eng::ScaleTo::create(kBounceDownSeconds, kBounceDown),
                                                 eng::ScaleTo::create(kSettleSeconds, 1)};
    // The glow has done its part once the item leaves; its stars would go on unseen.
    if (glow) steps.push_back(eng::TargetedAction::create(glow, eng::RemoveSelf::create()));
    steps.push_back(
        eng::Spawn::create(eng::EaseExponentialIn::create(eng::MoveTo::create(kToBarSeconds, target)),
                           eng::ScaleTo::create(kToBarSeconds, kAtBarScale)));
    // Comes before the removal, so the item is still in place while the callback runs.
    steps.push_back(eng::CallFunc::create(std::move(arrived)));
    steps.push_back(eng::RemoveSelf::create());
    return eng::Sequence::create(steps);
}

void SpecialEfficiency::linkTwoBoxParticle(const eng::Vec2& a, const eng::Vec2& b) {
    eng::Node* board = hall("the magic box's link");
    if (!board) return;
    if (eng::MotionStreak* streak =
            eng::MotionStreak::create(2, 0.1f, 50, eng::Color3B::white(), "steak.png")) {
        streak->setPosition(a);
        board->addChild(streak, 60);
        streak->runAction(eng::Sequence::create(eng::MoveTo::create(0.4f, b), eng::DelayTime::create(2),
                                                eng::RemoveSelf::create()));
    }
    // With both ends at the same point the particles have no direction to travel, so only the
    // streak is shown.
    if (a == b) return;
    const eng::Vec2 d = b - a;
    struct Trail {
        const char* file;
        int z;
        bool turned;
    };
    for (const Trail& trail :
         {Trail{"particle4.plist", 61, true}, Trail{"particle_texture.plist", 62, false}}) {
        eng::ParticleSystem* particles = eng::ParticleSystem::create(trail.file);
        if (!particles) continue;
        // With x given first, atan2 measures clockwise from straight up. For b to the right of a
        // it gives 90, and the added 180 makes 270, pointing back toward a.
        if (trail.turned)
            particles->setRotation(std::atan2(d.x, d.y) * 180 / std::numbers::pi_v<float> + 180);
        particles->setPosition(a);
        particles->setAutoRemoveOnFinish(true);
        board->addChild(particles, trail.z);
        particles->runAction(eng::Sequence::create(
            eng::MoveBy::create(0.9f, d), eng::CallFunc::create([particles] { particles->stopSystem(); })));
    }
}

eng::Program* SpecialEfficiency::rippleProgram() {
    // Loaded at the first ripple and kept for later ones. If loading gives null, the next ripple
    // tries again.
    if (!ripple) ripple = eng::Program::createWithFiles("Shaders/maskBlend.vert", "Shaders/maskBlend.frag");
    return ripple.get();
}

void SpecialEfficiency::waterEffect(const eng::Vec2& p, const eng::Size& size) {
    eng::Node* board = hall("the water ripple");
    if (!board) return;
    // The capture works in world coordinates, while the sprite is placed at p in the board's own
    // space.
    const eng::Vec2 world = board->convertToWorldSpace(p);
    eng::RenderTexture* capture = ScreenShotByme(world, size);
    if (!capture) return;
    eng::Sprite* water = pictureSprite(capture, p);
    board->addChild(water, 1000);
    water->setProgram(rippleProgram());
    const eng::Size shown = water->getContentSize();
    water->setUniformFloat("curdis", 2);
    water->setUniformFloat("time", 0);
    water->setUniformVec2("resolution", {shown.width, shown.height});
    water->setUniformVec2("circleCenter", {shown.width / 2, shown.height / 2});
    water->setUniformFloat("radius", 140);
    water->setUniformVec2("startPos", {0.5f, 0.5f});

    water->schedule(
        [this, water, world, size](float) {
            // The sprite lies right over the captured area, so it is hidden during the capture;
            // otherwise the new picture would contain the ripple itself.
            water->setVisible(false);
            if (eng::RenderTexture* again = ScreenShotByme(world, size))
                water->setTexture(again->getTexture());
            water->setVisible(true);
        },
        kRippleCapture, "waterCapture");
    water->schedule(
        [this, water](float) {
            waterTime += 0.5f;
            waterDistance = waterTime * 0.2f;
            water->setUniformFloat("curdis", waterDistance);
            water->setUniformFloat("time", waterTime);
            if (waterTime < kRippleEnd) return;
            water->unschedule("waterCapture");
            water->unschedule("waterStep");
            // The clock belongs to the shared instance, not to the sprite, so it is put back for
            // the next ripple.
            waterTime = 0;
            waterDistance = 2;
            water->setVisible(false);
            water->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), eng::RemoveSelf::create()));
        },
        kRippleStep, "waterStep");
}

void SpecialEfficiency::nodegridAnimation() {
    eng::Node* board = hall("the screen dissolve");
    if (!board) return;
    ScreenShot(false, [board](eng::RenderTexture* picture, const std::string&) {
        eng::NodeGrid* grid = eng::NodeGrid::create();
        // Placed where it was taken, the picture first looks the same as the screen and then
        // breaks up tile by tile to show the live board beneath.
        grid->addChild(pictureSprite(picture, capturedCentre(board)));
        board->addChild(grid, 1000);
        grid->runAction(
            eng::Sequence::create(eng::TiledFadeOutBL::create(0.9f, 50, 50), eng::RemoveSelf::create()));
    });
}

// Calls done before it returns, so the callbacks in this class can capture plain pointers. The
// callback gets an empty name when nothing is saved. With no running scene or no picture it is not
// called at all, so a caller must not count on it.
void SpecialEfficiency::ScreenShot(bool save, const ScreenShotDone& done) {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = director->getRunningScene();
    if (!scene) {
        LOG_WARN("effects: no running scene to take a screenshot of");
        return;
    }
    const eng::Rect area = capturedArea();
    eng::RenderTexture* picture =
        eng::RenderTexture::create(static_cast<int>(area.size.width), static_cast<int>(area.size.height));
    if (!picture) {
        LOG_WARN("effects: cannot make a screenshot picture");
        return;
    }
    eng::AffineTransform shift;
    // Moves the area's lower left corner to the picture's origin: an area starting at y = -106 is
    // drawn 106 higher.
    shift.tx = -area.getMinX();
    shift.ty = -area.getMinY();
    // Cleared to opaque black, so parts of the area that the scene does not cover come out black
    // and not see-through.
    picture->beginWithClear({0, 0, 0, 1});
    scene->visit(director->getRenderer(), shift);
    picture->end();
    if (!save) {
        if (done) done(picture, "");
        return;
    }
    ++screenShotCount;
    const std::string file = eng::FileUtils::getInstance().getWritablePath() + "ScreenShot_" +
                             std::to_string(screenShotCount) + ".png";
    picture->saveToFile(file);
    if (done) done(picture, file);
}

// Returns null when the picture cannot be made, which the callers here test for. Without a running
// scene it still returns a picture, only a transparent one.
eng::RenderTexture* SpecialEfficiency::ScreenShotByme(const eng::Vec2& p, const eng::Size& size) {
    eng::Director* director = eng::Director::getInstance();
    eng::RenderTexture* picture = eng::RenderTexture::create(static_cast<int>(std::lround(size.width)),
                                                             static_cast<int>(std::lround(size.height)));
    if (!picture) {
        LOG_WARN("effects: cannot capture an area of %gx%g", size.width, size.height);
        return nullptr;
    }
    picture->beginWithClear({0, 0, 0, 0});
    if (eng::Scene* scene = director->getRunningScene()) {
        eng::AffineTransform shift;
        // Brings p to the picture's centre. For a 200 x 200 picture and p at (320, 700) the shift
        // is (-220, -600), which puts p at (100, 100).
        shift.tx = size.width / 2 - p.x;
        shift.ty = size.height / 2 - p.y;
        scene->visit(director->getRenderer(), shift);
    }
    // Keep only what lies under the circle: the target is multiplied by the mask's alpha.
    eng::Sprite* mask = eng::Sprite::create("yuan2.png");
    const eng::Size maskSize = mask->getContentSize();
    if (maskSize.width > 0 && maskSize.height > 0) {
        mask->setScale(size.width / maskSize.width, size.height / maskSize.height);
        mask->setPosition(size.width / 2, size.height / 2);
        // The zero factor keeps the mask's own colour out of the result. Where the mask's alpha is
        // 1 the picture stays, where it is 0 the picture turns transparent, and 0.5 at a soft edge
        // halves it.
        mask->setBlendFunc({eng::BlendFunc::kZero, eng::BlendFunc::kSrcAlpha});
        mask->visit(director->getRenderer(), eng::AffineTransform::identity());
    }
    picture->end();
    return picture;
}

void SpecialEfficiency::addSpriteBlurer(int z) {
    eng::Node* board = hall("the pop-up blur");
    if (!board) return;
    ScreenShot(false, [board, z](eng::RenderTexture* picture, const std::string&) {
        // The blur shows the screenshot's texture as stored, upside down; drawn flipped it lands
        // upright in the frosted picture, which is shown flipped like any offscreen picture.
        SpriteBlur* blur = SpriteBlur::create(picture->getSprite(), 5, 5);
        if (!blur) {
            LOG_WARN("effects: cannot blur the screenshot; the pop-up has no frosted background");
            return;
        }
        // The blur is drawn once into a second picture, so the board then shows a plain sprite and
        // the blur need not be worked out again each frame.
        const eng::Size size = picture->getContentSize();
        eng::RenderTexture* frosted =
            eng::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
        if (!frosted) return;
        blur->setFlippedY(true);
        blur->setPosition(size.width / 2, size.height / 2);
        frosted->beginWithClear({0, 0, 0, 1});
        blur->visit(eng::Director::getInstance()->getRenderer(), eng::AffineTransform::identity());
        frosted->end();
        board->addChild(pictureSprite(frosted, capturedCentre(board)), z, "spriteBlur");
    });
    // The dice are paused even when the blur could not be made, since the returns above leave only
    // the callback. Each call needs a later removeBlurer to set them going again.
    for (const eng::RefPtr<eng::Node>& die : GameState::getInstance()->boardDice) die->pause();
}

void SpecialEfficiency::removeBlurer() {
    for (const eng::RefPtr<eng::Node>& die : GameState::getInstance()->boardDice) die->resume();
    // Finds the frosted picture by the name addSpriteBlurer gave it, so the two names must stay
    // the same.
    if (eng::Node* board = GameState::getInstance()->boardNode.get()) board->removeChildByName("spriteBlur");
}

void SpecialEfficiency::BtnEffect(eng::Control::EventType event, eng::Node* glow, eng::Node* button,
                                  const std::function<void()>& action) {
    using Event = eng::Control::EventType;
    // Only these three events count. A release outside the button brings it back to full size like
    // one inside, but stops before the click.
    if (event != Event::TouchDown && event != Event::TouchUpInside && event != Event::TouchUpOutside) return;
    const bool down = event == Event::TouchDown;
    const float scale = down ? 0.96f : 1;
    auto tween = [](eng::Node* node, eng::FiniteTimeAction* action) {
        // Stops only the tween with this tag, so other actions on the node, the pending click
        // among them, go on.
        node->stopActionByTag(kPressTweenTag);
        action->setTag(kPressTweenTag);
        node->runAction(action);
    };
    if (button) {
        // A quick new press may cut the last release short; starting from full size keeps each
        // press looking the same.
        if (down) button->setScale(1);
        tween(button, eng::ScaleTo::create(0.06f, scale));
    }
    if (glow) {
        if (down) {
            glow->setOpacity(0);
            glow->setScale(1);
        }
        tween(glow, eng::Spawn::create(eng::ScaleTo::create(0.06f, scale),
                                       eng::FadeTo::create(0.06f, down ? 40 : 0)));
    }
    if (event != Event::TouchUpInside) return;
    // Takes a copy of the action, because the caller's function object may be gone when the
    // delayed call runs.
    auto click = [action] {
        AudioCtrl::playEffect("dianji.mp3");
        if (action) action();
    };
    // The action waits for the button to be back at full size; kept apart from the tweens so a
    // quick new press does not cancel it.
    if (button)
        button->runAction(eng::Sequence::create(eng::DelayTime::create(0.06f), eng::CallFunc::create(click)));
    else
        click();
}

void SpecialEfficiency::loadHandClick(eng::Sprite* hand) {
    eng::Node* board = hall("the tutorial tap");
    eng::Node* tray = board && hand ? handTray(board) : nullptr;
    if (!tray) return;
    // The tutorial moves repeat forever, so an earlier one would go on pulling at the hand beside
    // the new one.
    hand->stopAllActions();
    hand->setPosition(tray->getPosition() + kHandFromTray);
    // One round lasts 3.9 s. It ends at scale 0.7, from which the next round grows back to 1
    // without a jump.
    hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::ScaleTo::create(0.5f, 1), eng::ScaleTo::create(0.5f, 0.7f), eng::ScaleTo::create(0.5f, 1),
        eng::ScaleTo::create(0.5f, 0.7f), eng::ScaleTo::create(0.5f, 1), eng::FadeOut::create(0.3f),
        eng::DelayTime::create(0.3f), eng::FadeIn::create(0.3f), eng::ScaleTo::create(0.5f, 0.7f))));

    eng::Sprite* ring = eng::Sprite::create("tap.png");
    ring->setPosition(tray->getPosition());
    board->addChild(ring, 105, "tap");
    ring->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(0.2f),
        eng::Spawn::create(eng::FadeTo::create(0.3f, 150), eng::ScaleTo::create(0.3f, 1.2f)),
        eng::Spawn::create(eng::ScaleTo::create(0.3f, 1), eng::FadeTo::create(0.3f, 255)))));

    // Both states get the same picture, so pressing the cover shows no change.
    if (auto* cover = board->getChildByName<eng::Button*>("newone")) {
        cover->setBackground(eng::Button::State::Normal, "board_blackBox0.png");
        cover->setBackground(eng::Button::State::Pressed, "board_blackBox0.png");
    }
}

void SpecialEfficiency::leadMoveFunc(eng::Sprite* hand, const eng::Vec2& target) {
    eng::Node* board = hall("the tutorial drag");
    eng::Node* tray = board && hand ? handTray(board) : nullptr;
    if (!tray) return;
    const eng::Vec2 start = tray->getPosition() + kHandFromTray;
    // The hand comes in from 200 points up and to the right of its starting place by the tray.
    const eng::Vec2 away = start + eng::Vec2(200, 200);
    hand->stopAllActions();
    hand->setPosition(away);
    // One round lasts 3.1 s: in to the tray, press, drag, let go, fade out and a short pause. The
    // hand stops 80 points left of and above the target, much as it sits beside the tray at the
    // start.
    hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveTo::create(0.6f, start), eng::DelayTime::create(0.2f),
        eng::Spawn::create(eng::ScaleTo::create(0.4f, 0.7f),
                           eng::CallFunc::create([hand] { hand->setTexture("zhi1.png"); })),
        eng::MoveTo::create(0.8f, target + eng::Vec2(-80, 80)), eng::ScaleTo::create(0.4f, 1),
        eng::FadeOut::create(0.2f), eng::DelayTime::create(0.5f), eng::CallFunc::create([hand, away] {
            // Puts back what the round changed. Without this the hand would stay faded out and
            // keep the pressed picture in every later round.
            hand->setPosition(away);
            hand->setTexture("zhi.png");
            hand->setOpacity(255);
        }))));
}
