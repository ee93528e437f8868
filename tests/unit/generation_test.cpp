// Dealing: the kind by free space and score, the values by score, forced values, the first-run
// script and the coin draw.
#include <cstdlib>
#include <map>

#include "Classes/HallBoard.h"
#include "hall_fixture.h"

namespace {

// Adds two helpers to the hall fixture: one turns repeated draws into shares for each outcome, the
// other makes a bare die for the coin tests.
class GenerationTest : public HallTest {
  protected:
    // Share of each outcome over n draws.
    template <class Draw>
    static std::map<int, double> shares(int n, Draw draw) {
        // An entry appears only once its outcome has been drawn, so the size of the map is the
        // number of distinct outcomes.
        std::map<int, double> counts;
        for (int i = 0; i < n; ++i) counts[draw()] += 1.0 / n;
        return counts;
    }
    // The tag holds the value. The coin draw needs nothing more from a die here.
    static eng::Sprite* die(int value) {
        eng::Sprite* d = eng::Sprite::create();
        d->setTag(value);
        return d;
    }
};

TEST_F(GenerationTest, LowScoresDealSmallValuesEvenly) {
    // The scores sit on both sides of each limit: 9 still deals up to 2, 10 deals up to 3. A
    // negative score falls through to the widest range, not the narrowest.
    const struct {
        int score, highest;
    } bands[] = {{0, 2}, {9, 2}, {10, 3}, {49, 3}, {50, 4}, {149, 4}, {150, 5}, {300, 5}, {-20, 5}};
    for (const auto& band : bands) {
        SCOPED_TRACE(band.score);
        state()->score = band.score;
        // A fixed seed repeats the same sequence on every run with the same C library. For two
        // values and 20000 draws the standard deviation of a share is about 0.0035, far inside the
        // 0.02 allowed.
        std::srand(11);
        auto seen = shares(20000, DiceShape::lowScoreFunc);
        ASSERT_EQ(seen.size(), static_cast<size_t>(band.highest));
        for (auto [value, share] : seen) {
            EXPECT_GE(value, 1);
            EXPECT_LE(value, band.highest);
            EXPECT_NEAR(share, 1.0 / band.highest, 0.02) << value;
        }
    }
}

TEST_F(GenerationTest, HigherScoresFollowTheValueTableAndSevensWaitForTheFirstSeven) {
    // Index 0 is unused and each row adds up to 1. When sevens are held back their share goes to
    // the six: .10 + .03 = .13 up to a score of 900, and .12 + .02 = .14 above it.
    const struct {
        int score;
        bool sevens;
        double expected[8];  // share of values 0..7
    } cases[] = {
        {301, false, {0, .20, .20, .16, .16, .15, .13, 0}},
        {900, true, {0, .20, .20, .16, .16, .15, .10, .03}},
        {901, false, {0, .22, .22, .17, .13, .12, .14, 0}},
        {5000, true, {0, .22, .22, .17, .13, .12, .12, .02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        state()->score = c.score;
        state()->sevenAllowed = c.sevens;
        std::srand(5);
        auto seen = shares(100000, DiceShape::highScoreFunc);
        // Has to come before the loop below, where seen[7] would create an entry for 7 and make
        // the count 1.
        if (!c.sevens) {
            EXPECT_EQ(seen.count(7), 0u);
        }
        for (int value = 1; value <= 7; ++value) EXPECT_NEAR(seen[value], c.expected[value], 0.006) << value;
    }
}

// Both reseeds of a deal fall in the same second, so at a score below 10 the kind and the first
// value come from the same first draw.
TEST_F(GenerationTest, AtScoreZeroSinglesAreOnesAndPairsStartWithTwo) {
    GameHallLayer* hall = makeHall();
    int singles = 0, pairs = 0;
    for (int second = 0; second < 40; ++second) {
        // A deal reseeds from the clock, so without this step each round would repeat the same
        // piece.
        clock().advance(1);
        DiceShape* p = deal(hall);
        SCOPED_TRACE(second);
        if (p->isPair()) {
            // At score 0 only 1 and 2 can be drawn, and the two dice of a pair differ, so a 2 on
            // top leaves 1 for the other.
            ++pairs;
            EXPECT_EQ(p->getTopColorType(), 2);
            EXPECT_EQ(p->getDownColorType(), 1);
        } else {
            ++singles;
            EXPECT_EQ(p->getTopColorType(), 1);
        }
    }
    // Loose limits, which only make sure that both branches above were really checked.
    EXPECT_GT(singles, 5);
    EXPECT_GT(pairs, 5);
}

TEST_F(GenerationTest, KindSharesFollowScoreAndFreeSpace) {
    const struct {
        const char* what;
        int score;
        bool lowSpace;
        double singles;
    } cases[] = {
        {"low score", 100, false, 0.5},
        {"middle score", 600, false, 0.4},
        {"high score", 2000, false, 0.3},
        {"little room, low score", 100, true, 0.3},
        {"little room, high score", 2000, true, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        scene()->removeAllChildren();
        GameHallLayer* hall = makeHall(false);
        hall->board().loadStations();
        if (c.lowSpace) fillAllBut(hall, {0, 1, 22, 24, 42, 44});
        state()->score = c.score;
        std::srand(3);
        auto seen = shares(4000, [&] {
            clock().advance(1);  // a new second for every reseed
            return hall->getDiceShapetype(0);
        });
        EXPECT_NEAR(seen[DiceShape::kSingle], c.singles, 0.03);
        EXPECT_NEAR(seen[DiceShape::kPair], 1 - c.singles, 0.03);
    }
}

TEST_F(GenerationTest, RequestedKindsYieldOnlyToAFullBoard) {
    GameHallLayer* hall = makeHall(false);
    hall->board().loadStations();
    fillAllBut(hall, {0, 22});
    EXPECT_EQ(hall->getDiceShapetype(0), DiceShape::kSingle);
    EXPECT_EQ(hall->getDiceShapetype(104), 104);  // no room for a pair, the item comes all the same
    EXPECT_EQ(hall->getDiceShapetype(2), 2);
    fill(hall, {0, 22});
    EXPECT_EQ(hall->getDiceShapetype(104), 0);
    EXPECT_EQ(hall->getDiceShapetype(0), 0);
}

TEST_F(GenerationTest, FullBoardStillLeavesASingleDieAndOneFreeStationGetsOne) {
    GameHallLayer* hall = makeHall();
    fillAllBut(hall, {});
    DiceShape* p = deal(hall);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getShapeType(), 0);
    EXPECT_FALSE(p->isPair());

    hall->getChildByName("33")->removeFromParent();
    state()->boardDice.setTaken(station(hall, 33)->getTag(), false);
    for (int i = 0; i < 10; ++i) {
        clock().advance(1);
        EXPECT_EQ(deal(hall)->getShapeType(), DiceShape::kSingle);
    }
}

TEST_F(GenerationTest, ForcedValuesAreUsedOnceAndCheckedForRange) {
    GameHallLayer* hall = makeHall();
    state()->score = 600;
    // Two forced values make a pair and forcedSingleValue makes a single. 9 and 8 lie outside the
    // range of die values: the piece is still a pair, but 3 and 2 take their place.
    const struct {
        const char* what;
        int top, down, single;
        bool pair;
        int first, second;
    } cases[] = {
        {"restored pair", 3, 5, 0, true, 3, 5},
        {"restored pair of a 7", 7, 1, 0, true, 7, 1},
        {"assist", 0, 0, 6, false, 6, 0},
        {"out of range", 9, 8, 0, true, 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state()->forcedTopValue = c.top;
        state()->forcedDownValue = c.down;
        state()->forcedSingleValue = c.single;
        DiceShape* p = deal(hall);
        EXPECT_EQ(p->isPair(), c.pair);
        EXPECT_EQ(p->getTopColorType(), c.first);
        if (c.pair) {
            EXPECT_EQ(p->getDownColorType(), c.second);
        }
        // The deal clears all three, out-of-range ones included, so the next piece is drawn
        // normally again.
        EXPECT_EQ(state()->forcedTopValue, 0);
        EXPECT_EQ(state()->forcedDownValue, 0);
        EXPECT_EQ(state()->forcedSingleValue, 0);
    }
    // A restored single keeps its value but not its kind: over a few seconds, some come as pairs.
    bool sawPair = false, sawSingle = false;
    for (int i = 0; i < 30; ++i) {
        clock().advance(1);
        // Set again in each round because the deal before has used it up.
        state()->forcedTopValue = 4;
        DiceShape* p = deal(hall);
        EXPECT_EQ(p->getTopColorType(), 4);
        (p->isPair() ? sawPair : sawSingle) = true;
    }
    EXPECT_TRUE(sawPair && sawSingle);
}

TEST_F(GenerationTest, FirstRunScriptDealsItsFourPieces) {
    GameHallLayer* hall = makeHall();
    // The step counts down with each deal, from 4 to 0, and picks the piece: a single 1, then the
    // pairs 2-1 and 1-2, and last a 1 with some other value, turned to "Top".
    state()->tutorialStep = 4;
    const struct {
        bool pair;
        int first, second;  // second 0: drawn, but never equal to the first
        const char* orientation;
    } script[] = {{false, 1, 0, "Left"}, {true, 2, 1, "Left"}, {true, 1, 2, "Left"}, {true, 1, 0, "Top"}};
    int step = 4;
    for (const auto& s : script) {
        SCOPED_TRACE(step);
        DiceShape* p = deal(hall);
        EXPECT_EQ(state()->tutorialStep, --step);
        EXPECT_EQ(p->isPair(), s.pair);
        EXPECT_EQ(p->getTopColorType(), s.first);
        if (s.second) {
            EXPECT_EQ(p->getDownColorType(), s.second);
        }
        if (s.pair) {
            EXPECT_NE(p->getDownColorType(), p->getTopColorType());
        }
        EXPECT_EQ(p->getNowRotiType(), s.orientation);
        // No coins during the tutorial.
        for (const eng::Node* d : {p->getTopDice(), p->getDownDice()})
            if (d) {
                // Reached only for dice that exist, as a single has no second one.
                EXPECT_EQ(d->getChildByName("hasCoin"), nullptr);
            }
    }
}

TEST_F(GenerationTest, CoinsOnlyInNormalPlayAfterTheTutorialAndNeverOnSevens) {
    // Each later row changes just one setting of the first, so a missing coin can be put down to
    // that setting alone.
    const struct {
        const char* what;
        bool enabled;
        int tutorial;
        GAME_MODEL model;
        int chance;
        bool coins;
    } cases[] = {
        {"normal play", true, -1, GAME_MODEL::Normal, 1, true},
        {"coins switched off", false, -1, GAME_MODEL::Normal, 1, false},
        {"tutorial", true, 2, GAME_MODEL::Normal, 1, false},
        {"task play", true, -1, GAME_MODEL::Task, 1, false},
        {"no chance", true, -1, GAME_MODEL::Normal, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state()->coinsEnabled = c.enabled;
        state()->tutorialStep = c.tutorial;
        state()->gameModel = c.model;
        state()->coinChance = c.chance;
        int singles = 0, firsts = 0, seconds = 0, sevens = 0;
        const int n = 2000;
        for (int i = 0; i < n; ++i) {
            eng::Sprite* single = die(3);
            // A null second die stands for a single piece.
            DiceShape::setCoin(single, nullptr);
            singles += single->getChildByName("hasCoin") != nullptr;
            eng::Sprite *first = die(5), *second = die(1), *seven = die(7);
            DiceShape::setCoin(first, second);
            firsts += first->getChildByName("hasCoin") != nullptr;
            seconds += second->getChildByName("hasCoin") != nullptr;
            DiceShape::setCoin(seven, nullptr);
            sevens += seven->getChildByName("hasCoin") != nullptr;
        }
        EXPECT_EQ(sevens, 0);
        // Half of 2000 is 1000, with a standard deviation of about 22. The test sets no seed
        // itself, so the margin of 100 is wide enough for any ordinary run.
        for (int count : {singles, firsts, seconds}) {
            // With a chance of 1 the draw is 0 or 1: half the dice carry a coin.
            if (c.coins)
                EXPECT_NEAR(count, n / 2, n / 20);
            else
                EXPECT_EQ(count, 0);
        }
        // Puts the changed settings back before the next row and after the last.
        resetState();
    }
}

TEST_F(GenerationTest, DefaultChanceGivesAboutOneCoinInEleven) {
    int coins = 0;
    const int n = 22000;
    for (int i = 0; i < n; ++i) {
        // The chance is left as the fixture sets it. One in eleven of 22000 is 2000, and the check
        // allows 200 either way, against a standard deviation of about 43.
        eng::Sprite* d = die(2);
        DiceShape::setCoin(d, nullptr);
        coins += d->getChildByName("hasCoin") != nullptr;
    }
    EXPECT_NEAR(coins, n / 11, n / 110);
}

}  // namespace
