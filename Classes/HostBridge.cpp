#include "Classes/HostBridge.h"

#include <algorithm>

#include "Classes/AdUtil.h"
#include "Classes/UserBehaviorActive.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"

namespace {

using Method = HostInterface::Method;

// The text is used for the log line in lookUp alone; calls are chosen by the enum value. A new
// enumerator needs a case here, or its absence is logged as "?".
const char* methodName(Method method) {
    switch (method) {
        case Method::createAndloadBanner:
            return "bidder/BidBannerAd.createAndloadBanner";
        case Method::interstitialLoadAd:
            return "bidder/BidInterstitialAd.loadAd";
        case Method::interstitialShowAd:
            return "bidder/BidInterstitialAd.showAd";
        case Method::videoLoadAd:
            return "bidder/BidVideoAd.loadAd";
        case Method::videoShowAd:
            return "bidder/BidVideoAd.showAd";
        case Method::openUrl:
            return "openUrl";
        case Method::getRomoteCfg:
            return "getRomoteCfg";
        case Method::vibrate:
            return "vibrate";
        case Method::getFromhttp:
            return "qvinter/InitDataUtil.getFromhttp";
        case Method::getZipIsComplete:
            return "qvinter/InitDataUtil.getZipIsComplete";
        case Method::getGgId:
            return "qvinter/localInfoUtil.getGgId";
        case Method::getlocalInfo:
            return "qvinter/localInfoUtil.getlocalInfo";
        case Method::getRandomUdidAndPackName:
            return "qvinter/localInfoUtil.getRandomUdidAndPackName";
        case Method::loggerStringEvent:
            return "userreport/FireBaseLoggerUtils.loggerStringEvent";
        case Method::houseAdReportUrl:
            return "qvinter/InitDataUtil.houseAdReportUrl";
    }
    return "?";
}

// Takes one flat list with the event name first and each key directly before its value, so one
// pair gives three entries: event, k1, v1. The FirebaseLoggerStringEvent functions differ just in
// how many pairs they put in.
void logEvent(std::vector<std::string> nameAndPairs) {
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::loggerStringEvent))
        host->loggerStringEvent(nameAndPairs);
}

// A house-ad answer with nobody listening is dropped with one line.
template <class Slot, class... Args>
void deliverHouseAd(const Slot& slot, const char* entry, const Args&... args) {
    // An empty std::function throws when called, so the slot is tested first. The arguments go on
    // as const references; a receiver that needs them later has to copy them.
    if (slot)
        slot(args...);
    else
        LOG_WARN("host callback %s: no house-ad receiver", entry);
}

}  // namespace

HostBridge* HostBridge::getInstance() {
    // Built on first use and not deleted, so the pointer stays valid for code that runs during
    // shutdown.
    static HostBridge* const instance = new HostBridge();
    return instance;
}

HostInterface* HostBridge::lookUp(Method method) {
    if (host_ && host_->provides(method)) return host_;
    if (std::find(reported_.begin(), reported_.end(), method) == reported_.end()) {
        reported_.push_back(method);
        // A missing host call is no fault (a desktop without a house-ad feed): one info line.
        LOG_INFO("host method %s not found; skipped", methodName(method));
    }
    return nullptr;
}

bool hasBanner() {
    const HostInterface* host = HostBridge::getInstance()->getHost();
    return host && host->provides(Method::createAndloadBanner) && host->showsBanner();
}

void createAndloadBanner() {
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::createAndloadBanner))
        host->createAndloadBanner();
}

void loadAd(HostInterface::AdKind kind) {
    // Loading an interstitial and loading a video are separate methods to provides(), so a host
    // may offer one without the other, and each has its own log line when absent.
    const Method method =
        kind == HostInterface::AdKind::Interstitial ? Method::interstitialLoadAd : Method::videoLoadAd;
    if (HostInterface* host = HostBridge::getInstance()->lookUp(method)) host->loadAd(kind);
}

void showAd(HostInterface::AdKind kind) {
    // The same choice as in loadAd, but with the show methods: a host that can load a kind of ad
    // may still lack the method to show it.
    const Method method =
        kind == HostInterface::AdKind::Interstitial ? Method::interstitialShowAd : Method::videoShowAd;
    if (HostInterface* host = HostBridge::getInstance()->lookUp(method)) host->showAd(kind);
}

void openUrl(const std::string& link) {
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::openUrl)) host->openUrl(link);
}

void jumpGp(const std::string& link) {
    openUrl(link);
}

int getRomoteCfg(const std::string& key) {
    // This start value is what callers get when the method is missing, so they cannot tell it from
    // a host that answered 0.
    int value = 0;
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::getRomoteCfg))
        value = host->getRomoteCfg(key);
    LOG_INFO("Rcf的返回值是%d", value);
    return value;
}

void doVibrate(long long milliseconds) {
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::vibrate)) host->vibrate(milliseconds);
}

void getGgId() {
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::getGgId)) host->getGgId();
}

void getLocalInfo() {
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::getlocalInfo)) host->getlocalInfo();
}

void getUdid() {
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::getRandomUdidAndPackName))
        host->getRandomUdidAndPackName();
}

void getPackNameFromHttp(const std::string& name, const std::string& screenSize, const std::string& country,
                         const std::string& lang, const std::string& googleId, const std::string& userId,
                         const std::string& life, const std::string& level) {
    // The host receives the eight texts by position alone, so their order is part of the contract:
    // reordering them would still compile but hand over wrong values.
    if (HostInterface* host = HostBridge::getInstance()->lookUp(Method::getFromhttp))
        host->getFromhttp({name, screenSize, country, lang, googleId, userId, life, level});
}

bool getZipIsComplete(const std::string& zipPath, const std::string& check) {
    HostInterface* host = HostBridge::getInstance()->lookUp(Method::getZipIsComplete);
    // The null test comes first, so the archive check runs just when a host provides it.
    return host && host->getZipIsComplete(zipPath, check);
}

std::string getHouseAdReportUrl() {
    HostInterface* host = HostBridge::getInstance()->lookUp(Method::houseAdReportUrl);
    return host ? host->houseAdReportUrl() : std::string();
}

void FirebaseLoggerStringEvent0(const std::string& event) {
    logEvent({event});
}

void FirebaseLoggerStringEvent1(const std::string& event, const std::string& k1, const std::string& v1) {
    logEvent({event, k1, v1});
}

void FirebaseLoggerStringEvent3(const std::string& event, const std::string& k1, const std::string& v1,
                                const std::string& k2, const std::string& v2, const std::string& k3,
                                const std::string& v3) {
    logEvent({event, k1, v1, k2, v2, k3, v3});
}

void FirebaseLoggerStringEvent4(const std::string& event, const std::string& k1, const std::string& v1,
                                const std::string& k2, const std::string& v2, const std::string& k3,
                                const std::string& v3, const std::string& k4, const std::string& v4) {
    logEvent({event, k1, v1, k2, v2, k3, v3, k4, v4});
}

void FirebaseLoggerStringEvent7(const std::string& event, const std::string& k1, const std::string& v1,
                                const std::string& k2, const std::string& v2, const std::string& k3,
                                const std::string& v3, const std::string& k4, const std::string& v4,
                                const std::string& k5, const std::string& v5, const std::string& k6,
                                const std::string& v6, const std::string& k7, const std::string& v7) {
    // Seven pairs after the name make fifteen entries; a key swapped with its value would go
    // unnoticed by the compiler, as all are strings.
    logEvent({event, k1, v1, k2, v2, k3, v3, k4, v4, k5, v5, k6, v6, k7, v7});
}

void nativeGiveReward() {
    // The event carries no data, so a listener must know by itself which reward is due.
    eng::Director::getInstance()->getEventDispatcher().dispatchCustomEvent("getReward");
}

void nativeInterLoaded() {
    // A count and not a flag: two loads reported before any is used leave it two higher.
    ++AdUtil::getInstance()->interReadyCount;
}

void nativeVideoLoaded() {
    ++AdUtil::getInstance()->videoReadyCount;
}

// Takes the host's call and changes nothing in the game.
void nativeshowInterSuccess() {}

void nativebackToc(const std::vector<std::string>& links, const std::vector<std::string>& checks,
                   const std::vector<std::string>& names, const std::vector<std::string>& ids, int first,
                   int second, int third) {
    // The four lists and three numbers pass through unchecked; the receiver has to cope with lists
    // of unequal length.
    deliverHouseAd(HostBridge::getInstance()->houseAds.backToc, "nativebackToc", links, checks, names, ids,
                   first, second, third);
}

void placeInfoCallBack(const std::string& lang, const std::string& country, const std::string& userId,
                       const std::string& packageName) {
    deliverHouseAd(HostBridge::getInstance()->houseAds.placeInfo, "placeInfoCallBack", lang, country, userId,
                   packageName);
}

void GgIdCallBack(const std::string& googleId) {
    // This id goes to the house-ad slot, while the one from nativeGetGoogleId goes to
    // UserBehaviorActive; neither callback updates the other's copy.
    deliverHouseAd(HostBridge::getInstance()->houseAds.ggId, "GgIdCallBack", googleId);
}

void udidCallBack(const std::string& sign) {
    deliverHouseAd(HostBridge::getInstance()->houseAds.udid, "udidCallBack", sign);
}

void nativeGetGoogleId(const std::string& id) {
    UserBehaviorActive::instance()->setGoogleId(id);
}

void nativeGetInstanceId(const std::string& id) {
    UserBehaviorActive::instance()->setInstanceId(id);
}
