// The board of stations: layout, keys and tags, neighbour flags and the board test before a deal.
#include <filesystem>
#include <fstream>
#include <optional>

#include "Classes/HallBoard.h"
#include "engine/core/Director.h"
#include "engine/platform/Settings.h"
#include "hall_fixture.h"

namespace {

// Builds halls, puts dice on chosen stations and compares what the board then answers with small
// tables of expected results. A tag is ten times the row plus the column, so neighbours across
// differ by 1 and neighbours up or down by 10. The stations and the forced value live in the
// shared state, so a test that builds a hall per case resets that state and clears the scene
// first. Dice go down before the board is asked, because its answers depend on which stations are
// empty.
class StationTest : public HallTest {};

TEST_F(StationTest, LoadsTwentyFiveStationsRowByRowOnTheGrid) {
    GameHallLayer* hall = makeHall();
    const auto& stations = state()->stations;
    ASSERT_EQ(stations.size(), 25u);
    for (size_t i = 0; i < stations.size(); ++i) {
        const Station* s = stations[i];
        // Index 7 is row 1, column 2: tag 12, 196 right of the origin and 103 above it (one row of
        // 98 plus the fixed 5).
        const int row = static_cast<int>(i) / 5, column = static_cast<int>(i) % 5;
        SCOPED_TRACE(s->getmKey());
        EXPECT_EQ(s->getTag(), 10 * row + column);
        EXPECT_EQ(s->getmKey(), Station::keyOf(10 * row + column));
        EXPECT_EQ(s->getPosition(), eng::Vec2(kOriginX + 98 * column, kOriginY + 98 * row + 5));
        EXPECT_EQ(s->getContentSize(), eng::Size(92, 104));
        EXPECT_EQ(s->getParent(), hall);
        EXPECT_EQ(s->getLocalZOrder(), 2);
        EXPECT_FALSE(state()->boardDice.isTaken(s->getTag()));
    }
    // Key and tag agree: row 0, column 4.
    EXPECT_EQ(stations[4]->getmKey(), "04");
    EXPECT_EQ(hall->getStationByTag(4), stations[4]);
    // Tags have gaps: a row ends at column 4, so 4 is followed by 10 and no station has tag 5.
    EXPECT_EQ(hall->getStationByTag(5), nullptr);
}

TEST_F(StationTest, IsfindNeedsAnEmptyStationOfThatKey) {
    GameHallLayer* hall = makeHall();
    fill(hall, {23});
    const struct {
        int n;
        bool found;
    } cases[] = {{4, true},   {0, true},  {44, true},  {23, false},  {45, false},
                 {54, false}, {5, false}, {-1, false}, {-10, false}, {99, false}};
    // 23 is on the grid but full. 5 and 45 would need a sixth column and 54 a sixth row, so a
    // number between 0 and 44 is not enough to name a station.
    for (const auto& c : cases) EXPECT_EQ(hall->board().isfind(c.n), c.found) << c.n;
}

TEST_F(StationTest, HasFriendMeansAnEmptyNeighbourAcrossOrUpDown) {
    GameHallLayer* hall = makeHall();
    // 22 is alone (its four neighbours full); 40 and 41 are side by side in the top row; 4 and 14
    // are one above the other at the right edge; everything else is full.
    fillAllBut(hall, {22, 40, 41, 4, 14});
    // The flags are worked out from the board as it stands, so this runs after the fill and before
    // they are read.
    hall->board().setHasFriendKey();
    const struct {
        int tag;
        bool hasFriend;
    } cases[] = {{22, false}, {40, true}, {41, true}, {4, true}, {14, true}, {0, false}, {33, false}};
    for (const auto& c : cases) EXPECT_EQ(station(hall, c.tag)->getHasFriend(), c.hasFriend) << c.tag;
}

// Low space starts at six empty stations. The second case adds only 33 to the first, and its
// neighbours 32, 34, 23 and 43 are full, so the pair 0 and 1 still decides the result while the
// count of seven clears the flag.
TEST_F(StationTest, BoardTestTellsFullLoneOrPairAndFlagsLowSpace) {
    const struct {
        const char* what;
        std::initializer_list<int> empty;
        BoardRoom result;
        bool lowSpace;
    } cases[] = {
        {"six empty with a pair", {0, 1, 22, 24, 42, 44}, BoardRoom::PairFits, true},
        {"seven empty with a pair", {0, 1, 22, 24, 42, 44, 33}, BoardRoom::PairFits, false},
        {"lone empties only", {0, 22, 44}, BoardRoom::SinglesOnly, true},
        {"full", {}, BoardRoom::None, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new hall per case brings the assist count back to 3, so the 2 expected for lone
        // stations stands for exactly one use.
        resetState();
        scene()->removeAllChildren();
        GameHallLayer* hall = makeHall(false);
        hall->board().loadStations();
        fillAllBut(hall, c.empty);
        EXPECT_EQ(hall->board().checkBlankStation(), c.result);
        EXPECT_EQ(hall->board().lowSpace(), c.lowSpace);
        // Only a board of lone empty stations uses the value assist.
        EXPECT_EQ(hall->board().assistLeft(), c.result == BoardRoom::SinglesOnly ? 2 : 3);
    }
}

TEST_F(StationTest, EmptyBoardFitsAPair) {
    GameHallLayer* hall = makeHall(false);
    hall->board().loadStations();
    EXPECT_EQ(hall->board().checkBlankStation(), BoardRoom::PairFits);
    EXPECT_FALSE(hall->board().lowSpace());
}

TEST_F(StationTest, ValueAssistRunsThreeTimesPerHall) {
    GameHallLayer* hall = makeHall(false);
    hall->board().loadStations();
    // 22 is the only empty station; two 3s above and below it would make a group of three.
    fillAllBut(hall, {22, 32, 12});
    hall->save().placeRestoredDice(32, 3);
    hall->save().placeRestoredDice(12, 3);
    // Five board tests against three assists: rounds 0 to 2 force a 3, rounds 3 and 4 leave the
    // value at 0, and the result stays SinglesOnly throughout.
    for (int i = 0; i < 5; ++i) {
        // Cleared each round, or the 3 left by the third round would look like a fourth assist.
        state()->forcedSingleValue = 0;
        EXPECT_EQ(hall->board().checkBlankStation(), BoardRoom::SinglesOnly);
        EXPECT_EQ(state()->forcedSingleValue, i < 3 ? 3 : 0) << "board test " << i;
    }
    EXPECT_EQ(hall->board().assistLeft(), 0);
}

// Values of the dice around the empty station 22: above (32), below (12), right (23), left (21).
TEST_F(StationTest, ValueAssistPicksTheValueThatCompletesThree) {
    const struct {
        const char* what;
        int above, below, right, left;
        int forced;
    } cases[] = {
        {"above equals below", 4, 4, 1, 2, 4}, {"above equals left", 5, 1, 2, 5, 5},
        {"left equals right", 1, 2, 6, 6, 6},  {"left equals below", 1, 3, 2, 3, 3},
        {"below equals right", 1, 2, 2, 3, 2}, {"a 7 counts", 7, 7, 1, 2, 7},
        {"nothing pairs", 1, 2, 3, 4, 0},      {"two missing dice are no pair", 0, 0, 1, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetState();
        scene()->removeAllChildren();
        GameHallLayer* hall = makeHall(false);
        hall->board().loadStations();
        // A 0 places no dice, so in the last case 32 and 12 stay empty and their equal zeros must
        // not pass for a pair.
        for (auto [tag, value] : {std::pair{32, c.above}, {12, c.below}, {23, c.right}, {21, c.left}})
            if (value) hall->save().placeRestoredDice(tag, value);
        // Only 22 is looked at: every station before it in order is full, so no neighbour of the
        // stations after it can be reached before 22 answers.
        for (int tag : {0, 1, 2, 3, 4, 10, 11, 13, 14, 20}) hall->save().placeRestoredDice(tag, 1 + tag % 5);
        // Called directly, not through the board test: 33 and 34 are empty side by side here, so
        // that test would find room for a pair and not use the assist.
        hall->board().findCanAliveNum();
        EXPECT_EQ(state()->forcedSingleValue, c.forced);
    }
}

TEST_F(StationTest, ALayoutThatCannotBeReadStopsTheStartAndKeepsTheSavedGame) {
    const std::string empty = dataDir() + "res-empty/";
    std::filesystem::create_directories(empty);
    eng::FileUtils& files = eng::FileUtils::getInstance();
    // With an empty root and no search paths, no other copy of the layout can stand in for the one
    // each round writes to the data folder.
    files.setResourceRoot(empty);
    files.setSearchPaths({});
    const std::string saved =
        R"({"Score": 120, "Top": 3, "Down": 0, "DiceArray": [{"pos": "04", "color": "3"}]})";
    const char* layouts[] = {
        "",  // missing
        "<plist><array><array>",
        "<plist><dict/></plist>",
        "<plist><array/></plist>",
        "<plist><array><array><string>x</string></array></array></plist>",
    };
    for (const char* content : layouts) {
        SCOPED_TRACE(content);
        // The file of the round before has to go, and the empty first entry writes none, so that
        // round really has no layout. The temporary stream closes at the end of its statement, so
        // the text is on disk before the hall is made.
        std::filesystem::remove(dataDir() + "stationPoints.plist");
        if (*content) std::ofstream(dataDir() + "stationPoints.plist") << content;
        resetState();
        scene()->removeAllChildren();
        // Stored before the hall is made, so the failed start has a game it could overwrite.
        eng::Settings::getInstance().setStringForKey("DiceInfo", saved);
        GameHallLayer* hall = makeHall();
        EXPECT_EQ(eng::Director::getInstance()->getEndStatus(), std::optional<int>(1));
        EXPECT_TRUE(state()->stations.empty());
        EXPECT_EQ(piece(hall), nullptr) << "no deal, so no loss";
        // Even a save asked for outright must leave the text unchanged: a record of this board
        // without stations would lose the 3 on station 04.
        dispatch("saveToFile");
        EXPECT_EQ(eng::Settings::getInstance().getStringForKey("DiceInfo"), saved);
    }
}

}  // namespace
