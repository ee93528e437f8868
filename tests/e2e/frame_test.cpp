// The hall at every frame shape: the whole design is visible, every hall button can be reached and
// pressed, and the bands beside the design show the background rather than black.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/SignIn.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Shape {
    int width, height;
    int bandX, bandY;  // a frame pixel in a band beside or above the design, or -1 when there is none
};

std::string name(const Shape& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}
void PrintTo(const Shape& s, std::ostream* out) {
    *out << name(s);
}

class FrameShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(FrameShapes, TheWholeHallIsVisibleAndItsButtonsAnswer) {
    const Shape shape = GetParam();
    TempDir temp{"dicejar-frame"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data", hall = temp.path() / "hall.json",
                   panel = temp.path() / "panel.json", shot = temp.path() / "hall.png";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << "{" + seenToday(1700000000) + R"("wanguo": true})";
    // Logic only for the dumps (the fit is the same without drawing), drawn for the picture.
    RunRequest play;
    play.args = {"--no-render", "--size",     name(shape), "--data-dir", data.string(),
                 "--now",       "1700000000", "--script",  "-"};
    play.input =
        kIntoTheHall + "dump " + hall.string() + "\npress setbtn\nwait 1\ndump " + panel.string() + "\n";
    const RunResult played = runDicejar(play);
    ASSERT_EQ(played.exitCode, 0) << played.err;
    RunRequest look = play;
    look.args[0] = "--headless";
    look.input = kIntoTheHall + "screenshot " + shot.string() + "\n";
    const RunResult looked = runDicejar(look);
    ASSERT_EQ(looked.exitCode, 0) << looked.err;

    const rapidjson::Document d = readJsonFile(hall);
    ASSERT_TRUE(d.IsObject());
    const auto& view = d["view"];
    EXPECT_EQ(view["x"].GetDouble(), 0);
    EXPECT_EQ(view["y"].GetDouble(), 0);
    EXPECT_EQ(view["width"].GetDouble(), 640);
    EXPECT_EQ(view["height"].GetDouble(), 1388);
    int shown = 0;
    for (const auto& b : d["buttons"].GetArray()) {
        if (!b["visible"].GetBool()) continue;
        ++shown;
        const double x = b["x"].GetDouble(), y = b["y"].GetDouble();
        EXPECT_TRUE(x >= 0 && x <= 640 && y >= 0 && y <= 1388)
            << b["selector"].GetString() << " at " << x << "," << y;
    }
    EXPECT_GE(shown, 2);  // the coin offer's "+" and the pause button at least
    const rapidjson::Document opened = readJsonFile(panel);
    ASSERT_TRUE(opened.IsObject());
    ASSERT_EQ(opened["popups"].Size(), 1u);
    EXPECT_STREQ(opened["popups"][0].GetString(), "setup");

    std::ifstream bytes(shot, std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(bytes)), {});
    const std::optional<eng::Image> image = eng::Image::decode(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), shape.width);
    EXPECT_EQ(image->height(), shape.height);
    if (shape.bandX >= 0) {
        const auto band = image->pixel(shape.bandX, shape.bandY);
        EXPECT_GT(band.r + band.g + band.b, 300) << "the band is the bright background, not black";
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameShapes,
                         ::testing::Values(Shape{640, 1388, -1, -1}, Shape{1080, 1920, 20, 960},
                                           Shape{1080, 2400, 540, 5}, Shape{1920, 1080, 100, 540},
                                           Shape{1280, 1000, 60, 500}, Shape{300, 900, 150, 30}),
                         [](const auto& info) { return name(info.param); });

// A button the frame cannot show cannot be pressed, as a finger could not reach it: here the
// settings panel shown alone, left above the design where the hall keeps it until it slides in.
TEST(FrameReach, PressRefusesAButtonOutsideTheVisibleFrame) {
    TempDir temp{"dicejar-reach"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data";
    fs::create_directories(data);
    std::ofstream(data / "Above.json")
        << R"({"root": {"kind": "layer", "children": [{"kind": "file", "file": "SettingLayer", "position": [0, 1400]}]}})";
    RunRequest request;
    request.args = {"--no-render", "--scene", "Above", "--data-dir", data.string(), "--script", "-"};
    request.input = "wait 0.1\npress close\n";
    const RunResult run = runDicejar(request);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(
        run.err.find(
            "script:2: press: the button bound to 'close' at (576.0, 2302.0) lies outside the visible frame"),
        std::string::npos)
        << run.err;
}

}  // namespace
