// Leaving the app at any instant of a move, then starting again: the game comes back whole (the
// move settled) or as it was before the move with the piece back in the tray - never half a move.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/LoadlytInstance.h"
#include "Classes/SettingsKeys.h"
#include "Classes/SpecialEfficiency.h"
#include "engine/platform/Clock.h"
#include "hall_fixture.h"

namespace {

struct Die {
    int tag, value;
    bool coin = false;
};

// What a start finds: the board, score, coins, and the tray piece (top, down; 0 for none).
struct Game {
    std::map<int, int> board;
    std::map<int, bool> coins;
    int score = 0, coinNum = 0;
    int top = 0, down = 0;
    bool operator==(const Game&) const = default;
};

std::string describe(const Game& g) {
    std::string s = "score " + std::to_string(g.score) + ", coins " + std::to_string(g.coinNum) + ", tray " +
                    std::to_string(g.top) + "/" + std::to_string(g.down) + ", board";
    for (const auto& [tag, value] : g.board) s += " " + std::to_string(tag) + ":" + std::to_string(value);
    return s;
}

}  // namespace

class LeavingTest : public HallTest {
  protected:
    void SetUp() override {
        HallTest::SetUp();
        LoadlytInstance::getInstance()->registerNodeLoaderLibrary();
        writeSetting(SettingsKeys::newOneMGC, true);
    }

    GameHallLayer* startAfresh(const std::vector<Die>& board, int score, int coins) {
        resetState();
        scene()->removeAllChildren();
        writeSetting(SettingsKeys::DiceInfo, std::string());
        writeSetting(SettingsKeys::coinNum, coins);
        state()->coinChance = 0;
        state()->rescueUsed = false;
        hall = makeHall();
        bind(hall, "coinPos", eng::Node::create(), {60, 1340});
        for (const Die& d : board) {
            hall->save().placeRestoredDice(d.tag, d.value, d.coin);
        }
        state()->score = score;
        advance(0.3);
        return hall;
    }
    // The piece the player holds, dealt with these values and laid down as a drag's end does.
    void drop(int tag, int top, int down = 0) {
        state()->forcedTopValue = top;
        state()->forcedDownValue = down;
        hall->createRandomChoice(down ? DiceShape::kPair : DiceShape::kSingle);
        const eng::Vec2 second = down ? centreOf(station(hall, tag + 1)) : eng::Vec2(0, 0);
        ASSERT_TRUE(hall->canLayOn(piece(hall), centreOf(station(hall, tag)), second));
    }
    // The game as the board, counters and tray have it now.
    Game now() const {
        Game g;
        for (const auto& die : state()->boardDice) {
            const int tag = std::stoi(die->getName());
            g.board[tag] = die->getTag();
            g.coins[tag] = die->getChildByName("hasCoin") != nullptr;
        }
        g.score = state()->score;
        g.coinNum = state()->coinNum;
        if (const DiceShape* p = piece(hall)) {
            g.top = p->getTopColorType();
            g.down = p->isPair() ? p->getDownColorType() : 0;
        }
        return g;
    }
    // Leaves the app (the background save), then starts it again on the same store.
    Game leaveAndStartAgain() {
        dispatch("saveToFile");
        resetState();
        scene()->removeAllChildren();
        hall = makeHall();
        return now();
    }

    // The full board ends the game (its saving stops); the continue offer is taken and paid.
    void loseAndRescue(int pattern) {
        hall->end().toGameOver();
        advance(0.9);
        ASSERT_NE(hall->getChildByName("countDownLayer"), nullptr);
        hall->end().clearAndRescue(pattern);
    }

    GameHallLayer* hall = nullptr;
};

TEST_F(LeavingTest, LeftAtAnyMomentOfAMoveTheGameComesBackWholeOrAsBefore) {
    const struct Case {
        const char* name;
        std::vector<Die> board;
        int tag, top, down;
    } cases[] = {
        {"a pair that merges nothing", {{0, 5}}, 22, 3, 4},
        {"a single completing three", {{11, 2}, {21, 2}}, 12, 2, 0},
        {"a cascade of two merges", {{11, 2}, {10, 2}, {13, 3}, {14, 3}, {40, 6}}, 12, 2, 0},
        {"a coin die's merge", {{11, 4, true}, {21, 4}, {44, 1}}, 12, 4, 0},
        {"a pair whose both dice merge", {{11, 1}, {21, 1}, {14, 5}, {24, 5}}, 12, 1, 5},
    };
    const double moments[] = {0.05, 0.2, 0.31, 0.45, 0.62, 0.95, 1.3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh(c.board, 40, 100);
        Game before = now();
        before.top = c.top;
        before.down = c.down;  // the piece back in the tray
        drop(c.tag, c.top, c.down);
        advance(6);
        ASSERT_TRUE(hall->runningChains().empty());
        Game whole = now();
        whole.top = whole.down = 0;  // the next piece is a new draw
        ASSERT_NE(whole.board, before.board);

        for (double at : moments) {
            SCOPED_TRACE("left " + std::to_string(at) + " s after the drop");
            startAfresh(c.board, 40, 100);
            drop(c.tag, c.top, c.down);
            advance(at);
            const bool settled = hall->runningChains().empty();
            Game back = leaveAndStartAgain();
            if (settled) back.top = back.down = 0;
            EXPECT_EQ(back, settled ? whole : before)
                << describe(back) << "\nexpected " << (settled ? "whole: " : "before: ")
                << describe(settled ? whole : before);
        }
    }
}

TEST_F(LeavingTest, LeftDuringAnItemsEffectTheGameComesBackWholeOrWithTheItemInTheTray) {
    // Seven dice, a coin on one, all in reach of each item from station 22 (the row breaker's row
    // is 20..24; the missile strikes up to eight dice, so all of these).
    const std::vector<Die> board = {{21, 3, true}, {23, 5}, {12, 1}, {32, 4}, {20, 6}, {24, 2}, {42, 2}};
    const struct Case {
        const char* name;
        int kind;
    } cases[] = {{"arm", 103}, {"bomb", 104}, {"missile", 105}, {"row breaker", 102}};
    const double moments[] = {0.05, 0.5, 1.2, 2.5, 4, 5.5, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dropItem = [&] {
            hall->createRandomChoice(c.kind);
            ASSERT_TRUE(hall->canLayOn(piece(hall), centreOf(station(hall, 22)), {0, 0}));
        };
        startAfresh(board, 40, 100);
        Game before = now();
        before.top = c.kind;  // the item back in the tray
        before.down = 0;
        dropItem();
        advance(10);
        ASSERT_FALSE(state()->moveUnsettled());
        Game whole = now();
        whole.top = whole.down = 0;
        ASSERT_NE(whole.board, before.board);

        for (double at : moments) {
            SCOPED_TRACE("left " + std::to_string(at) + " s after the drop");
            startAfresh(board, 40, 100);
            dropItem();
            advance(at);
            const bool settled = !state()->moveUnsettled();
            Game back = leaveAndStartAgain();
            if (settled) back.top = back.down = 0;
            EXPECT_EQ(back, settled ? whole : before)
                << describe(back) << "\nexpected " << (settled ? "whole: " : "before: ")
                << describe(settled ? whole : before);
        }
    }
}

TEST_F(LeavingTest, ASettledMoveIsStoredWithoutLeavingTheApp) {
    // A crash after the move keeps it: the store has it as soon as the cascade is over.
    startAfresh({{11, 2}, {21, 2}, {13, 3}, {14, 3}}, 0, 100);
    drop(12, 2);
    advance(6);
    const Game settled = now();
    resetState();  // no save on the way out
    scene()->removeAllChildren();
    hall = makeHall();
    Game back = now();
    back.top = back.down = 0;
    EXPECT_EQ(back, settled) << describe(back);
}

TEST_F(LeavingTest, ARestoredSingleComesBackASingle) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        startAfresh({{0, 5}}, 10, 0);
        drop(33, 4);
        advance(0.1);  // unsettled: the single goes back to the tray
        // The kind of a new piece is drawn from the wall clock's second.
        eng::WallClock::set(std::make_unique<eng::FixedClock>(1'700'000'000 + 7 * seed));
        const Game back = leaveAndStartAgain();
        EXPECT_EQ(back.top, 4);
        EXPECT_EQ(back.down, 0) << "came back as a pair";
    }
}

TEST_F(LeavingTest, TheRescuedGameIsStoredWholeAtOnceAndAfterItsMoves) {
    for (int pattern : {0, 5}) {
        SCOPED_TRACE("pattern " + std::to_string(pattern));
        startAfresh({}, 30, 50);
        fillAllBut(hall, {});
        state()->boardDice.giveCoin(40);  // cleared by both patterns
        loseAndRescue(pattern);
        advance(2);
        Game rescued = now();
        rescued.top = rescued.down = 0;
        ASSERT_EQ(rescued.board.count(40), 0u);

        for (double at : {0.0, 0.35, 2.0}) {
            SCOPED_TRACE("left " + std::to_string(at) + " s after the rescue");
            startAfresh({}, 30, 50);
            fillAllBut(hall, {});
            state()->boardDice.giveCoin(40);
            loseAndRescue(pattern);
            advance(at);
            Game back = leaveAndStartAgain();
            back.top = back.down = 0;
            EXPECT_EQ(back, rescued) << describe(back) << "\nrescued: " << describe(rescued);
        }

        // Play goes on and each settled move of the rescued game is stored.
        drop(40, 1);
        advance(2);
        Game played = now();
        played.top = played.down = 0;
        Game back = leaveAndStartAgain();
        back.top = back.down = 0;
        EXPECT_EQ(back, played) << describe(back);
        EXPECT_EQ(back.board.count(40), 1u);
    }
}
