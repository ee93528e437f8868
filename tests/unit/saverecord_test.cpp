/*
 * Checks the text of a saved game in both directions. Written records are compared byte by byte,
 * while texts that are damaged or partly wrong are read to see which members stay unset, which
 * dice are dropped and how much is logged. Reads go through readLogged, which catches stderr
 * around the call, so a case can check the record and its warnings together. However many faults a
 * text has, one warning is expected for the whole read.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Classes/SaveRecord.h"

namespace {

// Counts the "[warn]" marks, not line ends, and resumes one character after each hit until find
// gives npos.
int warnLines(const std::string& log) {
    int lines = 0;
    for (size_t at = log.find("[warn]"); at != std::string::npos; at = log.find("[warn]", at + 1)) ++lines;
    return lines;
}

// Reads the text and returns the record, with the number of warning lines it logged.
SaveRecord readLogged(const std::string& text, int& warnings) {
    // The capture must be closed by GetCapturedStderr before another one starts, so both calls
    // stay together in this helper.
    testing::internal::CaptureStderr();
    SaveRecord record = SaveRecord::read(text);
    warnings = warnLines(testing::internal::GetCapturedStderr());
    return record;
}

TEST(SaveRecord, WritesFourSpacePrettyJsonInMemberOrder) {
    SaveRecord record;
    record.score = 1234;
    record.top = 4;
    // Zero is a value and gets written; a member is left out when it is unset, as turn is here.
    record.down = 0;
    record.duckPercent = 37.5f;
    // Positions and colors are numbers in the record but text in the file, the position padded to
    // two digits: 4 becomes "04".
    record.dice = {{true, 4, 7}, {false, 23, 2}};
    EXPECT_EQ(record.write(),
              "{\n"
              "    \"Score\": 1234,\n"
              "    \"Top\": 4,\n"
              "    \"Down\": 0,\n"
              "    \"DuckPercent\": 37.5,\n"
              "    \"DiceArray\": [\n"
              "        {\n"
              "            \"hasCoin\": true,\n"
              "            \"pos\": \"04\",\n"
              "            \"color\": \"7\"\n"
              "        },\n"
              "        {\n"
              "            \"hasCoin\": false,\n"
              "            \"pos\": \"23\",\n"
              "            \"color\": \"2\"\n"
              "        }\n"
              "    ]\n"
              "}");
}

TEST(SaveRecord, WritesAbsentMembersEmptyListsAndEdgeNumbersAsTheJsonWriterDoes) {
    const auto record = [](std::optional<int> score, std::optional<float> duck) {
        SaveRecord r;
        r.score = score;
        r.duckPercent = duck;
        return r;
    };
    // Unset members vanish, yet DiceArray is written even when empty. Whole floats keep their
    // ".0", and a very small one takes the exponent form 1e-7.
    const struct {
        SaveRecord record;
        const char* text;
    } cases[] = {
        {record(std::nullopt, std::nullopt), "{\n    \"DiceArray\": []\n}"},
        {record(-5, 0.0f), "{\n    \"Score\": -5,\n    \"DuckPercent\": 0.0,\n    \"DiceArray\": []\n}"},
        {record(std::nullopt, 100.0f), "{\n    \"DuckPercent\": 100.0,\n    \"DiceArray\": []\n}"},
        {record(2147483647, 1e-7f),
         "{\n    \"Score\": 2147483647,\n    \"DuckPercent\": 1e-7,\n    \"DiceArray\": []\n}"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.record.write(), c.text);
}

TEST(SaveRecord, ReadsBackWhatItWrote) {
    SaveRecord full;
    full.score = 0;
    full.top = 7;
    full.down = 3;
    full.turn = "Down";
    full.duckPercent = 33.3f;  // not exact in binary: must come back as the same float
    // 0 and 44 are the lowest and highest stations used in these tests, and 1 and 7 the lowest and
    // highest dice values that a read accepts.
    full.dice = {{false, 0, 1}, {true, 44, 6}, {false, 12, 7}};
    SaveRecord sparse;  // only the dice list is always written
    sparse.score = 50;

    for (const SaveRecord* original : {&full, &sparse}) {
        int warnings = 0;
        SaveRecord back = readLogged(original->write(), warnings);
        // This holds for the sparse record too: a missing member is no fault and must not be
        // logged.
        EXPECT_EQ(warnings, 0);
        EXPECT_EQ(back.score, original->score);
        EXPECT_EQ(back.top, original->top);
        EXPECT_EQ(back.down, original->down);
        EXPECT_EQ(back.turn, original->turn);
        // Compared exactly, without a tolerance, so the written digits must lead back to the very
        // same float.
        EXPECT_EQ(back.duckPercent, original->duckPercent);
        EXPECT_EQ(back.dice, original->dice);
    }
    // Widened to a double, 33.3f is about 33.29999924; the writer has to give the short form of
    // the float instead.
    EXPECT_NE(full.write().find("\"DuckPercent\": 33.3,"), std::string::npos);
    EXPECT_NE(full.write().find("\"Down\": 3,\n    \"Turn\": \"Down\",\n"), std::string::npos);
}

TEST(SaveRecord, DamagedTextGivesNothingAndOneLogLine) {
    // An empty text is the usual state without a saved game and stays silent; each other case logs
    // once. The 200000 open brackets check that depth alone cannot bring the reader down, as one
    // nested call per level could exhaust the stack.
    const struct {
        const char* name;
        std::string text;
        int warnings;
    } cases[] = {
        {"empty (no saved game)", "", 0},
        {"not JSON", "Score: 12", 1},
        {"truncated", R"({"Score": 12, "DiceArray": [{"pos": "04")", 1},
        {"array", R"([{"pos": "04", "color": "3"}])", 1},
        {"string", R"("DiceInfo")", 1},
        {"deeply nested", std::string(200000, '['), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int warnings = 0;
        SaveRecord record = readLogged(c.text, warnings);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_FALSE(record.score || record.top || record.down || record.duckPercent);
        EXPECT_TRUE(record.dice.empty());
    }
}

TEST(SaveRecord, KeepsOnlyDiceWithAValueOnAFreeStation) {
    // Position and color are read like a C number, skipping leading blanks and ignoring what
    // follows the digits: " 4x" gives 4 and "7 " gives 7. Beyond that a die needs a value from 1
    // to 7 and a station that exists and is still free.
    const struct {
        const char* name;
        const char* element;
        bool kept;
    } cases[] = {
        {"usual", R"({"hasCoin": false, "pos": "13", "color": "5"})", true},
        {"number read from the start", R"({"pos": " 4x", "color": "7 "})", true},
        {"no color", R"({"hasCoin": true, "pos": "14"})", false},
        {"color not text", R"({"pos": "14", "color": 5})", false},
        {"color not a number", R"({"pos": "14", "color": "red"})", false},
        {"value 0", R"({"pos": "14", "color": "0"})", false},
        {"value 8", R"({"pos": "14", "color": "8"})", false},
        {"no pos", R"({"color": "5"})", false},
        {"pos 55", R"({"pos": "55", "color": "5"})", false},
        {"pos -1", R"({"pos": "-1", "color": "5"})", false},
        {"pos 9: last digit past the columns", R"({"pos": "09", "color": "5"})", false},
        {"pos 45: past the top row", R"({"pos": "45", "color": "5"})", false},
        {"pos too long for a number", R"({"pos": "99999999999999999999", "color": "5"})", false},
        {"station taken by the die before", R"({"pos": "00", "color": "4"})", false},
        {"not an object", R"(42)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good die on station 0 comes first, which shows that a bad element costs just itself
        // and also serves the case of a taken station.
        const std::string text =
            std::string(R"({"DiceArray": [{"pos": "00", "color": "2"}, )") + c.element + "]}";
        int warnings = 0;
        SaveRecord record = readLogged(text, warnings);
        ASSERT_EQ(record.dice.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(record.dice[0], (SaveRecord::Dice{false, 0, 2}));
        EXPECT_EQ(warnings, c.kept ? 0 : 1);
    }
}

TEST(SaveRecord, ReadsCoinsAndLeavesOutWrongTypesWithOneLogLine) {
    int warnings = 0;
    // Score is text, Top is no whole number and DuckPercent is text, so all three stay unset. A
    // hasCoin that is no boolean counts as false and the die stays; the dice without a color or on
    // station 77 go.
    SaveRecord record = readLogged(
        R"({"Score": "12", "Top": 2.5, "Down": 3, "Turn": "Up", "DuckPercent": "full", "DiceArray": [
              {"hasCoin": true, "pos": "01", "color": "1"},
              {"hasCoin": "yes", "pos": "02", "color": "1"},
              {"pos": "03"}, {"pos": "77", "color": "1"}]})",
        warnings);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(record.score);
    EXPECT_FALSE(record.top);
    EXPECT_EQ(record.down, 3);
    EXPECT_FALSE(record.turn);  // names no orientation
    EXPECT_FALSE(record.duckPercent);
    EXPECT_EQ(record.dice, (std::vector<SaveRecord::Dice>{{true, 1, 1}, {false, 2, 1}}));

    // A number out of range is pulled to the limit, 250 to 100, where a wrong type would leave the
    // member unset. An object in place of the dice list gives no dice.
    record = readLogged(R"({"DuckPercent": 250, "DiceArray": {"pos": "01"}})", warnings);
    EXPECT_EQ(record.duckPercent, 100.0f);  // the meter's range
    EXPECT_TRUE(record.dice.empty());
    EXPECT_EQ(warnings, 1);
}

}  // namespace
