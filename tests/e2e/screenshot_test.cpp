/*
 * Runs the game binary on small scripts to check the screenshot command and the --scene viewer.
 * The fixture gives each test its own data folder, and run() puts a test's mode options before the
 * shared ones and feeds the script in as input. One test writes a scene file, captures it and
 * decodes the picture to look at single pixels; the other expects error exits and reads the
 * messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/Image.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

class ScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        root = temp.path();
        data = root / "data";
        fs::create_directories(data);
    }
    RunResult run(std::vector<std::string> args, const std::string& script) {
        RunRequest request;
        request.args = {"--data-dir", data.string(), "--script", "-"};
        // Inserted at the front, so the command line reads, for example, --headless --scene Probe
        // --data-dir and so on.
        request.args.insert(request.args.begin(), args.begin(), args.end());
        request.input = script;
        return runDicejar(request);
    }
    TempDir temp{"dicejar-shot"};
    fs::path root, data;
};

// A scene file shown alone with --scene, captured headless: the picture has the frame's size and
// the sprite's colour where the sprite is.
TEST_F(ScreenshotTest, SceneViewerCapturesWhatItShows) {
    // The file name without .json is what --scene takes. The sprite sits at 320, 694, the centre
    // of the 640 by 1388 frame, which is the pixel sampled below.
    std::ofstream(data / "Probe.json") << R"({"root": {"kind": "layer", "children": [
        {"kind": "sprite", "image": "ui1/dice1_1.png", "position": [320, 694], "scale": 3}]}})";
    const fs::path shot = root / "probe.png";
    RunResult r =
        run({"--headless", "--scene", "Probe"}, "wait 0.1\nscreenshot " + shot.string() + "\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto bytes = std::ifstream(shot, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(bytes)), std::istreambuf_iterator<char>());
    std::optional<eng::Image> image = eng::Image::decode(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 640);
    EXPECT_EQ(image->height(), 1388);
    // The middle of the screen is covered by the die; the top corner is the empty background.
    EXPECT_GT(image->pixel(320, 694).a, 200);
    EXPECT_NE(image->pixel(320, 694).r, image->pixel(5, 5).r);
}

// The two refusals have different exit codes: 2 for a script step that cannot work in this mode,
// reported with its line, and 1 for a scene that cannot be found.
TEST_F(ScreenshotTest, RefusedWhereNothingIsDrawnOrTheSceneIsMissing) {
    RunResult noRender = run({"--no-render"}, "screenshot x.png\n");
    EXPECT_EQ(noRender.exitCode, 2);
    EXPECT_NE(noRender.err.find("script:1:"), std::string::npos) << noRender.err;
    RunResult missing = run({"--headless", "--scene", "NoSuchScene"}, "quit\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("NoSuchScene"), std::string::npos) << missing.err;
}

}  // namespace
