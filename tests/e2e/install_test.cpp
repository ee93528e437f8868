// The installed game: `cmake --install` into a fresh prefix gives the binary, its resources, the
// desktop entry, the icons, the AppStream metadata with the game's own screenshot and the manual
// page; the installed binary runs from any folder, and the entry and metadata pass their validators
// (skipped, with a message, where a validator is not installed).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "support/Files.h"
#include "support/RunBinary.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The answer is the exit status alone: `command -v` gives 0 when the shell finds the name, and its
// output is thrown away. The name goes into the command line unquoted, so it must be a plain word.
bool onPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class InstalledGame : public ::testing::Test {
  protected:
    // Runs once for the suite, so the tests share one install and must not change the prefix in
    // ways another test would notice. The result is only stored here; SetUp checks it before each
    // test, so a failed install stops them all with cmake's output.
    static void SetUpTestSuite() {
        temp = std::make_unique<TempDir>("dicejar-install");
        RunRequest request;
        request.args = {"--install", DJ_BUILD_DIR, "--prefix", prefix().string()};
        installed = runProgram(DJ_CMAKE, request);
    }
    static void TearDownTestSuite() { temp.reset(); }
    void SetUp() override { ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err; }
    // Dereferences `temp`, so it may be called only between SetUpTestSuite and TearDownTestSuite;
    // that is why `temp` is filled before the install arguments are built.
    static fs::path prefix() { return temp->path() / "prefix"; }

    static std::unique_ptr<TempDir> temp;
    static RunResult installed;
};
std::unique_ptr<TempDir> InstalledGame::temp;
RunResult InstalledGame::installed;

TEST_F(InstalledGame, EverythingLiesWhereTheDesktopLooksForItAndTheBinaryRunsFromAnywhere) {
    for (const char* file :
         {"bin/dicejar", "share/dicejar/lyt/GameHallLayer.json", "share/dicejar/icons/128.png",
          "share/applications/org.dicejar.DiceJar.desktop", "share/metainfo/org.dicejar.DiceJar.metainfo.xml",
          "share/man/man6/dicejar.6", "share/dicejar/screenshots/hall.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix() / file)) << file;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string side = std::to_string(size);
        EXPECT_TRUE(fs::is_regular_file(prefix() / "share/icons/hicolor" / (side + "x" + side) / "apps" /
                                        "org.dicejar.DiceJar.png"))
            << size;
    }
    EXPECT_FALSE(fs::exists(prefix() / "share/dicejar/.assetgen.stamp"));
    const std::string entry = readFile(prefix() / "share/applications/org.dicejar.DiceJar.desktop");
    // The newline in the searched text ends the Exec line right after the absolute path, so an
    // entry with arguments behind the binary would not match.
    EXPECT_NE(entry.find("Exec=" + (prefix() / "bin/dicejar").string() + "\n"), std::string::npos) << entry;
    const std::string manual = readFile(prefix() / "share/man/man6/dicejar.6");
    // The page is read as roff source, where the option's dashes stand escaped as \-\-.
    for (const char* part : {".SH OPTIONS", "\\-\\-banner", ".SH KEYS", "Shift+Tab"})
        EXPECT_NE(manual.find(part), std::string::npos) << part;

    // Started from another folder, the installed binary finds its resources beside its bin/; a copy
    // alone says where it looked.
    const fs::path elsewhere = temp->path() / "elsewhere";
    fs::create_directories(elsewhere);
    RunRequest request;
    // After the -c text, "sh" becomes $0, the folder $1 and the binary $2. The relative data
    // folder is resolved after the cd, so it lands in `elsewhere`, and exec makes the game's exit
    // code the shell's.
    request.args = {"-c", "cd \"$1\" && exec \"$2\" --no-render --data-dir data --script -", "sh",
                    elsewhere.string(), (prefix() / "bin/dicejar").string()};
    request.input = kIntoTheHall + "dump -\nquit\n";
    RunResult run = runProgram("/bin/sh", request);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"tray\": {"), std::string::npos) << "a game was dealt";

    fs::copy_file(prefix() / "bin/dicejar", elsewhere / "dicejar");
    // Index 4 is the binary's path, the shell's $2; the folder and the script input stay as they
    // were.
    request.args[4] = (elsewhere / "dicejar").string();
    run = runProgram("/bin/sh", request);
    EXPECT_EQ(run.exitCode, 2);
    // The second place is ../share/dicejar seen from the binary's folder: prefix/bin leads to
    // prefix/share/dicejar, but `elsewhere` leads to share/dicejar directly under the temporary
    // folder.
    EXPECT_NE(run.err.find("no resources folder at " + (elsewhere / "Resources").string() + " nor at " +
                           (temp->path() / "share/dicejar").string()),
              std::string::npos)
        << run.err;
}

TEST_F(InstalledGame, TheDesktopEntryAndTheMetadataPassTheirValidators) {
    const struct {
        const char* tool;
        std::vector<std::string> args;
        const char* file;
    } checks[] = {
        {"desktop-file-validate", {}, "share/applications/org.dicejar.DiceJar.desktop"},
        {"appstreamcli", {"validate", "--no-net"}, "share/metainfo/org.dicejar.DiceJar.metainfo.xml"},
    };
    std::string missing;
    for (const auto& check : checks) {
        SCOPED_TRACE(check.tool);
        if (!onPath(check.tool)) {
            missing += std::string(missing.empty() ? "" : ", ") + check.tool;
            continue;
        }
        RunRequest request;  // through the shell, which finds the tool on the PATH
        request.args = {"-c", "exec \"$0\" \"$@\"", check.tool};
        request.args.insert(request.args.end(), check.args.begin(), check.args.end());
        request.args.push_back((prefix() / check.file).string());
        const RunResult run = runProgram("/bin/sh", request);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    // Skipping waits until the loop is over, so one absent validator does not keep the other from
    // running, and a failure already recorded still fails the test.
    if (!missing.empty()) GTEST_SKIP() << "not installed here (scripts/setup.sh installs them): " << missing;
}

}  // namespace
