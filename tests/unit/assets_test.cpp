// The generated resources hold every asset the game names, where its search path finds it, in
// a shape the engine can read: sheets with every frame of their animations, fonts with every
// printable character, emitters with their keys, real PNG and MP3 data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/LoadingScene.h"
#include "engine/nodes/BMFont.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Plist.h"
#include "engine/render/Image.h"

namespace {

namespace fs = std::filesystem;
namespace Plist = eng::Plist;

// A pattern with one number may leave b at its default, because printf ignores surplus arguments.
// Text longer than 127 characters would be cut to fit the buffer.
std::string fmt(const char* f, int a, int b = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}

// Both ends are included, so 1 to 6 gives six names; a start above the end gives an empty list.
std::vector<std::string> range(const char* f, int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(fmt(f, i));
    return v;
}

// The second number runs fastest. Giving the first range equal ends fixes that number: 3, 3, 1, 8
// yields the eight frames of series 3 in order.
std::vector<std::string> range2(const char* f, int from1, int to1, int from2, int to2) {
    std::vector<std::string> v;
    for (int i = from1; i <= to1; ++i)
        for (int j = from2; j <= to2; ++j) v.push_back(fmt(f, i, j));
    return v;
}

void append(std::vector<std::string>& into, const std::vector<std::string>& more) {
    into.insert(into.end(), more.begin(), more.end());
}

// A file that cannot be opened gives an empty vector, which isPng then rejects. Binary mode keeps
// line-end bytes as they are on platforms that would translate them.
std::vector<unsigned char> bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Besides the signature this asks for more than 24 bytes, enough for the header fields that
// pngSize reads.
bool isPng(const std::vector<unsigned char>& b) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() > 24 && std::equal(sig, sig + 8, b.begin());
}

// Width and height are big-endian 32-bit numbers at bytes 16 and 20, after the signature and the
// header chunk's length and type. The bytes 00 00 02 80 give 2 * 256 + 128 = 640. The caller must
// pass at least 24 bytes, since nothing is checked here.
std::pair<int, int> pngSize(const std::vector<unsigned char>& b) {
    auto be = [&](size_t at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    return {be(16), be(20)};
}

class Assets : public ::testing::Test {
  protected:
    // Runs once for the whole suite, so the tests share one resource root, one set of search paths
    // and one frame cache. A single known sheet is probed first, so that unbuilt resources give
    // one clear message instead of a long list of missing names.
    static void SetUpTestSuite() {
        ASSERT_TRUE(fs::exists(fs::path(DJ_RESOURCES) / "res" / "diu.plist"))
            << "generated resources missing: build the 'assets' target";
        eng::FileUtils& files = eng::FileUtils::getInstance();
        files.setResourceRoot(DJ_RESOURCES);
        files.setSearchPaths(AppDelegate::searchPaths());
        // Only the atlases' sizes are needed, not their pixels.
        eng::TextureCache::getInstance().setSizesOnly(true);
    }
    // Frames are dropped first, then the objects waiting in the pool, then the textures they may
    // refer to. The sizes-only switch belongs to a shared cache, so it is turned off again for
    // tests that need pixels.
    static void TearDownTestSuite() {
        eng::SpriteFrameCache::getInstance().removeSpriteFrames();
        eng::AutoreleasePool::getInstance().clear();  // no frame loop drains it here
        eng::TextureCache::getInstance().removeAllTextures();
        eng::TextureCache::getInstance().setSizesOnly(false);
    }
    // Gives an empty string for a name that no search path holds; found relies on that.
    static std::string resolve(const std::string& name) {
        return eng::FileUtils::getInstance().fullPathForFilename(name);
    }
    static eng::SpriteFrame* atlasFrame(const std::string& name) {
        return eng::SpriteFrameCache::getInstance().getAtlasFrame(name);
    }
    // A picture as the game finds it: a file of its own or a frame of a picture atlas.
    static bool found(const std::string& name) { return atlasFrame(name) || !resolve(name).empty(); }
    // The atlas is asked first because a packed picture has no file of its own to measure.
    // Otherwise the size comes from the PNG header, which also works for a .jpg name holding PNG
    // data.
    static std::pair<int, int> pictureSize(const std::string& name) {
        if (const eng::SpriteFrame* frame = atlasFrame(name))
            return {static_cast<int>(frame->getOriginalSize().width),
                    static_cast<int>(frame->getOriginalSize().height)};
        return pngSize(bytes(resolve(name)));
    }
};

// Names exactly as the game writes them: with a folder, or bare through the search path.
TEST_F(Assets, EveryNamedFileResolvesThroughTheSearchPath) {
    // Some assets stand here twice, with their folder and bare, such as fonts/overyellow.fnt and
    // overyellow.fnt. Each form is a separate lookup, and one can fail while the other works.
    std::vector<std::string> names = {
        "ui1/dice_projection.png",
        "dice_projection2_1.png",
        "Rotice.png",
        "0.png",
        "tishi.png",
        "j_icon.png",
        "ui1/jintouying.png",
        "yuan.png",
        "tishi1.png",
        "z_jia.png",
        "a_circle.png",
        "tnt_play_1_0.png",
        "shizi_dizuo_yin.png",
        "a_bar1.png",
        "a_bar2.png",
        "h_fei1.png",
        "h_yan.png",
        "h_zhunxing.png",
        "progress2.png",
        "cotnine_play.png",
        "guangguang.png",
        "z_button_800.png",
        "z_button_1200.png",
        "z_biaozhi1.png",
        "z_biaozhi3.png",
        "dice7_1.png",
        "dice103_1.png",
        "dice104_1.png",
        "dice105_1.png",
        "d_shang1_1.png",
        "d_xia1_1.png",
        "d_zuo1_1.png",
        "d_you1_1.png",
        "duck_icon2.png",
        "duck_icon3.png",
        "task_quan1.png",
        "task_quan2.png",
        "task_quan3.png",
        "48.png",
        "zhi.png",
        "zhi1.png",
        "r_biaoqian_8.png",
        "r_biaoqian_9.png",
        "steak.png",
        "steak1.png",
        "j_zhuan0.png",
        "j_zhuan1.png",
        "j_zouguang.png",
        "j_trophy1_30.png",
        "lianxiao_good.png",
        "lianxiao_cool.png",
        "lianxiao_fancy.png",
        "lianxiao_awesome.png",
        "j_jiesuan1.jpg",
        "loadinglogo.png",
        "loading1.png",
        "loading2.png",
        "yuan1.png",
        "yuan2.png",
        "tap.png",
        "xinshou1.png",
        "game_icon.png",
        "overqvIncon.png",
        "tubiaobiankuang.png",
        "tubiaobiankuang1.png",
        "r_daoju8.png",
        "r_daoju9.png",
        "r_daoju10.png",
        "d_pig_play1.png",
        "dayNum.plist",
        "fonts/white.fnt",
        "fonts/overyellow.fnt",
        "fonts/overwhite.fnt",
        "overyellow.fnt",
        "Font10.fnt",
        "Font15.fnt",
        "music/shaizizhuandong.mp3",
        "music/mofangbaozha.mp3",
        "music/jindong.mp3",
        "music/daodan.mp3",
        "music/xiaoyazichuxian.mp3",
        "music/xiaoyazichuxian1.mp3",
        "xiaoyazichuxian.mp3",
        "banzidiao.mp3",
    };
    // The dice values have a gap between 7 and 100, so they are listed one by one instead of being
    // built with range.
    for (int v : {1, 2, 3, 4, 5, 6, 7, 100, 101, 102, 103, 104, 105})
        names.push_back(fmt("ui1/dice%d_1.png", v));
    // The series do not share a first number: luminescence starts at 2 and board_blackBox at 0,
    // while the others start at 1. A wrong start would either miss a file or ask for one that the
    // game does not use.
    append(names, range("ui1/fei%d.png", 1, 6));
    append(names, range("ui1/luminescence%d_1.png", 2, 7));
    append(names, range("man%d.png", 1, 5));
    append(names, range("r_daoju%d.png", 1, 4));
    append(names, range("task_pai%d.png", 1, 3));
    append(names, range("task_ren%d.png", 1, 11));
    append(names, range("r_tishi%d.png", 1, 6));
    append(names, range("board_blackBox%d.png", 0, 4));
    append(names, range("z%d.png", 1, 5));
    append(names, range("z_zi%d.png", 1, 3));
    for (const char* sheet : {"diu", "baozha", "coin", "suikuai", "shaizi", "Rocket", "guanghuang", "drop",
                              "huang", "pigPlay", "man", "ItemArmLay", "ItemArm", "TNT", "missile"})
        names.push_back(std::string(sheet) + ".plist");
    // The loading screen's two preload lists.
    for (const std::string& picture : LoadingScene::imageList()) names.push_back(picture + ".png");
    // Like the picture names, these come from LoadingScene itself and lack their extension. A
    // sound added to its preload list is therefore checked without a change here.
    for (const std::string& sound : LoadingScene::soundList()) names.push_back(sound + ".mp3");
    for (const char* particle :
         {"CoinStar", "particle4", "particle_texture", "bar", "getItemStar", "RocketStartSmoke",
          "RocketSmoke", "smoke", "trailing", "trailing_1", "swallowIn", "swallowOut", "caidai1", "fire"})
        names.push_back(std::string(particle) + ".plist");

    // EXPECT lets the loop go on after a failure, so one run names everything that is missing.
    for (const auto& name : names) EXPECT_TRUE(found(name)) << name;
}

// Ties a sheet to the frame sequences expected in it. Frame names must match the sheet's keys
// exactly, extension included, because they are looked up as they stand.
struct SheetCase {
    const char* sheet;
    std::vector<std::vector<std::string>> animations;  // each in play order
};

std::vector<SheetCase> animationTable() {
    std::vector<SheetCase> t;
    // Builds seven separate animations from a pattern with two numbers, the first being the colour
    // from 1 to 7. With 8 frames, "diu%d_%d.png" gives diu1_1.png to diu1_8.png as the first list
    // and 56 names in all. Keeping the colours apart makes each one prove that it moves.
    auto perColour = [](const char* f, int frames) {
        std::vector<std::vector<std::string>> v;
        for (int c = 1; c <= 7; ++c) v.push_back(range2(f, c, c, 1, frames));
        return v;
    };
    t.push_back({"diu.plist", perColour("diu%d_%d.png", 8)});
    t.push_back({"baozha.plist", perColour("bao%d_%d.png", 8)});
    t.push_back({"suikuai.plist", perColour("suikuai%d_%d.png", 28)});
    t.push_back({"guanghuang.plist", perColour("huang%d_%d.png", 12)});
    t.push_back({"drop.plist", perColour("overdiu%d_%d.png", 8)});
    t.push_back({"huang.plist", perColour("h%d_%d.png", 8)});
    t.push_back({"coin.plist", {range("j_zhuan%d.png", 1, 20)}});
    std::vector<std::string> spin2;
    // The frames come in three runs of four, 19 to 22, 34 to 37 and 48 to 51, so a single range
    // would ask for numbers this animation does not use.
    for (int k : {19, 20, 21, 22, 34, 35, 36, 37, 48, 49, 50, 51}) spin2.push_back(fmt("zhuand2_%d.png", k));
    // The first series is split after frame 15 into two animations, and both parts must show
    // movement of their own.
    t.push_back({"shaizi.plist", {range("zhuand1_%d.png", 1, 15), range("zhuand1_%d.png", 16, 60), spin2}});
    t.push_back({"Rocket.plist",
                 {range("d_shang1_%d.png", 1, 20), range("d_xia1_%d.png", 1, 20),
                  range("d_zuo1_%d.png", 1, 20), range("d_you1_%d.png", 1, 20)}});
    // Frame 20 closes the first animation and opens the second, so its number appears in both
    // ranges.
    t.push_back({"pigPlay.plist", {range("d_pig_play%d.png", 1, 20), range("d_pig_play%d.png", 20, 38)}});
    t.push_back({"man.plist", {range("man%d.png", 1, 6)}});
    t.push_back({"ItemArmLay.plist",
                 {range("shizi_z_1_%d.png", 1, 40), range("shizi_dizuo1_%d.png", 1, 31),
                  range("shizi_diao1_%d.png", 1, 20)}});
    t.push_back({"ItemArm.plist",
                 {range("shizi_shang1_%d.png", 1, 19), range("shizi_xia1_%d.png", 1, 19),
                  range("shizi_zuoyou1_%d.png", 1, 19)}});
    t.push_back({"TNT.plist", {range("tnt_z_1_%d.png", 1, 28), range("tnt_play_1_%d.png", 1, 24)}});
    t.push_back({"missile.plist",
                 {range("h_zhanshi_1_%d.png", 1, 47), range("h_play1_%d.png", 1, 23),
                  range("h_diao1_%d.png", 1, 18), range("h_fei2_%d.png", 1, 30)}});
    // These are seven separate pictures and not a numbered run. Listed as one animation they get
    // the same presence and bounds checks, and at least four of them must lie in different places.
    t.push_back({"dayNum.plist",
                 {{"task_quan1.png", "task_quan2.png", "task_quan3.png", "48.png", "task_pai1.png",
                   "task_pai2.png", "task_pai3.png"}}});
    return t;
}

// Every frame of the frame-animation table is in its sheet, inside the texture, and each
// animation shows several different pictures (it really moves).
TEST_F(Assets, SheetsHoldEveryFrameAndTheAnimationsMove) {
    for (const auto& c : animationTable()) {
        SCOPED_TRACE(c.sheet);
        auto sheet = Plist::load(c.sheet);
        ASSERT_TRUE(sheet);
        const auto& meta = (*sheet)["metadata"];
        // The reads below depend on this format, where a frame is a rectangle written as text
        // beside a rotated flag.
        EXPECT_EQ(meta["format"].asInt(), 2);
        auto size = Plist::parseSize(meta["size"].asString());
        ASSERT_TRUE(size);
        // The metadata gives the texture's name relative to the sheet, so the folder is taken from
        // wherever the search path found the sheet.
        std::string texture = fs::path(resolve(c.sheet)).parent_path() / meta["textureFileName"].asString();
        auto png = bytes(texture);
        ASSERT_TRUE(isPng(png)) << texture;
        // The bounds checks below use the size written in the metadata, so that size has to agree
        // with the real picture first.
        EXPECT_EQ(pngSize(png),
                  std::make_pair(static_cast<int>(size->width), static_cast<int>(size->height)));
        const auto& frames = (*sheet)["frames"];
        for (const auto& animation : c.animations) {
            std::set<std::string> rects;
            for (const auto& name : animation) {
                // A name the sheet lacks reads as a null value, and the ASSERT stops there before
                // an empty rectangle text is parsed.
                const auto& f = frames[name];
                ASSERT_FALSE(f.isNull()) << name;
                auto rect = Plist::parseRect(f["frame"].asString());
                ASSERT_TRUE(rect) << name;
                // With rotation ruled out, width and height lie along the texture's own axes, as
                // the two upper bounds below assume.
                EXPECT_FALSE(f["rotated"].asBool());
                EXPECT_GE(rect->origin.x, 0);
                EXPECT_GE(rect->origin.y, 0);
                EXPECT_LE(rect->origin.x + rect->size.width, size->width) << name;
                EXPECT_LE(rect->origin.y + rect->size.height, size->height) << name;
                rects.insert(f["frame"].asString());
            }
            // Identical rectangle texts collapse in the set, so its size is the number of
            // different pictures. An animation may hold or repeat frames, but one of 8 needs at
            // least 4 distinct pictures, and one of 3 would need all 3.
            EXPECT_GE(rects.size(), std::min<size_t>(animation.size(), 4)) << animation.front();
        }
    }
}

// Read by the engine's own font reader: every printable character, on a page the engine decodes.
TEST_F(Assets, FontsCoverPrintableAsciiOnTheirPage) {
    for (const char* name : {"fonts/white.fnt", "fonts/overyellow.fnt", "fonts/overwhite.fnt",
                             "fonts/Font10.fnt", "fonts/Font15.fnt", "fonts/title.fnt", "fonts/label.fnt"}) {
        SCOPED_TRACE(name);
        auto font = eng::BMFont::load(name);
        ASSERT_TRUE(font);
        // One page is required because the code below decodes page 0 and measures the glyphs
        // against it.
        ASSERT_EQ(font->getPages().size(), 1u);
        auto page = eng::Image::decode(bytes(font->getPages()[0]));
        ASSERT_TRUE(page);
        // Glyph rectangles are laid out for the page size the font file states. If the picture had
        // another size, they would cover the wrong part of it.
        EXPECT_EQ(page->width(), static_cast<int>(font->getPageSize().width));
        EXPECT_EQ(page->height(), static_cast<int>(font->getPageSize().height));
        // Codes 32 to 126 are the 95 printable ASCII characters. A missing glyph stops the test,
        // since the lines after it read through the pointer.
        for (char32_t c = 32; c <= 126; ++c) {
            const eng::BMFontGlyph* g = font->findGlyph(c);
            ASSERT_NE(g, nullptr) << "char " << static_cast<int>(c);
            EXPECT_GT(g->xAdvance, 0) << "char " << static_cast<int>(c);
            EXPECT_LE(g->rect.origin.x + g->rect.size.width, page->width());
            EXPECT_LE(g->rect.origin.y + g->rect.size.height, page->height());
            // A space has nothing to draw, so its rectangle may be empty, but it still needs a
            // positive advance or words would run together.
            if (c != 32) {
                EXPECT_GT(g->rect.size.width * g->rect.size.height, 0) << "char " << static_cast<int>(c);
            }
        }
    }
    // The score digits roll through a window one 34-point line high: each glyph fits the line.
    auto white = eng::BMFont::load("fonts/white.fnt");
    ASSERT_TRUE(white);
    EXPECT_EQ(white->getLineHeight(), 34);
    for (char32_t c = '0'; c <= '9'; ++c) {
        const eng::BMFontGlyph* g = white->findGlyph(c);
        ASSERT_NE(g, nullptr);
        // The offset is measured down from the top of the line. A digit 26 high at offset 5 ends
        // at 31 and fits; at offset 10 it would end at 36, beyond the 34-point window.
        EXPECT_GE(g->yOffset, 0) << static_cast<char>(c);
        EXPECT_LE(g->yOffset + g->rect.size.height, 34) << static_cast<char>(c);
    }
}

TEST_F(Assets, ParticleFilesCarryTheEmitterKeysAndTheirTexture) {
    // These keys are checked for presence, whatever their value. Keys for gravity and for radius
    // movement are both required, regardless of the emitterType a file has.
    const char* keys[] = {"emitterType",
                          "maxParticles",
                          "duration",
                          "particleLifespan",
                          "particleLifespanVariance",
                          "angle",
                          "angleVariance",
                          "speed",
                          "gravityx",
                          "gravityy",
                          "startParticleSize",
                          "finishParticleSize",
                          "startColorRed",
                          "startColorAlpha",
                          "finishColorRed",
                          "finishColorAlpha",
                          "rotationStart",
                          "rotationEnd",
                          "blendFuncSource",
                          "blendFuncDestination",
                          "maxRadius",
                          "minRadius",
                          "rotatePerSecond",
                          "textureFileName"};
    // The folder is walked instead of a list, so a new particle file is checked as soon as it is
    // generated.
    for (const auto& entry : fs::directory_iterator(fs::path(DJ_RESOURCES) / "particle")) {
        if (entry.path().extension() != ".plist") continue;
        SCOPED_TRACE(entry.path().filename().string());
        // Loading by bare file name sends the lookup through the search paths, although the full
        // path is at hand, so this also shows that the particle folder is among them.
        auto p = Plist::load(entry.path().filename().string());
        ASSERT_TRUE(p);
        for (const char* k : keys) EXPECT_FALSE((*p)[k].isNull()) << k;
        // An emitter with room for no particles would load without complaint and show nothing.
        EXPECT_GT((*p)["maxParticles"].asInt(), 0);
        EXPECT_FALSE(resolve((*p)["textureFileName"].asString()).empty());
    }
}

// Pictures are PNG data the engine decodes (the .jpg too, read by its signature) and sounds MPEG
// audio frames; the dice and the tray pictures have the sizes the board is built on.
TEST_F(Assets, FilesHoldRealPictureAndSoundData) {
    // A walk that finds no files would make none of the checks in the loop and still pass. The
    // totals tested afterwards rule that out.
    size_t pictures = 0, sounds = 0;
    for (const auto& entry : fs::recursive_directory_iterator(DJ_RESOURCES)) {
        std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".jpg") {
            auto b = bytes(entry.path().string());
            EXPECT_TRUE(isPng(b)) << entry.path();
            // The signature alone would accept a damaged file, so the engine's decoder has to read
            // the whole picture as well.
            EXPECT_TRUE(eng::Image::decode(b)) << entry.path();
            ++pictures;
        } else if (ext == ".mp3") {
            auto b = bytes(entry.path().string());
            // An ASSERT, because the next check reads the first two bytes and would run past the
            // end of an empty file.
            ASSERT_GT(b.size(), 1000u) << entry.path();
            // An MPEG audio frame opens with eleven set bits: a full 0xff, then the top three bits
            // of the next byte. A second byte of 0xfb passes, as 0xfb & 0xe0 is 0xe0. Data that
            // starts with a tag instead of a frame fails.
            EXPECT_TRUE(b[0] == 0xff && (b[1] & 0xe0) == 0xe0) << entry.path();
            ++sounds;
        }
    }
    // Packed pictures have no file for the walk above to count, so the index supplies their
    // number. If the index cannot be loaded, an empty value takes its place, and the total then
    // rests on the loose files.
    const size_t packed =
        Plist::load("atlases.plist").value_or(eng::PlistValue())["pictures"].asDict().size();
    EXPECT_GT(pictures + packed, 200u);
    EXPECT_GE(sounds, 29u);
    // pictureSize looks in the atlases and in files, so these checks hold wherever the pictures
    // end up being stored.
    for (int v : {1, 6, 7, 100, 105})
        EXPECT_EQ(pictureSize(fmt("ui1/dice%d_1.png", v)), std::make_pair(92, 104)) << v;
    EXPECT_EQ(pictureSize("Rotice.png"), std::make_pair(200, 262));
    EXPECT_EQ(pictureSize("board_blackBox0.png"), std::make_pair(640, 1388));
}

// Every picture of the index is an untrimmed frame of its atlas and no longer a file of its own
// (a stale file would be found first by code reading files), and each frame is framed by copies of
// its edge pixels, so linear filtering at its edge never reads a neighbour.
TEST_F(Assets, AtlasFramesStandAloneAndAreFramedByTheirEdgePixels) {
    const std::optional<eng::PlistValue> index = Plist::load("atlases.plist");
    ASSERT_TRUE(index);
    // A reference into index, which therefore has to stay alive for the rest of the test.
    const eng::PlistValue::Dict& pictures = (*index)["pictures"].asDict();
    ASSERT_GT(pictures.size(), 150u);
    // Grouping the pictures by atlas lets each large texture be decoded once instead of once for
    // every picture in it.
    std::map<std::string, std::vector<std::string>> byAtlas;
    for (const auto& [picture, atlas] : pictures) {
        // The path is joined to the resource root directly. A lookup through the search paths
        // could find a file of the same name in another folder.
        EXPECT_FALSE(fs::exists(fs::path(DJ_RESOURCES) / picture)) << picture;
        byAtlas[atlas.asString()].push_back(picture);
    }
    for (const auto& [atlas, names] : byAtlas) {
        SCOPED_TRACE(atlas);
        const std::optional<eng::PlistValue> sheet = Plist::load(atlas);
        ASSERT_TRUE(sheet);
        // Image::decode is called directly because this test needs pixels, while the suite has set
        // the texture cache to keep sizes only.
        const std::optional<eng::Image> texture =
            eng::Image::decode(bytes(resolve((*sheet)["metadata"]["textureFileName"].asString())));
        ASSERT_TRUE(texture);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const eng::PlistValue& entry = (*sheet)["frames"][name];
            const std::optional<eng::Rect> rect = Plist::parseRect(entry["frame"].asString());
            ASSERT_TRUE(rect);
            // Equal sizes mean that no transparent border was cut off. A sourceSize that cannot be
            // parsed is an empty optional, which differs from any size and fails too.
            EXPECT_EQ(Plist::parseSize(entry["sourceSize"].asString()), rect->size) << "untrimmed";
            const int x0 = static_cast<int>(rect->origin.x), y0 = static_cast<int>(rect->origin.y);
            // x1 and y1 are the last pixels inside the frame, not one past it: a frame at x 10
            // with width 4 has x1 = 13.
            const int x1 = x0 + static_cast<int>(rect->size.width) - 1,
                      y1 = y0 + static_cast<int>(rect->size.height) - 1;
            // There must be one pixel of texture beyond each side of the frame. Without this the
            // ring loop below would read outside the picture.
            ASSERT_TRUE(x0 >= 1 && y0 >= 1 && x1 + 1 < texture->width() && y1 + 1 < texture->height());
            // The ring just outside the frame repeats the nearest edge pixel.
            int wrong = 0;
            // The scan covers the frame and the ring, one pixel wider on each side, and skips what
            // lies inside. For a frame of 4 by 3 it visits 6 * 5 = 30 positions, of which the 18
            // in the ring are compared.
            for (int x = x0 - 1; x <= x1 + 1; ++x)
                for (int y = y0 - 1; y <= y1 + 1; ++y) {
                    if (x >= x0 && x <= x1 && y >= y0 && y <= y1) continue;
                    // Clamping finds the nearest edge pixel. With x from 10 to 13, a ring pixel at
                    // x 14 is compared with the one at 13 in its row, and a corner of the ring
                    // with the matching corner of the frame.
                    const eng::Color4B inside = texture->pixel(std::clamp(x, x0, x1), std::clamp(y, y0, y1));
                    const eng::Color4B ring = texture->pixel(x, y);
                    // Mismatches are added up, so a bad picture gives one failure with a total
                    // instead of one for each pixel. Alpha is compared too, since filtering blends
                    // it like the colours.
                    wrong +=
                        ring.r != inside.r || ring.g != inside.g || ring.b != inside.b || ring.a != inside.a;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

}  // namespace
