#pragma once
#include <rapidjson/document.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/HostBridge.h"
#include "engine/core/Ref.h"
#include "engine/platform/Application.h"
#include "host/AdCard.h"
#include "host/AnalyticsLog.h"
#include "host/HostConfig.h"
#include "host/LinkOpener.h"

namespace host {

class AdCardView;

// The SHA-256 of a file in lower-case hex, or "" when it cannot be read.
std::string sha256OfFile(const std::string& path);

// The four lists of nativebackToc and its three numbers, read from a feed.
struct HouseAdList {
    std::vector<std::string> links, checks, names, ids;
    int numbers[3] = {0, 0, 0};
};

// The feed: {"ads": [{"zip": URL, "sha256": HEX, "name": TEXT, "id": TEXT}, ...],
// "numbers": [INT, INT, INT]}; a relative zip URL is taken against the feed's own URL. "" when it
// reads, else the reason the feed is refused.
std::string readHouseAdFeed(const rapidjson::Value& feed, const std::string& feedUrl, HouseAdList& out);

// The host a desktop player has: remote values and ad behaviour from `host.json`, analytics lines
// in `analytics.jsonl`, an anonymous per-installation id, links opened in the browser, vibration
// logged. Every answer reaches the game on a later frame, through the Director's task queue, as a
// phone host's callbacks would.
//
// Ads follow the run's ads mode. Reward / NoReward: a card answers by itself one frame after its
// show, back to back: the app's background handler, the reward (Reward, videos only), then the
// foreground handler. Off: nothing ever loads, so nothing shows. Unset (a window): the card waits
// for the player; the window layer draws adCard(), advances it and calls closeAdCard(). In a
// window, start() puts the host's own window layer (AdCardView: the banner and the cards) over the
// game. While no window layer draws cards (setCardsDrawn), a card closes unpaid at once.
class DesktopHost : public HostInterface {
  public:
    DesktopHost(const std::string& writableDir, const eng::RunConfig& run,
                LinkOpener::Spawner spawner = spawnDetached);
    ~DesktopHost() override;

    // The application whose background and foreground handlers a full-screen card runs (not owned).
    void setApp(eng::AppDelegate* app) { app_ = app; }
    // Hands the analytics ids to the game (on the next frame); in a window, also shows the ads view
    // as the Director's overlay.
    void start();

    const HostConfig& config() const { return config_; }
    const std::string& installationId() const { return installationId_; }
    bool isBannerShown() const { return bannerShown_; }

    // The card on screen in a window, or null.
    AdCard* adCard() { return card_ ? &*card_ : nullptr; }
    void setCardsDrawn(bool drawn) { cardsDrawn_ = drawn; }
    // The player closed the card: it pays if it may, and the game comes back to the foreground.
    void closeAdCard();
    // A key for the card on screen in a window; false when none is up (the key is the game's).
    bool pressKey(const std::string& key);

    bool provides(Method method) const override;
    // A desktop game has no banner unless asked for one.
    bool showsBanner() const override { return bannerWanted_; }
    void createAndloadBanner() override;
    void loadAd(AdKind kind) override;
    void showAd(AdKind kind) override;
    void openUrl(const std::string& link) override;
    int getRomoteCfg(const std::string& key) override;
    void vibrate(long long milliseconds) override;
    void getFromhttp(const std::array<std::string, 8>& query) override;
    bool getZipIsComplete(const std::string& zipPath, const std::string& check) override;
    void getGgId() override;
    void getlocalInfo() override;
    void getRandomUdidAndPackName() override;
    void loggerStringEvent(const std::vector<std::string>& nameAndPairs) override;
    std::string houseAdReportUrl() override;

    static constexpr const char* kPackageName = "org.dicejar.desktop";
    // A house-ad feed is a short list; anything longer is not one.
    static constexpr size_t kFeedMaxBytes = 1u << 20;

  private:
    enum class AdMode { Reward, NoReward, Off, Player };

    // "firstUpTime" and "firstUp" in the settings store, on the first run.
    void recordFirstUp();
    void enterBackground();
    void enterForeground();
    void finishCard(AdKind kind, bool pays);
    // Runs task on the next frame, unless this host is gone by then.
    void later(std::function<void(DesktopHost&)> task);

    std::string writableDir_;
    HostConfig config_;
    AnalyticsLog analytics_;
    LinkOpener links_;
    AdMode adMode_;
    std::string installationId_;
    eng::AppDelegate* app_ = nullptr;
    bool bannerShown_ = false;
    bool bannerWanted_;                // --banner or host.json's "banner", and ads not off
    bool loaded_[2] = {false, false};  // by AdKind
    std::optional<AdCard> card_;
    bool cardsDrawn_ = false;
    bool inWindow_;
    eng::RefPtr<AdCardView> view_;        // in a window, once started
    std::shared_ptr<DesktopHost*> self_;  // expires with the host, so late tasks drop
};

}  // namespace host
