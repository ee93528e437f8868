#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

// The phone-side host as the game sees it. Every call names one host method; a host that does not
// have a method says so through provides(), and the game then skips the call silently (one log line
// per method for the whole run), as when a method look-up fails on the phone.
class HostInterface {
  public:
    enum class Method {
        createAndloadBanner,
        interstitialLoadAd,
        interstitialShowAd,
        videoLoadAd,
        videoShowAd,
        openUrl,
        getRomoteCfg,
        vibrate,
        getFromhttp,
        getZipIsComplete,
        getGgId,
        getlocalInfo,
        getRandomUdidAndPackName,
        loggerStringEvent,
        houseAdReportUrl,
    };
    enum class AdKind { Interstitial, Video };

    virtual ~HostInterface() = default;
    virtual bool provides(Method method) const = 0;

    virtual void createAndloadBanner() = 0;
    // Whether createAndloadBanner puts a banner up (the hall keeps its strip free for it).
    virtual bool showsBanner() const { return true; }
    // Readiness comes back by nativeInterLoaded / nativeVideoLoaded.
    virtual void loadAd(AdKind kind) = 0;
    virtual void showAd(AdKind kind) = 0;
    virtual void openUrl(const std::string& link) = 0;
    virtual int getRomoteCfg(const std::string& key) = 0;
    virtual void vibrate(long long milliseconds) = 0;
    // House-ad query; the answer comes back by nativebackToc.
    virtual void getFromhttp(const std::array<std::string, 8>& query) = 0;
    virtual bool getZipIsComplete(const std::string& zipPath, const std::string& check) = 0;
    // Answered by GgIdCallBack, placeInfoCallBack and udidCallBack.
    virtual void getGgId() = 0;
    virtual void getlocalInfo() = 0;
    virtual void getRandomUdidAndPackName() = 0;
    // The event name, then key, value pairs.
    virtual void loggerStringEvent(const std::vector<std::string>& nameAndPairs) = 0;
    // Where house-ad shows and clicks are reported (an http(s) URL).
    virtual std::string houseAdReportUrl() = 0;
};

// Receivers of the house-ad answers; the house-ad service fills the slots it listens to.
struct HouseAdReceiver {
    std::function<void(const std::vector<std::string>& links, const std::vector<std::string>& checks,
                       const std::vector<std::string>& names, const std::vector<std::string>& ids, int first,
                       int second, int third)>
        backToc;
    std::function<void(const std::string& lang, const std::string& country, const std::string& userId,
                       const std::string& packageName)>
        placeInfo;
    std::function<void(const std::string& googleId)> ggId;
    std::function<void(const std::string& sign)> udid;
};

// Where the game finds its host. Main thread only.
class HostBridge {
  public:
    static HostBridge* getInstance();

    // Not owned; null detaches (every call is then skipped).
    void setHost(HostInterface* host) { host_ = host; }
    HostInterface* getHost() const { return host_; }
    // The host when it has the method, else null after one log line per method.
    HostInterface* lookUp(HostInterface::Method method);

    HouseAdReceiver houseAds;

  private:
    HostBridge() = default;
    HostInterface* host_ = nullptr;
    std::vector<HostInterface::Method> reported_;  // methods whose absence was logged
};

// Game side: one plain function per host call; a missing method leaves its effect out.
void createAndloadBanner();
// Whether the host has a banner to show, so the hall keeps its strip for it.
bool hasBanner();
void loadAd(HostInterface::AdKind kind);
void showAd(HostInterface::AdKind kind);
void openUrl(const std::string& link);
void jumpGp(const std::string& link);
// The host's int for key, 0 without a host; every answer goes to the log.
int getRomoteCfg(const std::string& key);
void doVibrate(long long milliseconds);
void getGgId();
void getLocalInfo();
void getUdid();
void getPackNameFromHttp(const std::string& name, const std::string& screenSize, const std::string& country,
                         const std::string& lang, const std::string& googleId, const std::string& userId,
                         const std::string& life, const std::string& level);
// False without a host: the archive is then treated as damaged.
bool getZipIsComplete(const std::string& zipPath, const std::string& check);
// The house-ad report endpoint; empty without a host (no reports are sent then).
std::string getHouseAdReportUrl();
void FirebaseLoggerStringEvent0(const std::string& event);
void FirebaseLoggerStringEvent1(const std::string& event, const std::string& k1, const std::string& v1);
void FirebaseLoggerStringEvent3(const std::string& event, const std::string& k1, const std::string& v1,
                                const std::string& k2, const std::string& v2, const std::string& k3,
                                const std::string& v3);
void FirebaseLoggerStringEvent4(const std::string& event, const std::string& k1, const std::string& v1,
                                const std::string& k2, const std::string& v2, const std::string& k3,
                                const std::string& v3, const std::string& k4, const std::string& v4);
void FirebaseLoggerStringEvent7(const std::string& event, const std::string& k1, const std::string& v1,
                                const std::string& k2, const std::string& v2, const std::string& k3,
                                const std::string& v3, const std::string& k4, const std::string& v4,
                                const std::string& k5, const std::string& v5, const std::string& k6,
                                const std::string& v6, const std::string& k7, const std::string& v7);

// Callbacks from the host. They act at once: a host calls them on the game's thread (one that runs
// elsewhere posts them through the Director's task queue).
void nativeGiveReward();
void nativeInterLoaded();
void nativeVideoLoaded();
void nativeshowInterSuccess();
void nativebackToc(const std::vector<std::string>& links, const std::vector<std::string>& checks,
                   const std::vector<std::string>& names, const std::vector<std::string>& ids, int first,
                   int second, int third);
void placeInfoCallBack(const std::string& lang, const std::string& country, const std::string& userId,
                       const std::string& packageName);
void GgIdCallBack(const std::string& googleId);
void udidCallBack(const std::string& sign);
void nativeGetGoogleId(const std::string& id);
void nativeGetInstanceId(const std::string& id);
