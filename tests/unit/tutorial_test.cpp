// The first-run lesson: its five steps in order with only their stations taking the piece, the
// cover, hands and tip cards coming and going, the end and normal play after it, a later run that
// never shows it, and the duck lesson's spotlight.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Classes/FrameBackdrop.h"
#include "Classes/HallBoard.h"
#include "Classes/HostBridge.h"
#include "Classes/NewPlayerLead.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "hall_fixture.h"
#include "recording_host.h"
#include "support/Pictures.h"

namespace {

class TutorialTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        HostBridge::getInstance()->setHost(&host);
    }
    void TearDown() override {
        HostBridge::getInstance()->setHost(nullptr);
        HallTest::TearDown();
    }

    // The hall of a first run, its first piece settled in the tray and the hand on its way back
    // from the board (a dragging hand reaches the board 2 s after its step starts).
    GameHallLayer* firstRun() {
        state()->tutorialStep = 4;
        GameHallLayer* hall = makeHall();
        advance(2.2);
        return hall;
    }

    static std::string pathOf(const std::string& picture) { return picturePath(picture); }
    static std::string pictureOf(const eng::Sprite* sprite) { return shownPicture(sprite); }
    static std::string coverPicture(const GameHallLayer* hall) {
        const auto* cover = hall->getChildByName<eng::Button*>("newone");
        const eng::Scale9Sprite* picture = cover ? cover->getBackground(eng::Button::State::Normal) : nullptr;
        return picture ? shownPicture(picture->getSpriteFrame()) : "";
    }
    // The pictures a tip card holds, header first.
    static std::vector<std::string> tipPictures(const GameHallLayer* hall) {
        std::vector<std::string> pictures;
        if (const eng::Node* card = hall->getChildByName("Tipparent"))
            for (const eng::Node* child : card->getChildren())
                pictures.push_back(pictureOf(dynamic_cast<const eng::Sprite*>(child)));
        return pictures;
    }
    static std::set<int> freeStations() {
        std::set<int> free;
        for (const Station* s : state()->stations)
            if (!state()->boardDice.isTaken(s->getTag())) free.insert(s->getTag());
        return free;
    }
    long eventCount(const std::string& name) const {
        return std::count_if(host.events.begin(), host.events.end(),
                             [&](const std::vector<std::string>& e) { return e[0] == name; });
    }
    static void expectAt(const eng::Node* node, const eng::Vec2& at) {
        EXPECT_NEAR(node->getPositionX(), at.x, 1e-3);
        EXPECT_NEAR(node->getPositionY(), at.y, 1e-3);
    }
    static eng::Vec2 hallCentre(const GameHallLayer* hall) {
        return {hall->getContentSize().width / 2, hall->getContentSize().height / 2};
    }

    RecordingHost host;
};

// The whole lesson as a first-run player goes through it. At every step a drop on a locked station
// is refused and the piece goes back to the tray, and the drop on the step's stations is taken.
TEST_F(TutorialTest, FiveStepsInOrderTakeThePieceOnlyOnTheirStations) {
    GameHallLayer* hall = firstRun();
    EXPECT_TRUE(hall->tutorial().ran());
    EXPECT_EQ(eventCount("start_lead"), 1);
    const eng::Vec2 tray = hall->trayPosition();

    const struct {
        int counter;             // the step, as the counter reads when it starts
        std::set<int> free;      // the only stations that take the piece
        const char* cover;       // the cover's picture while the player looks at the piece
        const char* tip;         // the tip card's picture; null: no card
        int handTo;              // the station the hand drags to, or -1: the hand taps the tray
        bool turnFirst;          // the pair has to be turned upright before it fits
        int lockedTag, freeTag;  // where the refused and the taken drops let go of the first die
    } steps[] = {
        {4, {22}, "board_blackBox4.png", "z1.png", 22, false, 23, 22},
        {3, {11, 12}, "board_blackBox3.png", nullptr, 12, false, 0, 11},
        {2, {13, 23}, "board_blackBox0.png", "z2.png", -1, true, 24, 23},
        {1, {12, 22}, "board_blackBox1.png", "z3.png", 12, false, 30, 22},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.counter);
        // The piece for this step was dealt: the counter is one lower.
        EXPECT_EQ(state()->tutorialStep, step.counter - 1);
        EXPECT_EQ(freeStations(), step.free);
        EXPECT_EQ(coverPicture(hall), pathOf(step.cover));
        EXPECT_EQ(hall->getChildByName("newone")->getLocalZOrder(), 103);
        EXPECT_EQ(hall->getChildByName("newone")->getOpacity(), 175);
        EXPECT_EQ(hall->member("nShape")->getLocalZOrder(), 104);
        if (step.tip) {
            EXPECT_EQ(tipPictures(hall), (std::vector<std::string>{pathOf("z5.png"), pathOf(step.tip)}));
        } else {
            EXPECT_EQ(hall->getChildByName("Tipparent"), nullptr);
        }
        EXPECT_EQ(state()->rotationEnabled, step.counter != 3);
        const eng::Node* hand = hall->getChildByName("hand");
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(hand->getLocalZOrder(), 106);
        if (step.handTo >= 0) {
            // By now the dragging hand has reached its station (its fingertip up and left of it).
            expectAt(hand, centreOf(station(hall, step.handTo)) + eng::Vec2(-80, 80));
        } else {
            EXPECT_EQ(hand->getPosition(), hall->member("nShape")->getPosition() + eng::Vec2(-50, 50));
            EXPECT_NE(hall->getChildByName("tap"), nullptr);
        }

        if (step.turnFirst) {
            tap(worldOf(piece(hall)));
            advance(0.3);
            EXPECT_EQ(piece(hall)->getNowRotiType(), "Top");
            // Upright: the holes come back and the hand drags to the lower station.
            EXPECT_EQ(coverPicture(hall), pathOf("board_blackBox2.png"));
            EXPECT_EQ(hall->getChildByName("tap"), nullptr);
            EXPECT_EQ(hall->getChildByName("Tipparent"), nullptr);
            advance(2.1);
            expectAt(hall->getChildByName("hand"), centreOf(station(hall, 13)) + eng::Vec2(-80, 80));
        }

        const size_t onBoard = state()->boardDice.size();
        dropOnStation(hall, step.lockedTag);
        EXPECT_EQ(hall->getChildByName("hand"), nullptr);  // the drag took the hand away
        advance(0.3);
        ASSERT_NE(piece(hall), nullptr);
        EXPECT_EQ(piece(hall)->getPosition(), tray);
        EXPECT_EQ(hall->getChildByName(Station::keyOf(step.lockedTag)), nullptr);
        EXPECT_EQ(state()->boardDice.size(), onBoard);

        dropOnStation(hall, step.freeTag);
        EXPECT_EQ(piece(hall), nullptr);
        // The next step is on at once; its piece comes 0.4 s later and its hand reaches the board.
        advance(2.2);
    }

    // The last drop ended the lesson.
    EXPECT_EQ(state()->tutorialStep, -1);
    for (const char* gone : {"newone", "hand", "Tipparent", "tap"})
        EXPECT_EQ(hall->getChildByName(gone), nullptr) << gone;
    EXPECT_EQ(eventCount("end_lead"), 1);
    // Every station is free again but those with a die on them.
    for (const Station* s : state()->stations)
        EXPECT_EQ(state()->boardDice.isTaken(s->getTag()),
                  hall->getChildByName(Station::keyOf(s->getTag())) != nullptr)
            << s->getTag();
    // Normal dealing: the counter stays put, and any free station takes the piece.
    ASSERT_NE(piece(hall), nullptr);
    EXPECT_EQ(state()->tutorialStep, -1);
    const size_t onBoard = state()->boardDice.size();
    dropOnStation(hall, 0);
    EXPECT_EQ(piece(hall), nullptr);
    advance(1);
    EXPECT_GT(state()->boardDice.size(), onBoard);
    EXPECT_EQ(hall->getChildByName("newone"), nullptr);
    EXPECT_EQ(eventCount("start_lead"), 1);
}

TEST_F(TutorialTest, FirstStepPopsItsCardInAndEmptiesTheDuckMeter) {
    GameHallLayer* hall = makeHall(false);
    bind(hall, "bar", eng::Node::create(), {320, 1060});
    hall->onNodeLoaded(hall);
    auto* bar = static_cast<eng::LoadingBar*>(hall->duck().bar());
    ASSERT_NE(bar, nullptr);
    state()->duckPercent = 40;
    bar->setPercent(40);
    state()->tutorialStep = 4;
    hall->tutorial().runStep();
    EXPECT_EQ(state()->duckPercent, 0);
    EXPECT_EQ(bar->getPercent(), 0);

    const eng::Node* card = hall->getChildByName("Tipparent");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), 104);
    EXPECT_EQ(card->getPosition(), hallCentre(hall) + eng::Vec2(0, 300));
    EXPECT_EQ(card->getScale(), 0);
    advance(0.3);
    EXPECT_FLOAT_EQ(card->getScale(), 1.2f);
    advance(0.1);
    EXPECT_FLOAT_EQ(card->getScale(), 1);
}

TEST_F(TutorialTest, LaterRunShowsNoneOfTheLesson) {
    GameHallLayer* hall = makeHall();
    advance(0.4);
    EXPECT_FALSE(hall->tutorial().ran());
    EXPECT_EQ(freeStations().size(), 25u);
    dropOnStation(hall, 33);
    advance(1);
    EXPECT_NE(hall->getChildByName("33"), nullptr);
    for (const char* name : {"newone", "hand", "Tipparent", "holesClipper"})
        EXPECT_EQ(hall->getChildByName(name), nullptr) << name;
    EXPECT_EQ(eventCount("start_lead"), 0);
    EXPECT_EQ(eventCount("end_lead"), 0);
}

TEST_F(TutorialTest, DuckLessonDarkensAllButTheDuckAndTapsIt) {
    GameHallLayer* hall = makeHall();
    eng::Node* duck = hall->member("bigDuck");
    const eng::Vec2 duckAt = duck->getPosition();
    NewPlayerLead::create()->newOneLeadDuck(duck);
    EXPECT_TRUE(state()->inputLocked());

    auto* clipper = hall->getChildByName<eng::ClippingNode*>("holesClipper");
    ASSERT_NE(clipper, nullptr);
    EXPECT_EQ(clipper->getLocalZOrder(), 9999);
    EXPECT_TRUE(clipper->isInverted());
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 0.5f);
    const eng::Node* hole = clipper->getStencil();
    EXPECT_EQ(hole->getPosition(), duckAt);
    EXPECT_FLOAT_EQ(hole->getScale(), 1.2f);
    ASSERT_EQ(hole->getChildren().size(), 1u);
    EXPECT_EQ(pictureOf(dynamic_cast<const eng::Sprite*>(hole->getChildren()[0])), pathOf("yuan1.png"));
    auto* shade = clipper->getChildByName<eng::Sprite*>(FrameBackdrop::kDimmerName);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->getLocalZOrder(), -1);
    EXPECT_EQ(pictureOf(shade), pathOf("board_blackBox0.png"));
    EXPECT_EQ(shade->getPosition(), hallCentre(hall));

    // Nothing shows for the first 1.3 s.
    advance(1.25);
    EXPECT_EQ(shade->getOpacity(), 0);
    EXPECT_EQ(hall->getChildByName("Tipparent"), nullptr);
    EXPECT_EQ(hall->getChildByName("hand"), nullptr);
    for (int i = 0; i < 12 && !hall->getChildByName("hand"); ++i) frames(1);
    EXPECT_EQ(shade->getOpacity(), 175);
    const eng::Node* card = hall->getChildByName("Tipparent");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), 10000);
    EXPECT_EQ(card->getPosition(), hallCentre(hall));
    EXPECT_EQ(tipPictures(hall), (std::vector<std::string>{pathOf("z5.png"), pathOf("z4.png")}));

    // The tap: fade in, four strokes of 0.3 s (the first up and left, shrinking), fade out.
    const eng::Node* hand = hall->getChildByName("hand");
    ASSERT_NE(hand, nullptr);
    const eng::Vec2 tapAt = duckAt + eng::Vec2(-30, 30);
    EXPECT_EQ(hand->getPosition(), tapAt);
    EXPECT_EQ(hand->getLocalZOrder(), 105);
    EXPECT_EQ(hand->getAnchorPoint(), eng::Vec2(0, 1));
    advance(0.35);  // the first stroke's move is done, its scale not yet
    EXPECT_EQ(hand->getOpacity(), 255);
    expectAt(hand, tapAt + eng::Vec2(-20, 20));
    EXPECT_LT(hand->getScale(), 0.9f);
    advance(1.2);
    expectAt(hand, tapAt + eng::Vec2(0, -10));
    EXPECT_FLOAT_EQ(hand->getScale(), 1);
    EXPECT_EQ(hand->getOpacity(), 0);
    EXPECT_TRUE(state()->inputLocked());  // until the duck is tapped
}

TEST_F(TutorialTest, DuckTappedBeforeTheSpotlightDarkensLeavesNoCardOrHand) {
    GameHallLayer* hall = makeHall();
    NewPlayerLead::create()->newOneLeadDuck(hall->member("bigDuck"));
    advance(0.5);
    hall->removeChildByName("holesClipper");
    advance(1.5);
    EXPECT_EQ(hall->getChildByName("Tipparent"), nullptr);
    EXPECT_EQ(hall->getChildByName("hand"), nullptr);
}

TEST_F(TutorialTest, ReadyDuckGetsTheTapHintWhenOnlySinglesFit) {
    GameHallLayer* hall = makeHall();
    fillAllBut(hall, {0, 2});
    eng::Sprite* waiting = eng::Sprite::create();
    hall->addChild(waiting, 101, "DuckAlive");
    EXPECT_EQ(hall->board().checkBlankStation(), BoardRoom::SinglesOnly);
    const eng::Node* hand = hall->getChildByName("hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getPosition(), hall->member("bigDuck")->getPosition() + eng::Vec2(-30, 30));
    EXPECT_EQ(hand->getLocalZOrder(), 105);
}

}  // namespace
