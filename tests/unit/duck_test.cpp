// The helper duck: its arrival with a full meter, the first-time guide, the tap that opens the item
// picker, the picker's choices with the reward dealt and the meter drained, and the duck icon's hop
// and shine.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/AudioCtrl.h"
#include "Classes/DropItemsLayer.h"
#include "Classes/DuckBarLayer.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/NewPlayerLead.h"
#include "Classes/SettingsKeys.h"
#include "engine/core/Director.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/audio/null/NullAudioBackend.h"
#include "engine/scene/SceneAnimationManager.h"
#include "engine/ui/Control.h"
#include "hall_fixture.h"
#include "recording_host.h"

namespace {

using Event = eng::Control::EventType;

// Counts direct children, not deeper ones. getChildByName would find one match and hide a
// duplicate.
int childrenNamed(const eng::Node* node, const std::string& name) {
    return static_cast<int>(std::count_if(node->getChildren().begin(), node->getChildren().end(),
                                          [&](const eng::Node* child) { return child->getName() == name; }));
}

}  // namespace

// The real hall from its scene file, with a recording host and a sound log; the first-time guide has
// been seen unless a test says otherwise.
class DuckTest : public HostedHallTest {
  protected:
    // With both first-time settings marked as seen, neither the guide nor the magic box's help
    // gets in the way. A test that wants one of them writes false before it opens the hall.
    void SetUp() override {
        HostedHallTest::SetUp();
        state()->duckGuideShowing = false;
        state()->signLayerShowing = false;
        writeSetting(SettingsKeys::newOneDuck, true);
        writeSetting(SettingsKeys::newOneMGC, true);
    }
    // A test may end with the guide still up; its hold on input is given back before the base
    // class takes the rest down.
    void TearDown() override {
        state()->duckLessonHold.release();
        HostedHallTest::TearDown();
    }

    // Called by the tests instead of SetUp, so that a test can first write the settings the hall
    // finds when it loads.
    void openHall() {
        hall = loadHall();
        ASSERT_NE(hall, nullptr);
    }
    // The meter at 99, then a merge's gain of 3 fills it.
    void fillMeter() {
        state()->duckPercent = 99;
        // The gain goes through the score code because reaching 100 there is what brings the duck;
        // writing 100 into the state would set the number alone.
        hall->score().scoreChangeFunc(3);
    }
    // A full meter's duck, landed at its place.
    void bringDuck() {
        fillMeter();
        // The flight is over within 0.8 s.
        advance(1);
    }
    eng::Node* duck() const { return hall->getChildByName("DuckAlive"); }
    // Null when no picker is up, which the tests use as the sign that a tap was refused or a
    // picker has gone.
    DropItemsLayer* picker() const {
        return dynamic_cast<DropItemsLayer*>(hall->getChildByName("itemsLayer"));
    }
    // A real touch at the duck's place on screen, so input holds and whatever lies above count.
    // There must be a duck.
    void tapDuck() { tap(worldOf(duck())); }
    // The duck tapped and its picker open.
    DropItemsLayer* openPicker() {
        tapDuck();
        // The picker comes 0.1 s after the tap, so 0.2 s is enough. The result is null if the tap
        // was refused.
        advance(0.2);
        return picker();
    }
    // A finger on the picker's control for that selector: down, then up inside.
    void press(const std::string& selector) {
        // The events go straight to the control, without a touch or a hit test, so it does not
        // matter where the picker's animation has moved it.
        eng::Control* control = picker() ? controlFor(picker(), selector) : nullptr;
        ASSERT_NE(control, nullptr) << selector;
        control->sendEvent(Event::TouchDown);
        control->sendEvent(Event::TouchUpInside);
    }
    // The tray piece's kind: 100..105 for an item piece.
    int trayKind() const { return piece(hall) ? piece(hall)->getShapeType() : 0; }
    // Counts over the whole log, so tests compare with a count taken earlier instead of expecting
    // a fixed number.
    int plays(const std::string& file) const {
        return static_cast<int>(std::count_if(sound->played().begin(), sound->played().end(),
                                              [&](const auto& p) { return p.name == file; }));
    }

    // Null until openHall() has run.
    GameHallLayer* hall = nullptr;
};

TEST_F(DuckTest, AFullMeterBringsOneDuckThatFliesFromTheJarToItsPlace) {
    openHall();
    state()->duckPercent = 98;
    // Nine points count as 3 percent: 98 + 3 = 101, which is held at 100.
    hall->score().scoreChangeFunc(9);
    EXPECT_EQ(state()->duckPercent, 100) << "101 is capped";
    ASSERT_NE(duck(), nullptr);
    EXPECT_EQ(duck()->getLocalZOrder(), 101);
    EXPECT_EQ(worldOf(duck()), worldOf(hall->member("trash"))) << "it starts at the jar";
    EXPECT_EQ(plays("music/xiaoyazichuxian1.mp3"), 1);
    advance(0.8);
    EXPECT_EQ(worldOf(duck()), worldOf(hall->member("bigDuck")));

    // A large gain, none and a loss: with the meter full and a duck waiting, none of them changes
    // the meter or the number of ducks.
    for (int gain : {30, 0, -2}) hall->score().scoreChangeFunc(gain);
    EXPECT_EQ(childrenNamed(hall, "DuckAlive"), 1) << "a full meter with a waiting duck brings no other";
    EXPECT_EQ(state()->duckPercent, 100);

    // It quacks 3.3 s after it came, and every 20 s and a little more after that.
    const int quacks = plays("music/xiaoyazichuxian.mp3");
    // 0.8 + 2.6 = 3.4 s since the duck came, just past its first quack at 3.3 s.
    advance(2.6);
    EXPECT_EQ(plays("music/xiaoyazichuxian.mp3"), quacks + 1);
    // Now 24.9 s, past the second quack at a little over 23.3 s and well short of a third.
    advance(21.5);
    EXPECT_EQ(plays("music/xiaoyazichuxian.mp3"), quacks + 2);
}

TEST_F(DuckTest, ARestoredFullMeterBringsTheDuckAtTheStart) {
    // Written before the hall loads. No points are scored in this test, so restoring the meter
    // must bring the duck by itself.
    writeSetting(SettingsKeys::DiceInfo, R"({"Score": 40, "DuckPercent": 100, "DiceArray": []})");
    openHall();
    EXPECT_EQ(state()->duckPercent, 100);
    EXPECT_NE(duck(), nullptr);
}

TEST_F(DuckTest, TheGuideComesOnceForAFullMeterInNormalPlayWithoutTheSignIn) {
    struct Case {
        const char* what;
        float percent;
        bool signIn;
        GAME_MODEL mode;
        // `usedUp` is the newOneDuck setting expected afterwards. Below full or behind the
        // sign-in, the one chance is spent although no guide appears; task play leaves it for
        // later.
        bool guide, usedUp;
    };
    const Case cases[] = {
        {"the first full meter", 100, false, GAME_MODEL::Normal, true, true},
        {"\"showDuck\" below full", 60, false, GAME_MODEL::Normal, false, true},
        {"the sign-in on screen", 100, true, GAME_MODEL::Normal, false, true},
        {"task play", 100, false, GAME_MODEL::Task, false, false},
    };
    openHall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One hall serves all the cases, so each of them sets every input again before it sends
        // the event.
        writeSetting(SettingsKeys::newOneDuck, false);
        state()->duckPercent = c.percent;
        state()->signLayerShowing = c.signIn;
        state()->gameModel = c.mode;
        dispatch("showDuck");
        EXPECT_EQ(state()->duckGuideShowing, c.guide);
        EXPECT_EQ(hall->getChildByName("holesClipper") != nullptr, c.guide);
        EXPECT_EQ(state()->duckLessonHold.held(), c.guide);
        EXPECT_EQ(readSetting(SettingsKeys::newOneDuck), c.usedUp);
        dispatch("showDuck");
        EXPECT_EQ(childrenNamed(hall, "holesClipper"), c.guide ? 1 : 0) << "never a second guide";
        // Clears away what the guide left, its cover, its hold and its flag, so that the next case
        // cannot mistake them for its own.
        hall->removeChildByName("holesClipper");
        state()->duckLessonHold.release();
        state()->duckGuideShowing = false;
    }
}

TEST_F(DuckTest, ATapOpensThePickerEvenUnderTheGuideButNotDuringAnItemEffect) {
    // Must come before the hall opens and the meter fills, or the guide would count as already
    // seen.
    writeSetting(SettingsKeys::newOneDuck, false);
    openHall();
    bringDuck();
    advance(1.5);  // the guide's cover, card and hand are up
    ASSERT_TRUE(state()->duckGuideShowing);
    ASSERT_NE(hall->getChildByName("Tipparent"), nullptr);

    deal(hall, 104);  // a bomb on a station: its effect runs
    DiceShape* bomb = hall->getPiece();
    ASSERT_NE(bomb, nullptr);
    // The call does more than answer: it lays the bomb on the station and starts the blast, as the
    // busy check below confirms.
    ASSERT_TRUE(hall->canLayOn(bomb, centreOf(station(hall, 12)), {0, 0}));
    ASSERT_FALSE(hall->effectsIdle());
    // Refused while the blast runs, and the guide has to stay up, since the player still needs it.
    tapDuck();
    advance(0.2);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_TRUE(state()->duckGuideShowing);

    // At most 10 s of game time, so a blast that never ended would fail the next check instead of
    // hanging the test.
    for (int step = 0; step < 100 && !hall->effectsIdle(); ++step) advance(0.1);  // the blast ends
    ASSERT_TRUE(hall->effectsIdle());
    tapDuck();
    // The guide and its hold go at the tap itself, while the picker is still 0.1 s away.
    EXPECT_FALSE(state()->duckGuideShowing);
    EXPECT_FALSE(GameState::inputLocked()) << "the lesson's hold goes with the tap";
    for (const char* guide : {"holesClipper", NewPlayerLead::kHoleRimName, "Tipparent", "hand"})
        EXPECT_EQ(hall->getChildByName(guide), nullptr) << guide;
    EXPECT_EQ(picker(), nullptr) << "0.1 s later";
    tapDuck();  // a second tap meanwhile asks for no second picker
    advance(0.1);
    ASSERT_NE(picker(), nullptr);
    EXPECT_EQ(picker()->getLocalZOrder(), 20000);
    EXPECT_EQ(childrenNamed(hall, "itemsLayer"), 1);
    // The shared popup animation must belong to this picker and not to an earlier popup.
    EXPECT_EQ(state()->popupAnimation.get(), eng::SceneAnimationManager::of(picker()));
    EXPECT_NE(duck(), nullptr) << "the duck waits for a choice";
}

TEST_F(DuckTest, AnotherHolderKeepsTheDuckOutOfReach) {
    openHall();
    bringDuck();
    // A hold taken under any other name blocks the tap in the same way, until it is released.
    InputHolds::Hold panel = InputHolds::getInstance()->take("settings panel");
    tapDuck();
    // Longer than the picker's 0.1 s delay, so null means that the tap was refused and not that
    // the picker is late.
    advance(0.2);
    EXPECT_EQ(picker(), nullptr);
    panel.release();
    EXPECT_NE(openPicker(), nullptr);
}

TEST_F(DuckTest, ConfirmingDealsTheChosenRewardFromAboveAndDrainsTheMeter) {
    struct Case {
        const char* choose;  // nothing: the row breaker chosen at the start
        int kind;
    };
    // A reward's kind is its choice number plus 99: xuan1 is choice 1 and gives 100. Choice 3 is
    // set from the start, so the first two rows both end with 102.
    const Case cases[] = {{"", 102}, {"xuan3", 102}, {"xuan1", 100}, {"xuan2", 101}};
    openHall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choose);
        // Puts an ordinary piece in the tray, so the reward of the case before cannot pass for
        // this one.
        deal(hall, 1);
        bringDuck();
        DropItemsLayer* open = openPicker();
        ASSERT_NE(open, nullptr);
        const int stages = plays("stage.mp3");
        if (*c.choose) press(c.choose);
        // The comparison adds 1 for a real change of choice and 0 for 102, which was chosen
        // already.
        EXPECT_EQ(plays("stage.mp3"), stages + (c.kind != 102)) << "choosing the chosen one does nothing";
        EXPECT_EQ(open->getChoice(), c.kind - 99);
        press("itemchoose");
        // The picker is still there while it closes, so its button can be pressed again. The
        // second press must not deal another piece.
        press("itemchoose");  // one picker, one reward
        // Early enough to catch the reward still above the tray and the meter on its way down.
        advance(0.15);
        EXPECT_EQ(duck(), nullptr);
        ASSERT_NE(piece(hall), nullptr);
        EXPECT_EQ(trayKind(), c.kind);
        EXPECT_GT(piece(hall)->getTopDice()->getPositionY(), DiceShape::kCentreY) << "it falls in from above";
        EXPECT_LT(state()->duckPercent, 100);
        advance(0.4);
        // The number in the state and the bar on screen are checked apart, because both have to
        // reach 0.
        EXPECT_EQ(state()->duckPercent, 0);
        EXPECT_EQ(hall->duck().bar()->getPercent(), 0);
        advance(0.1);
        EXPECT_EQ(picker(), nullptr) << "gone 0.5 s after its \"out\"";
        EXPECT_EQ(hall->getChildByName("spriteBlur"), nullptr);
        // Read again after the picker has gone, when a second deal would have shown itself.
        EXPECT_EQ(trayKind(), c.kind) << "dealt once";
    }
}

TEST_F(DuckTest, TheMagicBoxReplacesAnArmedArmGivingItBackAndShowsItsHelpOnce) {
    // The help has not been seen yet, so this reward has to bring it.
    writeSetting(SettingsKeys::newOneMGC, false);
    openHall();
    // One arm in the first slot; the refresh makes the bar show the new count before its button is
    // pressed.
    state()->itemCounts[0] = 1;
    hall->reFreshPropLayer(false);
    // press() looks for controls in the picker, so the item bar's button gets its two events here.
    controlFor(hall, "ItemUse1")->sendEvent(Event::TouchDown);
    controlFor(hall, "ItemUse1")->sendEvent(Event::TouchUpInside);
    advance(0.3);
    ASSERT_EQ(trayKind(), 103);
    bringDuck();
    openPicker();
    press("xuan2");
    press("itemchoose");
    advance(0.2);
    EXPECT_EQ(trayKind(), 101);
    // The count is checked in the state and in the saved setting, so the arm returned is not lost
    // with the next load.
    EXPECT_EQ(state()->itemCounts[0], 1) << "the arm goes back to the bar";
    EXPECT_EQ(readSetting(SettingsKeys::itemNum[0]), 1);
    // Already marked as seen 0.2 s after confirming; the help itself is looked for at 0.8 s.
    EXPECT_TRUE(readSetting(SettingsKeys::newOneMGC));
    advance(0.6);
    EXPECT_NE(hall->getChildByName("MagicBoxHelp"), nullptr);
}

TEST_F(DuckTest, ClosingLeavesTheDuckWaitingForANewPicker) {
    openHall();
    bringDuck();
    openPicker();
    press("closeitemchoose");
    advance(0.6);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_NE(duck(), nullptr);
    // Closing is not choosing: the meter stays full, unlike after a confirmed reward.
    EXPECT_EQ(state()->duckPercent, 100);
    EXPECT_EQ(hall->getChildByName("spriteBlur"), nullptr);
    DropItemsLayer* again = openPicker();
    ASSERT_NE(again, nullptr);
    // A new picker starts from choice 3 and keeps nothing of the one closed before.
    EXPECT_EQ(again->getChoice(), 3);
    EXPECT_FALSE(again->isClosing());
}

TEST_F(DuckTest, PickerShowsOffTheChosenRewardOnly) {
    openHall();
    bringDuck();
    DropItemsLayer* open = openPicker();
    ASSERT_NE(open, nullptr);
    eng::Node* bases[] = {open->getChildByName("panel")->getChildByName("slot1")->getChildByName("diban1"),
                          open->getChildByName("panel")->getChildByName("slot2")->getChildByName("diban2"),
                          open->getChildByName("panel")->getChildByName("slot3")->getChildByName("diban3")};
    eng::Node* icon1 = bases[0]->getParent()->getChildByName("1icon");
    eng::Node* icon3 = bases[2]->getParent()->getChildByName("3icon");
    // Noted before the first reward is ever chosen, to measure its rise and its return against.
    const eng::Vec2 rest1 = icon1->getPosition();
    EXPECT_EQ(bases[2]->getOpacity(), 255);
    EXPECT_EQ(icon3->getChildByName("rocketLeft")->getNumberOfRunningActions(), 0u)
        << "not before it has risen";
    // By now the reward chosen at the start has risen, and its rocket may run.
    advance(0.4);
    EXPECT_GT(icon3->getChildByName("rocketLeft")->getNumberOfRunningActions(), 0u);

    press("xuan1");
    advance(1.5);  // past the first base's pulse
    EXPECT_EQ(bases[2]->getOpacity(), 0) << "the row breaker's base stays dark once another is chosen";
    EXPECT_EQ(bases[1]->getOpacity(), 0);
    // A lower bound, while the two unchosen bases must be exactly 0.
    EXPECT_GE(bases[0]->getOpacity(), 200);
    EXPECT_EQ(icon3->getChildByName("rocketLeft")->getNumberOfRunningActions(), 0u);
    EXPECT_GT(icon1->getChildByName("rocketUp")->getNumberOfRunningActions(), 0u);
    // The chosen icon stands kRise above its resting place and is enlarged to kRiseScale.
    EXPECT_FLOAT_EQ(icon1->getPosition().y, rest1.y + DropItemsLayer::kRise);
    EXPECT_FLOAT_EQ(icon1->getScale(), DropItemsLayer::kRiseScale);

    // Choosing another reward undoes all of this within 0.1 s: place, scale and rocket.
    press("xuan2");
    advance(0.1);
    EXPECT_EQ(icon1->getPosition(), rest1);
    EXPECT_FLOAT_EQ(icon1->getScale(), 1);
    EXPECT_EQ(icon1->getChildByName("rocketUp")->getNumberOfRunningActions(), 0u);

    // The two decorations blink in turn, every 0.5 s from 1 s on.
    eng::Node* group1 = open->getChildByName("panel")->getChildByName("group1");
    eng::Node* group2 = open->getChildByName("panel")->getChildByName("group2");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(group1->isVisible(), group2->isVisible());
        const bool shown = group1->isVisible();
        // One blink period, so exactly one change falls within each step, and one group is always
        // shown while the other is hidden.
        advance(0.5);
        EXPECT_NE(group1->isVisible(), shown);
    }
}

TEST_F(DuckTest, KeysTapTheDuckAndAnswerThePickerButNeverReachTheBoardBelowIt) {
    openHall();
    bringDuck();
    // Kept for the end, where the dealt reward must rest at the very place of the first piece.
    const eng::Vec2 trayAt = worldOf(piece(hall));
    hall->keys().onKeyPressed("D");
    advance(0.2);
    DropItemsLayer* open = picker();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(GameState::inputLocked()) << "the picker holds input while it is up";
    // The same key with the picker up must not open a second one.
    hall->keys().onKeyPressed("D");
    advance(0.2);
    EXPECT_EQ(childrenNamed(hall, "itemsLayer"), 1);

    // The arrows stop at both ends instead of wrapping: Right at 3 stays 3, and the third Left
    // stays at 1. The digits choose directly.
    const struct {
        const char* key;
        int choice;
    } steps[] = {{"Right", 3}, {"Left", 2}, {"Left", 1}, {"Left", 1}, {"3", 3}, {"2", 2}};
    for (const auto& step : steps) {
        hall->keys().onKeyPressed(step.key);
        EXPECT_EQ(open->getChoice(), step.choice) << step.key;
    }
    // Confirms choice 2, which is kind 2 + 99 = 101. The empty board shows that the key was not
    // also passed on as a drop.
    hall->keys().onKeyPressed("Return");
    advance(0.2);
    EXPECT_EQ(trayKind(), 101) << "the magic box, not the piece dropped on the board";
    EXPECT_TRUE(state()->boardDice.empty());
    advance(0.5);
    EXPECT_EQ(picker(), nullptr);
    // The picker's hold must go with it, or the board would stay locked after the choice.
    EXPECT_FALSE(GameState::inputLocked());
    EXPECT_EQ(worldOf(piece(hall)), trayAt);

    // The reward emptied the meter, so a new duck is needed to try Escape.
    bringDuck();
    hall->keys().onKeyPressed("D");
    advance(0.2);
    hall->keys().onKeyPressed("Escape");
    advance(0.6);
    EXPECT_EQ(picker(), nullptr);
    EXPECT_NE(duck(), nullptr) << "closed: the duck waits";
}

TEST_F(DuckTest, ANewGameTakesTheDuckAwayAndEmptiesTheMeter) {
    openHall();
    bringDuck();
    dispatch("reCreate", "restart");
    EXPECT_EQ(duck(), nullptr);
    // The duck goes at once, but the meter gets time to run down before it is read.
    advance(0.5);
    EXPECT_EQ(state()->duckPercent, 0);
    EXPECT_EQ(hall->duck().bar()->getPercent(), 0);
}

TEST_F(DuckTest, TheDuckIconHopsEveryMinuteAndOnDuckMoveThenShines) {
    openHall();
    std::vector<DuckBarLayer*> icons;
    // Searches the whole tree, since the icon may sit at any depth. A std::function is used
    // because the lambda calls itself by name.
    std::function<void(eng::Node*)> find = [&](eng::Node* node) {
        if (auto* found = dynamic_cast<DuckBarLayer*>(node)) icons.push_back(found);
        for (eng::Node* child : node->getChildren()) find(child);
    };
    find(hall);
    ASSERT_EQ(icons.size(), 1u);
    DuckBarLayer* bar = icons[0];
    eng::SceneAnimationManager* timelines = eng::SceneAnimationManager::of(bar);
    ASSERT_NE(timelines, nullptr);

    dispatch("duckMove");
    EXPECT_EQ(timelines->getRunningSequenceName(), "move");
    // Just past the start of the shine, when its clipping node is there and the plain "duckdi" is
    // hidden.
    advance(DuckBarLayer::kShineAfter + 0.1);
    eng::ClippingNode* shine = nullptr;
    for (eng::Node* child : bar->getChildren())
        if (auto* clip = dynamic_cast<eng::ClippingNode*>(child)) shine = clip;
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(bar->getChildByName("duckdi")->getOpacity(), 0);
    // The shine has ended: its node must be removed and "duckdi" shown again, or the icon would
    // stay blank.
    advance(DuckBarLayer::kShineSeconds);
    for (eng::Node* child : bar->getChildren()) EXPECT_EQ(dynamic_cast<eng::ClippingNode*>(child), nullptr);
    EXPECT_EQ(bar->getChildByName("duckdi")->getOpacity(), 255);

    // With the waits above this adds up to kLightEvery + 0.1 s since the hall opened, so the timed
    // hop has just begun.
    advance(DuckBarLayer::kLightEvery - DuckBarLayer::kShineAfter - DuckBarLayer::kShineSeconds);
    EXPECT_EQ(timelines->getRunningSequenceName(), "move") << "the minute's hop";
}
