#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/platform/FloatText.h"

namespace {

TEST(FloatTextTest, ShortestTextsReadBackExactly) {
    const struct {
        double value;
        const char* text;
    } doubles[] = {{0.1, "0.1"},         {-2.5, "-2.5"},
                   {100, "100"},         {1e21, "1e+21"},
                   {5e-324, "5e-324"},   {0.0001, "1e-04"},
                   {0.25, "0.25"},       {0.3, "0.3"},
                   {-0.0, "-0"},         {123456789012345680.0, "123456789012345680"},
                   {1.5e300, "1.5e+300"}};
    for (const auto& c : doubles) EXPECT_EQ(eng::shortestText(c.value), c.text);
    const struct {
        float value;
        const char* text;
    } floats[] = {{0.1f, "0.1"}, {33.3f, "33.3"}, {16777216.0f, "16777216"}, {1e-45f, "1e-45"}};
    for (const auto& c : floats) EXPECT_EQ(eng::shortestText(c.value), c.text);
    EXPECT_EQ(eng::shortestAsDouble(0.1f), 0.1);
    EXPECT_EQ(static_cast<float>(eng::shortestAsDouble(33.3f)), 33.3f);

    std::mt19937 rng(35);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t bits = rng();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        ASSERT_EQ(static_cast<float>(*eng::parseDouble(eng::shortestText(value))), value)
            << eng::shortestText(value);
    }
}

TEST(FloatTextTest, ParsesWholeDecimalTextsOnly) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"1.5", 1.5},         {"-0.25", -0.25},       {".5", 0.5},           {"5.", 5.0},
                 {"1e3", 1000.0},      {"2E-2", 0.02},         {"1e-400", 0.0},       {"1e400", std::nullopt},
                 {"", std::nullopt},   {"-", std::nullopt},    {"+1", std::nullopt},  {" 1", std::nullopt},
                 {"1 ", std::nullopt}, {"0x10", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
                 {"1e", std::nullopt}, {"1-2", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(eng::parseDouble(c.text), c.value) << c.text;
}

}  // namespace
