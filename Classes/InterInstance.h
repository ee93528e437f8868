#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace eng {
class Node;
struct HttpResponse;
}  // namespace eng

// The house ads: the host names them, each archive is downloaded into the writable folder, checked
// by the host and unpacked there; the end screen then shows a strip of their icons, a tap opens the
// ad's own interstitial, and shows and clicks are reported. Main thread only.
class InterInstance : public eng::Ref {
  public:
    static InterInstance* getInstance();
    static void clearInstance();

    // Downloads over this size are not house ads.
    static constexpr size_t kArchiveMaxBytes = 16u << 20;
    static constexpr size_t kReportMaxBytes = 64u << 10;
    // What one feed can cost the player: ads taken, downloads at a time, and what one archive may
    // unpack to.
    static constexpr size_t kMostAds = 50;
    static constexpr int kMostTransfers = 4;
    static constexpr uint64_t kArchiveMaxUnpackedBytes = 32u << 20;
    static constexpr uint64_t kArchiveMaxEntries = 256;

    // Asks the host for the device's details and, a second later, for the house ads of `name`.
    void initadMap(const std::string& name);
    // The host's answer: the four lists, in step, and its three numbers.
    void backToc(const std::vector<std::string>& links, const std::vector<std::string>& checks,
                 const std::vector<std::string>& names, const std::vector<std::string>& ids, int first,
                 int second, int third);
    // Downloads, checks and unpacks the archive of ad `index`; it joins the ready list when all went
    // well. Downloads wait their turn beyond kMostTransfers at a time.
    void downLoadRes(int index);
    // Opens the house interstitial of ad `index` on the running scene, unless one is up already.
    void doshowInter(int index);
    // Posts `action` ("show" or "click") of the current ad to the report endpoint.
    void upToServer(const std::string& action);
    // The strip of ready icons, centred at `position` on `parent`.
    void addIconList(eng::Node* parent, const eng::Vec2& position);
    // Puts the icon of ready entry `key` into `parent`, cut to the rounded mask.
    void addIcon(eng::Node* parent, const std::string& key);
    bool isWritableExist(const std::string& name) const;
    // The store link of the current ad with the referrer the store hands back to its maker.
    std::string storeLink(const std::string& url) const;

    std::vector<std::string> zipLinks;
    std::vector<std::string> zipChecks;
    std::vector<std::string> adNames;
    std::vector<std::string> adIds;
    int hostNumbers[3] = {300, 50, 10};
    int currentAdId = 0;
    std::vector<std::string> readyList;  // indices as "%d", in order of completion
    bool allReady = false;
    bool iconTapsEnabled = true;
    std::string lang, country, userId, packageName;
    std::string googleId;
    std::string sign;
    std::string screenSize;   // "(%f,%f)"
    std::string placementId;  // "QvOverBanner" once an icon was tapped

    // A strip built by addIconList is shown somewhere under `root`. Only the strips built are looked
    // at (up from each to its root), so a look every few frames does not search the whole scene.
    bool stripUnder(const eng::Node* root);

    static constexpr const char* kInterName = "qvInter";
    static constexpr const char* kStripName = "myScorll";
    static constexpr int kInterZ = 103;

  private:
    InterInstance();
    ~InterInstance() override;
    // Starts waiting downloads while fewer than kMostTransfers run.
    void startDownloads();
    void onArchive(int index, const eng::HttpResponse& response);
    // The archive was checked and unpacked whole (`ready`), or it is left out and its file goes.
    void onUnpacked(int index, const std::string& archive, bool ready);

    // Lets go of the strips nobody else holds: they have left the scene for good.
    void forgetDroppedStrips();

    std::vector<eng::RefPtr<eng::Node>> strips_;  // the strips built, while anything holds them
    std::deque<int> waitingDownloads_;
    int transfers_ = 0;  // downloads under way
    bool toldTooMany_ = false;

    static InterInstance* instance_;
};
