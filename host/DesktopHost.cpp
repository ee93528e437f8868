/*
 * Stands in for the phone's services on the desktop: ads, ids, locale, links, remote values,
 * analytics and the house-ad feed. Most answers to the game go through later(), which posts them
 * to the Director's task queue, so the game gets them after its own call has returned and not at
 * all once the host is gone. An ad runs from loadAd() to showAd(), which sends the game to the
 * background, and ends in finishCard(), which reports the outcome and brings it back. When a
 * player is to watch, the card waits in card_ in between, for AdCardView to draw, advance and
 * close. Settings come from host.json in the writable folder, with the run's options deciding how
 * ads end.
 */
#include "host/DesktopHost.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "Classes/SettingsKeys.h"
#include "engine/core/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Http.h"
#include "engine/platform/Json.h"
#include "engine/platform/Log.h"
#include "engine/platform/StoreFiles.h"
#include "host/AdCardView.h"

namespace host {
namespace {

// The slot of each kind in loaded_.
constexpr size_t kKind(HostInterface::AdKind kind) {
    return kind == HostInterface::AdKind::Interstitial ? 0 : 1;
}

const char* kindName(HostInterface::AdKind kind) {
    return kind == HostInterface::AdKind::Interstitial ? "interstitial" : "rewarded video";
}

// Four draws of 32 bits, each padded to eight digits (0x2a becomes "0000002a"), so the result
// always has the 32 digits isHex32() asks for. The ninth char of the buffer holds the terminator.
std::string randomHex32() {
    std::random_device device;
    std::string out;
    char part[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        out += part;
    }
    return out;
}

bool isHex32(const std::string& text) {
    if (text.size() != 32) return false;
    // The characters are read as unsigned because isxdigit is undefined for negative values.
    for (unsigned char c : text)
        if (!std::isxdigit(c)) return false;
    return true;
}

// The host's own files in the writable folder.
constexpr const char* kConfigFile = "host.json";
constexpr const char* kAnalyticsFile = "analytics.jsonl";
constexpr const char* kInstallationIdFile = "installation-id";

// The id kept in the writable folder; made on the first run. It stays on this machine.
std::string loadInstallationId(const std::string& writableDir) {
    const std::string path = writableDir + kInstallationIdFile;
    std::string text, problem;
    if (eng::readRegularFile(path, 4096, text, problem) == eng::ReadOutcome::Read) {
        // Only the text before the first blank or line end counts, so the newline written below
        // does not spoil the id. A file that holds anything but 32 hex digits there falls through
        // and is replaced by a new id.
        const std::string id = text.substr(0, text.find_first_of(" \t\r\n"));
        if (isHex32(id)) return id;
    } else if (!problem.empty()) {
        LOG_WARN("host: %s %s; a new installation id replaces it", path.c_str(), problem.c_str());
    }
    const std::string id = randomHex32();
    // A failed write is only logged: the id still serves this run, but it is not kept for the
    // next.
    if (const eng::DiskError error = eng::replaceFile(path, id + "\n", false))
        LOG_WARN("host: cannot keep the installation id: %s", error.text().c_str());
    return id;
}

// An empty folder stays empty, since adding a slash would turn it into the root of the disk.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// The language and country of the desktop's locale ("de_AT.UTF-8" -> "de", "AT").
std::pair<std::string, std::string> localeParts() {
    const char* lang = std::getenv("LANG");
    std::string text = lang ? lang : "";
    // The encoding is cut off before the comparison, so "C.UTF-8" also counts as "C" and gives
    // English and US. A locale without a country, such as "de", gives an empty country.
    text = text.substr(0, text.find_first_of(".@"));
    if (text.empty() || text == "C" || text == "POSIX") return {"en", "US"};
    const size_t cut = text.find('_');
    if (cut == std::string::npos) return {text, ""};
    return {text.substr(0, cut), text.substr(cut + 1)};
}

// Takes digits in either case; getZipIsComplete() lowers them before it compares.
bool isHexDigits(const std::string& text, size_t length) {
    return text.size() == length &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Names end up in file names ("QvIconAd_<name>"): plain letters, digits, '_' and '-' only.
bool isPlainName(const std::string& text) {
    // With no dot or slash allowed, a name cannot lead into another folder.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

// Nine digits at most, so that the value always fits a 32-bit int.
bool isDecimalId(const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A missing field, one that is not a string and an empty string all come back as "", so callers
// need a single test. The value passed in must be an object.
std::string textField(const rapidjson::Value& object, const char* field) {
    auto it = object.FindMember(field);
    if (it == object.MemberEnd() || !it->value.IsString()) return "";
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

}  // namespace

// Returns "" when the whole feed was read, otherwise the reason it was refused. One bad ad refuses
// the feed. By then the list may already hold the numbers and earlier ads, so the caller must drop
// it on any reason.
std::string readHouseAdFeed(const rapidjson::Value& feed, const std::string& feedUrl, HouseAdList& out) {
    if (!feed.IsObject()) return "not a JSON object";
    auto ads = feed.FindMember("ads");
    if (ads == feed.MemberEnd() || !ads->value.IsArray()) return "no \"ads\" array";
    auto numbers = feed.FindMember("numbers");
    if (numbers == feed.MemberEnd() || !numbers->value.IsArray() || numbers->value.Size() != 3)
        return "no \"numbers\" array of three";
    for (rapidjson::SizeType i = 0; i < 3; ++i) {
        // GetInt() may only be called on an int, so 1.5, "3" or a value beyond 32 bits is refused
        // first.
        if (!numbers->value[i].IsInt()) return "a number that is not an int";
        out.numbers[i] = numbers->value[i].GetInt();
    }
    for (const rapidjson::Value& ad : ads->value.GetArray()) {
        if (!ad.IsObject()) return "an ad that is not an object";
        const std::string link = eng::HttpClient::resolveUrl(feedUrl, textField(ad, "zip"));
        const std::string check = textField(ad, "sha256");
        const std::string name = textField(ad, "name");
        const std::string id = textField(ad, "id");
        // The raw field is tested as well, because an empty link resolves to the feed's own
        // address and would pass as a web link.
        if (textField(ad, "zip").empty() || !isWebUrl(link)) return "an ad without an http(s) \"zip\"";
        if (!isHexDigits(check, 64)) return "an ad whose \"sha256\" is not 64 hex digits";
        if (!isPlainName(name)) return "an ad whose \"name\" is not letters, digits, '_' and '-'";
        if (!isDecimalId(id)) return "an ad whose \"id\" is not a decimal number";
        // Added only after every check has passed, and to all four lists together, so the same
        // index means the same ad in each.
        out.links.push_back(link);
        out.checks.push_back(check);
        out.names.push_back(name);
        out.ids.push_back(id);
    }
    return "";
}

namespace {

void answerHouseAds(const std::string& feedUrl, const eng::HttpResponse& response) {
    if (!response.succeeded) return;  // the HTTP client has logged why
    rapidjson::Document feed;
    std::string problem;
    HouseAdList list;
    // Both steps report through the same string, so the one test below covers a parse error and a
    // refused feed.
    if (eng::parseJson(response.body, feed, problem)) problem = readHouseAdFeed(feed, feedUrl, list);
    if (!problem.empty()) {
        LOG_WARN("house-ad feed %s refused: %s; no house ads", eng::HttpClient::redactedUrl(feedUrl).c_str(),
                 problem.c_str());
        return;
    }
    nativebackToc(list.links, list.checks, list.names, list.ids, list.numbers[0], list.numbers[1],
                  list.numbers[2]);
}

}  // namespace

// The settings, the analytics log and the installation id are all found through writableDir_,
// which therefore has to be declared before them in the class and already ends in a slash.
DesktopHost::DesktopHost(const std::string& writableDir, const eng::RunConfig& run,
                         LinkOpener::Spawner spawner)
    : writableDir_(withSlash(writableDir)),
      config_(HostConfig::load(writableDir_ + kConfigFile)),
      analytics_(writableDir_ + kAnalyticsFile),
      links_(run.renderMode != eng::RunConfig::RenderMode::Window, std::move(spawner)),
      installationId_(loadInstallationId(writableDir_)),
      inWindow_(run.renderMode == eng::RunConfig::RenderMode::Window),
      self_(std::make_shared<DesktopHost*>(this)) {
    for (const char* own : {kConfigFile, kAnalyticsFile, kInstallationIdFile})
        eng::FileUtils::getInstance().keepWritableName(own);
    using Ads = eng::RunConfig::Ads;
    // A choice given for the run wins. Without one, a run on virtual time pays at once and any
    // other leaves the card to the player.
    if (run.ads)
        adMode_ = *run.ads == Ads::Reward     ? AdMode::Reward
                  : *run.ads == Ads::NoReward ? AdMode::NoReward
                                              : AdMode::Off;
    else  // nobody waits at a headless run's card
        adMode_ = run.isVirtualTime() ? AdMode::Reward : AdMode::Player;
    bannerWanted_ = (run.banner || config_.banner) && adMode_ != AdMode::Off;
}

DesktopHost::~DesktopHost() {
    eng::Director* director = eng::Director::peekInstance();
    // The overlay is cleared only if it is still this host's view; one set by someone else stays.
    // The Director may not exist at this point, hence the null check.
    if (view_ && director && director->getOverlay() == view_.get()) director->setOverlay(nullptr);
}

// The task holds only a weak pointer to self_, which dies with the host, so a task still queued
// then is skipped. The double dereference goes from the shared pointer to the stored DesktopHost*
// and on to the host.
void DesktopHost::later(std::function<void(DesktopHost&)> task) {
    std::weak_ptr<DesktopHost*> self = self_;
    eng::Director::getInstance()->getTaskQueue().post([self, task = std::move(task)] {
        if (auto host = self.lock()) task(**host);
    });
}

void DesktopHost::start() {
    // Only a run in a window gets the view, and only once even if start() is called again. Without
    // setCardsDrawn(true), showAd() would close each player's card unpaid as soon as it came up.
    if (inWindow_ && !view_) {
        view_ = AdCardView::create(*this);
        eng::Director::getInstance()->setOverlay(view_.get());
        setCardsDrawn(true);
    }
    recordFirstUp();
    const std::string id = installationId_;
    later([id](DesktopHost&) {
        nativeGetGoogleId(id);
        nativeGetInstanceId(id);
    });
}

bool DesktopHost::pressKey(const std::string& key) {
    return view_ && view_->pressKey(key);
}

void DesktopHost::recordFirstUp() {
    // The house ads count the player's age from the first run the host saw.
    if (readFirstUpTime() != 0) return;
    // Both keys get the same second, one as a number and the other as text.
    const int64_t now = eng::WallClock::get().nowSeconds();
    writeSetting(SettingsKeys::firstUpTime, now);
    writeSetting(SettingsKeys::firstUp, std::to_string(now));
}

// Answers false only for the two methods whose address is empty in the settings.
bool DesktopHost::provides(Method method) const {
    // The house-ad query and its reports need somewhere to go.
    if (method == Method::getFromhttp) return !config_.houseAdFeed.empty();
    if (method == Method::houseAdReportUrl) return !config_.houseAdReport.empty();
    return true;
}

void DesktopHost::createAndloadBanner() {
    if (!bannerWanted_) {
        LOG_INFO("host: no banner (--banner or \"banner\": true in host.json shows one)");
        return;
    }
    // Only the flag is set here; the view sees it in its next update() and builds the strip.
    bannerShown_ = true;
    LOG_INFO("host: banner shown");
}

void DesktopHost::loadAd(AdKind kind) {
    const bool fill = kind == AdKind::Interstitial ? config_.interstitialFill : config_.videoFill;
    // NoReward still loads ads: they are shown and end unpaid. Only Off or a fill switched off in
    // the settings leaves nothing to load, and then the game gets no callback.
    if (adMode_ == AdMode::Off || !fill) {
        LOG_INFO("host: no %s to load", kindName(kind));
        return;
    }
    later([kind](DesktopHost& host) {
        // Set before the callback, so a game that shows the ad from inside it finds the ad ready.
        host.loaded_[kKind(kind)] = true;
        if (kind == AdKind::Interstitial)
            nativeInterLoaded();
        else
            nativeVideoLoaded();
    });
}

void DesktopHost::showAd(AdKind kind) {
    // Each show needs its own load, and a card still up blocks the next one.
    if (!loaded_[kKind(kind)] || card_) {
        LOG_INFO("host: no %s ready; nothing shown", kindName(kind));
        return;
    }
    // Cleared here and not in the task, so a second call before the task runs does not show the
    // same ad twice.
    loaded_[kKind(kind)] = false;
    later([kind](DesktopHost& host) {
        host.enterBackground();  // a full-screen ad sends the game away
        switch (host.adMode_) {
            case AdMode::Reward:
                // Only a video earns a reward; an interstitial ends unpaid in this mode too.
                host.finishCard(kind, kind == AdKind::Video);
                break;
            case AdMode::NoReward:
            case AdMode::Off:
                host.finishCard(kind, false);
                break;
            case AdMode::Player:
                // The game stays in the background until closeAdCard() ends the card.
                host.card_.emplace(
                    kind == AdKind::Interstitial ? AdCard::Kind::Interstitial : AdCard::Kind::Rewarded,
                    host.config_.rewardedSeconds);
                // With no view there is no button to close the card, and the game would wait in
                // the background for good.
                if (!host.cardsDrawn_) {
                    LOG_WARN("host: nothing draws ad cards in this window; the %s closes unpaid",
                             kindName(kind));
                    host.closeAdCard();
                }
                break;
        }
    });
}

// Does nothing without a card, so a repeated close cannot pay twice.
void DesktopHost::closeAdCard() {
    if (!card_) return;
    const AdKind kind = card_->kind() == AdCard::Kind::Interstitial ? AdKind::Interstitial : AdKind::Video;
    const bool pays = card_->pays();
    // The kind and the reward are read before the card is gone, and the card is gone before the
    // callbacks run, so a game that asks for another ad from one of them is not turned away by
    // this card.
    card_.reset();
    finishCard(kind, pays);
}

// The callbacks come while the game is still in the background, and it returns last. An
// interstitial reports success however it was closed; an unpaid video reports nothing and just
// brings the game back.
void DesktopHost::finishCard(AdKind kind, bool pays) {
    if (kind == AdKind::Interstitial) nativeshowInterSuccess();
    if (pays) nativeGiveReward();
    enterForeground();
}

void DesktopHost::enterBackground() {
    if (app_)
        app_->didEnterBackground();
    else
        LOG_WARN("host: no application to send to the background for an ad");
}

void DesktopHost::enterForeground() {
    // Silent without an application, since enterBackground() has already logged that for the same
    // ad.
    if (app_) app_->willEnterForeground();
}

void DesktopHost::openUrl(const std::string& link) {
    // The phone store's own links lead to the desktop's store page.
    const bool storeLink = link.rfind("market:", 0) == 0;
    links_.open(storeLink ? config_.storeUrl : link);
}

// A missing key gives 0, which the caller cannot tell from a configured 0; only the log shows the
// difference.
int DesktopHost::getRomoteCfg(const std::string& key) {
    auto it = config_.remote.find(key);
    if (it != config_.remote.end()) return it->second;
    LOG_WARN("host: no remote value \"%s\"", key.c_str());
    return 0;
}

void DesktopHost::vibrate(long long milliseconds) {
    LOG_INFO("host: vibrate %lld ms", milliseconds);
}

void DesktopHost::getFromhttp(const std::array<std::string, 8>& query) {
    // The names match the query by position, so the order here must follow the order in which the
    // game fills the array.
    static const char* const kFields[8] = {"name",      "screen",  "country", "lang",
                                           "google_id", "user_id", "life",    "level"};
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = 0; i < query.size(); ++i) fields.emplace_back(kFields[i], query[i]);
    // A feed address that already has a query, such as one ending in "?v=2", is continued with
    // "&"; any other starts its query with "?".
    const char* joint = config_.houseAdFeed.find('?') == std::string::npos ? "?" : "&";
    eng::HttpRequest request;
    request.url = config_.houseAdFeed + joint + eng::HttpClient::formEncode(fields);
    request.tag = "houseAdFeed";
    request.maxBodyBytes = kFeedMaxBytes;
    // The answer needs the address without the query, as the base for relative links. It is copied
    // into the callback, which does not touch the host and so may run after the host is gone.
    const std::string feedUrl = config_.houseAdFeed;
    eng::HttpClient::getInstance().send(std::move(request), [feedUrl](const eng::HttpResponse& response) {
        answerHouseAds(feedUrl, response);
    });
}

bool DesktopHost::getZipIsComplete(const std::string& zipPath, const std::string& check) {
    namespace fs = std::filesystem;
    // Only archives the game downloaded into its own folder are read.
    const std::string folder = fs::path(writableDir_).lexically_normal().string();
    // Both paths are normalised before they are compared, so "folder/../other.zip" loses its ".."
    // and no longer starts with the folder.
    const std::string path = fs::path(zipPath).lexically_normal().string();
    // The folder ends in a slash, so a neighbour such as "/data/game2/a.zip" does not match
    // "/data/game/". The folder itself, equal in length, is refused as well.
    if (path.rfind(folder, 0) != 0 || path.size() == folder.size()) {
        LOG_WARN("host: archive check outside the writable folder refused: %s", zipPath.c_str());
        return false;
    }
    const std::string actual = sha256OfFile(path);
    if (actual.empty()) {
        LOG_WARN("host: archive %s cannot be read", path.c_str());
        return false;
    }
    std::string expected;
    // The feed may give the hash in capitals, so it is lowered before the comparison.
    for (unsigned char c : check) expected += static_cast<char>(std::tolower(c));
    if (expected == actual) return true;
    LOG_WARN("host: archive %s damaged (SHA-256 %s, expected %s)", path.c_str(), actual.c_str(),
             check.c_str());
    return false;
}

void DesktopHost::getGgId() {
    const std::string id = installationId_;
    later([id](DesktopHost&) { GgIdCallBack(id); });
}

void DesktopHost::getlocalInfo() {
    const auto [lang, country] = localeParts();
    const std::string id = installationId_;
    // The task runs after this call has returned, so it carries its own copies of the strings.
    later([lang = lang, country = country, id](DesktopHost&) {
        placeInfoCallBack(lang, country, id, kPackageName);
    });
}

void DesktopHost::getRandomUdidAndPackName() {
    // The value is drawn when the game asks, and a new one each time, unlike the installation id,
    // which is kept between runs.
    later([sign = randomHex32()](DesktopHost&) { udidCallBack(sign); });
}

std::string DesktopHost::houseAdReportUrl() {
    return config_.houseAdReport;
}

void DesktopHost::loggerStringEvent(const std::vector<std::string>& nameAndPairs) {
    // Stamped with the wall clock in whole seconds at the moment the game reports the event.
    analytics_.append(eng::WallClock::get().nowSeconds(), nameAndPairs);
}

}  // namespace host
