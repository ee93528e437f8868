/*
 * Checks the text that UserReplayTool writes for a recorded game. The tool is a singleton that is
 * itself the step being filled: set and add calls change its fields, and nowStepUpload() or one of
 * the upload calls moves a step to the finished list. getGameReplayData() then writes that list as
 * compact JSON. The expected strings are compared exactly, so member order, quoting and the "-1"
 * placeholders are part of what is tested. The fixture clears both the current step and the
 * finished list before each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Classes/UserReplayTool.h"

namespace {

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }

    // Two steps are needed, because clearGameReplayData() drops the finished steps but leaves the
    // one being filled. The assignment through the base class resets just the step fields and
    // leaves the rest of the singleton alone.
    void reset() {
        replay = UserReplayTool::getInstance();
        static_cast<OneStepData&>(*replay) = OneStepData();
        replay->clearGameReplayData();
    }

    // The compact text of the finished steps, without the envelope.
    std::string steps() const {
        // Cuts the fixed head and tail off, so a single step comes back as its bare JSON object
        // and several are joined by commas. The checks are EXPECT because ASSERT cannot be used in
        // a function that returns a value.
        const std::string text = replay->getGameReplayData();
        const std::string head = "{\"OneGameDataArray\":[", tail = "]}";
        EXPECT_EQ(text.compare(0, head.size(), head), 0) << text;
        EXPECT_GE(text.size(), head.size() + tail.size());
        return text.substr(head.size(), text.size() - head.size() - tail.size());
    }

    UserReplayTool* replay = nullptr;
};

// Item counts, written to a snapshot as "2,0,5".
const int kItems[3] = {2, 0, 5};

TEST_F(ReplayTest, EachKindOfStepWritesExactlyItsMembers) {
    // Each case fills or uploads one step and gives its exact JSON. Numbers are written as strings
    // and flags as plain booleans.
    const struct {
        const char* name;
        std::function<void(UserReplayTool&)> write;
        const char* json;
    } cases[] = {
        {"single die",
         [](UserReplayTool& r) {
             // The set calls only fill the current step, so they need nowStepUpload() to reach the
             // text. The upload calls further down finish their step themselves.
             r.setSingleStep(3, 4, false);
             r.nowStepUpload();
         },
         R"({"FstType":"3","SndType":"-1","FstPos":"4","SndPos":"-1","FstCoin":false,"SndCoin":false,)"
         R"("RoteType":"-1","BrokenArr":[]})"},
        {"pair",
         [](UserReplayTool& r) {
             // The second position is derived from the first and the turn state: 23 with "Top"
             // gives 13.
             r.setPairStep(2, 5, 23, "Top", true, false);
             r.nowStepUpload();
         },
         R"({"FstType":"2","SndType":"5","FstPos":"23","SndPos":"13","FstCoin":true,"SndCoin":false,)"
         R"("RoteType":"Top","BrokenArr":[]})"},
        {"missile",
         [](UserReplayTool& r) {
             r.setSingleStep(105, 12, false);
             // Broken positions are padded to two digits, so 3 becomes "03", while FstPos is
             // written without padding.
             r.addBrokenDice(3);
             r.addBrokenDice(41);
             r.nowStepUpload();
         },
         R"({"FstType":"105","SndType":"-1","FstPos":"12","SndPos":"-1","FstCoin":false,"SndCoin":false,)"
         R"("RoteType":"-1","BrokenArr":[{"DeletePos":"03"},{"DeletePos":"41"}]})"},
        {"snapshot",
         [](UserReplayTool& r) {
             r.uploadSnapshot(120, 3400, kItems, {{true, "04", "6"}, {false, "40", "7"}});
         },
         R"({"startCoinNum":"120","bestScore":"3400","propInfo":"2,0,5","BoardIf":[)"
         R"({"hasCoin":true,"pos":"04","color":"6"},{"hasCoin":false,"pos":"40","color":"7"}]})"},
        {"empty board snapshot", [](UserReplayTool& r) { r.uploadSnapshot(0, 0, kItems, {}); },
         R"({"startCoinNum":"0","bestScore":"0","propInfo":"2,0,5","BoardIf":[]})"},
        {"rescue", [](UserReplayTool& r) { r.uploadRescue(4); }, R"({"IsRescue":true,"RescueType":"4"})"},
        {"reward coins", [](UserReplayTool& r) { r.uploadRewardCoin(1000); }, R"({"BuyCoinNum":"1000"})"},
        {"item bought, spaces dropped from values",
         [](UserReplayTool& r) { r.uploadItemBought(300, "Buy ARM"); },
         R"({"PropType":"BuyARM","SpdCoinNum":"300"})"},
        {"background", [](UserReplayTool& r) { r.uploadInActive(); }, R"({"InActive":true})"},
        {"foreground", [](UserReplayTool& r) { r.uploadActive(); }, R"({"Active":true})"},
        {"offered pair at the end", [](UserReplayTool& r) { r.uploadOfferedPiece(6, 1); },
         R"({"FstType":"6","SndType":"1","FstPos":"-1","SndPos":"-1","FstCoin":false,"SndCoin":false,)"
         R"("RoteType":"-1","BrokenArr":[]})"},
        {"offered single at the end", [](UserReplayTool& r) { r.uploadOfferedPiece(4, 0); },
         R"({"FstType":"4","SndType":"-1","FstPos":"-1","SndPos":"-1","FstCoin":false,"SndCoin":false,)"
         R"("RoteType":"-1","BrokenArr":[]})"},
        // The first test that holds decides: a background flag hides everything else.
        {"background wins over a snapshot",
         [](UserReplayTool& r) {
             // Sets fields directly to build a step that matches several kinds at once; the JSON
             // must then show just the winning kind and none of the other members.
             r.startCoinNum = "5";
             r.IsRescue = true;
             r.uploadInActive();
         },
         R"({"InActive":true})"},
        {"snapshot wins over a rescue",
         [](UserReplayTool& r) {
             r.IsRescue = true;
             r.uploadSnapshot(1, 2, kItems, {});
         },
         R"({"startCoinNum":"1","bestScore":"2","propInfo":"2,0,5","BoardIf":[]})"},
        {"reward coins win over a purchase",
         [](UserReplayTool& r) {
             // The price is left without an item name, as if a purchase had been started, and must
             // not appear beside the reward.
             r.SpdCoinNum = "300";
             r.uploadRewardCoin(50);
         },
         R"({"BuyCoinNum":"50"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The singleton keeps its state between cases, so without this the steps of earlier cases
        // would be in the text as well.
        reset();
        c.write(*replay);
        EXPECT_EQ(steps(), c.json);
    }
}

TEST_F(ReplayTest, PairSecondStationFollowsTheTurnState) {
    const struct {
        const char* rote;
        // From 23, "Top" subtracts 10 and "Down" adds 10, "Right" subtracts 1 and "Left" adds 1. A
        // state outside these four adds 99, which gives 122.
        const char* sndPos;
    } cases[] = {{"Top", "13"}, {"Right", "22"}, {"Down", "33"}, {"Left", "24"}, {"Sideways", "122"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rote);
        // No reset is needed between these calls, because each one overwrites the fields that are
        // checked.
        replay->setPairStep(1, 2, 23, c.rote, false, true);
        EXPECT_EQ(replay->SndPos, c.sndPos);
        EXPECT_EQ(replay->RoteType, c.rote);
        EXPECT_TRUE(replay->SndCoin);
    }
}

TEST_F(ReplayTest, UploadMovesTheCurrentStepAndStartsAFreshOne) {
    replay->setPairStep(2, 3, 10, "Left", true, true);
    replay->addBrokenDice(7);
    replay->nowStepUpload();
    EXPECT_EQ(replay->finishedStepCount(), 1u);
    // Refers to the step part of the tool itself, so it shows the fields as they are after the
    // upload: back at their defaults, with no broken positions.
    const OneStepData& current = *replay;
    EXPECT_EQ(current.FstType, "-1");
    EXPECT_EQ(current.SndPos, "-1");
    EXPECT_FALSE(current.FstCoin);
    EXPECT_TRUE(current.BrokenArr.empty());

    // The step being filled is not part of the text, and clearing keeps it.
    replay->setSingleStep(5, 0, false);
    EXPECT_EQ(steps(),
              R"({"FstType":"2","SndType":"3","FstPos":"10","SndPos":"11","FstCoin":true,"SndCoin":true,)"
              R"("RoteType":"Left","BrokenArr":[{"DeletePos":"07"}]})");
    replay->clearGameReplayData();
    EXPECT_EQ(replay->getGameReplayData(), R"({"OneGameDataArray":[]})");
    // The step set before the clearing is still there and can be finished later.
    EXPECT_EQ(replay->FstType, "5");
}

TEST_F(ReplayTest, PlacingAPieceForgetsEarlierMissileTargets) {
    replay->setSingleStep(105, 12, false);
    replay->addBrokenDice(3);
    replay->setSingleStep(4, 2, false);  // the missile's step was never sent
    // Without this clearing, the position 3 hit by the missile would be sent as part of the next
    // placed piece.
    EXPECT_TRUE(replay->BrokenArr.empty());
}

TEST_F(ReplayTest, AGameInterruptedByTheBackgroundKeepsItsOrder) {
    replay->uploadSnapshot(10, 20, kItems, {});
    replay->setSingleStep(1, 0, false);
    replay->uploadInActive();  // the half-written move waits; the background step is sent alone
    replay->uploadActive();
    // Overwrites the move of type 1 that was still waiting. That move was never uploaded, so it
    // does not appear in the text below.
    replay->setSingleStep(2, 1, false);
    replay->nowStepUpload();
    EXPECT_EQ(steps(),
              R"({"startCoinNum":"10","bestScore":"20","propInfo":"2,0,5","BoardIf":[]},)"
              R"({"InActive":true},{"Active":true},)"
              R"({"FstType":"2","SndType":"-1","FstPos":"1","SndPos":"-1","FstCoin":false,"SndCoin":false,)"
              R"("RoteType":"-1","BrokenArr":[]})");
}

TEST_F(ReplayTest, TextHasNoSpaceOrNewlineAnywhere) {
    replay->uploadSnapshot(1, 2, kItems, {{true, " 4", "six 6"}});
    // The newline in the name is escaped by the JSON writer into a backslash and an n, which the
    // trimming does not touch, whereas the two blanks are real characters and go.
    replay->uploadItemBought(100, "Buy\nBOMB  x1");
    replay->setPairStep(1, 2, 3, "Right", false, false);
    replay->nowStepUpload();
    const std::string text = replay->getGameReplayData();
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    EXPECT_NE(text.find(R"("PropType":"Buy\nBOMBx1")"), std::string::npos) << text;  // escape kept
}

TEST(ReplayTrim, DeletesSpacesAndNewlinesOnly) {
    std::string text = " a b\n\tc \r\n";
    // Works in place on the caller's string. The tab and the carriage return stay, so this is
    // narrower than removing all white space.
    UserReplayTool::trim(text);
    EXPECT_EQ(text, "ab\tc\r");
}

}  // namespace
