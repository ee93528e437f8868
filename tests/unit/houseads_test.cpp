// House ads against a local HTTP server: the feed, the downloads and their checks, the strip, the
// tap rule, the interstitial and the reports. Every archive served is the asset generator's sample or
// one written here.
#include <rapidjson/document.h>
#include <zip.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "Classes/AppDelegate.h"
#include "Classes/InterInstance.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/QvIcon.h"
#include "Classes/SettingsKeys.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/platform/BackgroundJobs.h"
#include "engine/platform/Http.h"
#include "engine/platform/TaskQueue.h"
#include "engine/ui/ScrollView.h"
#include "host/DesktopHost.h"
#include "recording_host.h"
#include "support/Files.h"
#include "support/HttpServer.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// Goes through a scratch file because zipOpen64 writes to a path. Entry names are stored exactly
// as given, "../" included, which is how the tests make archives that reach outside their folder.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::string& scratch) {
    zipFile zip = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, data] : entries) {
        zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the archive's directory of entries, so the bytes must not be read before
    // this.
    zipClose(zip, nullptr);
    std::string bytes = readFile(scratch);
    fs::remove(scratch);
    return bytes;
}

// Names differ by number, e0.txt, e1.txt and so on, and each entry holds one byte, so the number
// of entries is what stands out about the archive and not its size.
std::vector<std::pair<std::string, std::string>> manyEntries(int count) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (int i = 0; i < count; ++i) entries.emplace_back("e" + std::to_string(i) + ".txt", "x");
    return entries;
}

// Counts the entries in Linux's list of this process's open files. The listing's own descriptor is
// included each time, so two counts can be compared but one alone is slightly high.
size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& fd : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// "a=1&b=x+y" -> {{"a", "1"}, {"b", "x y"}}, in order.
std::vector<std::pair<std::string, std::string>> formFields(const std::string& body) {
    // A "%" without two hex digits after it is kept as it is, so "100%" comes back unchanged.
    auto decode = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+')
                out += ' ';
            else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(text[i + 1]) &&
                     std::isxdigit(text[i + 2])) {
                out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
                // Steps over the two digits; the loop's own increment passes the "%".
                i += 2;
            } else
                out += text[i];
        }
        return out;
    };
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    // Less than or equal, so that an empty last part still counts: "a=1&" gives {"a", "1"} and
    // {"", ""}, and a stray separator shows up in a comparison.
    while (start <= body.size()) {
        // With no "&" left, find returns npos and min turns that into the end of the text.
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string part = body.substr(start, end - start);
        const size_t equals = part.find('=');
        // Splitting comes before decoding, so an escaped separator stays inside its value:
        // "a=x%26y" gives {"a", "x&y"}. A part without "=" becomes a name with an empty value.
        fields.emplace_back(decode(part.substr(0, equals)),
                            equals == std::string::npos ? "" : decode(part.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

// Half the content size is the middle in the node's own space; the conversion then applies its
// parents' positions and scales, giving a point that can be tapped.
eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// Searches depth first: a child is tried before its descendants, and its whole subtree before the
// next sibling. The starting node itself is not compared. When several nodes share a name, the
// first in this order is returned.
const eng::Node* findNamed(const eng::Node* node, const std::string& name) {
    for (const eng::Node* child : node->getChildren()) {
        if (child->getName() == name) return child;
        if (const eng::Node* found = findNamed(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// Runs the house ads from feed to screen. A test puts archives on the server with serve(), and
// runFeed() writes the feed and host.json, starts the desktop host and waits for the downloads.
// Afterwards the test looks at InterInstance, the data folder, the scene, the posted reports or
// the links that were opened.
class HouseAdsTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        AppDelegate::setUpSearchPaths();
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        // Drops the ads state of an earlier test, so the lists and the ready flag start afresh.
        InterInstance::clearInstance();
        sample = readFile(std::string(DJ_RESOURCES) + "/houseads/sample.zip");
        rapidjson::Document feed = readJsonFile(std::string(DJ_RESOURCES) + "/houseads/feed.json");
        ASSERT_FALSE(sample.empty());
        ASSERT_TRUE(feed.IsObject());
        // The check comes from the generated feed beside the archive, so regenerating the two
        // together needs no change here.
        sampleSha = feed["ads"][0]["sha256"].GetString();
        // A plain layer is enough to stand for the hall. The scene keeps it alive after addChild,
        // which is why a bare pointer will do.
        hall = eng::Layer::create();
        scene()->addChild(hall);
        GameState::getInstance()->boardNode = hall;
    }
    void TearDown() override {
        // No download or check may outlive the host it asks.
        eng::HttpClient::getInstance().shutdown();
        // Stopping both here comes before the base fixture is torn down and before desktop, a
        // member, is destroyed along with this object.
        eng::BackgroundJobs::getInstance().stop();
        InterInstance::clearInstance();
        HostFixture::TearDown();
    }

    // Called for the server's requests while the test may be adding files, hence the lock. A path
    // that was not served gives 404, which the "not found" case relies on.
    std::string route(const HttpServer::Request& r) {
        std::lock_guard<std::mutex> lock(mutex);
        const std::string path = HttpServer::pathOf(r.target);
        auto it = files.find(path);
        if (r.method == "GET" && it != files.end()) return HttpServer::response(200, it->second);
        if (r.method == "POST" && path == "/report") return HttpServer::response(200, "ok");
        return HttpServer::response(404, "no such file");
    }
    // Serving a path again replaces its body, so one test can reuse the same address for several
    // archives.
    void serve(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex);
        files[path] = body;
    }

    struct Ad {
        std::string zip, sha256, name, id;
    };
    // Serves a feed of `ads`, starts the house ads with the desktop host and runs until every
    // download has been handled.
    void runFeed(const std::vector<Ad>& ads, const std::string& extraConfig = "") {
        std::string list;
        for (const Ad& ad : ads)
            list += std::string(list.empty() ? "" : ", ") + R"({"zip": ")" + ad.zip + R"(", "sha256": ")" +
                    ad.sha256 + R"(", "name": ")" + ad.name + R"(", "id": ")" + ad.id + "\"}";
        serve("/ads/feed.json", R"({"ads": [)" + list + R"(], "numbers": [300, 50, 10]})");
        // The stream is a temporary, so host.json is complete and closed before the host below is
        // built.
        std::ofstream(dataDir() + "host.json")
            << R"({"houseAdFeed": ")" << server.url("/ads/feed.json") << R"(", "houseAdReport": ")"
            << server.url("/report") << "\"" << extraConfig << "}";
        // In place of a real start, keeps the last argument, which is the link, and reports
        // success.
        desktop = std::make_unique<host::DesktopHost>(dataDir(), eng::RunConfig::getInstance(),
                                                      [this](const Strings& argv) {
                                                          opened.push_back(argv.back());
                                                          return true;
                                                      });
        // On a repeated run the assignment above has destroyed the previous host, so the bridge
        // needs the new pointer before the game makes a call.
        HostBridge::getInstance()->setHost(desktop.get());
        InterInstance::getInstance()->initadMap("qvInter");
        frames(1);  // the device's details
        advance(1);
        // Leaves only this helper on failure; the test that called it carries on.
        ASSERT_TRUE(finishBackgroundWork());
    }
    Ad sampleAd() const { return {"sample.zip", sampleSha, "sample", "1"}; }

    // The end screen's strip on the hall; the first icon's picture.
    const eng::Node* stripOnHall() {
        // Each call adds another strip to the hall, so a test calls it once and keeps the result.
        // The result is null when the strip has no icon.
        InterInstance::getInstance()->addIconList(hall, {320, 294});
        return findNamed(hall, "btnSp");
    }
    int interstitials() const {
        int count = 0;
        // Looks at the scene's direct children alone and adds 1 for each match, so an interstitial
        // opened twice is seen as 2.
        for (const eng::Node* child : scene()->getChildren()) count += child->getName() == "qvInter";
        return count;
    }
    // Bodies come in the order the server took the requests; downloads are GETs and are passed
    // over.
    std::vector<std::string> reports() const {
        std::vector<std::string> bodies;
        for (const auto& r : server.requests())
            if (r.method == "POST") bodies.push_back(r.body);
        return bodies;
    }

    // Declared before the server, whose handler uses both the lock and the files. Members are
    // destroyed in reverse order, so the server goes first.
    std::mutex mutex;
    std::map<std::string, std::string> files;
    HttpServer server{[this](const HttpServer::Request& r) { return route(r); }};
    std::unique_ptr<host::DesktopHost> desktop;
    Strings opened;
    std::string sample, sampleSha;
    eng::Layer* hall = nullptr;
};

TEST_F(HouseAdsTest, AGoodArchiveBecomesReadyAndItsIconShowsInTheStrip) {
    serve("/ads/sample.zip", sample);
    // What a run that ended in the middle of unpacking left goes.
    fs::create_directories(dataDir() + ".unpack-1-1/res");
    std::ofstream(dataDir() + ".unpack-1-1/res/half.png") << "half";
    runFeed({sampleAd()});
    EXPECT_FALSE(fs::exists(dataDir() + ".unpack-1-1"));
    InterInstance* ads = InterInstance::getInstance();
    // The entry is known by its place in the feed and not by its id, which is "1": place 0 gives
    // "0" here and the name 0.zip for the download.
    EXPECT_EQ(ads->readyList, Strings{"0"});
    EXPECT_TRUE(ads->allReady);
    EXPECT_EQ(ads->adNames, Strings{"sample"});
    EXPECT_TRUE(readSetting(SettingsKeys::newInterProtect));
    // The last of the feed's three numbers, 300, 50 and 10.
    EXPECT_EQ(readSetting(SettingsKeys::newInterProtectNum), 10);
    EXPECT_TRUE(fs::exists(dataDir() + "0.zip"));
    EXPECT_TRUE(ads->isWritableExist("QvIconAd_sample.json"));
    EXPECT_TRUE(ads->isWritableExist("QvInterstitialAd_sample.json"));

    const eng::Node* picture = stripOnHall();
    ASSERT_NE(picture, nullptr);
    auto* strip = dynamic_cast<const eng::ScrollView*>(hall->getChildByName("myScorll"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getLocalZOrder(), 10000);
    EXPECT_EQ(strip->getContentSize(), eng::Size(480, 119));
    const eng::Node* shelf = hall->getChildByName("overLayerBg");
    ASSERT_NE(shelf, nullptr);
    // The icons scroll from the shelf's left end and stop short of the game's badge at its right.
    ASSERT_EQ(shelf->getChildrenCount(), 1u);
    // The shelf is 595 wide and centred on the 320 that was asked for, so its left end, where the
    // strip must begin, is at 320 - 297.5 = 22.5.
    const eng::Rect scrolled = strip->getBoundingBox();
    EXPECT_FLOAT_EQ(scrolled.getMinX(), 320 - 595 / 2.0f);
    EXPECT_LT(scrolled.getMaxX(),
              shelf->convertToWorldSpace(shelf->getChildren()[0]->getBoundingBox().origin).x);
    const eng::Node* frame = strip->getChildByName("0");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getPosition(), eng::Vec2(74, 59));
    // The frame holds the clipped icon, both named with the entry.
    auto iconIn = [frame]() -> const eng::Node* {
        // Looked up afresh on each call, because the rebuild replaces the icon while the frame
        // stays.
        const eng::Node* clip = frame->getChildByName("0");
        return clip ? clip->getChildByName("0") : nullptr;
    };
    // Holding a reference keeps the old icon alive after it is replaced. Without it a new icon
    // could be given the same address and the comparison below would mean nothing, and its parent
    // could not be asked for.
    eng::RefPtr<eng::Node> icon(const_cast<eng::Node*>(iconIn()));
    ASSERT_NE(dynamic_cast<QvIcon*>(icon.get()), nullptr);
    // Rebuilt once, 9 s later: a new icon in the same frame.
    advance(8.9);
    EXPECT_EQ(iconIn(), icon.get());
    // Brings the total to 9.1 s, just past the change; 0.2 s earlier the icon was still the old
    // one.
    advance(0.2);
    ASSERT_NE(dynamic_cast<const QvIcon*>(iconIn()), nullptr);
    EXPECT_NE(iconIn(), icon.get());
    EXPECT_EQ(icon->getParent(), nullptr);
}

TEST_F(HouseAdsTest, AStripCountsWhileItIsOnTheScene) {
    InterInstance* ads = InterInstance::getInstance();
    EXPECT_FALSE(ads->stripUnder(scene()));
    ads->addIconList(hall, {320, 294});
    EXPECT_TRUE(ads->stripUnder(scene()));
    EXPECT_FALSE(ads->stripUnder(eng::Scene::create()));  // the next scene
    hall->getChildByName(InterInstance::kStripName)->removeFromParent();
    EXPECT_FALSE(ads->stripUnder(scene()));

    // A screen built with its strip before it is shown, shown, put away and shown again, taken away.
    eng::RefPtr<eng::Layer> screen(eng::Layer::create());
    // Built while off the scene: the strip doesn't count until its screen is attached, and
    // counting has to follow each attach and detach after that.
    ads->addIconList(screen.get(), {320, 294});
    EXPECT_FALSE(ads->stripUnder(scene()));
    hall->addChild(screen.get());
    EXPECT_TRUE(ads->stripUnder(scene()));
    // The reference held in screen keeps the layer and its strip alive, so the same strip can come
    // back.
    screen->removeFromParent();
    EXPECT_FALSE(ads->stripUnder(scene()));
    hall->addChild(screen.get());
    EXPECT_TRUE(ads->stripUnder(scene()));
    // Two strips up at once: the one left counts.
    ads->addIconList(hall, {320, 600});
    screen->removeFromParent();
    EXPECT_TRUE(ads->stripUnder(scene()));
    // The strip is not removed itself; its parent leaving the scene is enough for it to stop
    // counting.
    hall->removeFromParent();
    EXPECT_FALSE(ads->stripUnder(scene()));
}

TEST_F(HouseAdsTest, BadDownloadsAreLeftOutAndKeepAllReadyOff) {
    // The process id keeps the name apart from what another run may have left in the shared parent
    // folder.
    const std::string escapee = "dicejar-houseads-escape-" + std::to_string(::getpid()) + ".txt";
    const std::string scratch = dataDir() + "scratch.zip";
    // Each case pairs the feed's entry with the body to serve. An empty body means nothing is
    // served; an empty check is filled in below from the body, so that the download passes and the
    // unpacking has to refuse it. In "a bomb" three entries of 12 MiB of zeros pack down to little
    // but unpack to 36 MiB.
    const std::vector<std::pair<const char*, std::pair<Ad, std::string>>> cases = {
        {"wrong check", {{"bad.zip", std::string(64, 'b'), "bad", "2"}, sample}},
        {"not found", {{"missing.zip", sampleSha, "bad", "2"}, ""}},
        {"zip slip",
         {{"bad.zip", "", "bad", "2"},
          zipOf({{"QvIconAd_bad.json", "{}"}, {"../../" + escapee, "out"}}, scratch)}},
        {"truncated", {{"bad.zip", "", "bad", "2"}, sample.substr(0, sample.size() / 2)}},
        {"the player's settings",
         {{"bad.zip", "", "bad", "2"},
          zipOf({{"QvIconAd_bad.json", "{}"}, {"settings.json", "{\"coinNum\": 99999}"}}, scratch)}},
        // Each entry is under the limit of one; together they would fill a disk.
        {"a bomb",
         {{"bad.zip", "", "bad", "2"},
          zipOf({{"QvIconAd_bad.json", "{}"},
                 {"a.bin", std::string(12 << 20, '\0')},
                 {"b.bin", std::string(12 << 20, '\0')},
                 {"c.bin", std::string(12 << 20, '\0')}},
                scratch)}},
        {"too many entries", {{"bad.zip", "", "bad", "2"}, zipOf(manyEntries(257), scratch)}},
    };
    for (const auto& [why, bad] : cases) {
        SCOPED_TRACE(why);
        // Cleared for each case, otherwise the ready list would still hold the previous round's
        // result.
        InterInstance::clearInstance();
        Ad ad = bad.first;
        if (!bad.second.empty()) serve("/ads/bad.zip", bad.second);
        if (ad.sha256.empty()) {  // the check passes: the archive itself is at fault
            std::ofstream(scratch, std::ios::binary) << bad.second;
            // The temporary stream above is closed by now, so the hash covers the whole body.
            ad.sha256 = host::sha256OfFile(scratch);
        }
        serve("/ads/sample.zip", sample);
        // The good ad goes first and takes place 0; the bad one takes place 1, so its download
        // would be 1.zip. The good one must become ready whatever is wrong with the other.
        runFeed({sampleAd(), ad});
        InterInstance* ads = InterInstance::getInstance();
        EXPECT_EQ(ads->readyList, Strings{"0"});
        EXPECT_FALSE(ads->allReady);
        // dataDir() ends in a slash, so the first parent_path only drops that. This line looks in
        // the folder above the data folder, where "../../" leads from a staging folder inside it;
        // the next looks in the data folder itself.
        EXPECT_FALSE(fs::exists(fs::path(dataDir()).parent_path().parent_path() / escapee));
        EXPECT_FALSE(fs::exists(fs::path(dataDir()).parent_path() / escapee));
        EXPECT_EQ(readFile(dataDir() + "settings.json").find("99999"), std::string::npos);
        // Nothing of the refused ad is left: not its download, not its good entries, no staging.
        EXPECT_FALSE(fs::exists(dataDir() + "1.zip"));
        EXPECT_FALSE(ads->isWritableExist("QvIconAd_bad.json"));
        // A search by rfind from position 0 can match only at the start of a name, so a staging
        // folder is found whatever numbers follow ".unpack".
        for (const auto& entry : fs::directory_iterator(dataDir()))
            EXPECT_NE(entry.path().filename().string().rfind(".unpack", 0), 0u) << entry.path();
        EXPECT_FALSE(fs::exists(dataDir() + "a.bin"));
    }
}

// A feed of thousands of ads, one of whose downloads stalls: only the first 50 are taken, no more
// than 4 downloads run at once, the others go on past the stalled one, and the descriptors in use
// stay few.
TEST_F(HouseAdsTest, AHostileFeedStaysWithinBounds) {
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool gateOpen = false;
    int active = 0, mostActive = 0, archivesAsked = 0;
    // Counts the requests being answered at one time. The handler holds them at a gate, so as many
    // pile up as the game will start, and the highest count is its real limit. The counters and
    // the gate are declared before the server and so outlive it.
    HttpServer ads{[&](const HttpServer::Request& r) {
        const std::string path = HttpServer::pathOf(r.target);
        std::unique_lock<std::mutex> lock(gateMutex);
        ++archivesAsked;
        mostActive = std::max(mostActive, ++active);
        if (path == "/a0.zip") {  // stalls for as long as the test runs
            // Released before the long wait, or every other request would be stuck behind this
            // lock. This request is not taken off the active count, since it does go on running.
            lock.unlock();
            ads.holdUntilStopping(120);
            return HttpServer::response(200, sample);
        }
        // Waiting gives up the lock, so further requests can come in and be counted while this one
        // is held.
        gateChanged.wait(lock, [&] { return gateOpen; });
        --active;
        return HttpServer::response(200, sample);
    }};
    // Taken once the server is listening, so its own socket is in the baseline.
    const size_t fdsBefore = openDescriptors();
    Strings links, checks, names, ids;
    for (int i = 0; i < 10'000; ++i) {
        links.push_back(ads.url("/a" + std::to_string(i) + ".zip"));
        checks.push_back(sampleSha);
        names.push_back("a" + std::to_string(i));
        ids.push_back(std::to_string(i + 1));
    }
    desktop = std::make_unique<host::DesktopHost>(dataDir(), eng::RunConfig::getInstance(),
                                                  [](const Strings&) { return true; });
    HostBridge::getInstance()->setHost(desktop.get());
    InterInstance* houseAds = InterInstance::getInstance();
    // Hands the lists straight to the game, as a feed's answer would, without serving a feed of
    // 10,000 entries.
    houseAds->backToc(links, checks, names, ids, 300, 50, 10);
    EXPECT_EQ(houseAds->adNames.size(), InterInstance::kMostAds);
    EXPECT_EQ(houseAds->zipLinks.size(), InterInstance::kMostAds);
    ASSERT_TRUE(ads.waitForRequests(4, 60));
    // Ten more frames with the gate shut give a fifth download the chance to start and be counted,
    // if nothing held it back.
    frames(10);
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        // Set under the lock, so a handler can't check the gate, miss the change and then sleep
        // through the notification.
        gateOpen = true;
    }
    gateChanged.notify_all();
    eng::TaskQueue& queue = eng::Director::getInstance()->getTaskQueue();
    // Measured on the real clock, because the downloads run on real threads and sockets that the
    // test clock doesn't move. The deadline ends the loop if they get stuck.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (houseAds->readyList.size() < InterInstance::kMostAds - 1 &&
           std::chrono::steady_clock::now() < deadline) {
        // Sleeps until a result is queued or a second has gone; the frame after it lets the game
        // handle the result and start the next download.
        queue.waitForResults(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        frames(1);
        EXPECT_LE(openDescriptors(), fdsBefore + 24);
    }
    EXPECT_EQ(houseAds->readyList.size(), InterInstance::kMostAds - 1);
    EXPECT_FALSE(houseAds->allReady);  // the stalled one is not
    // The stalled handler is still around, so the counters are read under the lock. Being declared
    // last, the lock is released before the server is destroyed.
    std::lock_guard<std::mutex> lock(gateMutex);
    EXPECT_LE(mostActive, InterInstance::kMostTransfers);
    // Exactly one request for each ad taken: none was asked for twice, and none beyond the limit
    // was asked for at all.
    EXPECT_EQ(archivesAsked, static_cast<int>(InterInstance::kMostAds));
}

TEST_F(HouseAdsTest, ATapOpensTheInterstitialOnceAndAScrollDoesNot) {
    serve("/ads/sample.zip", sample);
    runFeed({sampleAd()});
    const eng::Node* picture = stripOnHall();
    ASSERT_NE(picture, nullptr);
    // Worked out once and used again below, which holds because the strip returns to its place
    // after the scroll.
    const eng::Vec2 at = centreOf(picture);

    // 30 points sideways between press and release is a scroll of the strip.
    touchDown(at);
    touchMove(at + eng::Vec2(15, 0));
    touchUp(at + eng::Vec2(30, 0));
    frames(1);
    EXPECT_EQ(interstitials(), 0);
    advance(1);  // the strip settles back

    touchDown(at);
    // 29 points to the left and 3 down or up stay under the limit of 30, so this is still a tap,
    // and the direction makes no difference.
    touchUp(at + eng::Vec2(-29, 3));
    frames(1);
    ASSERT_EQ(interstitials(), 1);
    const eng::Node* inter = scene()->getChildByName("qvInter");
    EXPECT_EQ(inter->getLocalZOrder(), 103);
    EXPECT_EQ(InterInstance::getInstance()->placementId, "QvOverBanner");
    // This is the id from the feed and not the ad's place in the list, which would be 0.
    EXPECT_EQ(InterInstance::getInstance()->currentAdId, 1);
    EXPECT_FALSE(InterInstance::getInstance()->iconTapsEnabled);
    // The interstitial brings its own strip; a tap on its icon while it is open does nothing.
    const eng::Node* own = findNamed(inter, "btnSp");
    ASSERT_NE(own, nullptr);
    tap(centreOf(own));
    advance(1);
    EXPECT_EQ(interstitials(), 1);
    // The same node and not just the same number, so the open interstitial was not closed and
    // replaced by another.
    EXPECT_EQ(scene()->getChildByName("qvInter"), inter);
    EXPECT_EQ(inter->getOpacity(), 255);

    // Close: gone, and the next tap opens it again.
    tap(centreOf(findNamed(inter, "close")));
    advance(0.2);  // the button's press feedback
    EXPECT_EQ(interstitials(), 0);
    // From here on the interstitial is looked for by name again, since the earlier pointer belongs
    // to the one that was closed.
    tap(at);
    frames(1);
    EXPECT_EQ(interstitials(), 1);
}

TEST_F(HouseAdsTest, ReportsAndTheStoreLinkCarryHostileValuesSafely) {
    serve("/ads/sample.zip", sample);
    runFeed({sampleAd()});
    // Language, country, user and package, in that order. Each holds something that would break a
    // form body if written raw: separators, a space, a percent sign or a line break.
    placeInfoCallBack("de&x=1", "A T", "user=me&ad_id=9", "pkg%00\n");
    GgIdCallBack("g+1");
    udidCallBack("s#1");
    // Puts the first run 100 s before the start of the test clock, so the reported life time is
    // 100 plus the seconds the clock has moved since.
    writeSetting(SettingsKeys::firstUp, std::to_string(kStartTime - 100));
    InterInstance* ads = InterInstance::getInstance();
    ads->placementId = "QvOverBanner";
    // Shows the ad at place 0 directly, without a tap, and so sends the "show" report by itself.
    ads->doshowInter(0);
    ASSERT_EQ(interstitials(), 1);
    ASSERT_TRUE(finishBackgroundWork());

    const Strings bodies = reports();
    ASSERT_EQ(bodies.size(), 1u);
    const int life = static_cast<int>(clock().nowSeconds() - (kStartTime - 100));
    // The comparison covers order and number as well as values. If "user=me&ad_id=9" went out
    // unescaped, it would split in two and add a second ad_id.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"country", "A T"},
        {"lang", "de&x=1"},
        {"google_id", "g+1"},
        {"user_id", "user=me&ad_id=9"},
        {"ad_id", "1"},
        {"ad_palace_id", "QvOverBanner"},
        {"life_time", std::to_string(life)},
        {"level", "0"},
        {"action", "show"},
        {"sign", "s#1"},
        {"pkg_name", "pkg%00\n"},
    };
    EXPECT_EQ(formFields(bodies[0]), expected) << bodies[0];
    // Checks the raw body too: apart from letters and digits it may hold the separators, "%", "+"
    // and a few marks that need no escape, so a raw space or line break fails here.
    for (char c : bodies[0])
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("&=%+-._~", c)) << c;

    // The show asked for a fresh sign; the click reports with it and opens the store.
    frames(1);
    // Taken after the frame that delivers the new sign and before the click, because the click's
    // report and the store link must both carry this one.
    const std::string freshSign = ads->sign;
    EXPECT_NE(freshSign, "s#1");
    const eng::Node* inter = scene()->getChildByName("qvInter");
    tap(centreOf(findNamed(inter, "download")));
    advance(0.2);
    ASSERT_TRUE(finishBackgroundWork());
    ASSERT_EQ(reports().size(), 2u);
    const auto click = formFields(reports()[1]);
    // Places 8 and 9 are the action and the sign, in the order of the list above.
    EXPECT_EQ(click[8], (std::pair<std::string, std::string>{"action", "click"}));
    EXPECT_EQ(click[9].second, freshSign);
    // The label's text is the store link itself. The referrer joins country, language, Google id,
    // user, ad id, package and sign with ">>", escaped as %3E%3E. The percent sign in "pkg%00" is
    // escaped as well, to pkg%2500, so decoding once gives back the text and not a zero byte.
    const auto* urlget = dynamic_cast<const eng::Label*>(findNamed(inter, "urlget"));
    ASSERT_NE(urlget, nullptr);
    // The referrer is one escaped query value, so the link stays one link whatever the values hold.
    EXPECT_EQ(opened,
              Strings{urlget->getString() +
                      "&referrer=A+T%3E%3Ede%26x%3D1%3E%3Eg%2B1%3E%3Euser%3Dme%26ad_id%3D9%3E%3E1%3E%3E"
                      "pkg%2500%0A%3E%3E" +
                      freshSign});
}
