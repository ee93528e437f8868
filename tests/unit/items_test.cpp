// Items: the bar (display, arming with its refund, hand-back, sliding, the gained-item flash), the
// five placed effects with their clears, coins and unlock moments, and the item shop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Classes/AudioCtrl.h"
#include "Classes/ItemInfo.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "Classes/TipLayer.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/platform/Random.h"
#include "engine/platform/audio/AudioEngine.h"
#include "engine/platform/audio/null/NullAudioBackend.h"
#include "engine/render/Program.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Control.h"
#include "hall_fixture.h"
#include "recording_host.h"
#include "support/Pictures.h"

namespace {

using Event = eng::Control::EventType;
using Counts = std::vector<int>;
using Tags = std::set<int>;

// The comparison is on the end of the path, so the folder in front of the picture's name does not
// matter. The length is checked before the subtraction because both sizes are unsigned: a path
// shorter than the name would otherwise wrap round to a huge start index. An empty path counts as
// no match.
bool showsPicture(const eng::Sprite* sprite, const std::string& file) {
    const std::string path = shownPicture(sprite);
    return !path.empty() && path.size() >= file.size() &&
           path.compare(path.size() - file.size(), file.size(), file) == 0;
}

// Grey is read from the shader: a program other than the standard one counts as grey, and a sprite
// with no program state counts as normal. The sprite is dereferenced at once, so it must not be
// null.
bool isGrey(const eng::Sprite* sprite) {
    return sprite->getProgramState() &&
           sprite->getProgramState()->getProgram() != eng::Program::getStandard();
}

}  // namespace

// The real hall from its scene file, with a recording host and a sound log.
class ItemsTest : public HostedHallTest {
  protected:
    // The remote values and the shop's kind and amount are in place before the hall is loaded, so
    // they hold while it is built. A failed assertion here makes GoogleTest skip the test body,
    // which is why the tests use the hall without checking it again.
    void SetUp() override {
        HostedHallTest::SetUp();
        state()->usedItemList.clear();
        state()->buyItemNum = 1;
        state()->shopItemKind = ShopKind::Arm;
        host.remote = {
            {"CoinPercent", 10}, {"ShowGradeScore", 1000}, {"BuyItemNum", 1}, {"RwdAddCoinNum", 1000}};
        hall = loadHall();
        ASSERT_NE(hall, nullptr);
    }

    // Writes past the game's own paths for gaining or spending, then refreshes the bar so that
    // labels, badges and grey state follow. The list must have at least three entries, since three
    // are read whatever its length.
    void setCounts(const Counts& counts) {
        for (int i = 0; i < 3; ++i) state()->itemCounts[i] = counts[i];
        hall->reFreshPropLayer(false);
    }
    static Counts counts() {
        const int* c = state()->itemCounts;
        return {c[0], c[1], c[2]};
    }
    // Slots count from 1 but itemCounts from 0, so slot 2 belongs to itemCounts[1]. The cast gives
    // null when the member is missing or is no sprite.
    eng::Sprite* icon(int slot) const {
        return dynamic_cast<eng::Sprite*>(hall->member("item" + std::to_string(slot)));
    }
    eng::Label* label(int slot) const {
        return dynamic_cast<eng::Label*>(hall->member("lb" + std::to_string(slot)));
    }
    // A press of the hall's button for that selector, as a finger gives it.
    void press(const std::string& selector) {
        // A fatal assertion in a helper returns from the helper alone, so after a missing button
        // the calling test still runs on. The two events follow each other with no time between
        // them; a test that needs the result of an animation advances the clock itself.
        eng::Control* control = controlFor(hall, selector);
        ASSERT_NE(control, nullptr) << selector;
        control->sendEvent(Event::TouchDown);
        control->sendEvent(Event::TouchUpInside);
    }
    // In the tests below the item in slot n is kind 102 + n: the arm is 103, the bomb 104 and the
    // missile 105. The breakers, 100 and 102, have no slot in the bar.
    int trayKind() const { return state()->SaveTopDice(); }
    int events(const std::string& name) const {
        return static_cast<int>(std::count_if(host.events.begin(), host.events.end(),
                                              [&](const auto& e) { return e.at(0) == name; }));
    }
    // The name must match in full, including any folder, as in "music/daodan.mp3". The count runs
    // from the last clearLog, so tests that loop over cases clear the log between them.
    int plays(const std::string& file) const {
        return static_cast<int>(std::count_if(sound->played().begin(), sound->played().end(),
                                              [&](const auto& p) { return p.name == file; }));
    }

    // Dice 1..6 in turn (no group of three) on these stations.
    void lay(const Tags& tags) {
        // The set is walked in ascending order, so the values follow the stations: tags 0 to 4 get
        // 1 to 5, tag 10 gets 6 and tag 11 gets 1 again. On a full board each row starts one value
        // lower than the row before, so equal values meet on diagonals and not side by side.
        int value = 0;
        for (int tag : tags) hall->save().placeRestoredDice(tag, value++ % 6 + 1);
    }
    // A station's tag is 10 x row + column, both from 0 to 4, so row 1, column 2 is 12. With an
    // empty argument the result is all 25 stations.
    static Tags allBut(const Tags& empty) {
        Tags tags;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
                if (!empty.count(10 * row + column)) tags.insert(10 * row + column);
        return tags;
    }
    // A die on the board carries its station's tag as its name, and that is turned back into a
    // number here. The result is a set, so it can be compared directly with allBut or with a list
    // of expected tags.
    Tags boardTags() const {
        Tags tags;
        for (const auto& die : state()->boardDice) tags.insert(std::atoi(die->getName().c_str()));
        return tags;
    }
    // An item piece of that kind dealt into the tray and placed on the station, as the player does.
    void place(int kind, int tag) {
        deal(hall, kind);
        dropOnStation(hall, tag);
        ASSERT_TRUE(state()->inputLocked()) << "the effect holds the input";
    }
    // Advances to `seconds` after the last placement's release, in whole frames.
    void until(double seconds) {
        // The argument is a point on the clock that placeNow starts, not a length of time:
        // until(1.6) followed by until(2.65) advances 1.05 s. The points within one placement must
        // therefore rise.
        advance(seconds - elapsed);
        elapsed = seconds;
    }
    void placeNow(int kind, int tag) {
        // The clock is set to zero after the piece has been dealt and dropped, so time spent on
        // that does not count towards the effect's timings.
        place(kind, tag);
        elapsed = 0;
    }
    // Hall children at z 105 showing this picture.
    int effectSprites(const std::string& file) const {
        int n = 0;
        for (eng::Node* child : hall->getChildren())
            n += child->getLocalZOrder() == 105 && showsPicture(dynamic_cast<eng::Sprite*>(child), file);
        return n;
    }

    GameHallLayer* hall = nullptr;
    // Moved on by until alone. A plain advance between placeNow and until would not be counted,
    // and the checks after it would come late by that much.
    double elapsed = 0;
};

// ---------------------------------------------------------------- the bar

TEST_F(ItemsTest, SlotsShowCountsBadgesGreyAndIdleAnimations) {
    setCounts({2, 0, 5});
    const char* const badges[] = {"tishi1.png", "z_jia.png", "tishi1.png"};
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        // Slot 2 is the one with a count of 0. It stands for the empty look throughout: hidden
        // number, a different badge, grey icon and no idle animation.
        const bool owned = slot != 2;
        EXPECT_EQ(label(slot)->isVisible(), owned);
        EXPECT_TRUE(showsPicture(dynamic_cast<eng::Sprite*>(label(slot)->getParent()), badges[slot - 1]));
        EXPECT_EQ(isGrey(icon(slot)), !owned);
        EXPECT_EQ(icon(slot)->getNumberOfRunningActions() > 0, owned) << "idle animation";
    }
    EXPECT_EQ(label(1)->getString(), "2");
    EXPECT_EQ(label(3)->getString(), "5");
    EXPECT_EQ(readSetting(SettingsKeys::itemNum[0]), 2);
    EXPECT_EQ(readSetting(SettingsKeys::itemNum[2]), 5);

    // The shop's "stopAnimation" stops them (both listeners run) until the next refresh.
    advance(1);
    dispatch("stopAnimation");
    // Slots 1 and 3 are the owned ones, so they are the ones with an animation to stop. After a
    // second of playing, the icon must be back on the slot's own picture and not left on whatever
    // the animation showed last.
    for (int slot : {1, 3}) {
        EXPECT_EQ(icon(slot)->getNumberOfRunningActions(), 0u);
        EXPECT_TRUE(showsPicture(icon(slot), ItemInfo::ofSlot(slot).icon));
    }
    dispatch("reFreshItemBoard");
    EXPECT_GT(icon(1)->getNumberOfRunningActions(), 0u);
}

TEST_F(ItemsTest, ArmingPutsTheItemInTheTrayAndRefundsAnArmedOne) {
    struct Case {
        const char* what;
        int inTray;  // 0: the ordinary piece dealt at the start
        int slot;
        bool barOpen;
        // The item already in the tray is not part of "before". In "bomb over the arm" the counts
        // start at {0, 1, 0}; the press takes the one bomb and gives the replaced arm back to slot
        // 1, which leaves {1, 0, 0}.
        Counts before, after;
        int trayAfter;
        bool used;
    };
    const Case cases[] = {
        {"arm over a die", 0, 1, true, {1, 0, 0}, {0, 0, 0}, 103, true},
        {"bomb over the arm", 103, 2, true, {0, 1, 0}, {1, 0, 0}, 104, true},
        {"missile over the bomb", 104, 3, true, {0, 0, 1}, {0, 1, 0}, 105, true},
        {"arm over the missile", 105, 1, true, {1, 0, 0}, {0, 0, 1}, 103, true},
        {"the arm's button while the arm is armed", 103, 1, true, {1, 0, 0}, {1, 0, 0}, 103, false},
        {"bar slid in", 0, 2, false, {0, 3, 0}, {0, 2, 0}, 104, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zero needs no deal, because an ordinary piece is already in the tray, from the start or
        // from the end of the previous case.
        if (c.inTray) deal(hall, c.inTray);
        if (hall->itemBarOpen() != c.barOpen) {
            press("ItemUse");  // the bar slides to the case's side
            advance(0.3);
        }
        setCounts(c.before);
        // Cleared after the case has been set up and just before the press, so the events and used
        // items counted below come from this press alone.
        host.events.clear();
        state()->usedItemList.clear();
        press("ItemUse" + std::to_string(c.slot));
        advance(0.3);
        EXPECT_EQ(counts(), c.after);
        EXPECT_EQ(trayKind(), c.trayAfter);
        EXPECT_EQ(readSetting(SettingsKeys::itemNum[c.slot - 1]), c.after[c.slot - 1]);
        EXPECT_EQ(events("item_use"), c.used ? 1 : 0);
        // Pressing the button of the item that is already armed must leave no trace: no event, no
        // entry in the used list and no change in the counts.
        EXPECT_EQ(state()->usedItemList.empty(), !c.used);
        if (c.used) {
            EXPECT_EQ(host.events.back().back(), ItemInfo::ofSlot(c.slot).word);
        }
        deal(hall);  // an ordinary piece for the next case
    }
}

TEST_F(ItemsTest, ArmingIsRefusedWhileInputIsHeldOrTheBarSlides) {
    setCounts({1, 1, 1});
    {
        // The hold lives until the closing brace, so the first press meets a held input and the
        // later ones do not. The second refusal is then due to the sliding bar alone.
        InputHolds::Hold popup = InputHolds::getInstance()->take("popup");
        press("ItemUse1");
    }
    press("ItemUse");  // the bar starts to slide
    press("ItemUse2");
    advance(0.3);
    EXPECT_EQ(counts(), (Counts{1, 1, 1}));
    EXPECT_FALSE(DiceShape::isItemKind(trayKind()));
}

TEST_F(ItemsTest, AnItemThatRanOutOpensItsShop) {
    setCounts({0, 0, 0});
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        // The piece in the tray is remembered because opening the shop must not disturb it: with a
        // count of 0 the press neither arms an item nor reports a use.
        const int before = trayKind();
        press("ItemUse" + std::to_string(slot));
        auto* shop = dynamic_cast<TipLayer*>(hall->getChildByName("tipLayer"));
        ASSERT_NE(shop, nullptr);
        // The shop's kinds for the three items follow the slots with an offset of 3: slot 1 opens
        // kind 4, slot 2 kind 5 and slot 3 kind 6.
        EXPECT_EQ(static_cast<int>(state()->shopItemKind), 3 + slot);
        EXPECT_EQ(shop->getLocalZOrder(), 20000);
        EXPECT_TRUE(state()->inputLocked());
        EXPECT_EQ(trayKind(), before);
        EXPECT_EQ(events("item_use"), 0);
        shop->closeBtnCall(shop, Event::TouchDown);
        shop->closeBtnCall(shop, Event::TouchUpInside);
        advance(0.1);
        EXPECT_EQ(hall->getChildByName("tipLayer"), nullptr);
        // The next pass depends on this too, since a press under a held input is refused and would
        // open no shop.
        EXPECT_FALSE(state()->inputLocked());
    }
}

TEST_F(ItemsTest, ToggleSlidesTheBarAndOnlyTheWayOutSounds) {
    eng::Node* slide = hall->itemSlide();
    ASSERT_NE(slide, nullptr);
    const eng::Vec2 open = slide->getPosition();
    eng::Node* arrow = hall->member("BtnSp");
    press("ItemUse");
    press("ItemUse");  // while sliding: ignored
    // The open flag changes when the slide starts, not when it ends. Had the second press been
    // taken, the flag would already read open again.
    EXPECT_FALSE(hall->itemBarOpen());
    EXPECT_TRUE(hall->itemBarMoving());
    EXPECT_EQ(arrow->getScaleX(), 1);
    advance(0.3);
    EXPECT_EQ(slide->getPosition(), open + eng::Vec2(100, 0));
    EXPECT_FALSE(hall->itemBarMoving());
    EXPECT_EQ(plays("youxiadaoju.mp3"), 0);

    press("ItemUse");
    advance(0.3);
    EXPECT_TRUE(hall->itemBarOpen());
    EXPECT_EQ(slide->getPosition(), open);
    EXPECT_EQ(arrow->getScaleX(), -1);
    EXPECT_EQ(plays("youxiadaoju.mp3"), 1);
}

TEST_F(ItemsTest, AnArmedItemDroppedOnTheOpenBarGoesBack) {
    // Measured while the bar is open and kept for both passes. In the second pass the same point
    // on the screen is used although the bar has slid away from it, so the bar's state alone
    // decides the outcome.
    const eng::Vec2 bar = worldOf(hall->itemSlide());
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open bar" : "closed bar");
        if (hall->itemBarOpen() != open) {
            press("ItemUse");
            advance(0.3);
        }
        setCounts({0, 0, 1});
        press("ItemUse3");
        advance(0.3);
        ASSERT_EQ(trayKind(), 105);
        releaseAt(hall, bar - eng::Vec2(20, 60));
        advance(0.1);
        // The missile left the count when it was armed, so the count is 0 before the drop. Over
        // the open bar it goes back to 1; with the bar closed the missile stays armed and the
        // count stays 0.
        EXPECT_EQ(counts(), (Counts{0, 0, open ? 1 : 0}));
        advance(0.1);
        if (open) {
            EXPECT_FALSE(DiceShape::isItemKind(trayKind())) << "a new ordinary piece";
            EXPECT_EQ(label(3)->getString(), "1");
        } else {
            EXPECT_EQ(trayKind(), 105) << "an ordinary drop that lands nowhere: back to the tray";
        }
        EXPECT_TRUE(state()->boardDice.empty());
        deal(hall);
    }
}

TEST_F(ItemsTest, TheDucksRewardsCannotBeHandedBack) {
    // Kind 100 is one of the breakers, which have no slot to go back to. Dropped over the open bar
    // it must return to the tray, and no count may rise.
    deal(hall, 100, PieceEntry::FallIn);
    advance(0.2);
    releaseAt(hall, worldOf(hall->itemSlide()));
    advance(0.3);
    EXPECT_EQ(trayKind(), 100);
    EXPECT_EQ(counts(), (Counts{0, 0, 0}));
}

TEST_F(ItemsTest, AGainedItemFlashesItsSlot) {
    setCounts({0, 0, 0});
    // Set without a refresh, so the label still shows the old number. The "itemOO" event has to
    // bring the label and the icon up to date as well as start the flash.
    state()->itemCounts[1] = 3;
    eng::Node* slide = icon(2)->getParent();
    const size_t children = slide->getChildren().size();
    dispatch("itemOO", "2");
    EXPECT_EQ(slide->getChildren().size(), children + 2) << "a copy and a ring";
    EXPECT_EQ(label(2)->getString(), "3");
    EXPECT_FALSE(isGrey(icon(2)));
    advance(0.6);
    EXPECT_EQ(slide->getChildren().size(), children);
    dispatch("itemOO", "7");  // no such slot: a refresh only
    EXPECT_EQ(slide->getChildren().size(), children);
}

// ---------------------------------------------------------------- the effects

TEST_F(ItemsTest, ArmClearsItsRowAndColumnWithTheArmsThatFitTheBoard) {
    struct Case {
        int tag;
        std::set<std::string> arms;
    };
    // The corners and the centre cover all the ways the board can cut arms off. Station 0 keeps up
    // and right, and 44 keeps down and left, so rows are counted upwards and columns to the right.
    const Case cases[] = {{0, {"armUp", "armRight"}},
                          {22, {"armUp", "armDown", "armRight", "armLeft"}},
                          {44, {"armDown", "armLeft"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        lay(allBut({c.tag}));
        placeNow(103, c.tag);
        // The reference keeps the node alive after the hall lets go of it, so its missing parent
        // can still be checked at the end of the case.
        eng::RefPtr<eng::Node> arm(hall->getChildByName(Station::keyOf(c.tag)));
        ASSERT_NE(arm.get(), nullptr);
        EXPECT_EQ(arm->getLocalZOrder(), 105);
        EXPECT_TRUE(boardTags().count(c.tag) == 0) << "the arm leaves boardDice at once";
        until(1.6);  // 0.1 s and the base's 1.4 s
        std::set<std::string> shown;
        for (eng::Node* child : arm->getChildren())
            if (child->getName().rfind("arm", 0) == 0) shown.insert(child->getName());
        EXPECT_EQ(shown, c.arms);
        // Unlocked as the spent arm starts to fall: 0.1 + 31 x 0.045 + 1.2 s.
        until(2.65);
        // The sum above gives 2.695 s, so the looks at 2.65 s and 2.75 s lie close on either side
        // of the unlock.
        EXPECT_TRUE(state()->inputLocked());
        EXPECT_FALSE(hall->effectsIdle());
        Tags expected = allBut({});
        for (int i = 0; i < 5; ++i) {
            // The first erase takes the row and the second the column. For tag 22 they are 20 to
            // 24 and 2, 12, 22, 32, 42: nine stations, with the shared one erased twice without
            // harm, and 16 dice remain.
            expected.erase(c.tag - c.tag % 10 + i);
            expected.erase(c.tag % 10 + 10 * i);
        }
        EXPECT_EQ(boardTags(), expected);
        for (int i = 0; i < 5; ++i) EXPECT_FALSE(state()->boardDice.isTaken(c.tag % 10 + 10 * i));
        until(2.75);
        EXPECT_FALSE(state()->inputLocked());
        EXPECT_TRUE(hall->effectsIdle());
        EXPECT_EQ(arm->getLocalZOrder(), 199);
        until(3.8);
        EXPECT_EQ(arm->getParent(), nullptr) << "fallen off";
        EXPECT_EQ(plays("fatiao.mp3"), 1);
        EXPECT_EQ(plays("chuizi.mp3"), 1);
        state()->clearBoard();
        sound->clearLog();
        deal(hall);
    }
}

TEST_F(ItemsTest, BombClearsTheBlockAroundItWithoutWrapping) {
    // Station 40 is a corner, row 4 and column 0, so the block around it holds just three other
    // stations: 30, 31 and 41. Nothing from the far side of the board may go with them.
    lay(allBut({40}));
    // One coin lies inside the blast and one outside it, so the final sum shows that coins are
    // paid for cleared dice and not for dice that were merely knocked back.
    state()->boardDice.giveCoin(41);
    state()->boardDice.giveCoin(22);
    const int coins = state()->coinNum;
    eng::Node* far = hall->dieAt(22);  // down and right of the bomb, 277 points off
    placeNow(104, 40);
    until(1.2);
    EXPECT_TRUE(state()->inputLocked());
    EXPECT_EQ(boardTags(), allBut({40}));
    // Knocked back and turned away from the blast: -(0.6 x 277 / 92 x 4) degrees.
    until(1.45);
    // The formula gives about -7.2 degrees, which the tolerance of 0.5 takes in. By 2 s the die
    // must stand straight again.
    EXPECT_NEAR(far->getRotation(), -7, 0.5);
    EXPECT_FALSE(state()->inputLocked()) << "0.18 + 24 x 0.036 + 0.2 s";
    EXPECT_EQ(boardTags(), allBut({40, 30, 31, 41}));
    until(2);
    EXPECT_EQ(far->getRotation(), 0);
    until(3);
    EXPECT_EQ(state()->coinNum, coins + 10) << "the cleared coin die pays; the one left does not";
    EXPECT_EQ(plays("tntpush.mp3"), 1);
    EXPECT_EQ(plays("zhadan.mp3"), 1);
    EXPECT_EQ(plays("shaizipolie.mp3"), 1) << "at most once in 0.5 s";
}

TEST_F(ItemsTest, BreakersClearTheirLineAndUnlockWithItsFarEnd) {
    struct Case {
        int kind, tag;
        Tags line;
        double unlock;  // the clear of row 4 or column 4
        const char* firstTimeline;
        float secondTurn;
    };
    // Both kinds are placed at row 1, column 2. Kind 100 takes the whole column, tags ending in 2,
    // and kind 102 the whole row, 10 to 14.
    const Case cases[] = {{100, 12, {2, 12, 22, 32, 42}, 0.45, "S_S", 90},
                          {102, 12, {10, 11, 12, 13, 14}, 0.2, "S_H", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        lay(allBut({c.tag}));
        placeNow(c.kind, c.tag);
        std::vector<eng::Node*> effects;
        for (eng::Node* child : hall->getChildren())
            if (child->getName().rfind("efxCrush_S_H", 0) == 0) effects.push_back(child);
        ASSERT_EQ(effects.size(), 2u);
        EXPECT_EQ(effects[0]->getLocalZOrder(), 105);
        EXPECT_EQ(effects[0]->getRotation(), 0);
        EXPECT_EQ(effects[1]->getRotation(), c.secondTurn);
        // The 0.02 s on each side is a little more than one frame of 1/60 s, so the unlock is
        // pinned to within about a frame or two.
        until(c.unlock - 0.02);
        EXPECT_TRUE(state()->inputLocked());
        until(c.unlock + 0.02);
        EXPECT_FALSE(state()->inputLocked());
        EXPECT_TRUE(hall->effectsIdle());
        Tags expected = allBut({});
        for (int t : c.line) expected.erase(t);
        EXPECT_EQ(boardTags(), expected);
        until(1.25);
        for (eng::Node* child : hall->getChildren()) EXPECT_NE(child->getName().rfind("efxCrush_S_H", 0), 0u);
        EXPECT_EQ(plays("music/daodan.mp3"), 1);
        state()->clearBoard();
        sound->clearLog();
        deal(hall);
    }
}

TEST_F(ItemsTest, MissileStrikesItsDrawnTargetsButNotItsOwnStation) {
    const Tags five = {0, 4, 21, 40, 44};
    const Tags twelve = {1, 3, 10, 14, 20, 22, 24, 31, 33, 40, 42, 44};
    int ownDrawn = 0, ownMissed = 0;
    // Five others: all six occupied stations are drawn. Twelve others: eight of thirteen, played until
    // both a draw with and one without the missile's own station have been seen.
    for (int run = 0; run < 16 && !(run > 1 && ownDrawn && ownMissed); ++run) {
        const Tags& others = run == 0 ? five : twelve;
        SCOPED_TRACE(run);
        lay(others);
        placeNow(105, 12);
        // The move with the missile's targets has been sent: the last list of broken dice.
        const std::string record = UserReplayTool::getInstance()->getGameReplayData();
        const size_t at = record.rfind("\"BrokenArr\":[");
        ASSERT_NE(at, std::string::npos);
        const std::string list = record.substr(at, record.find(']', at) - at);
        Tags targets;
        // Stations are written as two digits in quotes, so station 4 stands as "04" and std::stoi
        // turns it back into 4.
        static const std::regex tag(R"re("(\d\d)")re");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), tag); it != std::sregex_iterator();
             ++it)
            targets.insert(std::stoi((*it)[1]));
        EXPECT_EQ(targets.size(), run == 0 ? 6u : 8u) << list;
        const bool own = targets.count(12) == 1;
        if (run > 0) (own ? ownDrawn : ownMissed)++;
        for (int t : targets) EXPECT_TRUE(t == 12 || others.count(t)) << t;
        // A draw of the missile's own station uses up one target but sends no missile there. In
        // run 0 six targets therefore give five missiles; in the later runs eight targets give
        // seven or eight.
        const int missiles = static_cast<int>(targets.size()) - (own ? 1 : 0);

        until(1.0);
        int launchSmoke = 0;
        for (eng::Node* child : hall->getChildren())
            if (auto* smoke = dynamic_cast<eng::ParticleSystem*>(child);
                smoke && child->getLocalZOrder() == 104)
                launchSmoke += smoke->isActive();
        EXPECT_EQ(launchSmoke, 1) << "the launch smoke starts with the rocket";
        until(1.5 + 1.0 / 60);
        EXPECT_EQ(effectSprites("h_zhunxing.png"), missiles) << "one crosshair per missile";
        until(3.85);
        EXPECT_TRUE(state()->inputLocked());
        until(3.95);
        EXPECT_FALSE(state()->inputLocked());
        until(5);
        Tags left = others;
        // Erasing the missile's own station changes nothing here, because "others" does not
        // contain it.
        for (int t : targets) left.erase(t);
        EXPECT_EQ(boardTags(), left);
        EXPECT_EQ(plays("daojudaodandiaoluo.mp3"), missiles);
        EXPECT_EQ(plays("rkt.mp3"), 1);
        state()->clearBoard();
        sound->clearLog();
        UserReplayTool::getInstance()->clearGameReplayData();
        deal(hall);
    }
    EXPECT_GT(ownDrawn, 0) << "a draw that takes the missile's own station";
    EXPECT_GT(ownMissed, 0);
}

TEST_F(ItemsTest, MissileDrawRepeatsUnderAFixedSeed) {
    // The draw is called directly on a full board, without a placed missile. Seeding again before
    // the second call restarts the random sequence, so the same board must give the same stations
    // in the same order.
    lay(allBut({}));
    eng::Random::seed(99);
    const std::vector<int> first = hall->missileFindTarget();
    eng::Random::seed(99);
    EXPECT_EQ(hall->missileFindTarget(), first);
    EXPECT_EQ(first.size(), 8u);
    EXPECT_EQ(Tags(first.begin(), first.end()).size(), 8u) << "no station twice";
}

// The bands' edges: distances are whole numbers.
TEST_F(ItemsTest, KnockBackStrengthFallsWithDistance) {
    // The pairs sit on both sides of a step where one is tested: 104 gives 8 and 105 gives 7, 218
    // gives 6 and 219 gives 5. The last step goes from 3 at 322 straight to 0 at 323, where the
    // push ends.
    const std::pair<float, int> strengths[] = {{98, 8},  {104, 8}, {105, 7}, {208, 6}, {218, 6},
                                               {219, 5}, {260, 4}, {312, 3}, {322, 3}, {323, 0}};
    for (const auto& [d, s] : strengths) EXPECT_EQ(GameHallLayer::boomStrength(d), s) << d;
}

// ---------------------------------------------------------------- the shop

TEST_F(ItemsTest, ShopSellsAtItsPriceAndFliesTheItemsToTheBar) {
    struct Case {
        int shopKind, coins, buyItemNum;
        bool sold;
        const char* badge;
    };
    // The coins sit exactly at the price or one below it: 800 buys the arm and 799 does not. The
    // badge follows the amount per purchase, so the bomb case spends 1200 coins once, gets three
    // items and shows the picture ending in 3.
    const Case cases[] = {{4, 800, 1, true, "z_biaozhi1.png"},
                          {4, 799, 1, false, "z_biaozhi1.png"},
                          {5, 1200, 3, true, "z_biaozhi3.png"},
                          {6, 1199, 1, false, "z_biaozhi1.png"}};
    for (const Case& c : cases) {
        // Kind and coins in one number: 40800 is kind 4 with 800 coins, 61199 is kind 6 with 1199.
        SCOPED_TRACE(c.shopKind * 10000 + c.coins);
        const int slot = c.shopKind - 3;
        // The counts must be 0, or the press would arm the item. Coins and amount are set before
        // it because the shop's look is checked as soon as it opens.
        setCounts({0, 0, 0});
        state()->coinNum = c.coins;
        state()->buyItemNum = c.buyItemNum;
        press("ItemUse" + std::to_string(slot));
        auto* shop = dynamic_cast<TipLayer*>(hall->getChildByName("tipLayer"));
        ASSERT_NE(shop, nullptr);
        // A sale takes the shop out of the hall before the case ends; the reference keeps the
        // pointer valid until then.
        eng::RefPtr<TipLayer> keep(shop);
        EXPECT_EQ(icon(1)->getNumberOfRunningActions(), 0u);
        auto* buy = dynamic_cast<eng::Sprite*>(controlFor(shop, "ybtn")->getParent()->getChildren()[0]);
        EXPECT_EQ(isGrey(buy), !c.sold);
        EXPECT_TRUE(showsPicture(
            dynamic_cast<eng::Sprite*>(shop->getChildByName("panel")->getChildByName("quantity")), c.badge));
        const size_t steps = UserReplayTool::getInstance()->finishedStepCount();

        shop->okBtnCall(shop, Event::TouchDown);
        shop->okBtnCall(shop, Event::TouchUpInside);
        // A refused purchase leaves the coins and the shop as they were, so the case has to close
        // the shop itself before the next one presses a button.
        if (!c.sold) {
            EXPECT_EQ(state()->coinNum, c.coins);
            EXPECT_EQ(shop->getParent(), hall);
            EXPECT_TRUE(shop->isVisible());
            shop->closeBtnCall(shop, Event::TouchUpInside);
            advance(0.1);
            continue;
        }
        EXPECT_EQ(state()->coinNum, 0) << "exactly the price";
        // The items are credited at the moment of sale, while the label in the bar still shows 0
        // at 1.3 s and changes by 1.5 s, when they have flown there. Input stays locked in between
        // although the shop is already hidden.
        EXPECT_EQ(counts()[slot - 1], c.buyItemNum);
        EXPECT_FALSE(shop->isVisible());
        EXPECT_TRUE(state()->inputLocked());
        EXPECT_EQ(UserReplayTool::getInstance()->finishedStepCount(), steps + 1);
        const std::string record = UserReplayTool::getInstance()->getGameReplayData();
        EXPECT_NE(record.find("\"SpdCoinNum\":\"" + std::to_string(c.coins) + "\""), std::string::npos);
        std::string caption = shop->getLabel();
        UserReplayTool::trim(caption);  // the record is sent without spaces
        EXPECT_NE(record.find("\"PropType\":\"" + caption + "\""), std::string::npos);
        advance(1.3);
        EXPECT_EQ(label(slot)->getString(), "0") << "not yet arrived";
        advance(0.2);
        EXPECT_EQ(label(slot)->getString(), std::to_string(c.buyItemNum));
        EXPECT_FALSE(isGrey(icon(slot)));
        EXPECT_FALSE(state()->inputLocked());
        EXPECT_EQ(hall->getChildByName("tipLayer"), nullptr);
        EXPECT_EQ(plays("signGet.mp3"), 1);
        sound->clearLog();
    }
}

TEST_F(ItemsTest, ClosingTheShopLeavesTheIdleAnimationsStopped) {
    // Slot 1 is owned, so it has an idle animation that the shop can stop, and slot 2 is empty, so
    // its button opens the shop. Closing without a purchase must not start the animation again,
    // even half a second later.
    setCounts({1, 0, 0});
    press("ItemUse2");
    auto* shop = dynamic_cast<TipLayer*>(hall->getChildByName("tipLayer"));
    ASSERT_NE(shop, nullptr);
    shop->closeBtnCall(shop, Event::TouchDown);
    shop->closeBtnCall(shop, Event::TouchUpInside);
    advance(0.5);
    EXPECT_EQ(hall->getChildByName("tipLayer"), nullptr);
    EXPECT_EQ(icon(1)->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(counts(), (Counts{1, 0, 0}));
}
