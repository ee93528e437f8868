#pragma once
#include <map>
#include <string>

namespace host {

// `host.json` in the writable folder. Every field is optional; a file that cannot be read as a JSON
// object is logged and the defaults serve, and so does a single field of the wrong type.
struct HostConfig {
    // Remote values answered by getRomoteCfg.
    std::map<std::string, int> remote{
        {"CoinPercent", 10}, {"ShowGradeScore", 1000}, {"BuyItemNum", 1}, {"RwdAddCoinNum", 1000}};
    // Whether the ad networks have something to load.
    bool interstitialFill = true;
    bool videoFill = true;
    // Whether the placeholder banner strip is shown (also --banner).
    bool banner = false;
    // A rewarded card pays once it has been watched this long.
    double rewardedSeconds = 5;
    // The store page opened for the phone store's own links ("market:...").
    std::string storeUrl;
    // Where the house-ad list is fetched from ("" = no house ads).
    std::string houseAdFeed;
    // Where house-ad shows and clicks are posted ("" = not reported).
    std::string houseAdReport;

    // The defaults when the file is absent.
    static HostConfig load(const std::string& path);
};

}  // namespace host
