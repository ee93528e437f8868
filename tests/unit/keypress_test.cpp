#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/WindowFile.h"
#include "engine/events/KeyPress.h"
#include "support/TempDir.h"

namespace {

TEST(KeyPressText, KeysTakeTheirOwnNamesAndTheirModifiersInOneOrder) {
    const struct {
        const char* text;
        const char* canonical;  // "" when it is no key
    } cases[] = {
        {"Escape", "Escape"},
        {"escape", "Escape"},
        {"m", "M"},
        {"ctrl+q", "ctrl+Q"},
        {"ALT+return", "alt+Return"},
        {"alt+ctrl+Q", "ctrl+alt+Q"},
        {"?", "?"},
        {"F1", "F1"},
        {"Left", "Left"},
        {"Space", "Space"},
        {"pageup", "PageUp"},
        {"7", "7"},
        {"+", "+"},
        {"ctrl++", "ctrl++"},
        {"", ""},
        {"ctrl+", ""},
        {"Nonsense", ""},
        {"ctrl+Nonsense", ""},
        {"shift+tab", "shift+Tab"},
        {"alt+SHIFT+Tab", "alt+shift+Tab"},
        {"shift+", ""},
    };
    for (const auto& c : cases) {
        const std::optional<eng::KeyPress> press = eng::KeyPress::parse(c.text);
        EXPECT_EQ(press ? press->text() : "", c.canonical) << c.text;
    }
}

class WindowFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    std::string path() const { return (temp.path() / "window.json").string(); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next read.
    void write(const std::string& text) const { std::ofstream(path()) << text; }
    TempDir temp{"dicejar-window"};
};

TEST_F(WindowFileTest, APlacementIsRememberedWhole) {
    eng::Window::Placement p;
    p.x = -40, p.y = 30, p.width = 500, p.height = 1084, p.fullscreen = true;
    ASSERT_TRUE(dj::writeWindowFile(path(), p));
    EXPECT_FALSE(std::filesystem::exists(path() + ".tmp"));
    const auto back = dj::readWindowFile(path());
    ASSERT_TRUE(back);
    EXPECT_EQ((std::vector<int>{back->x, back->y, back->width, back->height, back->fullscreen}),
              (std::vector<int>{-40, 30, 500, 1084, 1}));
}

TEST_F(WindowFileTest, WhatCannotBeUsedIsNothing) {
    // Must come before the first write, while the file does not exist yet.
    EXPECT_FALSE(dj::readWindowFile(path())) << "no file";
    // In order: cut short, not an object, no height, a width given as text, a width too small, a
    // height too large.
    for (const char* text :
         {"{\"x\": 1, \"y\": 2, \"width\": 3", "[1, 2, 3, 4]", R"({"x": 1, "y": 2, "width": 400})",
          R"({"x": 1, "y": 2, "width": "400", "height": 900})",
          R"({"x": 1, "y": 2, "width": 10, "height": 900})",
          R"({"x": 1, "y": 2, "width": 400, "height": 99999})"}) {
        write(text);
        EXPECT_FALSE(dj::readWindowFile(path())) << text;
    }
}

// Links planted at the file or its temp name are neither read through nor written through.
TEST_F(WindowFileTest, ALinkIsNeverFollowed) {
    const std::string outside = (temp.path() / "outside.json").string();
    const std::string text = R"({"x": 1, "y": 2, "width": 400, "height": 900})";
    std::ofstream(outside) << text;
    std::filesystem::create_symlink(outside, path());
    EXPECT_FALSE(dj::readWindowFile(path()));
    std::filesystem::create_symlink(outside, path() + ".tmp");
    eng::Window::Placement p;
    p.width = 500, p.height = 1084;
    ASSERT_TRUE(dj::writeWindowFile(path(), p));
    std::ifstream in(outside);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), text);
    EXPECT_EQ(dj::readWindowFile(path())->width, 500);
}

}  // namespace
