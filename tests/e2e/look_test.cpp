// Every screen as it looks at five window shapes, against stored pictures: the design's own shape,
// a wider phone, a landscape desktop, a tall narrow window and the smallest one. The pictures are
// compared with pngdiff, a channel difference of up to kTolerance counting as the same (another
// GPU or driver draws edges a little apart), and at most kStraying of the pixels differing more.
//
// After a change to the drawing, look at the pictures, then store them as the new references with
//   DJ_UPDATE_REFERENCES=1 ctest --test-dir build -R Look
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Boards.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTolerance = 24;
constexpr double kStraying = 0.002;

struct Shape {
    const char* size;
    bool everyScreen;  // the popups beyond the settings panel, at the two main shapes
};

// A nearly full board that is lost at the first drop (not a new best), a week's gift taken, a few
// games in the statistics.
std::string lookSettings() {
    std::string settings = fullBoardSettings();
    settings.insert(
        1, R"("Stats": "{\"played\": 3, \"recent\": [120, 480, 90], \"highestDie\": 5,)"
           R"( \"merges\": 41, \"magicBoxes\": 0, \"best\": [{\"score\": 480, \"date\": 1699990000},)"
           R"( {\"score\": 120, \"date\": 1699900000}, {\"score\": 90, \"date\": 1699800000}],)"
           R"( \"lastEnded\": 1699990000}", )");
    return settings;
}

// The screens shown, each after the steps that bring it up.
struct Screen {
    const char* name;
    const char* steps;
    bool main;  // every shape shows it
};
const Screen kScreens[] = {
    {"hall", "wait 1.5", true},
    {"settings", "press setbtn\nwait 1", true},
    {"stats", "press stats\nwait 1", false},
    {"calendar", "key Escape\nwait 0.3\npress close\nwait 1\npress calendarbtn\nwait 1.5", false},
    {"countdown", "press xbtn\nwait 1\nplace 44\nwait 1.6", false},
    {"gameover", "press xjili\nwait 6", false},
};

// The first day of a player who has played before: the week's gift offered, its hand shown.
const Screen kFirstVisit[] = {{"signin", "wait 4.6", true}};

class ScreensLook : public ::testing::TestWithParam<Shape> {
  protected:
    // Plays the screens from the settings, each screenshot compared with its stored picture.
    void look(const std::string& settings, const std::vector<Screen>& screens);
};

TEST_P(ScreensLook, EveryScreenMatchesItsStoredPicture) {
    look(lookSettings(), {std::begin(kScreens), std::end(kScreens)});
}

// Looked at in the two main shapes.
class SignInLook : public ScreensLook {};

TEST_P(SignInLook, TheSignInMatchesItsStoredPicture) {
    look(R"({"wanguo": true, "isPopTaskLayer": true})", {std::begin(kFirstVisit), std::end(kFirstVisit)});
}

void ScreensLook::look(const std::string& settings, const std::vector<Screen>& screens) {
    const Shape shape = GetParam();
    TempDir temp{"dicejar-look"};
    ASSERT_TRUE(temp.ok());
    const fs::path data = temp.path() / "data";
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << settings;
    std::string script;
    std::vector<std::string> names;
    for (const Screen& screen : screens) {
        if (!screen.main && !shape.everyScreen) break;
        script += std::string(screen.steps) + "\nscreenshot " +
                  (temp.path() / (std::string(screen.name) + ".png")).string() + "\n";
        names.push_back(screen.name);
    }
    RunRequest request;
    request.args = {"--headless", "--size", shape.size, "--data-dir", data.string(), "--now", "1700000000",
                    "--seed",     "7",      "--ads",    "off",        "--script",    "-"};
    request.input = script;
    const RunResult run = runDicejar(request);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const fs::path references = fs::path(DJ_TEST_DATA) / "look" / shape.size;
    const bool update = std::getenv("DJ_UPDATE_REFERENCES") != nullptr;
    for (const std::string& name : names) {
        SCOPED_TRACE(std::string(shape.size) + " " + name);
        const fs::path shot = temp.path() / (name + ".png"), reference = references / (name + ".png");
        ASSERT_TRUE(fs::exists(shot));
        if (update) {
            fs::create_directories(references);
            fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
            continue;
        }
        ASSERT_TRUE(fs::exists(reference)) << "no stored picture; see the note at the top of this file";
        const fs::path kept = fs::path(DJ_BUILD_DIR) / "look" / shape.size;
        fs::create_directories(kept);
        fs::copy_file(shot, kept / (name + ".png"), fs::copy_options::overwrite_existing);
        RunRequest compare;
        compare.args = {reference.string(),         shot.string(), "--tolerance",
                        std::to_string(kTolerance), "--diff",      (kept / (name + ".diff.png")).string()};
        const RunResult diff = runProgram(std::string(DJ_BUILD_DIR) + "/pngdiff", compare);
        ASSERT_NE(diff.exitCode, 2) << diff.err;
        if (diff.exitCode == 0) continue;
        long straying = 0;
        int w = 0, h = 0;
        std::sscanf(shape.size, "%dx%d", &w, &h);
        ASSERT_EQ(std::sscanf(diff.out.c_str(), "%ld pixels differ", &straying), 1) << diff.out;
        EXPECT_LE(straying, static_cast<long>(kStraying * w * h))
            << diff.out << "the picture and its differences are in " << kept.string();
    }
}

std::string shapeName(const ::testing::TestParamInfo<Shape>& info) {
    std::string name = info.param.size;
    name[name.find('x')] = '_';
    return "s" + name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreensLook,
                         ::testing::Values(Shape{"640x1388", true}, Shape{"1080x1920", false},
                                           Shape{"1920x1080", true}, Shape{"300x1050", false},
                                           Shape{"240x520", false}),
                         shapeName);
INSTANTIATE_TEST_SUITE_P(MainShapes, SignInLook,
                         ::testing::Values(Shape{"640x1388", true}, Shape{"1920x1080", true}), shapeName);

}  // namespace
