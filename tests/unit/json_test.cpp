#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/FloatText.h"
#include "engine/platform/Json.h"

namespace {

std::string nested(int depth, char open, char close, const std::string& inner = "1") {
    return std::string(depth, open) + inner + std::string(depth, close);
}

// A text, whether it parses, and part of the message when it does not.
struct ParseCase {
    std::string text;
    bool ok;
    const char* error;
};

void expectParses(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 40)));
        rapidjson::Document doc;
        std::string error;
        EXPECT_EQ(eng::parseJson(c.text, doc, error), c.ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (!c.ok) {
            EXPECT_TRUE(doc.IsNull());
        }
    }
}

// Anything after the JSON text but white space is damage, a NUL byte too (the reader would take it
// for the end and drop the rest), with the offset where it starts.
TEST(JsonTest, BytesAfterTheTextAreDamage) {
    using namespace std::string_literals;
    expectParses({
        {"{\"coinNum\": 140}\0{\"coinNum\": 1}"s, false, "after the JSON text at offset 16"},
        {"[1, 2]\0"s, false, "offset 6"},
        {"\"text\"\0\0"s, false, "offset 6"},
        {"12\0"s, false, "offset 2"},
        {"{}  \n\0 "s, false, "offset 5"},
        {"{} {}", false, "offset 3"},
        {"{}\n\t \r\n", true, ""},
    });
}

TEST(JsonTest, NestingUpToTheLimitParsesAndDeeperIsDamage) {
    const int limit = eng::kJsonMaxDepth;
    std::string objects;  // {"a":{"a":...1...}}
    for (int i = 0; i < limit; ++i) objects += "{\"a\":";
    objects += "1" + std::string(limit, '}');
    expectParses({
        {nested(limit, '[', ']'), true, ""},
        {objects, true, ""},
        {nested(limit + 1, '[', ']'), false, "nesting deeper than 256 levels at offset 256"},
        {"{\"a\":" + objects + "}", false, "nesting deeper"},
        // A 400 KB file nested 200,000 deep, closed or cut short: refused, never a stack overflow.
        {nested(200'000, '[', ']'), false, "nesting deeper"},
        {std::string(200'000, '['), false, "nesting deeper"},
        {"{\"a\": 1} x", false, "offset 9"},
        {"", false, "empty"},
        {"{\"a\": 1", false, "offset 7"},
    });
}

TEST(JsonTest, NumbersTakeTheSmallestKindThatHoldsThem) {
    rapidjson::Document doc;
    std::string error;
    ASSERT_TRUE(
        eng::parseJson("[4294967295, -2147483648, -2147483649, 18446744073709551615, 18446744073709551616, "
                       "0e-80, -0.0, 1e-400]",
                       doc, error))
        << error;
    // This is a view into doc, so nothing may read it after doc is parsed into again below.
    const auto& a = doc.GetArray();
    EXPECT_TRUE(a[0].IsUint() && !a[0].IsInt());
    EXPECT_TRUE(a[1].IsInt());
    EXPECT_TRUE(a[2].IsInt64() && !a[2].IsInt());
    EXPECT_TRUE(a[3].IsUint64() && !a[3].IsInt64());
    EXPECT_TRUE(a[4].IsDouble());
    EXPECT_EQ(a[4].GetDouble(), 18446744073709551616.0);
    EXPECT_EQ(a[5].GetDouble(), 0.0);  // once a shift by an undefined amount inside the reader
    // Plain equality cannot tell -0.0 from 0.0, hence the sign bit.
    EXPECT_TRUE(std::signbit(a[6].GetDouble()));
    EXPECT_EQ(a[7].GetDouble(), 0.0);
    EXPECT_FALSE(eng::parseJson("[1e400]", doc, error));
    EXPECT_NE(error.find("too big"), std::string::npos) << error;
}

TEST(JsonTest, DoublesComeBackBitForBit) {
    std::mt19937_64 rng(2026);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = rng();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::string text = eng::shortestText(value);
        rapidjson::Document doc;
        std::string error;
        ASSERT_TRUE(eng::parseJson(text, doc, error)) << error;
        ASSERT_EQ(doc.GetDouble(), value) << text;
    }
}

}  // namespace
