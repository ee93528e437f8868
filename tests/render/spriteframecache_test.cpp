/*
 * Checks how sprite frames are read from XML sheets and found again by name, on the engine without
 * GL. The tests write their sheets, and pictures where they need them, into the temporary writable
 * folder, then load them through the SpriteFrameCache singleton and read the frames back, directly
 * or through a Sprite. The frame and texture caches outlive a test, so the fixture empties both
 * before the base class takes the engine down.
 */
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/TextureCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "support/EngineTest.h"

using namespace eng;

// Sheet loading on the null renderer: the frames' geometry, the failures, and pictures found in atlases.
class SpriteFrameCacheTest : public EngineTest {
  protected:
    // Anything left in these singletons would answer the next test's lookup of the same name, such
    // as "a.png", without its files being read.
    void TearDown() override {
        SpriteFrameCache::getInstance().removeSpriteFrames();
        TextureCache::getInstance().removeAllTextures();
        EngineTest::TearDown();
    }
    // `frames` is pasted as it is into the frames dictionary, so it must be XML pairs of key and
    // dict; an empty text gives a well-formed sheet without frames. `picture` becomes the texture
    // name in the metadata.
    static std::string sheet(const std::string& frames, const std::string& picture) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist "
               "version=\"1.0\"><dict><key>frames</key><dict>" +
               frames + "</dict><key>metadata</key><dict><key>textureFileName</key><string>" + picture +
               "</string></dict></dict></plist>";
    }
    // `name` is relative to the writable folder. A failed ASSERT leaves only this helper: the
    // failure is recorded and the calling test goes on.
    void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(FileUtils::getInstance().writeStringToFile(text, name));
    }
};

TEST_F(SpriteFrameCacheTest, LoadsFramesOnceAndFindsThePictureBesideThePlist) {
    FileUtils::getInstance().createDirectory("sheets");
    ASSERT_TRUE(Image(32, 32).saveToFile("sheets/pic.png"));
    // The sheet names its picture plainly "pic.png" while the file lies in sheets/ and no search
    // path is set, so the load succeeds only if the name is taken from the plist's own folder.
    write("sheets/a.plist",
          sheet("<key>one.png</key><dict><key>frame</key><string>{{1,2},{10,12}}</string><key>offset</key>"
                "<string>{1,-1}</string><key>rotated</key><true/><key>sourceSize</key><string>{14,16}</"
                "string></dict>"
                "<key>bad.png</key><dict><key>frame</key><string>not a rect</string></dict>",
                "pic.png"));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    const std::string plist = dataDir() + "sheets/a.plist";
    ASSERT_TRUE(cache.addSpriteFramesWithFile(plist));
    EXPECT_TRUE(cache.isSpriteFramesWithFileLoaded(plist));
    SpriteFrame* one = cache.getSpriteFrameByName("one.png");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getRect().origin, Vec2(1, 2));
    // The size stays as the sheet writes it, 10 by 12; a rotated frame does not get its sides
    // swapped here.
    EXPECT_EQ(one->getRect().size, Size(10, 12));
    EXPECT_TRUE(one->isRotated());
    EXPECT_EQ(one->getOffset(), Vec2(1, -1));
    EXPECT_EQ(one->getOriginalSize(), Size(14, 16));
    EXPECT_EQ(cache.getSpriteFrameByName("bad.png"), nullptr) << "a malformed frame is skipped";
    EXPECT_TRUE(cache.addSpriteFramesWithFile(plist)) << "a second load is a no-op";
    // The same pointer shows that the second load did not rebuild the frames.
    EXPECT_EQ(cache.getSpriteFrameByName("one.png"), one);

    // The leading '#' asks for a cached frame by name instead of a file. The sprite takes the
    // source size, 14 by 16, not the 10 by 12 cut out of the sheet.
    Sprite* sprite = Sprite::create("#one.png");
    EXPECT_EQ(sprite->getContentSize(), Size(14, 16));

    // The loaded mark must go together with the frames: if it stayed, the next load of this plist
    // would be a no-op and bring nothing back.
    cache.removeSpriteFramesFromFile(plist);
    EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded(plist));
    EXPECT_EQ(cache.getSpriteFrameByName("one.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, UnreadableSheetsFailWithOneLogLine) {
    const std::string logFile = dataDir() + "log.txt";
    Log::setFile(logFile);
    // One sheet is cut off before its tags close; the other two are well formed and fail on their
    // picture, one absent, one named through parent folders.
    write("broken.plist", "<plist><dict><key>frames</key>");
    write("nopicture.plist", sheet("", "absent.png"));
    write("escape.plist", sheet("", "../../outside.png"));
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
    for (const char* name : {"missing.plist", "broken.plist", "nopicture.plist", "escape.plist"}) {
        SCOPED_TRACE(name);
        const std::string plist = dataDir() + name;
        EXPECT_FALSE(cache.addSpriteFramesWithFile(plist));
        // The second try must fail like the first but stay silent; the log is counted below.
        EXPECT_FALSE(cache.addSpriteFramesWithFile(plist));
        EXPECT_FALSE(cache.isSpriteFramesWithFileLoaded(plist));
    }
    Log::setFile("");
    const std::string log = FileUtils::getInstance().getStringFromFile(logFile).value_or("");
    for (const char* name : {"missing.plist", "broken.plist", "nopicture.plist", "escape.plist"}) {
        const std::string line = std::string("sprite sheet ") + dataDir() + name;
        // Searching again from first + 1 finds a repeat. If the line is missing altogether, npos +
        // 1 wraps to 0, so the second search scans the whole log and finds nothing either.
        size_t first = log.find(line);
        EXPECT_NE(first, std::string::npos) << name << "\n" << log;
        EXPECT_EQ(log.find(line, first + 1), std::string::npos) << name << "\n" << log;
    }
}

// Pictures named as files find their atlas frames through the index: by their path, or bare when a
// search folder holds them (as a file would be found); a rectangle of a picture lies within its
// frame; a picture no atlas holds is its file.
TEST_F(SpriteFrameCacheTest, PictureNamesResolveThroughTheAtlasIndex) {
    FileUtils& files = FileUtils::getInstance();
    files.createDirectory("packed");
    ASSERT_TRUE(Image(32, 16).saveToFile("packed/atlas.png"));
    ASSERT_TRUE(Image(8, 6).saveToFile("loose.png"));
    write("packed/atlas.plist",
          sheet("<key>art/a.png</key><dict><key>frame</key><string>{{2,3},{10,12}}</string></dict>",
                "atlas.png"));
    write("atlases.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>pictures</key><dict>"
          "<key>art/a.png</key><string>packed/atlas.plist</string></dict></dict></plist>");
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();

    // The test never adds packed/atlas.plist itself: the lookup goes from the picture's path to
    // the plist named in atlases.plist and loads that sheet on demand.
    SpriteFrame* frame = cache.getAtlasFrame("art/a.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRect().origin, Vec2(2, 3));
    EXPECT_EQ(cache.getAtlasFrame("a.png"), nullptr) << "art/ is no search folder yet";
    files.setSearchPaths({"art/"});
    // "art/" + "a.png" gives the index key "art/a.png", though no such picture file exists on
    // disk.
    EXPECT_EQ(cache.getAtlasFrame("a.png"), frame);

    Sprite* part = Sprite::create("a.png", Rect(1, 2, 3, 4));
    EXPECT_EQ(part->getTexture(), frame->getTexture());
    // The frame starts at (2,3) in the atlas and the part at (1,2) within the frame, so the part
    // starts at (3,5) in the texture.
    EXPECT_EQ(part->getTextureRect().origin, Vec2(3, 5));
    EXPECT_EQ(part->getContentSize(), Size(3, 4));

    // A frame replaced or read again is what the name finds next.
    RefPtr<SpriteFrame> other(SpriteFrame::createWithTexture(frame->getTexture(), Rect(0, 0, 4, 4)));
    // Stored under the full path but looked up by the bare name, so nothing remembered from the
    // earlier lookup may hide the replacement.
    cache.addSpriteFrame(other.get(), "art/a.png");
    EXPECT_EQ(cache.getAtlasFrame("a.png"), other.get());
    // This drops the replacement too. The next lookup reads the sheet again, which shows in the
    // origin: (2,3) from the plist, not (0,0). `frame` is not used past this point.
    cache.removeSpriteFrames();
    SpriteFrame* reread = cache.getAtlasFrame("art/a.png");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->getRect().origin, Vec2(2, 3));

    // For a picture outside the index getAtlasFrame gives null, while getFrameForPicture falls
    // back to a frame over the whole file, here 8 by 6.
    EXPECT_EQ(cache.getAtlasFrame("loose.png"), nullptr);
    SpriteFrame* loose = cache.getFrameForPicture("loose.png");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getRect().size, Size(8, 6));
    EXPECT_EQ(Sprite::create("loose.png")->getTexture(), loose->getTexture());
}
