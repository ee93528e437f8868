// The weekly sign-in: the week's key in UTC, the stored week and what cannot be read of it, and the
// layer over the hall built from its scene file: the first visit of a day, the three ways to claim,
// day 7's two rewards, the gift stored at the claim, a second start on the same day and refusals.
#include <optional>
#include <set>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/DailySign.h"
#include "Classes/DailyTaskLayer.h"
#include "Classes/FrameBackdrop.h"
#include "Classes/LoadlytInstance.h"
#include "Classes/SaveRecord.h"
#include "Classes/SettingsKeys.h"
#include "engine/nodes/Label.h"
#include "engine/render/Texture2D.h"
#include "hall_fixture.h"
#include "support/Dates.h"
#include "support/Pictures.h"
#include "support/Text.h"

namespace {

// Searches the children depth first: a child's own name is tested before its subtree, and the
// first match wins. The start node itself is not tested, and a name that is nowhere below gives
// nullptr.
eng::Node* findNamed(eng::Node* node, const std::string& name) {
    for (eng::Node* child : node->getChildren()) {
        if (child->getName() == name) return child;
        if (eng::Node* found = findNamed(child, name)) return found;
    }
    return nullptr;
}

// A week of known rewards, none taken; `taken` marks days 1..7.
DailySign::Week weekOf(const int (&types)[7], int seventhSecond, std::initializer_list<int> taken = {}) {
    DailySign::Week week;
    // The second reward goes to day 7 only; the other days get 0 there. The loop is 1-based like
    // the calendar, so day 3 takes types[2].
    for (int day = 1; day <= 7; ++day)
        week.push_back({"day_" + std::to_string(day), false, types[day - 1], day == 7 ? seventhSecond : 0});
    // `taken` must hold days from 1 to 7, because the index is not range-checked: day 4 sets entry
    // 3.
    for (int day : taken) week[static_cast<size_t>(day - 1)].isSign = true;
    return week;
}

TEST(SignWeekKey, IsoWeekYearAndWeekNumberInUtc) {
    struct Case {
        int64_t at;
        const char* key;
        const char* former;  // the key earlier builds gave it
        int today;
    } cases[] = {
        {utc(2026, 12, 21), "signArry2026/52", "signArry2026/51", 1},
        {utc(2026, 12, 27, 23, 59, 59), "signArry2026/52", "signArry2026/51", 7},  // a Sunday's last second
        {utc(2026, 12, 28, 0, 0, 0), "signArry2026/53", "signArry2026/52", 1},     // the next Monday
        {utc(2026, 12, 31, 23, 59, 59), "signArry2026/53", "signArry2026/52", 4},
        // The week across the new year is one week, numbered in the year of its Thursday.
        {utc(2027, 1, 1, 0, 0, 0), "signArry2026/53", "signArry2027/1", 5},
        {utc(2027, 1, 3), "signArry2026/53", "signArry2027/1", 7},
        {utc(2027, 1, 4), "signArry2027/1", "signArry2027/1", 1},
        {utc(2027, 1, 10), "signArry2027/1", "signArry2027/1", 7},
        {utc(2027, 1, 11), "signArry2027/2", "signArry2027/2", 1},
        {utc(2023, 1, 1), "signArry2022/52", "signArry2023/0", 7},
        {utc(2023, 1, 8), "signArry2023/1", "signArry2023/0", 7},
        {utc(2023, 1, 9), "signArry2023/2", "signArry2023/1", 1},
        {utc(2024, 12, 31), "signArry2025/1", "signArry2024/52", 2},  // a leap year's last day
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DailySign::getWeekKey(c.at), c.key) << c.at;
        EXPECT_EQ(DailySign::getFormerWeekKey(c.at), c.former) << c.at;
        EXPECT_EQ(DailySign::todayIndex(c.at), c.today) << c.at;
    }
}

// Every calendar week from 2025 to 2035 has its own record, and each Sunday's key is its Monday's.
TEST(SignWeekKey, EveryWeekOfTheYearsStartsHasAKeyOfItsOwn) {
    std::set<std::string> keys;
    const int64_t firstMonday = utc(2024, 12, 30);  // the Monday of the week holding 1 January 2025
    const int64_t day = DailySign::kSecondsPerDay;
    for (int64_t monday = firstMonday; monday < utc(2036, 1, 7); monday += 7 * day) {
        const std::string key = DailySign::getWeekKey(monday);
        EXPECT_TRUE(keys.insert(key).second) << key << " names two weeks";
        EXPECT_EQ(DailySign::todayIndex(monday), 1);
        for (int d = 1; d < DailySign::kDays; ++d) EXPECT_EQ(DailySign::getWeekKey(monday + d * day), key);
    }
    EXPECT_EQ(keys.size(), 575u);  // 11 years and a week, Monday to Monday
}

class SignTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        // The node loaders have to be registered before a test asks for "GameHallLayer", since the
        // hall is built from its scene file by name.
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
    }
    void TearDown() override {
        // The game state holds this animation beyond the test's scene, so the reference is dropped
        // before the base fixture takes its own set-up down.
        state()->popupAnimation.reset();
        HallTest::TearDown();
    }

    // The hall from its scene file at that moment, with `week` stored for it (if given), 0.6 s on:
    // the sign-in has looked at today.
    void openHall(int64_t at, std::optional<DailySign::Week> week = std::nullopt) {
        clock().set(at);
        if (week) store(*week);
        hall = dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
        ASSERT_NE(hall, nullptr);
        scene()->addChild(hall);
        sign = dynamic_cast<DailySign*>(hall->getChildByName("signLayer"));
        ASSERT_NE(sign, nullptr);
        advance(0.6);
    }
    void store(const DailySign::Week& week) {
        const std::string key = DailySign::getWeekKey(clock().nowSeconds());
        writeSetting(TextSetting{key.c_str(), ""}, DailySign::dataToString(key, week));
    }
    std::optional<DailySign::Week> stored() const {
        const std::string key = DailySign::getWeekKey(clock().nowSeconds());
        return DailySign::loadWeekData(readSetting(TextSetting{key.c_str(), ""}), key);
    }
    void press(const std::string& selector) {
        eng::Control* control = controlFor(sign, selector);
        ASSERT_NE(control, nullptr) << selector;
        const eng::Size& size = control->getContentSize();
        tap(control->convertToWorldSpace({size.width / 2, size.height / 2}));
    }
    static bool shown(const eng::Node* node) { return node && node->isVisible(); }
    eng::Node* icon(int n) const {
        return sign->member("itemNodeP")->getChildren()[static_cast<size_t>(n - 1)];
    }
    eng::Node* cover(int n) const {
        return sign->member("swallowNodeP")->getChildren()[static_cast<size_t>(n - 1)];
    }
    // Every reward has flown and the layer is gone with its blur and its dark board.
    void expectAllLanded() {
        EXPECT_EQ(hall->getChildByName("signLayer"), nullptr);
        EXPECT_EQ(hall->getChildByName("spriteBlur"), nullptr);
        EXPECT_EQ(hall->getChildByName(FrameBackdrop::kDimmerName), nullptr);
        EXPECT_FALSE(GameState::inputLocked());
    }
    static std::string picture(eng::Node* node) {
        const std::string path = shownPicture(dynamic_cast<eng::Sprite*>(node));
        return path.substr(path.find_last_of('/') + 1);
    }

    GameHallLayer* hall = nullptr;
    DailySign* sign = nullptr;
};

constexpr float kUntilLanded = 6;  // from a claim: the box opens, the rewards come forward and land

TEST_F(SignTest, AWednesdayFirstLaunchOffersWednesdaysBoxAndStoresTheWeekWhenClaimed) {
    clock().set(utc(2026, 12, 23));
    hall = dynamic_cast<GameHallLayer*>(LoadlytInstance::getInstance()->load("GameHallLayer", nullptr));
    scene()->addChild(hall);
    sign = dynamic_cast<DailySign*>(hall->getChildByName("signLayer"));
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(state()->signLayerShowing);
    advance(0.45);
    EXPECT_FALSE(sign->isVisible());
    EXPECT_FALSE(GameState::inputLocked());
    advance(0.1);
    EXPECT_TRUE(sign->isVisible());
    EXPECT_TRUE(GameState::inputLocked());
    EXPECT_NE(hall->getChildByName("spriteBlur"), nullptr);
    EXPECT_EQ(sign->getToday(), 3);
    for (int day = 1; day <= 7; ++day) {
        EXPECT_TRUE(shown(cover(day))) << day;
        EXPECT_FALSE(shown(icon(day))) << day;
    }
    EXPECT_FALSE(stored()) << "a new week is stored only when claimed";
    // Today's tile wears the rim, centred on it (12 points above its cover).
    const eng::Node* rim = cover(3)->getParent()->getParent()->getChildByName("today");
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->getPosition(), cover(3)->getPosition() + eng::Vec2(0, 12));

    // The first time ever, a hand points at the button 3 s after the box shows: its corner 10 right
    // of and 68 below the board's centre, so its fingertip (75 right, 76 down) taps the button.
    EXPECT_EQ(hall->getChildByName("hand"), nullptr);
    advance(3);
    ASSERT_NE(hall->getChildByName("hand"), nullptr);
    EXPECT_EQ(hall->getChildByName("hand")->getPosition(), eng::Vec2(330, 626));  // fading in, not moving yet
    EXPECT_TRUE(readSetting(SettingsKeys::showedHand));
    const DailySign::Week offered = sign->week();

    press("okBtn");
    advance(0.1);  // the button springs back first
    EXPECT_FALSE(GameState::inputLocked());
    EXPECT_FALSE(state()->signLayerShowing);
    EXPECT_EQ(hall->getChildByName("hand"), nullptr);
    std::optional<DailySign::Week> week = stored();
    ASSERT_TRUE(week);
    DailySign::Week expected = offered;
    expected[2].isSign = true;  // Monday and Tuesday stay covered, never to be taken
    EXPECT_EQ(*week, expected);
    EXPECT_TRUE(shown(icon(3)));

    advance(kUntilLanded);
    expectAllLanded();
    const int kind = offered[2].type;
    if (kind >= 4) {
        EXPECT_EQ(state()->itemCounts[kind - 4], 1) << kind;
    } else {
        EXPECT_EQ(state()->duckPercent, std::stoi(DailySign::getAddPercent(kind))) << kind;
    }
}

TEST_F(SignTest, OkCloseAndTenSecondsEachGrantOnceAndAgainDoesNothing) {
    // Thursday's box holds the +50 boost; Monday's reward was taken.
    const DailySign::Week week = weekOf({4, 6, 1, 2, 3, 5, 1}, 4, {1});
    // For the timed case, 0.6 s from openHall plus 9.85 s makes 10.45 s, just before ten seconds
    // of an open box are over. The 0.2 s after it carry the test past that point.
    struct Case {
        const char* how;
        float after;  // seconds the box waits before the claim
    } cases[] = {{"okBtn", 1}, {"xBtn", 1}, {"", 9.85f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how[0] ? c.how : "10 s");
        // Marks the hand as already shown, so it stays away although the timed case waits far
        // longer than the 3 s after which it would appear.
        writeSetting(SettingsKeys::showedHand, true);
        openHall(utc(2026, 12, 24), week);
        EXPECT_FALSE(shown(cover(1)));
        EXPECT_TRUE(shown(icon(1)));
        EXPECT_TRUE(shown(cover(4)));
        advance(c.after);
        EXPECT_TRUE(sign->canClaim());
        // The case without a selector presses nothing and leaves the claim to the timer.
        if (c.how[0]) press(c.how);
        advance(0.2);
        EXPECT_FALSE(sign->canClaim());
        EXPECT_FALSE(GameState::inputLocked());
        EXPECT_TRUE((*stored())[3].isSign);
        // Any later press, and the timer, change nothing.
        press("okBtn");
        press("xBtn");
        // The extra 10 s let the box's own timer run out after a claim by button, so a second
        // grant from it would show up as 100 instead of 50.
        advance(kUntilLanded + 10);
        expectAllLanded();
        EXPECT_EQ(state()->duckPercent, 50);
        EXPECT_EQ(*stored(), weekOf({4, 6, 1, 2, 3, 5, 1}, 4, {1, 4}));
        EXPECT_EQ(hall->getChildByName("hand"), nullptr) << "no hand once shown";
        // The old hall has to go before the state is reset, because the next round builds another
        // hall on the same shared state.
        scene()->removeAllChildren();
        resetState();
        writeSetting(SettingsKeys::DiceInfo, std::string());  // the next start's meter starts empty
    }
}

TEST_F(SignTest, DaySevenGrantsABoostAndAnItemAndShowsKindZeroAsKindOne) {
    // Day 7 has kind 0 and the second kind 5. Kind 0 must look and pay like kind 1, which is +20,
    // and 5 - 4 = 1 picks the item counter.
    openHall(utc(2026, 12, 27), weekOf({1, 1, 1, 1, 1, 1, 0}, 5));
    EXPECT_EQ(picture(icon(7)), "r_daoju1.png");
    EXPECT_EQ(picture(icon(7)->getChildByName("percent")), "r_daoju3.png") << "kind 1's +20";
    EXPECT_EQ(picture(icon(8)), "r_daoju9.png");
    EXPECT_EQ(icon(8)->getChildByName("percent"), nullptr);
    EXPECT_FALSE(shown(icon(8)));
    eng::Node* duckIcon = findNamed(hall, "duckIcon");
    ASSERT_NE(duckIcon, nullptr);
    // Counted before the claim, since the icon may already be running actions; the hop is then
    // exactly one more.
    const size_t hops = duckIcon->getNumberOfRunningActions();
    press("okBtn");
    advance(0.1);
    EXPECT_TRUE(shown(icon(8)));
    advance(kUntilLanded);
    expectAllLanded();
    EXPECT_EQ(duckIcon->getNumberOfRunningActions(), hops + 1) << "the duck icon hops as the boost arrives";
    EXPECT_EQ(state()->duckPercent, 20);
    EXPECT_EQ(state()->itemCounts[1], 1);
    EXPECT_EQ(readSetting(SettingsKeys::itemNum[1]), 1);
}

TEST_F(SignTest, TheGiftIsStoredWithTheDayTakenSoLeavingWhileItFliesLosesNothing) {
    // Thursday: a bomb on one week, +50 on the other, and Sunday's boost with a missile.
    struct Case {
        int64_t day;
        DailySign::Week week;
        // The counts expected after the claim, starting from two of item 1. Kind 5 on Thursday
        // makes that 3, the +50 boost leaves it at 2, and Sunday's second kind 6 adds one to item
        // 2 instead.
        int items[3];
        float duck;
    } cases[] = {
        {utc(2026, 12, 24), weekOf({3, 5, 3, 5, 3, 3, 0}, 4), {0, 3, 0}, 0},
        {utc(2026, 12, 24), weekOf({3, 5, 3, 2, 3, 3, 0}, 4), {0, 2, 0}, 50},
        {utc(2026, 12, 27), weekOf({1, 1, 1, 1, 1, 1, 3}, 6), {0, 2, 1}, 80},
    };
    // From the box knocked open to the last flight's landing.
    for (const float leftAfter : {0.1f, 2.0f, 3.6f, 4.5f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "left " << leftAfter << " s after the claim, day "
                                            << DailySign::todayIndex(c.day));
            writeSetting(SettingsKeys::showedHand, true);
            // Two in stock beforehand, so that a claim which overwrote the count instead of adding
            // to it would show.
            writeSetting(SettingsKeys::itemNum[1], 2);
            openHall(c.day, c.week);
            state()->duckPercent = 0;
            press("okBtn");
            advance(leftAfter);
            // From here to the SaveRecord only stored values are read, as a new start would find
            // them, while the rewards may still be in flight.
            const DailySign::Week taken = *stored();
            EXPECT_TRUE(taken[static_cast<size_t>(DailySign::todayIndex(c.day) - 1)].isSign);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(readSetting(SettingsKeys::itemNum[i]), c.items[i]) << i;
            const SaveRecord game = SaveRecord::read(readSetting(SettingsKeys::DiceInfo));
            // A claim that brings only an item may leave no boost in the record, and that counts
            // as 0.
            EXPECT_EQ(game.duckPercent.value_or(0), c.duck);
            advance(kUntilLanded);
            expectAllLanded();
            EXPECT_EQ(state()->duckPercent, c.duck) << "the flights add nothing more";
            for (int i = 0; i < 3; ++i) EXPECT_EQ(state()->itemCounts[i], c.items[i]) << i;
            // Twelve rounds share one fixture, so the scene, the state, the item counts and the
            // saved game are all cleared before the next one.
            scene()->removeAllChildren();
            resetState();
            for (int i = 0; i < 3; ++i) writeSetting(SettingsKeys::itemNum[i], 0);
            writeSetting(SettingsKeys::DiceInfo, std::string());
        }
    }
}

TEST_F(SignTest, ASecondStartOnTheSameDayStaysShutAndLetsTheCalendarOpen) {
    writeSetting(SettingsKeys::isPopTaskLayer, false);
    openHall(utc(2026, 12, 24), weekOf({1, 2, 3, 4, 5, 6, 0}, 4, {4}));
    EXPECT_FALSE(sign->isVisible());
    EXPECT_FALSE(state()->signLayerShowing) << "nothing for the duck's guide to wait for";
    EXPECT_TRUE(state()->taskAutoOpenReady);
    advance(0.2);
    ASSERT_TRUE(hall->tasks().calendar());
    EXPECT_TRUE(hall->tasks().calendar()->opened());
    // Neither a hall event nor a new game opens a second one.
    dispatch("addSign");
    size_t signs = 0;
    for (const eng::Node* child : hall->getChildren()) signs += child->getName() == "signLayer";
    EXPECT_EQ(signs, 1u);
}

TEST_F(SignTest, AnUnreadableStoredWeekOffersTodaysRewardAgain) {
    const std::string damaged[] = {"{not json", R"({"signArry2026/53": []})",
                                   R"({"signArry2026/53": [1, 2, 3, 4, 5, 6, 7]})"};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        clock().set(utc(2026, 12, 29));
        writeSetting(TextSetting{"signArry2026/53", ""}, text);
        openHall(utc(2026, 12, 29));
        EXPECT_TRUE(sign->isVisible());
        press("okBtn");
        advance(0.1);
        const std::optional<DailySign::Week> week = stored();
        ASSERT_TRUE(week) << "the new week replaces the damaged one";
        EXPECT_TRUE((*week)[1].isSign);
        advance(kUntilLanded);
        expectAllLanded();
        scene()->removeAllChildren();
        resetState();
    }
}

TEST_F(SignTest, OpeningIsRefusedWhileAPopupHoldsInput) {
    openHall(utc(2026, 12, 24), weekOf({1, 2, 3, 4, 5, 6, 0}, 4, {4}));
    // Removing the shut layer and clearing its flag gives the event an empty place, so that only
    // the hold can be the reason for a refusal.
    hall->removeChildByName("signLayer");
    state()->signLayerShowing = false;
    {
        // The hold lasts until the end of this block. The same event sent after the brace must
        // succeed.
        InputHolds::Hold popup = InputHolds::getInstance()->take("another popup");
        dispatch("addSign");
        EXPECT_EQ(hall->getChildByName("signLayer"), nullptr);
        EXPECT_FALSE(state()->signLayerShowing);
    }
    dispatch("addSign");
    EXPECT_NE(hall->getChildByName("signLayer"), nullptr);
    EXPECT_TRUE(state()->signLayerShowing);
}

}  // namespace

// A sign-in is on the hall and shown (a hidden one of a day before made way).
::testing::AssertionResult offered(const GameHallLayer* hall) {
    const eng::Node* sign = hall->getChildByName("signLayer");
    if (!sign) return ::testing::AssertionFailure() << "no sign-in";
    if (!sign->isVisible()) return ::testing::AssertionFailure() << "a hidden sign-in";
    return ::testing::AssertionSuccess();
}

TEST_F(SignTest, AGameLeftRunningAcrossMidnightTakesTheNewDayAsAColdStartWould) {
    const struct Case {
        const char* name;
        int64_t before;  // ten seconds before the midnight
        int year, month, day;
    } cases[] = {
        {"a midnight", utc(2026, 12, 15, 23, 59, 50), 2026, 12, 16},
        {"a month's end", utc(2026, 11, 30, 23, 59, 50), 2026, 12, 1},
        {"a year's end", utc(2026, 12, 31, 23, 59, 50), 2027, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock runs on with the game time of the cases before.
        clock().set(0);
        const int64_t played = clock().nowSeconds();
        openHall(c.before - played, weekOf({1, 2, 3, 4, 5, 6, 0}, 4, {DailySign::todayIndex(c.before)}));
        ASSERT_FALSE(sign->isVisible()) << "today's gift was taken";
        ASSERT_TRUE(hall->tasks().calendar());
        advance(12);
        const TaskCalendar& calendar = hall->tasks().calendar()->calendar;
        EXPECT_EQ(calendar.year, c.year);
        EXPECT_EQ(calendar.month, c.month);
        EXPECT_EQ(calendar.today, c.day);
        EXPECT_EQ(hall->tasks().calendar()->calendar.months.front().size(),
                  static_cast<size_t>(TaskCalendar::getMonthDays(c.year, c.month)));
        // The new day's tasks are open, the button shows it, and its gift is offered.
        auto* label = dynamic_cast<eng::Label*>(hall->member("calendarData"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::to_string(c.day));
        EXPECT_TRUE(offered(hall));
        EXPECT_TRUE(GameState::inputLocked());
        EXPECT_TRUE(hall->isScheduled("newDay")) << "the next midnight is looked for too";
        scene()->removeAllChildren();
        resetState();
    }
}

TEST_F(SignTest, ComingBackToTheForegroundOnANewDayTakesItAndOffersItsGift) {
    openHall(utc(2027, 3, 10), weekOf({1, 2, 3, 4, 5, 6, 0}, 4, {3}));
    ASSERT_FALSE(sign->isVisible());
    AppDelegate app;
    app.didEnterBackground();
    clock().advance(2 * DailySign::kSecondsPerDay);  // two days away
    app.willEnterForeground();
    advance(0.6);
    EXPECT_EQ(hall->tasks().calendar()->calendar.today, 12);
    EXPECT_TRUE(offered(hall));
}

TEST_F(SignTest, EachWeekAcrossTheNewYearHasItsOwnRecordAndItsTwoGiftSunday) {
    const struct Case {
        const char* name;
        int64_t claimed, weekLater;
    } cases[] = {
        {"1 January on a Friday", utc(2027, 1, 1), utc(2027, 1, 8)},
        {"1 January on a Sunday", utc(2023, 1, 1), utc(2023, 1, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openHall(c.claimed, weekOf({1, 2, 3, 4, 5, 6, 0}, 4));
        ASSERT_TRUE(sign->isVisible());
        press("okBtn");
        advance(20);
        scene()->removeAllChildren();
        resetState();
        openHall(c.weekLater);
        EXPECT_TRUE(sign->isVisible()) << "the day a week later shares the record of the week before";
        scene()->removeAllChildren();
        resetState();
    }
}

TEST_F(SignTest, AWeekStoredUnderItsFormerNumberIsStillThisWeeks) {
    // Monday 28 December 2026 was claimed by an earlier build, under "signArry2026/52".
    const int64_t tuesday = utc(2026, 12, 29);
    const std::string former = DailySign::getFormerWeekKey(tuesday);
    ASSERT_NE(former, DailySign::getWeekKey(tuesday));
    writeSetting(TextSetting{former.c_str(), ""},
                 DailySign::dataToString(former, weekOf({5, 2, 3, 4, 5, 6, 0}, 4, {1, 2})));
    openHall(tuesday);
    EXPECT_FALSE(sign->isVisible()) << "Tuesday was taken in the former record";
    // In the week after the one holding 1 January the former number named the week before too:
    // such a record is not taken for this week's.
    EXPECT_EQ(DailySign::getFormerWeekKey(utc(2023, 1, 8)), DailySign::getFormerWeekKey(utc(2023, 1, 1)));
    EXPECT_FALSE(DailySign::formerKeyOfThisWeek(utc(2023, 1, 8)));
    EXPECT_TRUE(DailySign::formerKeyOfThisWeek(utc(2023, 1, 1)));
}
