/*
 * Checks how property list text becomes a tree of PlistValue and how that tree is read. Most tests
 * wrap a body with doc(), parse it and walk the result by key or index. Errors show at two levels:
 * a bad document gives an empty optional as a whole, while a read of the wrong kind or a missing
 * key in a good one gives null, zero or empty. Points, sizes and rectangles are plain strings in
 * the tree and need a second step through the geometry parsers, which also answer with an
 * optional. The last test goes through FileUtils and a real file.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"

using eng::PlistValue;
namespace Plist = eng::Plist;

namespace {

// Puts the body between the plist tags without looking at it, so in the tests of bad input the
// fault lies in the body alone. An empty body gives a plist element with nothing in it.
std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>";
}

TEST(Plist, StationLayoutArrayOfPoints) {
    auto v = Plist::parse(doc(R"(
        <array>
            <dict><key>x</key><real>86.5</real><key>y</key><real>420</real></dict>
            <dict><key>x</key><integer>-12</integer><key>y</key><string>33.25</string></dict>
            <dict/>
        </array>)"));
    ASSERT_TRUE(v);
    ASSERT_EQ(v->type(), PlistValue::Type::Array);
    const auto& points = v->asArray();
    // Has to stop the test on failure, since the lines below index up to points[2].
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]["x"].asDouble(), 86.5);
    EXPECT_EQ(points[0]["y"].asDouble(), 420);
    EXPECT_EQ(points[1]["x"].asDouble(), -12);
    EXPECT_EQ(points[1]["y"].asDouble(), 33.25);  // numeric text reads as a number
    EXPECT_EQ(points[2].type(), PlistValue::Type::Dict);
    // Asking an empty dictionary for a key gives a null value, so a reader can look first and test
    // afterwards.
    EXPECT_TRUE(points[2]["x"].isNull());
}

TEST(Plist, SpriteSheetFramesAndMetadata) {
    auto v = Plist::parse(doc(R"(
        <dict>
            <key>frames</key>
            <dict>
                <key>dice_1.png</key>
                <dict>
                    <key>frame</key><string>{{2,2},{92,104}}</string>
                    <key>offset</key><string>{0,-1}</string>
                    <key>rotated</key><true/>
                    <key>sourceColorRect</key><string>{{0,0},{92,104}}</string>
                    <key>sourceSize</key><string>{92,104}</string>
                </dict>
                <key>coin.png</key>
                <dict>
                    <key>frame</key><string>{{96,2},{40,40}}</string>
                    <key>offset</key><string>{0,0}</string>
                    <key>rotated</key><false/>
                    <key>sourceSize</key><string>{40,40}</string>
                </dict>
            </dict>
            <key>metadata</key>
            <dict>
                <key>format</key><integer>2</integer>
                <key>size</key><string>{256,128}</string>
                <key>textureFileName</key><string>dice.png</string>
            </dict>
        </dict>)"));
    ASSERT_TRUE(v);
    // This is a reference into the tree held by v, so v has to outlive it. Here at() throws on a
    // missing frame name, while the [] of a PlistValue gives null.
    const auto& frames = (*v)["frames"].asDict();
    ASSERT_EQ(frames.size(), 2u);
    const auto& die = frames.at("dice_1.png");
    auto rect = Plist::parseRect(die["frame"].asString());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->origin, eng::Vec2(2, 2));
    EXPECT_EQ(rect->size, eng::Size(92, 104));
    // The optional is compared directly with the vector. An empty optional equals no vector, so a
    // failed parse fails the check too.
    EXPECT_EQ(Plist::parseVec2(die["offset"].asString()), eng::Vec2(0, -1));
    EXPECT_EQ(Plist::parseSize(die["sourceSize"].asString()), eng::Size(92, 104));
    EXPECT_TRUE(die["rotated"].asBool());
    EXPECT_FALSE(frames.at("coin.png")["rotated"].asBool());
    EXPECT_EQ((*v)["metadata"]["format"].asInt(), 2);
    EXPECT_EQ((*v)["metadata"]["textureFileName"].asString(), "dice.png");
    EXPECT_EQ(Plist::parseSize((*v)["metadata"]["size"].asString()), eng::Size(256, 128));
}

TEST(Plist, ParticleFileScalarsDateAndData) {
    auto v = Plist::parse(doc(R"(
        <dict>
            <key>duration</key><real>-1</real>
            <key>maxParticles</key><integer>120</integer>
            <key>emitterType</key><real>0</real>
            <key>startColorRed</key><real>0.98</real>
            <key>textureFileName</key><string>spark &amp; star.png</string>
            <key>textureImageData</key><data>
                H4sIAAAAAAAAA+3BAQ0AAADCoPdPbQ8HFAAAAAAAAAAA
            </data>
            <key>created</key><date>2019-05-04T10:20:30Z</date>
            <key>blendAdditive</key><integer>1</integer>
            <key>empty</key><string></string>
        </dict>)"));
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["duration"].asDouble(), -1);
    EXPECT_EQ((*v)["duration"].asInt(), -1);
    // The element's kind is kept, so an integer stays Integer, yet it can be read as a double or
    // as text as well.
    EXPECT_EQ((*v)["maxParticles"].type(), PlistValue::Type::Integer);
    EXPECT_EQ((*v)["maxParticles"].asDouble(), 120);
    EXPECT_EQ((*v)["maxParticles"].asString(), "120");
    EXPECT_EQ((*v)["startColorRed"].asString(), "0.98");
    EXPECT_EQ((*v)["textureFileName"].asString(), "spark & star.png");
    // Data is kept as its text and not decoded. The next check searches for the characters instead
    // of comparing the whole, so it does not fix what happens to the white space around them.
    EXPECT_EQ((*v)["textureImageData"].type(), PlistValue::Type::String);
    EXPECT_NE((*v)["textureImageData"].asString().find("H4sIAAAAAAAAA+3BAQ0AAADCoPdPbQ8HFAAAAAAAAAAA"),
              std::string::npos);
    EXPECT_EQ((*v)["created"].asString(), "2019-05-04T10:20:30Z");
    EXPECT_TRUE((*v)["blendAdditive"].asBool());
    EXPECT_EQ((*v)["empty"].asString(), "");
    EXPECT_TRUE((*v)["missing"].isNull());
    // Null can be indexed again and stays null, so a whole path can be read without a check at
    // each level.
    EXPECT_TRUE((*v)["missing"]["deeper"].isNull());
}

TEST(Plist, MalformedDocumentsAreRefused) {
    struct Case {
        const char* what;
        std::string xml;
    };
    // Each case must refuse the whole document, with no partial tree: an unknown element counts
    // even three containers down. Numbers must use up their text, so 12abc is not read as 12, and
    // 1.5 is no integer.
    const Case cases[] = {
        {"not XML", "this is not xml <"},
        {"unclosed element", doc("<dict><key>a</key><string>x</string>")},
        {"no plist root", "<dict><key>a</key><integer>1</integer></dict>"},
        {"empty plist", doc("")},
        {"two top values", doc("<true/><false/>")},
        {"key without value at end", doc("<dict><key>a</key></dict>")},
        {"key followed by key", doc("<dict><key>a</key><key>b</key><integer>1</integer></dict>")},
        {"value where a key belongs", doc("<dict><integer>1</integer></dict>")},
        {"unknown element", doc("<array><float>1</float></array>")},
        {"unknown element deep",
         doc("<dict><key>a</key><array><dict><key>b</key><blob/></dict></array></dict>")},
        {"bad integer", doc("<integer>12abc</integer>")},
        {"real in integer", doc("<integer>1.5</integer>")},
        {"bad real", doc("<real>fast</real>")},
        {"empty integer", doc("<integer></integer>")},
        {"empty input", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Plist::parse(c.xml).has_value());
    }
}

TEST(Plist, VeryDeepNestingIsRefusedWithoutCrashing) {
    std::string body;
    // The 5000 opening and closing tags balance, so only the depth can be the reason for refusal.
    // A parser that calls itself for each level without a limit could run out of stack here.
    for (int i = 0; i < 5000; ++i) body += "<array>";
    for (int i = 0; i < 5000; ++i) body += "</array>";
    EXPECT_FALSE(Plist::parse(doc(body)).has_value());
}

TEST(Plist, LenientReads) {
    struct Case {
        PlistValue value;
        std::string asString;
        long long asInt;
        double asDouble;
        bool asBool;
    };
    // Reals lose their fraction towards zero, so 2.75 gives 2 and -0.5 gives 0, though -0.5 is
    // still true because it is not zero. Text is trimmed for its number only: " 17 " reads as 17
    // and keeps its spaces as a string. "YES" is true although its number is 0. The largest long
    // long must come back exact, which a detour through double would spoil by rounding it up to
    // 2^63. 1e300 fits no long long and gives 0.
    const Case cases[] = {
        {PlistValue::makeInteger(42), "42", 42, 42, true},
        {PlistValue::makeInteger(0), "0", 0, 0, false},
        {PlistValue::makeReal(2.75), "2.75", 2, 2.75, true},
        {PlistValue::makeReal(-0.5), "-0.5", 0, -0.5, true},
        {PlistValue::makeBool(true), "true", 1, 1, true},
        {PlistValue::makeString(" 17 "), " 17 ", 17, 17, true},
        {PlistValue::makeString("3.9"), "3.9", 3, 3.9, true},
        {PlistValue::makeString("YES"), "YES", 0, 0, true},
        {PlistValue::makeString("word"), "word", 0, 0, false},
        {PlistValue::makeString("9223372036854775807"), "9223372036854775807", 9223372036854775807LL,
         9223372036854775807.0, true},
        {PlistValue::makeReal(1e300), "1e+300", 0, 1e300, true},
        {PlistValue(), "", 0, 0, false},
        {PlistValue::makeArray({PlistValue::makeInteger(1)}), "", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asString);
        EXPECT_EQ(c.value.asString(), c.asString);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
    }
    // Containers read as empty unless they are of that kind.
    EXPECT_TRUE(PlistValue::makeInteger(1).asArray().empty());
    EXPECT_TRUE(PlistValue::makeArray({}).asDict().empty());
    EXPECT_TRUE(PlistValue::makeString("x")["k"].isNull());
}

TEST(Plist, GeometryStrings) {
    // Spaces, a leading plus and exponents are accepted, so 2e1 reads as 20.
    EXPECT_EQ(Plist::parseVec2("{1.5,-2}"), eng::Vec2(1.5f, -2));
    EXPECT_EQ(Plist::parseVec2(" { 3 , 4 } "), eng::Vec2(3, 4));
    EXPECT_EQ(Plist::parseVec2("{+1,2e1}"), eng::Vec2(1, 20));
    EXPECT_EQ(Plist::parseSize("{92,104}"), eng::Size(92, 104));
    auto r = Plist::parseRect("{ {-1, 2.5}, {30,40} }");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->origin, eng::Vec2(-1, 2.5f));
    EXPECT_EQ(r->size, eng::Size(30, 40));

    // A pair needs its braces, exactly two numbers and nothing after the closing brace. Vectors
    // and sizes follow the same rule, so each text is tried on both.
    const char* badPairs[] = {"", "{}", "{1}", "{1,2,3}", "{1,2", "1,2", "{a,2}", "{1,2}x", "{{1,2},{3,4}}"};
    for (const char* text : badPairs) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Plist::parseVec2(text).has_value());
        EXPECT_FALSE(Plist::parseSize(text).has_value());
    }
    const char* badRects[] = {"",
                              "{1,2}",
                              "{{1,2}}",
                              "{{1,2},{3,4}",
                              "{{1,2},{3,4},{5,6}}",
                              "{{1,2};{3,4}}",
                              "{{1,2},{3,x}}",
                              "{{1,2},{3,4}} tail"};
    for (const char* text : badRects) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Plist::parseRect(text).has_value());
    }
}

TEST(Plist, LoadsThroughFileUtils) {
    TempDir temp("plist-test");
    ASSERT_TRUE(temp.ok());
    const std::string dir = temp.path().string();
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
    // content is on disk before the load.
    std::ofstream(dir + "/stationPoints.plist")
        << doc("<array><dict><key>x</key><real>1</real></dict></array>");
    auto& fu = eng::FileUtils::getInstance();
    fu.setResourceRoot(dir);
    // With no search paths left, the name can only be found under the resource root.
    fu.setSearchPaths({});
    auto v = Plist::load("stationPoints.plist");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->asArray().at(0)["x"].asDouble(), 1);
    EXPECT_FALSE(Plist::load("missing.plist").has_value());
    // The path leaves the directory and comes back to the same file, which the load above has
    // shown to exist. The refusal is therefore about the way up, not about a missing file.
    EXPECT_FALSE(
        Plist::load("../" + std::filesystem::path(dir).filename().string() + "/stationPoints.plist"));
}

}  // namespace
