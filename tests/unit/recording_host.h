#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Classes/AdUtil.h"
#include "Classes/GameState.h"
#include "Classes/HostBridge.h"
#include "Classes/UserBehaviorActive.h"
#include "support/EngineTest.h"

// A host that writes down every call ("method arg..."); the methods in `missing` are not provided.
class RecordingHost : public HostInterface {
  public:
    std::vector<std::string> calls;
    // Full argument lists of the logged events; `calls` keeps just the event name for these.
    std::vector<std::vector<std::string>> events;
    // Affects nothing but the answer of provides(): a method listed here still records if it is
    // called.
    std::set<Method> missing;
    std::map<std::string, int> remote;
    bool zipAnswer = true;
    std::string reportUrl;

    bool provides(Method method) const override { return !missing.count(method); }
    void createAndloadBanner() override { calls.push_back("createAndloadBanner"); }
    void loadAd(AdKind kind) override { calls.push_back(std::string("loadAd ") + name(kind)); }
    void showAd(AdKind kind) override { calls.push_back(std::string("showAd ") + name(kind)); }
    void openUrl(const std::string& link) override { calls.push_back("openUrl " + link); }
    int getRomoteCfg(const std::string& key) override {
        calls.push_back("getRomoteCfg " + key);
        // A key the test has not set is answered with 0, and the lookup adds it to the map.
        return remote[key];
    }
    void vibrate(long long ms) override { calls.push_back("vibrate " + std::to_string(ms)); }
    void getFromhttp(const std::array<std::string, 8>& query) override {
        std::string call = "getFromhttp";
        // Parts are joined by single blanks, so an empty part shows up as two blanks in a row.
        for (const std::string& part : query) call += " " + part;
        calls.push_back(call);
    }
    bool getZipIsComplete(const std::string& path, const std::string& check) override {
        calls.push_back("getZipIsComplete " + path + " " + check);
        return zipAnswer;
    }
    void getGgId() override { calls.push_back("getGgId"); }
    void getlocalInfo() override { calls.push_back("getlocalInfo"); }
    void getRandomUdidAndPackName() override { calls.push_back("getRandomUdidAndPackName"); }
    void loggerStringEvent(const std::vector<std::string>& nameAndPairs) override {
        // at(0) throws on an empty list, so an event without a name fails the test.
        calls.push_back("loggerStringEvent " + nameAndPairs.at(0));
        events.push_back(nameAndPairs);
    }
    // Answers from the field without adding to `calls`.
    std::string houseAdReportUrl() override { return reportUrl; }

  private:
    static const char* name(AdKind kind) { return kind == AdKind::Interstitial ? "inter" : "video"; }
};

// The engine fixture with the recording host attached and the game's service singletons fresh.
class HostFixture : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The bridge is given the address of a fixture member, so TearDown has to detach it before
        // the fixture is destroyed.
        HostBridge::getInstance()->setHost(&host);
    }
    void TearDown() override {
        HostBridge::getInstance()->setHost(nullptr);
        HostBridge::getInstance()->houseAds = {};
        // These objects outlive a single test, so what one test leaves in them would otherwise
        // show up in the next.
        AdUtil::clearGlobalData();
        UserBehaviorActive::releaseInstance();
        GameState::getInstance()->boardNode.reset();
        EngineTest::TearDown();
    }

    RecordingHost host;
};
