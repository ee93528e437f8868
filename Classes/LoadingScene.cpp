/*
 * Runs two things side by side: requests for pictures and sounds, whose callbacks count
 * completions, and a ticker that moves the bar 2 % a step and reads one warm-up file with it. The
 * ticker, the per-frame update and a five-second timer all call trySwitch, which does nothing
 * until the bar shows 100. The bar therefore decides when the game scene comes, and requests still
 * open do not hold it back. The counters are shared with the callbacks through weak pointers, so a
 * late one finds nothing to change.
 */
#include "Classes/LoadingScene.h"

#include <cstdio>
#include <cstdlib>

#include "Classes/FrameBackdrop.h"
#include "Classes/GameScene.h"
#include "Classes/UserBehaviorReport.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/Application.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/audio/AudioEngine.h"

namespace {

// Must divide 100 evenly, since tickerStep and trySwitch test for exactly 100: steps of 3 would go
// from 99 to 102 and never switch.
constexpr int kPercentStep = 2;
constexpr int kSteps = 100 / kPercentStep;
constexpr float kTickerDelay = 0.005f;
constexpr float kJumpDelay = 5.0f;
constexpr float kClipAlphaThreshold = 0.05f;

// The pictures only this screen shows.
const char* const kOwnPictures[] = {"j_jiesuan1.jpg", "loadinglogo.png", "loading1.png", "loading2.png"};

// A picture of the screen, added on top of what is there; a missing one is left out (the texture
// cache has logged it).
eng::Sprite* addPicture(eng::Node* parent, const char* file) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (sprite) parent->addChild(sprite);
    return sprite;
}

}  // namespace

LoadingScene::~LoadingScene() {
    // The cache is asked for its existing instance, and when there is none there is nothing to
    // remove.
    if (eng::TextureCache* cache = eng::TextureCache::peekInstance())
        for (const char* picture : kOwnPictures) cache->removeTextureForKey(picture);
}

LoadingScene::Loaders LoadingScene::engineLoaders() {
    Loaders loaders;
    loaders.image = [](const std::string& file, std::function<void()> done) {
        // The texture is ignored, so a picture that failed counts as finished just like one that
        // loaded.
        eng::TextureCache::getInstance().addImageAsync(file, [done](eng::Texture2D*) { done(); });
    };
    loaders.sound = [](const std::string& file, std::function<void(bool)> done) {
        eng::AudioEngine::preload(file, std::move(done));
    };
    loaders.warmUp = [](const WarmUp& ahead) {
        switch (ahead.kind) {
            case WarmUp::Kind::Picture:
                eng::SpriteFrameCache::getInstance().getFrameForPicture(ahead.file);
                break;
            case WarmUp::Kind::Sheet:
                eng::SpriteFrameCache::getInstance().addSpriteFramesWithFile(ahead.file);
                break;
            case WarmUp::Kind::Particles:
                eng::ParticleConfig::load(ahead.file);
                break;
        }
    };
    return loaders;
}

namespace {
// The picture atlases' plists without ".plist".
std::vector<std::string> atlasNames() {
    std::vector<std::string> names;
    for (const std::string& plist : eng::SpriteFrameCache::getInstance().getPictureAtlases())
        names.push_back(plist.substr(0, plist.rfind('.')));
    return names;
}
}  // namespace

const std::vector<std::string>& LoadingScene::imageList() {
    // Built on the first call and fixed from then on, so the atlases must be known to the frame
    // cache by then. update compares its counter with this size, which therefore may not change
    // during loading.
    static const std::vector<std::string> images = [] {
        std::vector<std::string> list = {"baozha", "dicedui", "diu",    "drop",   "guanghuang", "huang",
                                         "man",    "pigPlay", "Rocket", "shaizi", "steak"};
        for (const std::string& atlas : atlasNames()) list.push_back(atlas);
        return list;
    }();
    return images;
}

const std::vector<std::string>& LoadingScene::soundList() {
    static const std::vector<std::string> sounds = {"daodan",         "xiaoyazichuxian1",
                                                    "stage",          "shaizizhuandong",
                                                    "pojilu",         "shaizifangxia",
                                                    "shaizipolie",    "mofangbaozha",
                                                    "jindong",        "meipijilu",
                                                    "hechengdiaoluo", "huang",
                                                    "dianji",         "diushaizi",
                                                    "daojishi",       "zhadan",
                                                    "chuizi",         "daojudaodandiaoluo",
                                                    "youxiadaoju",    "getcoin",
                                                    "tntpush",        "rkt",
                                                    "signGet",        "fatiao",
                                                    "starttask",      "tasklose",
                                                    "taskwin"};
    return sounds;
}

const std::vector<LoadingScene::WarmUp>& LoadingScene::warmUpList() {
    using Kind = WarmUp::Kind;
    // Holds 32 files plus one for each atlas. The bar takes 50 steps and reads one file in each,
    // so with more than 18 atlases the last ones would not be read ahead.
    static const std::vector<WarmUp> files = [] {
        std::vector<WarmUp> list = {{Kind::Sheet, "coin.plist"},          {Kind::Sheet, "drop.plist"},
                                    {Kind::Sheet, "huang.plist"},         {Kind::Sheet, "suikuai.plist"},
                                    {Kind::Particles, "CoinStar.plist"},  {Kind::Picture, "tishi.png"},
                                    {Kind::Picture, "ui1/jintouying.png"}};
        for (const char* word : {"good", "cool", "fancy", "awesome"})
            list.push_back({Kind::Picture, std::string("lianxiao_") + word + ".png"});
        // Value 3 adds "ui1/dice3_1.png", "ui1/fei3.png" and "ui1/luminescence3_1.png".
        for (int value = 1; value <= 7; ++value) {
            const std::string n = std::to_string(value);
            for (const std::string& picture :
                 {"ui1/dice" + n + "_1.png", "ui1/fei" + n + ".png", "ui1/luminescence" + n + "_1.png"})
                list.push_back({Kind::Picture, picture});
        }
        // Last, so that their pictures have been decoded on the loader thread by then.
        for (const std::string& atlas : atlasNames()) list.push_back({Kind::Sheet, atlas + ".plist"});
        return list;
    }();
    return files;
}

eng::Scene* LoadingScene::createScene(Loaders loaders) {
    eng::Scene* scene = eng::Scene::create();
    LoadingScene* layer = create(std::move(loaders));
    if (!scene || !layer) return nullptr;
    layer->setName("bg");
    scene->addChild(layer, 1);
    return scene;
}

LoadingScene* LoadingScene::create(Loaders loaders) {
    return eng::createAutoreleased<LoadingScene>(std::move(loaders));
}

bool LoadingScene::init(Loaders loaders) {
    if (!eng::Layer::init()) return false;
    // The piece generator and the item effects draw from the C generator.
    std::srand(static_cast<unsigned>(eng::WallClock::get().nowSeconds()));
    scheduleUpdate();
    requestLoads(loaders);
    buildScreen();
    startTicker();
    // After five seconds the polling for finished requests ends. If the bar is still short of 100
    // the call changes nothing, and the ticker makes the switch when it gets there.
    scheduleOnce(
        [this](float) {
            unscheduleUpdate();
            trySwitch(100);
        },
        kJumpDelay, "jump");
    return true;
}

void LoadingScene::requestLoads(const Loaders& loaders) {
    // Copied because the ticker calls it long after init's parameter has gone.
    warmUp_ = loaders.warmUp;
    UserBehaviorReport* report = UserBehaviorReport::getInstance();
    report->FirebaseLogS("start_loading");
    report->FirebaseLogS("start_imageloading");
    // The callbacks capture this and not the layer: once the layer is destroyed its Progress goes
    // too, lock gives null and the completion is dropped.
    const std::weak_ptr<Progress> progress = progress_;
    for (const std::string& name : imageList()) {
        loaders.image(name + ".png", [progress] {
            if (std::shared_ptr<Progress> p = progress.lock()) ++p->imagesLoaded;
        });
    }
    report->FirebaseLogS("start_audioloading");
    for (const std::string& name : soundList()) {
        const std::string file = name + ".mp3";
        // A failed sound is logged but still counted, otherwise one missing file would keep update
        // from ever seeing the list as complete.
        loaders.sound(file, [progress, file](bool ok) {
            LOG_INFO("%s preload %s", file.c_str(), ok ? "succeed" : "failed");
            if (std::shared_ptr<Progress> p = progress.lock()) ++p->soundsLoaded;
        });
    }
}

void LoadingScene::buildScreen() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Vec2 origin = eng::Director::getInstance()->getVisibleOrigin();
    const float midX = visible.width / 2, midY = visible.height / 2;

    if (eng::Sprite* backdrop = addPicture(this, kOwnPictures[0])) {
        backdrop->setPosition({origin.x + midX, origin.y + midY});
        if (FrameBackdrop* bands = FrameBackdrop::create(kOwnPictures[0]))
            addChild(bands, FrameBackdrop::kOnTop);
    }
    if (eng::Sprite* logo = addPicture(this, kOwnPictures[1]))
        logo->setPosition({midX, midY + logo->getContentSize().height - 50});
    eng::Sprite* frame = addPicture(this, kOwnPictures[2]);
    if (frame) frame->setPosition({midX, midY - 50});
    // Zero without a frame, which puts the label 30 below the middle; a frame 80 high puts it 40 -
    // 30 = 10 above.
    const float frameHeight = frame ? frame->getContentSize().height : 0;

    percentLabel_ = eng::Label::createWithBMFont("Font10.fnt", "0%");
    if (percentLabel_) {
        percentLabel_->setPosition({midX, midY + frameHeight / 2 - 30});
        addChild(percentLabel_);
    }

    // The fill slides in from the left under a mask of its own shape.
    barFill_ = eng::Sprite::create(kOwnPictures[3]);
    // A second sprite of the same picture, because the mask has to stay in place while the fill
    // moves beneath it.
    eng::Sprite* mask = eng::Sprite::create(kOwnPictures[3]);
    if (!frame || !barFill_ || !mask) {
        LOG_WARN("loading scene: the progress bar's pictures are missing");
        // The fill has no parent to keep it alive at this point, so the pointer is cleared;
        // tickerStep then moves only the percentage.
        barFill_ = nullptr;
        return;
    }
    eng::ClippingNode* clip = eng::ClippingNode::create(mask);
    clip->setAlphaThreshold(kClipAlphaThreshold);
    const eng::Size frameSize = frame->getContentSize();
    clip->setPosition({frameSize.width / 2, frameSize.height / 2 + 5});
    clip->setContentSize(barFill_->getContentSize());
    // Starts one full width to the left, wholly outside the mask. With a width of 500 it goes from
    // -500 by 10 a step and reaches 0 after 50 steps, together with 100 %.
    barFill_->setPositionX(-barFill_->getContentSize().width);
    clip->addChild(barFill_);
    frame->addChild(clip);
}

void LoadingScene::startTicker() {
    runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(kTickerDelay), eng::CallFunc::create([this] { tickerStep(); }))));
}

void LoadingScene::tickerStep() {
    // Tested before the increment, so 50 rounds raise the figure to 100 and the 51st stops the
    // ticker and switches.
    if (shownPercent_ == 100) {
        stopAllActions();
        showPercent();
        trySwitch(100);
        return;
    }
    shownPercent_ += kPercentStep;
    showPercent();
    // The index moves on with each read, so no entry is read twice, and steps after the end of the
    // list only move the bar.
    if (warmUp_ && warmedUp_ < warmUpList().size()) warmUp_(warmUpList()[warmedUp_++]);
    if (barFill_)
        barFill_->setPositionX(barFill_->getPositionX() + barFill_->getContentSize().width / kSteps);
}

void LoadingScene::showPercent() {
    if (!percentLabel_) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d%s", shownPercent_, "%");
    percentLabel_->setString(text);
}

void LoadingScene::update(float) {
    // Equality holds only if each request calls done exactly once; a second call would carry the
    // counter past the size and the test would fail from then on.
    const bool imagesDone = progress_->imagesLoaded == static_cast<int>(imageList().size());
    const bool soundsDone = progress_->soundsLoaded == static_cast<int>(soundList().size());
    if (!imagesDone || !soundsDone) return;
    // Polling ends here even if the bar is below 100; trySwitch then returns at once and the
    // ticker's last round does the work.
    unscheduleUpdate();
    trySwitch(100);
}

void LoadingScene::trySwitch(int value) {
    if (value != 100 || shownPercent_ != 100 || switched_) return;
    // Set before the game scene is built, so another caller cannot build a second one. It stays
    // set when building fails, so there is no second try.
    switched_ = true;
    UserBehaviorReport::getInstance()->FirebaseLogS("end_loading");
    eng::AudioEngine::uncacheAll();
    GameScene* game = GameScene::create();
    if (!game) {
        LOG_ERROR("loading scene: the game scene could not be built");
        // With no game scene to go to, the director is ended with an exit code and this screen is
        // not replaced.
        eng::Director::getInstance()->end(eng::kExitCannotStart);
        return;
    }
    // Kept as the last statement, since replacing the scene may let go of this layer.
    eng::Director::getInstance()->replaceScene(game);
}
