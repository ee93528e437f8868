#include "Classes/InterInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>

#include "Classes/AdUtil.h"
#include "Classes/GameState.h"
#include "Classes/HostBridge.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/BackgroundJobs.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Http.h"
#include "engine/platform/Log.h"
#include "engine/platform/Zip.h"
#include "engine/ui/ScrollView.h"

InterInstance* InterInstance::instance_ = nullptr;

namespace {

constexpr float kQueryDelay = 1;
constexpr float kRebuildDelay = 9;
constexpr float kFrameFadeSeconds = 0.5f;
constexpr float kFrameGrowSeconds = 0.2f;
constexpr float kFrameSettleSeconds = 0.3f;
constexpr int kFrameZ = 9;
constexpr int kStripZ = 10000;
constexpr int kIconFrameZ = 10;
// The strip's scrolling part ends short of the game's badge at the frame's right end, so icons
// never pass over it; its left end is where a 595-point strip's would be.
const eng::Size kStripSize{480, 119};
constexpr float kStripShift = (480.0f - 595.0f) / 2;
constexpr float kIconStep = 130;
constexpr float kIconFirstX = 74;
constexpr float kIconY = 59;
constexpr float kIconInset = 9;
constexpr float kBadgeInset = 52;  // the icon's corner inside its 118-point frame

bool houseAdsEnabled() {
    return AdUtil::getInstance()->houseAdsEnabled;
}

// A list index sent as text by the host or kept as a ready entry; -1 when it is not one.
int indexOf(const std::string& text, size_t size) {
    // strtol stops at the first character it cannot use, so the whole text is a number only if end
    // reached the terminator. With size 5, "3" gives 3, while "5", "-1", "2x" and an empty text
    // give -1.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 0 || static_cast<size_t>(value) >= size) return -1;
    return static_cast<int>(value);
}

bool isUnder(const eng::Node* node, const eng::Node* root) {
    // The walk starts at the node itself, so a node counts as being under itself.
    for (; node; node = node->getParent())
        if (node == root) return true;
    return false;
}

long long secondsSince(long long start) {
    return static_cast<long long>(eng::WallClock::get().nowSeconds()) - start;
}

}  // namespace

InterInstance* InterInstance::getInstance() {
    // The first call also connects the host's answers, since the constructor fills the house-ad
    // slots; answers that come earlier are dropped with a log line.
    if (!instance_) instance_ = new InterInstance();
    return instance_;
}

void InterInstance::clearInstance() {
    if (instance_) instance_->release();
    instance_ = nullptr;
}

// The slots capture a bare this, so they must not outlive the object; the destructor empties them
// for that reason. Each answer about the device just overwrites its field, to be read when a
// query, a report or a store link is built.
InterInstance::InterInstance() {
    HouseAdReceiver& receiver = HostBridge::getInstance()->houseAds;
    receiver.backToc = [this](const std::vector<std::string>& links, const std::vector<std::string>& checks,
                              const std::vector<std::string>& names, const std::vector<std::string>& ids,
                              int first, int second,
                              int third) { backToc(links, checks, names, ids, first, second, third); };
    receiver.placeInfo = [this](const std::string& hostLang, const std::string& hostCountry,
                                const std::string& hostUser, const std::string& hostPackage) {
        lang = hostLang;
        country = hostCountry;
        userId = hostUser;
        packageName = hostPackage;
    };
    receiver.ggId = [this](const std::string& id) { googleId = id; };
    receiver.udid = [this](const std::string& value) { sign = value; };
}

InterInstance::~InterInstance() {
    HostBridge::getInstance()->houseAds = {};
}

void InterInstance::initadMap(const std::string& name) {
    if (!houseAdsEnabled()) return;
    // An earlier run that ended in the middle of unpacking leaves nothing behind either.
    eng::removeZipStaging(eng::FileUtils::getInstance().getWritablePath());
    getGgId();
    getLocalInfo();
    const eng::Size& frame = eng::Director::getInstance()->getFrameSize();
    char size[96];
    std::snprintf(size, sizeof size, "(%f,%f)", frame.width, frame.height);
    screenSize = size;
    const std::string life = std::to_string(secondsSince(readFirstUpTime()));
    eng::Node* hall = GameState::getInstance()->boardNode.get();
    if (!hall) {
        LOG_WARN("house ads: no hall to ask from; no house ads this run");
        return;
    }
    // The device's details arrive by callback meanwhile; they are read when the query goes out.
    hall->runAction(
        eng::Sequence::create(eng::DelayTime::create(kQueryDelay), eng::CallFunc::create([name, life] {
                                  InterInstance* ads = InterInstance::getInstance();
                                  getPackNameFromHttp(name, ads->screenSize, ads->country, ads->lang,
                                                      ads->googleId, ads->userId, life, "0");
                              })));
}

void InterInstance::backToc(const std::vector<std::string>& links, const std::vector<std::string>& checks,
                            const std::vector<std::string>& names, const std::vector<std::string>& ids,
                            int first, int second, int third) {
    hostNumbers[0] = first;
    hostNumbers[1] = second;
    hostNumbers[2] = third;
    if (!readSetting(SettingsKeys::newInterProtect)) {
        writeSetting(SettingsKeys::newInterProtect, true);
        writeSetting(SettingsKeys::newInterProtectNum, third);
    }
    // A feed may list thousands: the first ones are taken, in step over the four lists.
    const size_t firstNew = adNames.size();
    const size_t offered = std::max({links.size(), checks.size(), names.size(), ids.size()});
    const size_t taken = std::min(offered, kMostAds - std::min(kMostAds, firstNew));
    if (taken < offered && !toldTooMany_) {
        toldTooMany_ = true;
        LOG_WARN("house ads: the host offers %zu more ads; only %zu are taken, the rest ignored", offered,
                 taken);
    }
    auto append = [taken](std::vector<std::string>& to, const std::vector<std::string>& from) {
        to.insert(to.end(), from.begin(),
                  from.begin() + static_cast<std::ptrdiff_t>(std::min(taken, from.size())));
    };
    append(zipLinks, links);
    append(zipChecks, checks);
    append(adNames, names);
    append(adIds, ids);
    for (size_t i = firstNew; i < adNames.size(); ++i) downLoadRes(static_cast<int>(i));
}

void InterInstance::downLoadRes(int index) {
    if (!houseAdsEnabled()) return;
    if (index < 0 || static_cast<size_t>(index) >= zipLinks.size() ||
        static_cast<size_t>(index) >= zipChecks.size()) {
        LOG_WARN("house ads: ad %d has no archive link or check; left out", index);
        return;
    }
    waitingDownloads_.push_back(index);
    startDownloads();
}

void InterInstance::startDownloads() {
    while (transfers_ < kMostTransfers && !waitingDownloads_.empty()) {
        const int index = waitingDownloads_.front();
        waitingDownloads_.pop_front();
        eng::HttpRequest request;
        request.url = zipLinks[index];
        request.tag = "houseAd";
        request.maxBodyBytes = kArchiveMaxBytes;
        char file[32];
        std::snprintf(file, sizeof file, "%d.zip", index);
        request.downloadPath = eng::FileUtils::getInstance().getWritablePath() + file;
        ++transfers_;
        eng::RefPtr<InterInstance> self(this);
        eng::HttpClient::getInstance().send(std::move(request),
                                            [self, index](const eng::HttpResponse& response) {
                                                --self->transfers_;
                                                self->onArchive(index, response);
                                                self->startDownloads();
                                            });
    }
}

void InterInstance::onArchive(int index, const eng::HttpResponse& response) {
    // A failed download leaves no file (the HTTP client has logged why).
    if (response.code != 200 || !response.succeeded) return;
    // The check reads the whole archive and the unpacking writes it out: both off the main thread,
    // so no frame waits for them.
    auto ready = std::make_shared<bool>(false);
    const std::string archive = response.filePath;
    const std::string check = zipChecks[index];
    eng::FileUtils& files = eng::FileUtils::getInstance();
    const std::string folder = files.getWritablePath();
    const std::vector<std::string> kept = files.keptWritableNames();
    eng::RefPtr<InterInstance> self(this);
    eng::BackgroundJobs::getInstance().run(
        [ready, archive, check, folder, kept, index] {
            if (!getZipIsComplete(archive, check)) {
                LOG_WARN("house ads: archive of ad %d failed its check; left out", index);
                return;
            }
            eng::ZipLimits limits;
            limits.totalBytes = kArchiveMaxUnpackedBytes;
            limits.entries = kArchiveMaxEntries;
            // Unpacked whole or not at all: a half-unpacked archive, or one with entries that were
            // refused, would show broken or foreign files.
            *ready = eng::extractZipWhole(archive, folder, limits, kept).ok;
            if (!*ready) LOG_WARN("house ads: archive of ad %d did not unpack whole; left out", index);
        },
        [self, index, archive, ready] { self->onUnpacked(index, archive, *ready); });
}

void InterInstance::onUnpacked(int index, const std::string& archive, bool ready) {
    if (!ready) {
        std::error_code error;
        std::filesystem::remove(archive, error);
        return;
    }
    readyList.push_back(std::to_string(index));
    if (readyList.size() == zipLinks.size()) allReady = true;
}

void InterInstance::doshowInter(int index) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // Finding the name means an interstitial is still on this scene, so a second one is not
    // stacked over it.
    if (!scene || scene->getChildByName(kInterName)) return;
    if (index < 0 || static_cast<size_t>(index) >= adNames.size() ||
        static_cast<size_t>(index) >= adIds.size())
        return;
    // Set before the report below, which sends it as ad_id. atoi gives 0 for a text that does not
    // start with a number.
    currentAdId = std::atoi(adIds[index].c_str());
    eng::Node* inter = LoadlytInstance::getInstance()->load("QvInterstitialAd_" + adNames[index], nullptr);
    if (!inter) {
        LOG_WARN("house ads: no interstitial scene file for \"%s\"", adNames[index].c_str());
        return;
    }
    // The guard at the top finds a showing interstitial by this name, so it has to be set on each
    // one added.
    inter->setName(kInterName);
    scene->addChild(inter, kInterZ);
    upToServer("show");
}

void InterInstance::upToServer(const std::string& action) {
    if (action == "show") getUdid();  // a fresh sign for the reports after this one
    const std::string endpoint = getHouseAdReportUrl();
    if (endpoint.empty()) return;
    // Every value is escaped: the host's and the device's texts may hold '&', '=' or anything else.
    const std::string body = eng::HttpClient::formEncode({
        {"country", country},
        {"lang", lang},
        {"google_id", googleId},
        {"user_id", userId},
        {"ad_id", std::to_string(currentAdId)},
        {"ad_palace_id", placementId},
        {"life_time", std::to_string(secondsSince(std::atoll(readSetting(SettingsKeys::firstUp).c_str())))},
        {"level", "0"},
        {"action", action},
        {"sign", sign},
        {"pkg_name", packageName},
    });
    eng::HttpRequest request;
    request.method = eng::HttpRequest::Method::Post;
    request.url = endpoint;
    request.body = body;
    request.tag = "upToServer";
    request.maxBodyBytes = kReportMaxBytes;
    // The answer is not used: a report that fails is only logged by the HTTP client.
    eng::HttpClient::getInstance().send(std::move(request), {});
}

bool InterInstance::stripUnder(const eng::Node* root) {
    // Dropped strips go first, so the search covers just those that something besides strips_
    // still holds.
    forgetDroppedStrips();
    return root && std::any_of(strips_.begin(), strips_.end(), [root](const eng::RefPtr<eng::Node>& strip) {
               return isUnder(strip.get(), root);
           });
}

void InterInstance::forgetDroppedStrips() {
    // strips_ owns one reference to each strip, so a count of 1 means that no parent or other
    // holder is left. A strip on display has at least 2.
    std::erase_if(strips_,
                  [](const eng::RefPtr<eng::Node>& strip) { return strip->getReferenceCount() == 1; });
}

void InterInstance::addIconList(eng::Node* parent, const eng::Vec2& position) {
    if (!parent) return;
    if (eng::Sprite* frame = eng::Sprite::create("overqvIncon.png")) {
        frame->setPosition(position);
        frame->setScale(1.1f, 1.3f);
        frame->setOpacity(0);
        if (eng::Sprite* icon = eng::Sprite::create("game_icon.png")) {
            icon->setScale(0.9f);
            // The game's own badge, at the shelf's top right corner.
            const eng::Size& shelf = frame->getContentSize();
            icon->setPosition(shelf.width - kBadgeInset, shelf.height - kBadgeInset);
            frame->addChild(icon);
        }
        parent->addChild(frame, kFrameZ, "overLayerBg");
        frame->runAction(
            eng::Spawn::create(eng::FadeIn::create(kFrameFadeSeconds),
                               eng::Sequence::create(eng::ScaleTo::create(kFrameGrowSeconds, 1.2f),
                                                     eng::ScaleTo::create(kFrameSettleSeconds, 1.0f))));
    }

    eng::ScrollView* strip = eng::ScrollView::create();
    strip->setDirection(eng::ScrollView::Direction::Horizontal);
    strip->setBounceEnabled(true);
    strip->setInertiaScrollEnabled(true);
    strip->setScrollBarEnabled(false);
    strip->setContentSize(kStripSize);
    strip->setInnerContainerSize({15 + kIconStep * static_cast<float>(adNames.size()), kStripSize.height});
    strip->setAnchorPoint({0.5f, 0.5f});
    strip->setPosition(position + eng::Vec2(kStripShift, 0));
    parent->addChild(strip, kStripZ, kStripName);
    forgetDroppedStrips();
    strips_.emplace_back(strip);

    for (size_t k = 0; k < readyList.size(); ++k) {
        const std::string key = readyList[k];
        eng::Sprite* frame = eng::Sprite::create("tubiaobiankuang1.png");
        if (!frame) continue;
        frame->setPosition(kIconFirstX + kIconStep * static_cast<float>(k), kIconY);
        strip->addChild(frame, kIconFrameZ, key);
        addIcon(frame, key);
        // Built again once, so the icon's animation starts over while the strip is looked at.
        eng::RefPtr<eng::Sprite> held(frame);
        frame->scheduleOnce(
            [held, key](float) {
                if (eng::Node* old = held->getChildByName(key)) old->removeFromParent();
                InterInstance::getInstance()->addIcon(held.get(), key);
            },
            kRebuildDelay, "rebuild");
    }
}

void InterInstance::addIcon(eng::Node* parent, const std::string& key) {
    // The key is both the child's name and the ad's index as text; one that fits no known ad adds
    // nothing.
    const int index = indexOf(key, adNames.size());
    if (!parent || index < 0) return;
    eng::Sprite* mask = eng::Sprite::create("tubiaobiankuang.png");
    eng::ClippingNode* clip = mask ? eng::ClippingNode::create(mask) : nullptr;
    if (!clip) return;
    const std::string file = "QvIconAd_" + adNames[index];
    // Looks in the writable folder alone, so the load is tried just for an icon that was unpacked
    // there.
    if (!isWritableExist(file + ".json")) return;  // an empty frame
    eng::Node* icon = LoadlytInstance::getInstance()->load(file, nullptr);
    if (!icon) return;
    // The 200-point mask drawn at half size covers the icon's 100 points inside the frame's rim.
    const eng::Size& frame = parent->getContentSize();
    // For a 118-point frame this is (118 - 2 * 9) / 200 = 0.5.
    mask->setScale((frame.width - 2 * kIconInset) / mask->getContentSize().width);
    mask->setPosition(frame.width / 2, frame.height / 2);
    // Only mask pixels with alpha above the threshold let the icon through, so it is cut to the
    // shape drawn in the mask and not to the picture's rectangle.
    clip->setAlphaThreshold(0.05f);
    icon->setName(key);
    icon->setPosition(kIconInset, kIconInset);
    clip->addChild(icon);
    // The negative order draws the icon beneath the frame's own picture, so the rim covers its
    // edges.
    parent->addChild(clip, -1, key);
}

bool InterInstance::isWritableExist(const std::string& name) const {
    std::error_code error;
    // With an error_code, a path that cannot be examined counts as missing and does not throw.
    return std::filesystem::is_regular_file(eng::FileUtils::getInstance().getWritablePath() + name, error);
}

std::string InterInstance::storeLink(const std::string& url) const {
    // The order is fixed, and an empty value still gets its separators, so each part keeps its
    // position: with no language known the text starts "US>>>>".
    const std::string parts[] = {country,     lang, googleId, userId, std::to_string(currentAdId),
                                 packageName, sign};
    std::string referrer;
    for (size_t i = 0; i < std::size(parts); ++i) referrer += (i ? ">>" : "") + parts[i];
    // One escaped query value: a '&' or a space in the device's texts must not break the link.
    return url + "&referrer=" + eng::HttpClient::formEscape(referrer);
}
