#include "Classes/SpecialEfficiency.h"

#include "engine/actions/Actions.h"
#include "engine/nodes/Animation.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/Random.h"

namespace {

// prefix + i + ".png" for i from `first` to `last` by `step` (none when `last` lies the other way).
std::vector<std::string> numberedFrames(const std::string& prefix, int first, int last, int step = 1) {
    std::vector<std::string> names;
    for (int i = first; step > 0 ? i <= last : i >= last; i += step)
        names.push_back(prefix + std::to_string(i) + ".png");
    return names;
}

// "<base><c>_" for the per-colour sheets.
std::string colourPrefix(const char* base, int c) { return base + std::to_string(c) + "_"; }

// Frames 19-22, 34-37 and 48-51 of the spin come from the second strip in one of its two looks.
bool fromSecondStrip(int frame) {
    return (frame >= 19 && frame <= 22) || (frame >= 34 && frame <= 37) || (frame >= 48 && frame <= 51);
}

constexpr int kMagicBoxFirst = 16, kMagicBoxLast = 60;

}  // namespace

SpecialEfficiency* SpecialEfficiency::instance() {
    static SpecialEfficiency library;
    return &library;
}

eng::Animate* SpecialEfficiency::frameAnimation(const char* sheet, const std::vector<std::string>& names,
                                                float units, float unit) {
    eng::Animation* animation = eng::Animation::create();
    animation->setDelayPerUnit(unit);
    eng::SpriteFrameCache& cache = eng::SpriteFrameCache::getInstance();
    if (cache.addSpriteFramesWithFile(sheet))
        for (const std::string& name : names) animation->addSpriteFrame(cache.getSpriteFrameByName(name), units);
    return eng::Animate::create(animation);
}

eng::Animate* SpecialEfficiency::diuFunc(int c) {
    if (c < 1 || c > 7) c = 1;
    return frameAnimation("diu.plist", numberedFrames(colourPrefix("diu", c), 1, 8), 0.15f, 0.3f);
}

eng::Animate* SpecialEfficiency::baozhaFunc(int c) {
    return frameAnimation("baozha.plist", numberedFrames(colourPrefix("bao", c), 1, 8), 0.18f, 0.3f);
}

eng::Animate* SpecialEfficiency::coinFunc() {
    return frameAnimation("coin.plist", numberedFrames("j_zhuan", 1, 20), 0.2f, 0.1f);
}

eng::Animate* SpecialEfficiency::suikuaiFunc(int c) {
    return frameAnimation("suikuai.plist", numberedFrames(colourPrefix("suikuai", c), 1, 28), 0.18f, 0.3f);
}

eng::Animate* SpecialEfficiency::magicBoxRepeat() {
    // One of two looks, even odds: all frames from the first strip, or some from the second.
    const bool firstStripOnly = eng::Random::uniformInt(0, 1) == 1;
    std::vector<std::string> names;
    for (int i = kMagicBoxFirst; i <= kMagicBoxLast; ++i)
        names.push_back((!firstStripOnly && fromSecondStrip(i) ? "zhuand2_" : "zhuand1_") + std::to_string(i) +
                        ".png");
    return frameAnimation("shaizi.plist", names, 0.3f, 0.2f);
}

eng::Animate* SpecialEfficiency::magicBoxRota() {
    return frameAnimation("shaizi.plist", numberedFrames("zhuand1_", 1, 15), 0.3f, 0.2f);
}

eng::Animate* SpecialEfficiency::rocketRepeat(int d) {
    struct Direction {
        const char* prefix;
        int first, last, step;
    };
    static const Direction kDirections[] = {
        {"d_shang1_", 1, 20, 1}, {"d_xia1_", 20, 1, -1}, {"d_zuo1_", 1, 20, 1}, {"d_you1_", 20, 1, -1}};
    std::vector<std::string> names;
    if (d >= 1 && d <= 4) {
        const Direction& dir = kDirections[d - 1];
        names = numberedFrames(dir.prefix, dir.first, dir.last, dir.step);
    }
    return frameAnimation("Rocket.plist", names, 0.2f, 0.2f);
}

eng::Animate* SpecialEfficiency::guangHuangFunc(int c) {
    if (c < 1 || c > 7) c = 1;
    return frameAnimation("guanghuang.plist", numberedFrames(colourPrefix("huang", c), 1, 12), 0.1f, 0.2f);
}

eng::Animate* SpecialEfficiency::dropFunc(int c) {
    return frameAnimation("drop.plist", numberedFrames(colourPrefix("overdiu", c), 1, 8), 0.3f, 0.2f);
}

eng::Animate* SpecialEfficiency::huangFunc(int c) {
    return frameAnimation("huang.plist", numberedFrames(colourPrefix("h", c), 1, 8), 0.1f, 0.3f);
}

eng::Animate* SpecialEfficiency::duckFunc() {
    return frameAnimation("pigPlay.plist", numberedFrames("d_pig_play", 1, 20), 0.2f, 0.3f);
}

eng::Animate* SpecialEfficiency::duckFunc1() {
    return frameAnimation("pigPlay.plist", numberedFrames("d_pig_play", 20, 38), 0.2f, 0.3f);
}

eng::Animate* SpecialEfficiency::manFunc() {
    return frameAnimation("man.plist", numberedFrames("man", 6, 1, -1), 0.4f, 0.2f);
}

eng::Animate* SpecialEfficiency::baseFunc(const std::string& n, int k, float u) {
    return frameAnimation("ItemArmLay.plist", numberedFrames(n + "1_", 1, k), 0.3f, u);
}

eng::Sequence* SpecialEfficiency::armFunc(const std::string& n, int k, float u) {
    return eng::Sequence::create(frameAnimation("ItemArm.plist", numberedFrames(n + "1_", 1, k), 0.3f, u),
                                 eng::RemoveSelf::create());
}

eng::Animate* SpecialEfficiency::tntFunc(const std::string& n, int k, float u) {
    return frameAnimation("TNT.plist", numberedFrames(n + "1_", 1, k), 0.3f, u);
}

eng::Animate* SpecialEfficiency::missileFunc(const std::string& n, int k, float u) {
    // Counts on from 18; past 30 the numbers wrap back to the start of the strip.
    std::vector<std::string> names;
    for (int i = 18; i <= k; ++i) names.push_back(n + "_" + std::to_string(i > 30 ? i - 30 : i) + ".png");
    return frameAnimation("missile.plist", names, 0.3f, u);
}

eng::Animate* SpecialEfficiency::missileFlyFunc(const std::string& n, int k, float u) {
    return frameAnimation("missile.plist", numberedFrames(n + "_", 1, k), 0.3f, u);
}

eng::Sprite* SpecialEfficiency::createDiceWithShadow(int v) {
    eng::Sprite* die = eng::Sprite::create("ui1/dice" + std::to_string(v) + "_1.png");
    eng::Sprite* shadow = eng::Sprite::create(v == 7 ? "dice_projection2_1.png" : "ui1/dice_projection.png");
    const eng::Size& size = die->getContentSize();
    shadow->setPosition(size.width / 2, size.height / 2);
    die->addChild(shadow, -1, "shadow");
    return die;
}

void SpecialEfficiency::addDiceCoin(eng::Node* die) {
    if (!die) return;
    eng::Sprite* coin = eng::Sprite::create("j_icon.png");
    coin->setPosition(12, 25);
    die->addChild(coin, 1, "hasCoin");
}
