// House ads through the binary: with the sample feed served on 127.0.0.1 the end screen shows the
// icon strip and a tap on the icon opens the house interstitial; one ad that fails keeps the strip off.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/Boards.h"
#include "support/Files.h"
#include "support/HttpServer.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

bool shows(const rapidjson::Document& dump, const std::string& popup) {
    for (const auto& p : dump["popups"].GetArray())
        if (p.GetString() == popup) return true;
    return false;
}

class HouseAdsByScript : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        const std::string folder = std::string(DJ_RESOURCES) + "/houseads/";
        files["/feed.json"] = readFile(folder + "feed.json");
        files["/sample.zip"] = readFile(folder + "sample.zip");
        ASSERT_FALSE(files["/sample.zip"].empty());
    }

    std::string route(const HttpServer::Request& r) {
        auto it = files.find(HttpServer::pathOf(r.target));
        if (r.method == "GET" && it != files.end()) return HttpServer::response(200, it->second);
        if (r.method == "POST" && r.target == "/report") return HttpServer::response(200, "ok");
        return HttpServer::response(404, "none");
    }

    // Waits for the house ads (the query goes out a second after the hall is up), fills the board,
    // lets the offer run out into the end screen, dumps it, taps where the strip's
    // first icon sits, dumps again.
    RunResult play() {
        const fs::path data = temp.path() / "data";
        fs::create_directories(data);
        std::ofstream(data / "settings.json") << fullBoardSettings();
        std::ofstream(data / "host.json") << R"({"houseAdFeed": ")" << server.url("/feed.json")
                                          << R"(", "houseAdReport": ")" << server.url("/report") << "\"}";
        RunRequest request;
        request.args = {"--no-render", "--ads",      "off",      "--data-dir", data.string(),
                        "--now",       "1700000000", "--script", "-"};
        // The strip is centred 400 points under the end screen's middle; its first icon 74 points in.
        request.input = kIntoTheHall + "wait 1\nplace 44\nwait 13\ndump " +
                        (temp.path() / "end.json").string() + "\ntap 97 294\nwait 1\ndump " +
                        (temp.path() / "inter.json").string() + "\n";
        return runDicejar(request);
    }
    rapidjson::Document dumped(const std::string& name) const { return readJsonFile(temp.path() / name); }

    TempDir temp{"dicejar-houseads"};
    std::map<std::string, std::string> files;
    HttpServer server{[this](const HttpServer::Request& r) { return route(r); }};
};

TEST_F(HouseAdsByScript, TheSampleFeedShowsTheStripAndATapOpensTheInterstitial) {
    RunResult run = play();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    rapidjson::Document end = dumped("end.json");
    ASSERT_TRUE(end.IsObject());
    EXPECT_TRUE(shows(end, "gameOverLayer")) << run.err;
    EXPECT_TRUE(shows(end, "myScorll")) << run.err;
    EXPECT_FALSE(shows(end, "qvInter"));
    ASSERT_EQ(end["houseAds"]["ready"].Size(), 1u);
    EXPECT_STREQ(end["houseAds"]["ready"][0].GetString(), "0");
    EXPECT_TRUE(end["houseAds"]["allReady"].GetBool());

    rapidjson::Document inter = dumped("inter.json");
    ASSERT_TRUE(inter.IsObject());
    EXPECT_TRUE(shows(inter, "qvInter")) << run.err;
    std::vector<std::string> reports;
    for (const auto& r : server.requests())
        if (r.method == "POST") reports.push_back(r.body);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("&action=show&"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("&ad_id=1&"), std::string::npos) << reports[0];
}

TEST_F(HouseAdsByScript, OneAdThatFailsKeepsTheStripOffForTheRun) {
    // A second ad whose archive is not there.
    std::string& feed = files["/feed.json"];
    const size_t close = feed.find("}\n    ]");
    ASSERT_NE(close, std::string::npos) << feed;
    feed.insert(close + 1, R"(, {"zip": "gone.zip", "sha256": ")" + std::string(64, 'a') +
                               R"(", "name": "gone", "id": "2"})");
    RunResult run = play();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    rapidjson::Document end = dumped("end.json");
    ASSERT_TRUE(end.IsObject());
    EXPECT_TRUE(shows(end, "gameOverLayer")) << run.err;
    EXPECT_FALSE(shows(end, "myScorll"));
    ASSERT_EQ(end["houseAds"]["ready"].Size(), 1u);
    EXPECT_FALSE(end["houseAds"]["allReady"].GetBool());
    EXPECT_FALSE(shows(dumped("inter.json"), "qvInter"));
}

}  // namespace
