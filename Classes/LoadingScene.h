#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace eng {
class Label;
class Sprite;
}  // namespace eng

// The first screen: pictures and sounds load behind a progress bar that fills in steps of 2 %, and
// once the bar shows 100 % the game scene replaces it, exactly once.
class LoadingScene : public eng::Layer {
  public:
    // How a picture or a sound is requested. `done` runs on the main thread once the request has
    // finished, loaded or not; it may come after the loading scene has gone.
    // A file read ahead of its first use (see warmUpList).
    struct WarmUp {
        enum class Kind { Picture, Sheet, Particles } kind;
        std::string file;
    };
    struct Loaders {
        std::function<void(const std::string& file, std::function<void()> done)> image;
        std::function<void(const std::string& file, std::function<void(bool ok)> done)> sound;
        // Reads one file ahead at once, on the main thread (nothing is read ahead when unset).
        std::function<void(const WarmUp& file)> warmUp;
    };
    // The engine's texture cache (asynchronous) and audio engine (preload); the warm-up reads
    // sprite sheets into the frame cache, particle files into theirs and pictures into the texture
    // cache.
    static Loaders engineLoaders();

    // A new scene holding one loading layer, named "bg" at z-order 1.
    static eng::Scene* createScene(Loaders loaders = engineLoaders());
    static LoadingScene* create(Loaders loaders = engineLoaders());
    // The screen's own pictures are shown nowhere else: the texture cache lets them go with it.
    ~LoadingScene() override;
    bool init(Loaders loaders);

    // Base names of what is preloaded, in request order (".png" and ".mp3" are appended).
    static const std::vector<std::string>& imageList();
    static const std::vector<std::string>& soundList();
    // What a merge, its praise word, its debris, its coins and the jar first show, read one file a
    // step of the bar, which has time to spare, so that the run's first merge reads nothing.
    static const std::vector<WarmUp>& warmUpList();

    // Stops the per-frame update once every request has finished, and tries to switch.
    void update(float dt) override;
    // Replaces the running scene by a new game scene when value and the shown percent are both 100,
    // the first time only.
    void trySwitch(int value);

    int getShownPercent() const { return shownPercent_; }
    bool hasSwitched() const { return switched_; }
    int getImagesLoaded() const { return progress_->imagesLoaded; }
    int getSoundsLoaded() const { return progress_->soundsLoaded; }
    eng::Label* getPercentLabel() const { return percentLabel_; }
    eng::Sprite* getBarFill() const { return barFill_; }

  private:
    // Shared with the load callbacks, which may outlive the layer.
    struct Progress {
        int imagesLoaded = 0;
        int soundsLoaded = 0;
    };

    void requestLoads(const Loaders& loaders);
    void buildScreen();
    void startTicker();
    void tickerStep();
    void showPercent();

    std::shared_ptr<Progress> progress_ = std::make_shared<Progress>();
    std::function<void(const WarmUp& file)> warmUp_;
    size_t warmedUp_ = 0;  // files of warmUpList() read so far
    int shownPercent_ = 0;
    bool switched_ = false;
    eng::Label* percentLabel_ = nullptr;  // children of this layer
    eng::Sprite* barFill_ = nullptr;
};
