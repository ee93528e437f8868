// Fast play: a second piece dropped, or only picked up and let go, while the first drop's cascade is
// still running ends exactly as the two drops played one after the other.
#include <map>
#include <string>
#include <vector>

#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "hall_fixture.h"

namespace {

struct Die {
    int tag, value;
    bool coin = false;
};

struct Cascade {
    const char* name;
    std::vector<Die> board;
    int landing, value;  // the first drop
};

// Each cascade merges on station 12; the second drop (a 1 on 40) makes a group with 41 and 30, far
// from the first chain and from the blast around 12.
const Cascade kCascades[] = {
    {"three-step chain", {{11, 2, true}, {10, 2}, {13, 3}, {14, 3}, {22, 4}, {32, 4}}, 12, 2},
    {"four-step cascade", {{11, 2}, {10, 2}, {13, 3}, {14, 3}, {22, 4}, {32, 4}, {2, 5}, {1, 5}}, 12, 2},
    {"chain into a 7", {{11, 6}, {10, 6}, {13, 7}, {14, 7}, {23, 3}, {3, 5}}, 12, 6},
};
const std::vector<Die> kSecondGroup = {{41, 1, true}, {30, 1}};
constexpr int kSecondLanding = 40, kSecondValue = 1;

struct Outcome {
    std::map<int, int> board;  // station -> value
    int score = 0, coins = 0;
    bool operator==(const Outcome&) const = default;
};

std::string describe(const Outcome& o) {
    std::string s = "score " + std::to_string(o.score) + ", coins " + std::to_string(o.coins) + ", board";
    for (const auto& [tag, value] : o.board) s += " " + std::to_string(tag) + ":" + std::to_string(value);
    return s;
}

}  // namespace

class ChainsTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        state()->coinChance = 0;                      // no coin on a dealt piece
        writeSetting(SettingsKeys::newOneMGC, true);  // no magic-box help over the board
    }

    void start(const Cascade& c) {
        resetState();
        state()->coinChance = 0;
        scene()->removeAllChildren();
        writeSetting(SettingsKeys::DiceInfo, std::string());  // no saved game from the last round
        hall = makeHall();
        coinsAtStart = state()->coinNum;
        bind(hall, "coinPos", eng::Node::create(), {60, 1340});
        for (const std::vector<Die>* dice : {&c.board, &kSecondGroup})
            for (const Die& d : *dice) {
                hall->save().placeRestoredDice(d.tag, d.value, d.coin);
            }
        advance(0.3);
    }
    // A single of this value dealt into the tray and laid on the station, as a drag's end does.
    void drop(int tag, int value) {
        state()->forcedTopValue = value;
        hall->createRandomChoice(DiceShape::kSingle);
        ASSERT_TRUE(hall->canLayOn(piece(hall), centreOf(station(hall, tag)), {0, 0}));
    }
    // The tray piece picked up and let go where it lies.
    void touchTrayPiece() {
        const eng::Vec2 at = worldOf(piece(hall)->getTopDice());
        touchDown(at);
        touchUp(at);
    }
    Outcome settle() {
        advance(8);  // every chain, blast and coin flight is over
        EXPECT_TRUE(hall->runningChains().empty());
        Outcome o;
        for (const auto& die : state()->boardDice) o.board[std::stoi(die->getName())] = die->getTag();
        o.score = state()->score;
        o.coins = state()->coinNum - coinsAtStart;
        return o;
    }

    GameHallLayer* hall = nullptr;
    int coinsAtStart = 0;
};

TEST_F(ChainsTest, ASecondDropDuringACascadeEndsAsTheTwoDropsPlayedApart) {
    const double moments[] = {0, 0.1, 0.31, 0.45, 0.62, 0.8, 0.95, 1.25};
    for (const Cascade& c : kCascades) {
        SCOPED_TRACE(c.name);
        start(c);
        drop(c.landing, c.value);
        advance(8);
        drop(kSecondLanding, kSecondValue);
        const Outcome apart = settle();
        ASSERT_EQ(apart.board.count(kSecondLanding), 1u);
        EXPECT_EQ(apart.board.at(kSecondLanding), 2) << "the second drop merged";

        for (double at : moments) {
            SCOPED_TRACE("second drop " + std::to_string(at) + " s after the first");
            start(c);
            drop(c.landing, c.value);
            advance(at);
            drop(kSecondLanding, kSecondValue);
            const Outcome together = settle();
            EXPECT_EQ(together, apart) << describe(together) << "\nplayed apart: " << describe(apart);
        }
    }
}

TEST_F(ChainsTest, PickingUpTheNextPieceDuringACascadeChangesNothing) {
    const double moments[] = {0.05, 0.31, 0.62, 0.95};
    for (const Cascade& c : kCascades) {
        SCOPED_TRACE(c.name);
        start(c);
        drop(c.landing, c.value);
        const Outcome alone = settle();

        for (double at : moments) {
            SCOPED_TRACE("touched " + std::to_string(at) + " s after the drop");
            start(c);
            drop(c.landing, c.value);
            state()->forcedTopValue = kSecondValue;
            hall->createRandomChoice(DiceShape::kSingle);
            advance(at);
            touchTrayPiece();
            const Outcome touched = settle();
            EXPECT_EQ(touched, alone) << describe(touched) << "\nalone: " << describe(alone);
        }
    }
}
