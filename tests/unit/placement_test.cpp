// Dragging the tray piece over the board and placing it: landing windows, partners, prompts, the
// lift, taps that turn, drops that land or fly back, and what a placement leaves on the board.
#include <cmath>
#include <string>

#include "Classes/SpecialEfficiency.h"
#include "engine/events/TouchInput.h"
#include "hall_fixture.h"

namespace {

// Each test gets a hall of its own, advanced 0.3 seconds before a piece is dealt. The helpers work
// through touches alone, so a drop runs through the same finger down, moves and finger up that the
// drag tests check one by one.
class PlacementTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        hall = makeHall();
        advance(0.3);
    }

    // A fresh piece of that kind, settled in the tray.
    DiceShape* dealKind(int kind) { return deal(hall, kind); }

    // Measured afresh at each call, because the die moves with its piece. There has to be a piece:
    // after a landing piece(hall) is null until the next one comes.
    eng::Vec2 firstDie() const { return worldOf(piece(hall)->getTopDice()); }

    // Moves the finger in small steps (a finger far above the piece makes it jump) until the
    // first die is over `target`, whatever the lift does; returns where the finger is.
    eng::Vec2 bringFirstDieTo(eng::Vec2 finger, const eng::Vec2& target) {
        constexpr int kSteps = 20;
        for (int i = kSteps; i >= 1; --i) {
            // Each step covers 1/i of what is still missing: with 200 points to go the first is
            // 200/20 = 10, the next 190/19 = 10, and the last, with i = 1, takes all the rest. As
            // the gap is measured again each time, the 40 points a lift adds are spread over the
            // remaining steps.
            finger += (target - firstDie()) * (1.0f / static_cast<float>(i));
            touchMove(finger);
        }
        return finger;
    }
    // Takes the piece by its first die, drags it over `target` and lets go there.
    void dropFirstDieAt(const eng::Vec2& target) {
        const eng::Vec2 start = firstDie();
        touchDown(start);
        // The release has to be where the finger ended, not at the target: a lifted piece hangs 40
        // points above the finger.
        touchUp(bringFirstDieTo(start, target));
    }
    void dropOn(int tag) { dropFirstDieAt(centreOf(station(hall, tag))); }

    static std::string replayText() { return UserReplayTool::getInstance()->getGameReplayData(); }
    // The replay tool is a singleton, so the tests note this count before a drop and compare the
    // difference.
    static size_t replaySteps() { return UserReplayTool::getInstance()->finishedStepCount(); }

    GameHallLayer* hall = nullptr;
};

// The edges belong to the window: x from -46 to 46 and y from -67 to 37 about the station's
// centre. That is 92 by 104, the size of a die on the board, with its middle 15 points under the
// centre. The corner (46, -67) still lands; half a point too far on one axis is enough to refuse.
TEST_F(PlacementTest, LandingWindowReachesFortySixAcrossAndSixtySevenBelow) {
    const Station* s = station(hall, 22);
    const struct {
        float dx, dy;
        bool lands;
    } cases[] = {{0, 0, true},        {46, 0, true},   {-46, 0, true},  {46.5f, 0, false},
                 {-46.5f, 0, false},  {0, -67, true},  {0, -68, false}, {0, 37, true},
                 {0, 37.5f, false},   {46, -67, true}, {46, 38, false}, {47, -10, false},
                 {-20, -67.5f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(hall->indectInclude(s, centreOf(s) + eng::Vec2(c.dx, c.dy)), c.lands)
            << c.dx << ", " << c.dy;
    fill(hall, {22});
    EXPECT_FALSE(hall->indectInclude(s, centreOf(s)));
}

TEST_F(PlacementTest, OverlapBetweenRowsGoesToTheLowerRow) {
    // 34 is inside station 12's upper reach of 37, and the point also falls within the 67 points
    // under station 22's centre. The next two checks make sure of that overlap; without it the
    // drop would not show which row wins.
    const eng::Vec2 between = centreOf(station(hall, 12)) + eng::Vec2(0, 34);
    EXPECT_TRUE(hall->indectInclude(station(hall, 12), between));
    EXPECT_TRUE(hall->indectInclude(station(hall, 22), between));
    dealKind(DiceShape::kSingle);
    dropFirstDieAt(between);
    EXPECT_NE(hall->getChildByName("12"), nullptr);
    EXPECT_TRUE(state()->boardDice.isTaken(12));
    EXPECT_FALSE(state()->boardDice.isTaken(22));
}

TEST_F(PlacementTest, PartnerMustBeAnEmptyStationAtTheTurnsOffset) {
    const struct {
        const char* orientation;
        int offset;
    } offsets[] = {{"Top", -10}, {"Right", -1}, {"Down", 10}, {"Left", 1}, {"left", 99}, {"", 99}};
    // The offset leads from the first die's tag to its partner's, where tens are rows counted
    // upwards and units are columns. Matching is exact in case, and unknown text gives 99, which
    // leads from 12 to 111, where nothing fits.
    for (const auto& o : offsets)
        EXPECT_EQ(GameHallLayer::convertType(o.orientation), o.offset) << o.orientation;

    // With 31 full, 30 "Left" and 21 "Down" fail on a taken partner, while 4 "Left" (to 5), 10
    // "Right" (to 9) and 42 "Down" (to 52) fail because the tag leads off the board.
    fill(hall, {31});
    const struct {
        int tag;
        const char* orientation;
        bool fits;
    } cases[] = {
        {3, "Left", true},   {4, "Left", false},  {0, "Right", false}, {10, "Right", false},
        {11, "Right", true}, {12, "Top", true},   {2, "Top", false},   {32, "Down", true},
        {42, "Down", false}, {30, "Left", false}, {21, "Down", false}, {12, "Turn", false},
    };
    for (const auto& c : cases) {
        const Station* s = station(hall, c.tag);
        const int partnerTag = c.tag + GameHallLayer::convertType(c.orientation);
        const Station* partner = station(hall, partnerTag);
        // Without a partner station there is no centre to ask for, so a point 98 to the right is
        // passed as the second die's place.
        const eng::Vec2 second = partner ? centreOf(partner) : centreOf(s) + eng::Vec2(98, 0);
        EXPECT_EQ(hall->indectIncludeTwo(s, centreOf(s), second, c.orientation), c.fits)
            << c.tag << " " << c.orientation;
    }
}

TEST_F(PlacementTest, DraggingLiftsThePieceOnceAndPromptsTheLandingStation) {
    DiceShape* p = dealKind(DiceShape::kSingle);
    const eng::Vec2 tray = p->getPosition();
    const eng::Vec2 start = firstDie();
    touchDown(start);
    EXPECT_TRUE(state()->inputLocked());
    touchMove(start + eng::Vec2(0, 30));
    // 30 points of finger travel move the piece 70, which is 30 plus a lift of 40. At 60 the piece
    // is at 100, so the lift is not added again.
    EXPECT_EQ(p->getPosition(), tray + eng::Vec2(0, 70));
    touchMove(start + eng::Vec2(0, 60));
    EXPECT_EQ(p->getPosition(), tray + eng::Vec2(0, 100));
    EXPECT_EQ(hall->getChildByName("prompt"), nullptr);  // the die is still below the board

    const Station* s = station(hall, 12);
    eng::Vec2 finger = bringFirstDieTo(start + eng::Vec2(0, 60), centreOf(s));
    eng::Node* prompt = hall->getChildByName("prompt");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getPosition(), centreOf(s) - eng::Vec2(0, 3));
    EXPECT_EQ(prompt->getLocalZOrder(), 4);

    bringFirstDieTo(finger, centreOf(s) + eng::Vec2(300, 0));
    EXPECT_EQ(hall->getChildByName("prompt"), nullptr);
    // Letting go with nowhere to land still has to give the input lock back.
    touchUp(start);
    EXPECT_FALSE(state()->inputLocked());
}

// A fresh pair stands at "Left", offset 1, so with the first die over 22 the second prompt belongs
// at 22 + 1 = 23.
TEST_F(PlacementTest, PairPromptsBothStations) {
    dealKind(DiceShape::kPair);
    const eng::Vec2 start = firstDie();
    touchDown(start);
    bringFirstDieTo(start, centreOf(station(hall, 22)));
    ASSERT_NE(hall->getChildByName("promptTop"), nullptr);
    ASSERT_NE(hall->getChildByName("promptDown"), nullptr);
    EXPECT_EQ(hall->getChildByName("promptTop")->getPosition(),
              centreOf(station(hall, 22)) - eng::Vec2(0, 3));
    EXPECT_EQ(hall->getChildByName("promptDown")->getPosition(),
              centreOf(station(hall, 23)) - eng::Vec2(0, 3));
    touchUp(start);
    EXPECT_EQ(hall->getChildByName("promptTop"), nullptr);
}

TEST_F(PlacementTest, PieceMovesOnlyAcrossInTheBandBelowTheJarAndJumpsToAFingerFarAbove) {
    DiceShape* p = dealKind(DiceShape::kSingle);
    const eng::Vec2 start = firstDie();
    touchDown(start);
    touchMove(start + eng::Vec2(0, 30));
    // Far above the piece (more than 60 points): the piece goes to the finger plus its step.
    const eng::Vec2 high(300, 700);
    touchMove(high);
    // This jump, the finger's place plus its last step, is why bringFirstDieTo keeps its steps
    // small.
    EXPECT_EQ(p->getPosition(), high + (high - (start + eng::Vec2(0, 30))));
    // In the band (within 100 points below the jar) only x follows.
    touchMove({300, kJarY - 100});
    // Read from the piece so that the next check measures one move alone: the finger goes 40
    // across and 150 up, and the piece follows by (40, 0).
    const eng::Vec2 inBand = p->getPosition();
    touchMove({340, kJarY + 50});
    EXPECT_EQ(p->getPosition(), inBand + eng::Vec2(40, 0));
    touchUp({340, kJarY + 50});
}

TEST_F(PlacementTest, SingleDieLandsOnItsStationAndTheNextPieceComes) {
    DiceShape* p = dealKind(DiceShape::kSingle);
    const int value = p->getTopColorType();
    const size_t steps = replaySteps();
    dropOn(22);
    EXPECT_FALSE(state()->inputLocked());
    EXPECT_EQ(piece(hall), nullptr);
    eng::Node* die = hall->getChildByName("22");
    ASSERT_NE(die, nullptr);
    EXPECT_EQ(die->getTag(), value);
    // While it lands the die is drawn above the dice at rest. Within 0.12 seconds it takes its
    // resting order, 55 minus the tag, here 33, so higher rows are drawn behind lower ones.
    EXPECT_EQ(die->getLocalZOrder(), 104);
    EXPECT_EQ(die->getContentSize(), eng::Size(92, 104));
    EXPECT_NE(die->getChildByName("shadow"), nullptr);
    EXPECT_TRUE(state()->boardDice.isTaken(22));
    ASSERT_EQ(state()->boardDice.size(), 1u);
    EXPECT_EQ(state()->boardDice[0].get(), die);
    EXPECT_EQ(replaySteps(), steps + 1);
    EXPECT_NE(replayText().find("\"FstType\":\"" + std::to_string(value) +
                                "\",\"SndType\":\"-1\",\"FstPos\":\"22\""),
              std::string::npos);

    advance(0.12);
    EXPECT_EQ(die->getLocalZOrder(), 55 - 22);
    // This makes 0.22 seconds since the drop: the die is in place, but the merge check at 0.3 has
    // not run, so the chain exists with an empty group.
    advance(0.1);
    EXPECT_EQ(die->getPosition(), centreOf(station(hall, 22)));
    ASSERT_EQ(hall->runningChains().size(), 1u);
    const std::shared_ptr<MergeChain> chain = hall->runningChains()[0];
    EXPECT_EQ(chain->first.get(), die);
    EXPECT_TRUE(chain->group.empty()) << "checked 0.3 s after the landing";
    // At 0.32 seconds the check has run and the chain is gone, while the tray is still empty. It
    // is filled by 0.42, so the next piece comes after the chain has ended.
    advance(0.1);
    EXPECT_TRUE(hall->runningChains().empty()) << "nothing to merge: the chain has ended";
    EXPECT_EQ(piece(hall), nullptr);
    advance(0.1);
    ASSERT_NE(piece(hall), nullptr);
    EXPECT_EQ(piece(hall)->getPosition(), eng::Vec2(kTrayX, kTrayY - 5));
}

TEST_F(PlacementTest, PairLandsOnTwoStationsAndJoinsTheBoardAfterThreeTenths) {
    state()->forcedTopValue = 4;
    state()->forcedDownValue = 2;
    dealKind(DiceShape::kPair);
    dropOn(22);
    eng::Node* top = hall->getChildByName("22");
    eng::Node* down = hall->getChildByName("23");
    ASSERT_TRUE(top && down);
    ASSERT_EQ(hall->runningChains().size(), 1u);
    // Holding the shared_ptr keeps the chain readable for the last checks, whether or not the hall
    // still runs it.
    const std::shared_ptr<MergeChain> chain = hall->runningChains()[0];
    EXPECT_EQ(top->getTag(), 4);
    EXPECT_EQ(down->getTag(), 2);
    // Level with each other: the first die is drawn over the second until they land.
    EXPECT_EQ(top->getLocalZOrder(), 105);
    EXPECT_EQ(down->getLocalZOrder(), 104);
    EXPECT_TRUE(state()->boardDice.isTaken(22));
    EXPECT_TRUE(state()->boardDice.isTaken(23));
    // Both stations are taken at once, but unlike a single die the pair is not yet in boardDice.
    // Code that walks the list in the first 0.3 seconds does not see these two.
    EXPECT_TRUE(state()->boardDice.empty());
    EXPECT_NE(replayText().find("\"FstType\":\"4\",\"SndType\":\"2\",\"FstPos\":\"22\",\"SndPos\":\"23\""),
              std::string::npos);
    EXPECT_NE(replayText().find("\"RoteType\":\"Left\""), std::string::npos);
    advance(0.15);
    EXPECT_EQ(top->getLocalZOrder(), 33);
    EXPECT_EQ(down->getLocalZOrder(), 32);
    advance(0.17);
    ASSERT_EQ(state()->boardDice.size(), 2u);
    EXPECT_EQ(state()->boardDice[0].get(), top);
    EXPECT_EQ(state()->boardDice[1].get(), down);
    // The smaller value was checked first: finding no group there, the check moved on to the other.
    EXPECT_TRUE(chain->secondDone);
    EXPECT_EQ(chain->second.get(), top);
    EXPECT_EQ(chain->first.get(), top);
}

// At "Top" the offset is -10, so the partner of 22 is 12, the station below. With 3 against 3
// neither value is smaller; the chain's second being the top die shows that the down die was
// checked first.
TEST_F(PlacementTest, TurnedPairLandsAlongItsTurnAndEqualValuesCheckTheSecondDieFirst) {
    state()->forcedTopValue = 3;
    state()->forcedDownValue = 3;
    dealKind(DiceShape::kPair);
    tap(firstDie());  // "Left" -> "Top": the first die above the second
    advance(0.1);
    EXPECT_EQ(piece(hall)->getNowRotiType(), "Top");
    dropOn(22);
    eng::Node* top = hall->getChildByName("22");
    eng::Node* down = hall->getChildByName("12");
    ASSERT_TRUE(top && down);
    ASSERT_EQ(hall->runningChains().size(), 1u);
    const std::shared_ptr<MergeChain> chain = hall->runningChains()[0];
    // The lower die is drawn over the upper one.
    EXPECT_EQ(down->getLocalZOrder(), 105);
    EXPECT_EQ(top->getLocalZOrder(), 104);
    advance(0.31);
    EXPECT_TRUE(chain->secondDone);
    EXPECT_EQ(chain->second.get(), top);
}

// A refused drop keeps the same piece, unlocks input at once and writes no replay step. Over 24
// the first die would fit, but "Left" asks for 25, which is no station. The flight back ends
// between 0.1 and 0.21 seconds after the drop.
TEST_F(PlacementTest, DropOffTheBoardFliesBackToTheTray) {
    fill(hall, {22, 23});
    DiceShape* p = dealKind(DiceShape::kPair);
    const size_t steps = replaySteps();
    const eng::Vec2 tray = p->getPosition();
    for (const eng::Vec2& target :
         {centreOf(station(hall, 22)), centreOf(station(hall, 4)) + eng::Vec2(0, -200),
          centreOf(station(hall, 24))}) {
        dropFirstDieAt(target);  // on full stations, under the board, with the partner off the board
        ASSERT_EQ(piece(hall), p);
        EXPECT_FALSE(state()->inputLocked());
        advance(0.1);
        EXPECT_NE(p->getPosition(), tray);
        advance(0.11);
        EXPECT_EQ(p->getPosition(), tray);
    }
    EXPECT_EQ(state()->boardDice.size(), 2u);
    EXPECT_EQ(replaySteps(), steps);
}

TEST_F(PlacementTest, APieceTakenAgainOnItsWayBackStaysWithTheFinger) {
    DiceShape* p = dealKind(DiceShape::kSingle);
    dropFirstDieAt(centreOf(station(hall, 4)) + eng::Vec2(0, -200));  // under the board
    advance(0.1);
    const eng::Vec2 caught = firstDie();
    touchDown(caught);
    // A step of (3, 3) is about 4.2 points long, under the 5 that make a drag, so no lift comes in
    // and the die moves by just that much. Taking the piece must also end its flight, or it would
    // be in the tray after the wait.
    touchMove(caught + eng::Vec2(3, 3));
    advance(0.3);  // past the end of the flight back
    EXPECT_NEAR(firstDie().x, caught.x + 3, 1e-3);
    EXPECT_NEAR(firstDie().y, caught.y + 3, 1e-3);
    EXPECT_NE(p->getPosition(), hall->trayPosition());
    touchUp(caught + eng::Vec2(3, 3));
}

TEST_F(PlacementTest, TapsAndSmallStepsTurnAPairAndLeaveASingle) {
    DiceShape* p = dealKind(DiceShape::kPair);
    const eng::Vec2 start = firstDie();
    // Distance counts from the touch-down point, not from the last move: (3, 3) to (-3, 2) is a
    // move of about 6.1 points, yet the finger is then only 3.6 from its start. (5, 0) is exactly
    // 5 and still a tap.
    touchDown(start);
    // The finger wanders but never gets more than 5 points from where it went down.
    for (const eng::Vec2& by : {eng::Vec2(3, 3), eng::Vec2(-3, 2), eng::Vec2(2, -4), eng::Vec2(5, 0)})
        touchMove(start + by);
    touchUp(start);
    EXPECT_EQ(p->getNowRotiType(), "Top");
    advance(0.2);
    tap(worldOf(p));
    EXPECT_EQ(p->getNowRotiType(), "Right");

    DiceShape* single = dealKind(DiceShape::kSingle);
    const eng::Vec2 tray = single->getPosition();
    tap(firstDie());
    advance(0.3);
    EXPECT_EQ(piece(hall), single);
    EXPECT_EQ(single->getPosition(), tray);
    EXPECT_EQ(single->getTopDice()->getPosition(), eng::Vec2(100, 131));
}

TEST_F(PlacementTest, LockedInputAndTouchesBesideThePieceAreRefused) {
    DiceShape* p = dealKind(DiceShape::kSingle);
    const eng::Vec2 tray = p->getPosition();
    InputHolds::Hold popup = InputHolds::getInstance()->take("popup");
    dropOn(22);
    EXPECT_EQ(piece(hall), p);
    EXPECT_EQ(p->getPosition(), tray);
    // The hold has to go before the second half, where the refusal must come from the touch's
    // place and not from the lock.
    popup.release();

    const eng::Vec2 beside = tray + eng::Vec2(101, 0);  // the touch picture is 200 wide
    touchDown(beside);
    EXPECT_FALSE(state()->inputLocked());
    touchMove(beside + eng::Vec2(0, 300));
    touchUp(beside + eng::Vec2(0, 300));
    EXPECT_EQ(p->getPosition(), tray);
    EXPECT_TRUE(state()->boardDice.empty());
}

TEST_F(PlacementTest, SevenSpinsWithoutShadowAndCoinsGoOnToTheBoard) {
    state()->forcedTopValue = 7;
    state()->forcedDownValue = 2;
    DiceShape* p = dealKind(DiceShape::kPair);
    // The coin goes on the second die before the drop, so it has to turn up on the board die at 31
    // and as SndCoin in the replay, and not on the 7.
    SpecialEfficiency::instance()->addDiceCoin(p->getDownDice());
    dropOn(30);
    eng::Node* seven = hall->getChildByName("30");
    eng::Node* two = hall->getChildByName("31");
    ASSERT_TRUE(seven && two);
    EXPECT_EQ(seven->getChildByName("shadow"), nullptr);
    EXPECT_EQ(seven->getChildByName("hasCoin"), nullptr);
    EXPECT_NE(two->getChildByName("hasCoin"), nullptr);
    EXPECT_NE(replayText().find("\"FstCoin\":false,\"SndCoin\":true"), std::string::npos);
    // 5 seconds is far past the landing, so an action still running is an endless one. The 2 from
    // the same drop has none left.
    advance(5);
    EXPECT_GT(seven->getNumberOfRunningActions(), 0u);  // the magic box's idle turn never ends
    EXPECT_EQ(two->getNumberOfRunningActions(), 0u);
}

// Unlike an ordinary die, an item piece leaves input locked after the finger has gone. Its kind,
// 104, becomes the board node's tag, and the replay step is there straight after the drop.
TEST_F(PlacementTest, ItemPieceLocksInputForItsEffectWhichSendsTheMove) {
    deal(hall, 104);
    advance(0.2);
    const size_t steps = replaySteps();
    dropOn(12);
    eng::Node* bomb = hall->getChildByName("12");
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->getTag(), 104);
    EXPECT_TRUE(state()->inputLocked());
    EXPECT_FALSE(hall->effectsIdle());
    EXPECT_EQ(replaySteps(), steps + 1);
    EXPECT_NE(replayText().find("\"FstType\":\"104\""), std::string::npos);
}

// A cancel is neither a drop nor a tap: the lock goes at once, the piece flies back, and it keeps
// its turn.
TEST_F(PlacementTest, CancelledTouchSendsThePieceBackUnlocked) {
    DiceShape* p = dealKind(DiceShape::kPair);
    const eng::Vec2 tray = p->getPosition();
    const eng::Vec2 start = firstDie();
    eng::TouchInput finger;  // a finger of its own, so the test can have it taken away
    finger.down(start);
    finger.move(start + eng::Vec2(0, 200));
    finger.cancel();
    EXPECT_FALSE(state()->inputLocked());
    advance(0.21);
    EXPECT_EQ(p->getPosition(), tray);
    EXPECT_EQ(p->getNowRotiType(), "Left");
}

}  // namespace

TEST_F(PlacementTest, SlowAndFastDragsOfAPairBothLand) {
    // A drag is judged by the distance from where the finger went down, not by one move's length.
    for (float step : {2.0f, 4.0f, 12.0f}) {
        SCOPED_TRACE("points a frame: " + std::to_string(step));
        // Each round lands on 22 and 23, so the dice of the round before have to go first.
        state()->clearBoard();
        state()->forcedTopValue = 4;
        state()->forcedDownValue = 2;
        DiceShape* pair = dealKind(DiceShape::kPair);
        ASSERT_EQ(pair->getNowRotiType(), "Left");
        const eng::Vec2 target = centreOf(station(hall, 22));
        eng::Vec2 finger = firstDie();
        touchDown(finger);
        for (int frame = 0; frame < 1000; ++frame) {
            const eng::Vec2 left = target - firstDie();
            const float length = std::hypot(left.x, left.y);
            // Stopping within one step leaves at most 12 points of error, well inside the landing
            // window, and keeps length above zero for the division below.
            if (length <= step) break;
            finger += left * (step / length);
            touchMove(finger);
            frames(1);
        }
        touchUp(finger);
        eng::Node* top = hall->getChildByName("22");
        eng::Node* down = hall->getChildByName("23");
        ASSERT_TRUE(top && down) << "the pair turned and flew back";
        EXPECT_EQ(top->getTag(), 4);
        EXPECT_EQ(down->getTag(), 2);
        advance(1);
    }
}
