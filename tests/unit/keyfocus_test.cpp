// The keyboard's focus on a screen: its main action first, Tab round the reading order, the arrows
// to the nearest button that way, Enter and Esc as clicks; and the board cursor over a taken station.
#include <string>
#include <vector>

#include "Classes/KeyFocus.h"
#include "engine/core/Scene.h"
#include "hall_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class KeyFocusTest : public HallTest {
  protected:
    // A screen of buttons at design points, each bound to its selector, counting its presses.
    eng::Layer* screenOf(const std::vector<std::pair<const char*, eng::Vec2>>& buttons) {
        eng::Layer* screen = eng::Layer::create();
        for (const auto& [selector, at] : buttons) {
            eng::Control* button = eng::Control::create();
            button->setContentSize({80, 60});
            button->setAnchorPoint({0.5f, 0.5f});
            button->setPosition(at);
            const std::string name = selector;
            button->addHandler(
                eng::Control::EventType::TouchUpInside,
                [this, name](eng::Ref*, auto) { pressed.push_back(name); }, name);
            screen->addChild(button);
        }
        scene()->addChild(screen);
        return screen;
    }
    // The focus after each key, from `start`.
    Strings walk(eng::Node* screen, const Strings& keys) {
        KeyFocus focus;
        focus.follow(screen);
        Strings seen{focus.focusedSelector()};
        for (const std::string& key : keys) {
            focus.pressKey(key);
            seen.push_back(focus.focusedSelector());
        }
        return seen;
    }
    Strings pressed;
};

// A panel: a close cross at the top right, two buttons side by side, the main action under them.
TEST_F(KeyFocusTest, TheMainActionFirstThenTabRoundTheRowsAndArrowsToTheNearestThatWay) {
    eng::Layer* screen = screenOf(
        {{"ybtn", {320, 500}}, {"volume", {220, 700}}, {"refresh", {420, 700}}, {"xbtn", {540, 900}}});
    EXPECT_EQ(walk(screen, {"Tab", "Tab", "Tab", "Tab", "shift+Tab", "shift+Tab"}),
              (Strings{"ybtn", "xbtn", "volume", "refresh", "ybtn", "refresh", "volume"}));
    EXPECT_EQ(walk(screen, {"Up", "Right", "Right", "Up", "Left", "Down", "Down", "Down"}),
              (Strings{"ybtn", "volume", "refresh", "xbtn", "xbtn", "refresh", "ybtn", "ybtn", "ybtn"}))
        << "the nearest one way, the straight line before the side step; none there: the focus stays";
}

TEST_F(KeyFocusTest, EnterAndSpacePressTheFocusEscTheCloseAndHiddenButtonsTakeNoFocus) {
    eng::Layer* screen = screenOf({{"okBtn", {320, 500}}, {"xBtn", {540, 900}}, {"hidden", {320, 300}}});
    screen->getChildren().back()->setVisible(false);
    KeyFocus focus;
    focus.follow(screen);
    for (const char* key : {"Return", "Space", "Escape", "Tab", "Return", "Tab"}) focus.pressKey(key);
    EXPECT_EQ(pressed, (Strings{"okBtn", "okBtn", "xBtn", "xBtn"}));
    EXPECT_EQ(focus.focusedSelector(), "okBtn") << "two buttons to go round";
    ASSERT_NE(screen->getChildren().front()->getChildByName("keyFocus"), nullptr) << "the ring is on it";

    // The focused button taken away: the focus goes back to the main action, or to none.
    screen->getChildren().front()->setVisible(false);
    focus.follow(screen);
    EXPECT_EQ(focus.focusedSelector(), "xBtn");
    focus.follow(nullptr);
    EXPECT_EQ(focus.focusedSelector(), "");
    EXPECT_EQ(screen->getChildren()[1]->getChildByName("keyFocus"), nullptr);
}

// A die on the cursor's station: its refusing look is drawn above the die, not hidden under it.
TEST_F(KeyFocusTest, TheCursorsRefusingLookLiesAboveTheDie) {
    GameHallLayer* hall = makeHall();
    fill(hall, {22});
    deal(hall);
    hall->removeChildByName("signLayer");  // the set-up's sign-in
    InputHolds::getInstance()->clear();
    advance(0.5);
    ASSERT_EQ(hall->keys().topPopup(), nullptr);
    hall->keys().onKeyPressed("Up");
    hall->keys().onKeyPressed("Down");
    ASSERT_EQ(hall->keys().getKeyCursor(), 22);
    const eng::Node* prompt = hall->getChildByName("keyCursor");
    const eng::Node* die = hall->getChildByName("22");
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(die, nullptr);
    EXPECT_GT(prompt->getLocalZOrder(), die->getLocalZOrder());
}

// A piece dropped by Enter ends no touch of the next piece: the first tap on the next pair turns it,
// as after a drop by the finger.
TEST_F(KeyFocusTest, TheFirstTapAfterAnEnterDropTurnsTheNextPair) {
    GameHallLayer* hall = makeHall();
    deal(hall, 1);
    hall->removeChildByName("signLayer");  // the set-up's sign-in
    InputHolds::getInstance()->clear();
    advance(0.5);
    hall->keys().onKeyPressed("Return");
    advance(1);
    ASSERT_TRUE(state()->boardDice.isTaken(22)) << "the single landed on the cursor's station";
    DiceShape* pair = deal(hall, 2);
    advance(0.5);
    const std::string before = pair->getNowRotiType();
    const eng::Vec2 at = worldOf(pair->getTopDice());
    touchDown(at);
    touchUp(at);
    advance(0.5);
    EXPECT_NE(pair->getNowRotiType(), before);
}

}  // namespace
