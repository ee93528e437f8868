#include <gtest/gtest.h>

#include <unistd.h>
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace fs = std::filesystem;
using eng::FileUtils;

namespace {

// A temp tree: base/res/{top.txt, img/a.txt, snd/a.txt, snd/only.txt}, base/outside/secret.txt,
// base/extra/x.txt (an absolute search path) and base/data (the writable folder).
class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.ok());
        base_ = temp_.path().string();
        put("res/top.txt", "top");
        put("res/img/a.txt", "img-a");
        put("res/snd/a.txt", "snd-a");
        put("res/snd/only.txt", "snd-only");
        put("outside/secret.txt", "secret");
        put("extra/x.txt", "extra-x");
        fu().setResourceRoot(base_ + "/res");
        fu().setSearchPaths({"img", "snd", base_ + "/extra"});
        fu().setWritablePath(base_ + "/data");
    }
    void TearDown() override { eng::Log::setFile(""); }

    static FileUtils& fu() { return FileUtils::getInstance(); }
    void put(const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(base_ + "/" + rel).parent_path());
        std::ofstream(base_ + "/" + rel, std::ios::binary) << text;
    }
    std::string read(const std::string& name) { return fu().getStringFromFile(name).value_or("<none>"); }

    TempDir temp_{"fileutils-test"};
    std::string base_;
};

TEST_F(FileUtilsTest, FoldersAndOrderOfLookup) {
    EXPECT_EQ(fu().getResourceRoot(), base_ + "/res/");
    EXPECT_EQ(fu().getWritablePath(), base_ + "/data/");
    EXPECT_TRUE(fs::is_directory(base_ + "/data"));

    put("data/w.txt", "writable");
    put("data/top.txt", "shadowed");
    EXPECT_EQ(read("a.txt"), "img-a");        // first search path wins
    EXPECT_EQ(read("only.txt"), "snd-only");  // later search path
    EXPECT_EQ(read("x.txt"), "extra-x");      // absolute search path
    EXPECT_EQ(read("top.txt"), "top");        // the root itself, before the writable folder
    EXPECT_EQ(read("w.txt"), "writable");     // the writable folder comes last
    EXPECT_EQ(read("snd/a.txt"), "snd-a");    // names may carry folders
    EXPECT_EQ(fu().fullPathForFilename("a.txt"), base_ + "/res/img/a.txt");
    EXPECT_EQ(read("missing.txt"), "<none>");
    EXPECT_FALSE(fu().isFileExist("img"));  // folders are not files

    fu().setSearchPaths({"snd"});
    EXPECT_EQ(read("a.txt"), "snd-a");
    fu().addSearchPath("img");
    EXPECT_EQ(fu().getSearchPaths(), (std::vector<std::string>{"snd", "img"}));
}

TEST_F(FileUtilsTest, FilesInTheWritableFolderAreLookedUpAfreshEachTime) {
    // A search folder inside the writable folder (downloaded pictures) ahead of the resources.
    fu().setSearchPaths({base_ + "/data/got", "img"});
    EXPECT_EQ(read("a.txt"), "img-a");
    ASSERT_TRUE(fu().createDirectory("got"));
    ASSERT_TRUE(fu().writeStringToFile("downloaded", "got/a.txt"));
    EXPECT_EQ(read("a.txt"), "downloaded");
    fs::remove(base_ + "/data/got/a.txt");
    EXPECT_EQ(read("a.txt"), "img-a");
    // Put there by other code (an archive unpacked), it stands in front once FileUtils is told.
    put("data/got/a.txt", "unpacked");
    fu().writableFolderChanged();
    EXPECT_EQ(read("a.txt"), "unpacked");
    fs::remove(base_ + "/data/got/a.txt");
    EXPECT_EQ(read("a.txt"), "img-a");
    // Behind the writable places the resource found is remembered: resources stay while the game runs.
    fs::remove(base_ + "/res/img/a.txt");
    EXPECT_EQ(fu().fullPathForFilename("a.txt"), base_ + "/res/img/a.txt");

    put("data/w.txt", "writable");
    EXPECT_EQ(read("w.txt"), "writable");
    fs::remove(base_ + "/data/w.txt");
    EXPECT_EQ(read("w.txt"), "<none>");
}

TEST_F(FileUtilsTest, AMissAmongTheResourcesIsRememberedButNotInTheWritableFolder) {
    fu().setSearchPaths({base_ + "/data/got", "img"});
    EXPECT_EQ(read("late.txt"), "<none>");
    // Resources do not change while the game runs: the miss stands until the folders are set again.
    put("res/img/late.txt", "resource");
    EXPECT_EQ(read("late.txt"), "<none>");
    // The writable folder and the folders inside it are still looked in, in their order.
    put("data/late.txt", "writable");
    EXPECT_EQ(read("late.txt"), "writable");
    put("data/got/late.txt", "downloaded");
    EXPECT_EQ(read("late.txt"), "downloaded");
    fu().setSearchPaths({base_ + "/data/got", "img"});
    fs::remove(base_ + "/data/got/late.txt");
    EXPECT_EQ(read("late.txt"), "resource");
}

TEST_F(FileUtilsTest, NamesCannotLeaveTheServedFolders) {
    const std::string refused[] = {
        "../outside/secret.txt",
        "snd/../../outside/secret.txt",
        "a/../../outside/secret.txt",
        "./../outside/secret.txt",
        "..",
        base_ + "/outside/secret.txt",
        base_ + "/res/../outside/secret.txt",
        "/etc/passwd",
        std::string("top.txt\0/../../x", 16),
    };
    for (const auto& name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fu().fullPathForFilename(name), "");
        EXPECT_FALSE(fu().getStringFromFile(name).has_value());
    }
    // Climbing that stays inside, redundant separators, and absolute paths inside a served folder.
    EXPECT_EQ(read("snd/../top.txt"), "top");
    EXPECT_EQ(read(".//snd///a.txt"), "snd-a");
    EXPECT_EQ(read(base_ + "/res/snd/a.txt"), "snd-a");
    EXPECT_EQ(read(base_ + "/extra/x.txt"), "extra-x");
    put("data/w.txt", "w");
    EXPECT_EQ(read(fu().getWritablePath() + "/w.txt"), "w");
}

TEST_F(FileUtilsTest, RefusedNameIsLoggedOnce) {
    const std::string log = base_ + "/log.txt";
    eng::Log::setFile(log);
    for (int i = 0; i < 3; ++i) fu().fullPathForFilename("../once.txt");
    fu().fullPathForFilename("/etc/other");
    eng::Log::setFile("");
    std::ifstream in(log);
    int once = 0, other = 0;
    for (std::string line; std::getline(in, line);) {
        once += line.find("../once.txt") != std::string::npos;
        other += line.find("/etc/other") != std::string::npos;
    }
    EXPECT_EQ(once, 1);
    EXPECT_EQ(other, 1);
}

TEST_F(FileUtilsTest, WriteReadAndRemoveInTheWritableFolder) {
    const std::vector<unsigned char> bytes = {0, 1, 2, 255, 0, 10, 13};
    ASSERT_TRUE(fu().createDirectory("ads/3/pics"));
    EXPECT_TRUE(fu().isDirectoryExist("ads/3/pics"));
    EXPECT_TRUE(fu().isDirectoryExist(base_ + "/data/ads/3"));
    ASSERT_TRUE(fu().writeDataToFile(bytes, "ads/3/pics/b.bin"));
    ASSERT_TRUE(fu().writeStringToFile("hello", base_ + "/data/s.txt"));
    EXPECT_EQ(fu().getDataFromFile("ads/3/pics/b.bin"), bytes);
    EXPECT_EQ(read("s.txt"), "hello");
    ASSERT_TRUE(fu().writeStringToFile("", "s.txt"));  // overwrite truncates
    EXPECT_EQ(read("s.txt"), "");

    EXPECT_TRUE(fu().removeFile("s.txt"));
    EXPECT_FALSE(fu().isFileExist("s.txt"));
    EXPECT_FALSE(fu().removeFile("s.txt"));

    // Relative names that climb out of the writable folder are refused for writing too.
    EXPECT_FALSE(fu().writeStringToFile("x", "../outside/secret.txt"));
    EXPECT_FALSE(fu().createDirectory("../escape"));
    std::ifstream secret(base_ + "/outside/secret.txt");
    std::string content((std::istreambuf_iterator<char>(secret)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "secret");
    EXPECT_FALSE(fs::exists(base_ + "/escape"));
    // A folder that cannot be made (a file is in the way) reports failure.
    EXPECT_FALSE(fu().createDirectory("ads/3/pics/b.bin/sub"));
}

TEST(ConfinedPath, JoinsOnlyNamesThatStayInside) {
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"a/b.png", "/w/a/b.png"},
        {"./a//b.png", "/w/a/b.png"},
        {"a/../b.png", "/w/b.png"},
        {"../b.png", ""},
        {"a/../../b.png", ""},
        {"/etc/passwd", ""},
        {"", ""},
        {".", ""},
        {"a/..", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileUtils::confinedPath("/w", c.name), c.expected);
        EXPECT_EQ(FileUtils::confinedPath("/w/", c.name), c.expected);
    }
}

}  // namespace
